#include "base/clib/Zip.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unzip.h>

#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

// The entries of an archive as minizip's reader gives them: name, method
// and bytes.
std::vector<std::string> Read(const std::string& path) {
    std::vector<std::string> out;
    unzFile hZip = unzOpen64(path.c_str());
    if (hZip == nullptr) return out;
    for (int rc = unzGoToFirstFile(hZip); rc == UNZ_OK; rc = unzGoToNextFile(hZip)) {
        char szName[256];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(hZip, &info, szName, sizeof(szName), nullptr, 0, nullptr, 0);
        std::string data(info.uncompressed_size, '\0');
        unzOpenCurrentFile(hZip);
        const int n = unzReadCurrentFile(hZip, data.data(), static_cast<unsigned>(data.size()));
        unzCloseCurrentFile(hZip);
        out.push_back(std::string(szName) + ":" + std::to_string(info.compression_method) + ":" +
                      (n == static_cast<int>(data.size()) ? data : "?"));
    }
    unzClose(hZip);
    return out;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* pDir = opendir(folder.c_str());
    while (const dirent* p = pDir ? readdir(pDir) : nullptr)
        if (p->d_name[0] != '.') names.push_back(p->d_name);
    if (pDir) closedir(pDir);
    return names;
}

TEST(ClibZip, WritesFlatDeflatedEntriesAndReplacesOnlyWhenComplete) {
    ScratchDir dir;
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0700), 0);
    ASSERT_TRUE(ScratchDir::Write(dir / "src/a.blk", "alpha alpha alpha"));
    ASSERT_TRUE(ScratchDir::Write(dir / "src/b", ""));
    const std::string a = dir / "src/a.blk", b = dir / "src/b";
    const std::string archive = dir / "out.zip";
    const char* files[] = {a.c_str(), b.c_str()};
    const char* names[] = {"x.blk", "y"};
    ASSERT_EQ(clibZipFilesFlat(archive.c_str(), files, names, 2), CLIB_ZIP_OK);
    EXPECT_EQ(Read(archive), (std::vector<std::string>{"x.blk:8:alpha alpha alpha", "y:8:"}));
    const std::string written = ScratchDir::Read(archive);

    // Failures leave the earlier archive and nothing beside it.
    const std::string missing = dir / "src/none", srcFolder = dir / "src";
    struct Case {
        const char* pszFile;
        const char* pszName;
        int nResult;
    } const cases[] = {
        {missing.c_str(), "n", CLIB_ZIP_NOT_ADDED}, {srcFolder.c_str(), "d", CLIB_ZIP_NOT_ADDED},
        {a.c_str(), "../x", CLIB_ZIP_NOT_ADDED},    {a.c_str(), "s/x", CLIB_ZIP_NOT_ADDED},
        {a.c_str(), "..", CLIB_ZIP_NOT_ADDED},      {a.c_str(), "", CLIB_ZIP_NOT_ADDED},
        {a.c_str(), "a\\b", CLIB_ZIP_NOT_ADDED},
    };
    for (const Case& c : cases) {
        const char* one[] = {a.c_str(), c.pszFile};
        const char* named[] = {"ok", c.pszName};
        EXPECT_EQ(clibZipFilesFlat(archive.c_str(), one, named, 2), c.nResult) << c.pszName;
        EXPECT_EQ(ScratchDir::Read(archive), written) << c.pszName;
    }
    EXPECT_EQ(clibZipFilesFlat((dir / "none/out.zip").c_str(), files, names, 2),
              CLIB_ZIP_NOT_CREATED);
    EXPECT_EQ(clibZipFilesFlat(srcFolder.c_str(), files, names, 2), CLIB_ZIP_NOT_CREATED);
    EXPECT_EQ(clibZipFilesFlat("", files, names, 2), CLIB_ZIP_NOT_CREATED);
    for (const std::string& name : Names(dir.Path()))
        EXPECT_TRUE(name == "out.zip" || name == "src") << name;
}

}  // namespace
