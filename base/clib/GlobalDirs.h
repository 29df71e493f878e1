// The process-wide record of shared folders: the temporary folder, the folder
// of the registry-emulation files, a shared and a per-user data folder named
// after the application, and the global identifier text that keys the
// machine-identifier files. The record is built on first use of any accessor
// below, under a once-only guard. The data folders lie below a data root
// ("<root><app>/.shared/", "<root><app>/.users/"), which defaults to the
// user's data folder.
//
// The setters are meant for start-up, before other threads read the record;
// they copy at most 259 characters, and NULL or an empty text empties a slot.
#pragma once

#include "base/sys/Types.h"

// The record. One object for the whole process; reach it through the
// accessors.
class CGlobalDirInitilizer {
public:
    enum { kGlobalId, kTempDir, kRegistryDir, kSharedDir, kUsersDir, kSlots };

    CGlobalDirInitilizer();
    virtual ~CGlobalDirInitilizer() {}
    CGlobalDirInitilizer(const CGlobalDirInitilizer&) = delete;
    CGlobalDirInitilizer& operator=(const CGlobalDirInitilizer&) = delete;

    const char* Get(int nSlot) const { return m_aszSlots[nSlot]; }
    void Set(int nSlot, const char* pszText);

    // The record, built on first use.
    static CGlobalDirInitilizer& Instance();

private:
    char m_aszSlots[kSlots][MAX_PATH];
};

extern "C" {

// The application name and the data root are read once, when the record is
// built: set them before any other accessor is used.
void clibSetAppName(const char* pszName);
const char* clibGetAppName();
// The data root (with a final "/"); empty until set, and then the user's data
// folder is used.
void clibSetDataRoot(const char* pszRoot);
const char* clibGetDataRoot();

// The global identifier: key material of the machine-identifier files. It
// defaults to the built-in text and may be replaced by the configuration.
void clibSetGlobalId(const char* pszId);
const char* clibGetGlobalId();
void clibSetTempDir(const char* pszDir);  // "/var/tmp/" by default
const char* clibGetTempDir();
void clibSetRegistryDir(const char* pszDir);  // empty until set
const char* clibGetRegistryDir();
void clibSetSharedDir(const char* pszDir);
const char* clibGetSharedDir();
void clibSetUsersDir(const char* pszDir);
const char* clibGetUsersDir();
// Creates the registry folder (when set), the shared and the users folder,
// with every folder along their paths, for the user alone (mode 0700).
void clibCreateGlobalDirs();

}  // extern "C"
