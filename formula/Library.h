// The routines of the function table: operators and library functions.
#pragma once

// Installs every routine built so far into the function table; the engine
// does this once before its first calculation (repeating it is harmless).
void FmlInstallLibrary();
