// The machine-identifier files of the core (base/clib/MachineId.h) under the
// cipher they are written with: three-key triple DES (mode 3) keyed with the
// key text.
#pragma once

#include "base/clib/MachineId.h"

extern "C" {

// clibLoadOrCreateGuidEx with the DES record cipher; the same arguments and
// results.
BOOL clibLoadOrCreateGuid(const char* pszFile, BOOL bAddGlobalId, const char* pszPrefix,
                          const char* pszSuffix, const char* pszKey, char* pszOut, int nSize,
                          BOOL* pbCreated);

}  // extern "C"
