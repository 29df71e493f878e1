// Plug-in libraries: shared objects opened from the program's own folder,
// "<program folder>/dynalib/<name>.so", kept in load order until ExitDylib.
//
// Only the program's folder is trusted: a name that is empty, "." or "..",
// or holds "..", "/", "\", a NUL or a control character is refused; so is a file
// that resolves outside the program folder (a link leading out), that is not
// a regular file, or that is writable by group or others or not owned by the
// user (or root), as is such a folder on the way (the program folder,
// dynalib). A refusal, like a failed open, answers NO and writes one line
// naming the library and the reason on standard error; nothing is recorded,
// so the next request tries again.
//
// A library registers its page classes and the name provider "testdyna"
// from its static constructors (QimPluginExports.h). What it registered is
// forgotten before it is closed.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QimDylibLoader {
public:
    // One loaded library (an entry of m_dylibarr).
    struct CLibrary {
        std::string libname;  // the name asked for
        void* dylib = nullptr;
        uint64_t nId = 0;  // its registrations' owner (QimPluginExports.h)
    };

    // programFolder: where "dynalib" lies; empty: the executable's folder.
    explicit QimDylibLoader(std::string programFolder);
    // Closes what is still loaded (ExitDylib).
    ~QimDylibLoader();
    QimDylibLoader(const QimDylibLoader&) = delete;
    QimDylibLoader& operator=(const QimDylibLoader&) = delete;

    // True when the library is loaded after the call; a name already loaded
    // is not opened again.
    bool LoadDylib(const std::string& name);
    // The page class name the name provider gives for the item id; "" without one.
    std::string GetDylib_ClassName(const std::string& itemId);
    // Closes every loaded library in load order and empties the list.
    void ExitDylib();

    // The loaded libraries, in load order.
    const std::vector<CLibrary>& m_dylibarr() const { return m_libraries; }
    // The folder plug-ins are opened from (without a trailing "/").
    const std::string& ProgramFolder() const { return m_strProgramFolder; }

private:
    std::string m_strProgramFolder;
    std::vector<CLibrary> m_libraries;
};
