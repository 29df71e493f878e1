// Test helpers of the configuration's file tests: writing a fixture with its
// folders, and reading a written property list with Python's plistlib, a
// reader that shares nothing with ours.
#pragma once

#include <cstdio>
#include <string>

#include "base/clib/FolderTree.h"
#include "tests/support/ScratchDir.h"

namespace plistlibrun {

// Writes the bytes, making the folders along the path first.
inline bool WriteWithFolders(const std::string& path, const std::string& bytes) {
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    return ScratchDir::Write(path, bytes);
}

// Runs the Python body with "value" bound to plistlib's reading of the file;
// the script's output, or "ERROR <status>: <output>" when it failed.
inline std::string Show(const std::string& plistPath, const std::string& body) {
    ScratchDir dir;
    const std::string script =
        "import plistlib, sys\n"
        "value = plistlib.load(open(sys.argv[1], 'rb'))\n" +
        body;
    if (!ScratchDir::Write(dir / "show.py", script)) return "ERROR script";
    const std::string command =
        "/usr/bin/python3 " + dir.Path() + "show.py '" + plistPath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "ERROR popen";
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    const int nStatus = pclose(pipe);
    if (nStatus != 0) return "ERROR " + std::to_string(nStatus) + ": " + output;
    return output;
}

// A dictionary of texts as plistlib reads it: one "key=value" line per entry
// in key order.
inline std::string ShowTextDict(const std::string& plistPath) {
    return Show(plistPath,
                "for k in sorted(value):\n"
                "    print(k + '=' + value[k])\n");
}

}  // namespace plistlibrun
