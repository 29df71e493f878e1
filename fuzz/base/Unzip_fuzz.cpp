// Archives of arbitrary bytes extracted into a scratch folder: no crash, and
// nothing may appear outside the folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/clib/Unzip.h"
#include "tests/support/ScratchDir.h"

namespace {

// A scratch folder for the process: the archive file beside the target
// folder; all of it is removed at exit.
class ScratchFolder {
public:
    ScratchFolder() : m_archive(m_dir / "in.zip"), m_target(m_dir / "out") {}
    const std::string& Dir() const { return m_dir.Path(); }
    const std::string& Archive() const { return m_archive; }
    const std::string& Target() const { return m_target; }

private:
    ScratchDir m_dir;
    std::string m_archive, m_target;
};

const ScratchFolder& Scratch() {
    static const ScratchFolder s_folder;
    return s_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScratchFolder& scratch = Scratch();
    if (scratch.Dir().empty() || size > (1 << 20)) return 0;
    if (!ScratchDir::Write(scratch.Archive(),
                           std::string(reinterpret_cast<const char*>(data), size)))
        return 0;

    std::error_code ec;
    std::filesystem::remove_all(scratch.Target(), ec);
    std::filesystem::create_directory(scratch.Target(), ec);
    clibSetUnzipLimits(64, 4 << 20);
    clibUnzipToFolder(scratch.Archive().c_str(), scratch.Target().c_str());

    // The scratch folder holds the archive and the target, nothing else.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Dir(), ec)) {
        std::string name = entry.path().filename().string();
        if (name != "in.zip" && name != "out") abort();
    }
    return 0;
}
