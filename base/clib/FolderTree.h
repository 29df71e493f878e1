// Deleting, creating and copying folder trees. The walks skip entries whose
// name begins with "." and ignore the errors of single files. Symbolic links
// are never followed out of the tree: a link is deleted as itself, and a copy
// takes a linked file only when the link resolves inside the source tree.
// The walks take no locks.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Removes every file that matches folder + pattern (the name alone when the
// folder is NULL); sub-folders are neither entered nor removed.
void clibDeleteFiles(const char* pszFolder, const char* pszPattern);
// Removes every file and sub-folder below the folder; the folder stays. With
// bKeepDriveRoot a drive root ("C:\") is left alone.
void clibDeleteFolderContents(const char* pszFolder, BOOL bKeepDriveRoot);
// Creates every folder along the path (mode 0755); existing ones are fine.
void clibCreateDirectories(const char* pszPath);
// The same with folders for the user alone (mode 0700); the modes of
// existing folders are left as they are.
void clibCreatePrivateDirectories(const char* pszPath);
// Copies one file, or every match of a wildcard pattern with the matching
// sub-folders, creating the target's folders first.
void clibCopyFiles(const char* pszSource, const char* pszTarget, BOOL bFailIfExists,
                   BOOL bClearReadOnly);

}  // extern "C"
