// The operators of the formula language, working bar by bar on series
// buffers: arithmetic, comparison, logic, assignment and the end of a
// security switch. Each is a function-table routine called with the context
// (whose current node is the operator's node), the result buffer and the two
// operand buffers, left then right; a missing operand leaves the marker.
#pragma once

// Installs the operator routines into the function table.
void FmlInstallOperators();
