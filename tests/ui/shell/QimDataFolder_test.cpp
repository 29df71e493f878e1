/*
 * Runs the start-up check of the data folder and the reading of its version record against a
 * scratch home, so the user's own folder is not involved. One test plays a table of starts: it
 * puts the folder in an earlier state, applies user edits, stamps the files, swaps in the case's
 * archive, calls Check and then compares result, record and files. That order matters, since the
 * edits must make an already written record stale. A second test feeds hand-written and damaged
 * records to the reader. The last unpacks the archive made by the build and compares it file by
 * file with the staged home.
 */
#include "ui/shell/QimDataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unzip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/OpenSslOracle.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/ZipMaker.h"
#include "ui/util/QimUtil.h"

namespace {

// The hand-written records in the start table spell this build as the literal text 100, so a new
// value here has to be carried over to those two strings.
constexpr int64_t kBuild = 100;
constexpr char kShort[] = "1.0.3";

// These names serve both as entry names in the test archives and as paths below the root folder,
// so they are relative and begin with "home/".
const char* const kUIConfig = "home/syscfg/UIConfig.xml";
const char* const kDomain2 = "home/config/domaincol2.xml";
const char* const kZone2 = "home/config/hqzoneinfo2.xml";
const char* const kSyscfg = "home/syscfg.json";
const char* const kColour = "home/skin/white/color_set.xml";
const char* const kRecord = "home/syscfg/version.plist";

// The expected digests come from OpenSSL and not from the class under test, so an error in its own
// digest code can't cancel itself out.
std::string Md5Hex(const std::string& data) {
    std::vector<uint8_t> digest =
        oracle::Digest("MD5", reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::string hex;
    for (uint8_t b : digest) {
        static const char kHex[] = "0123456789abcdef";
        // High half first, with leading zeros kept: byte 0x0A gives "0a". An MD5 digest thus
        // always has 32 lower-case characters, the form in which the record is compared.
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// What the shipped archive holds; the third entry is the zone file, the one
// the damaged archive spoils.
std::map<std::string, std::string> ShippedFiles(bool bWithSyscfg = true) {
    std::map<std::string, std::string> files = {
        {kUIConfig, "<UIConfig shipped=\"1\"/>\n"},
        {kDomain2, "<Nodes><NodesCol ID=\"ZXG\"/></Nodes>\n"},
        {kZone2, "<ProfileOfSystem>\n</ProfileOfSystem>\n"},
        {kColour, zipmaker::Bytes(40000, 3)},
    };
    if (bWithSyscfg) files[kSyscfg] = "{\"Public\":{}}\n";
    return files;
}

// What the program brings to a start. kBadCrc spoils one entry in the middle, kShort keeps the
// first half of the file, kMissing writes no file at all, and kTraversal adds an entry whose name
// climbs out of "home/" after otherwise good ones.
enum class Archive { kGood, kWithoutSyscfg, kBadCrc, kShort, kMissing, kTraversal };

bool MakeArchive(const std::string& path, Archive kind) {
    auto files = ShippedFiles(kind != Archive::kWithoutSyscfg);
    std::vector<zipmaker::Entry> entries;
    // The explicit list fixes the order of the entries. Walking the map would sort them by name
    // and make the zone file the second entry instead of the third.
    for (const char* psz : {kUIConfig, kDomain2, kZone2, kSyscfg, kColour}) {
        // Without this check files[psz] below would insert the absent name and pack an empty
        // syscfg.json, and the case of an archive lacking the file would test nothing.
        if (files.count(psz) == 0) continue;
        zipmaker::Entry e{psz, files[psz]};
        // Two intact entries come before the spoilt one, so the failure can strike when part of
        // the folder is already written.
        if (kind == Archive::kBadCrc && std::string(psz) == kZone2) {
            e.nRawMethod = 0;
            e.bBadCrc = true;
        }
        entries.push_back(e);
    }
    // The name resolves to "x" directly in the root folder. It comes last, yet its case expects
    // none of the good entries on disk either: the name has to be refused before anything is
    // extracted.
    if (kind == Archive::kTraversal) entries.push_back({"home/../x", "outside"});
    // True means the wanted state was reached, not that a file exists. The caller must have
    // removed any earlier archive at this path.
    if (kind == Archive::kMissing) return true;
    if (!zipmaker::Make(path, entries)) return false;
    if (kind == Archive::kShort) {
        // A zip file keeps its central directory at the end, so the first half alone has lost the
        // list of entries.
        std::string bytes = ScratchDir::Read(path);
        return ScratchDir::Write(path, bytes.substr(0, bytes.size() / 2));
    }
    return true;
}

// Identifies one writing of a file. Content alone would not show that a file was rewritten with
// the same bytes; a changed inode or modification time does.
struct FileStamp {
    ino_t nInode = 0;
    struct timespec mtime = {};
    bool operator==(const FileStamp& o) const {
        return nInode == o.nInode && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::optional<FileStamp> Stamp(const std::string& path) {
    struct stat st;
    // lstat stamps a link itself and not its target. An absent file gives no value, and two absent
    // stamps compare equal, so a file that was not there before must not appear either.
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_ino, st.st_mtim};
}

// A version record written by hand, as another program would write it.
std::string RecordText(const std::string& shortVersion, const std::string& buildElement,
                       const std::map<std::string, std::string>& digests) {
    // The build element is inserted as given, so a case can choose its type, and just the digests
    // passed in are written, so a case can leave keys out. Nothing is escaped: the values must be
    // plain text.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>CFBundleShortVersionString</key>\n  <string>" +
        shortVersion + "</string>\n  <key>CFBundleVersion</key>\n  " + buildElement + "\n";
    for (const auto& [key, value] : digests)
        text += "  <key>" + key + "</key>\n  <string>" + value + "</string>\n";
    return text + "</dict>\n</plist>\n";
}

// Gives each test a fresh scratch home, with the root folder and the archive path inside it. The
// root ends in a slash, which is why Path can simply append a relative name.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = QimUtil::GetUnZipPath();
        // The start table deletes the whole root folder for each case. A failure here skips the
        // test body, so that deletion can't reach a folder outside the scratch home.
        ASSERT_EQ(m_root, m_home.DataHome() + "qim/");
        m_archive = m_home / "home.zip";
    }

    QimBundleInfo Bundle(int64_t nBuild = kBuild) const { return {kShort, nBuild, m_archive}; }
    std::string Path(const std::string& relative) const { return m_root + relative; }
    std::string Read(const std::string& relative) const { return ScratchDir::Read(Path(relative)); }
    bool Exists(const std::string& relative) const { return ScratchDir::Exists(Path(relative)); }

    // The record on disk names these versions and, for each file, OpenSSL's
    // digest of the file as it is now ("" for a missing file).
    void ExpectRecordMatchesFolder(int64_t nBuild) const {
        const std::string text = Read(kRecord);
        QimVersionRecord record;
        // A failed assertion leaves just this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(QimDataFolder::ReadVersionRecord(Path(kRecord), &record)) << text;
        EXPECT_EQ(record.shortVersion, std::optional<std::string>(kShort));
        EXPECT_EQ(record.buildVersion, std::optional<int64_t>(nBuild));
        const std::pair<std::string, const char*> files[] = {{record.md5Hqconfig, kUIConfig},
                                                             {record.md5Domain2, kDomain2},
                                                             {record.md5Hqzone2, kZone2},
                                                             {record.md5Syscfg, kSyscfg}};
        for (const auto& [digest, file] : files) {
            const std::string expected = Exists(file) ? Md5Hex(Read(file)) : "";
            EXPECT_EQ(digest, expected) << file;
            // Looks at the raw text as well as the parsed value: a file that doesn't exist must be
            // recorded as an empty string element, which differs from a key left out, read back as
            // "null".
            EXPECT_NE(text.find("<string>" + expected + "</string>"), std::string::npos) << file;
        }
    }

    ScratchHome m_home;
    std::string m_root;
    std::string m_archive;
};

// One start after another on one folder: what the folder held, what the
// user changed, which archive and build the program brings, and what the
// start must leave behind.
TEST_F(DataFolderTest, StartsCheckAndUnpackTheFolder) {
    // The folder before the start under test. The last three states begin with a real unpacking of
    // build 100; the two record states then replace its record, one without the syscfg digest, the
    // other with the build number as a string.
    enum class Prior { kNothing, kUnpacked, kRecordWithoutSyscfg, kRecordWithTextBuild };
    // A marker in the expected files, not a content: it asks that the file does not exist.
    const std::string kAbsent = "<absent>";
    const std::string kEdited = "edited by the user";
    struct Case {
        const char* pszName;
        Prior prior;
        std::vector<const char*> edits;  // files the user rewrote since
        Archive archive;
        int64_t nBuild;
        QimDataFolderResult expected;
        // Files compared; the others as shipped, or unchecked after a failure
        // (entries extracted before the failing one may stay).
        std::map<std::string, std::string> after;
    };
    const auto shipped = ShippedFiles();
    // The two cases with an edited syscfg.json and an archive lacking it differ just in the build.
    // At 100 the digest no longer matches and the file must be gone afterwards; at 101 the version
    // already differs and the edited file must stay. Files the archive does hold are overwritten
    // in both situations, as the UIConfig.xml cases show.
    const Case cases[] = {
        {"first start",
         Prior::kNothing,
         {},
         Archive::kGood,
         kBuild,
         QimDataFolderResult::kUnpacked,
         {}},
        {"same versions and digests",
         Prior::kUnpacked,
         {},
         Archive::kGood,
         kBuild,
         QimDataFolderResult::kCurrent,
         {}},
        {"build number stored as text",
         Prior::kRecordWithTextBuild,
         {},
         Archive::kGood,
         kBuild,
         QimDataFolderResult::kCurrent,
         {}},
        {"new build number",
         Prior::kUnpacked,
         {kUIConfig},
         Archive::kGood,
         kBuild + 1,
         QimDataFolderResult::kUnpacked,
         {}},
        {"user-edited UIConfig.xml",
         Prior::kUnpacked,
         {kUIConfig},
         Archive::kGood,
         kBuild,
         QimDataFolderResult::kUnpacked,
         {}},
        {"record without md5_syscfg",
         Prior::kRecordWithoutSyscfg,
         {},
         Archive::kGood,
         kBuild,
         QimDataFolderResult::kUnpacked,
         {}},
        // An archive without the file shows whether it was deleted first.
        {"edited file the archive lacks, same versions",
         Prior::kUnpacked,
         {kSyscfg},
         Archive::kWithoutSyscfg,
         kBuild,
         QimDataFolderResult::kUnpacked,
         {{kSyscfg, kAbsent}}},
        {"edited file the archive lacks, new build",
         Prior::kUnpacked,
         {kSyscfg},
         Archive::kWithoutSyscfg,
         kBuild + 1,
         QimDataFolderResult::kUnpacked,
         {{kSyscfg, kEdited}}},
        {"damaged third entry",
         Prior::kNothing,
         {},
         Archive::kBadCrc,
         kBuild,
         QimDataFolderResult::kUnpackFailed,
         {}},
        {"damaged archive over a current folder",
         Prior::kUnpacked,
         {kUIConfig},
         Archive::kBadCrc,
         kBuild,
         QimDataFolderResult::kUnpackFailed,
         {{kDomain2, shipped.at(kDomain2)}}},
        {"short archive",
         Prior::kUnpacked,
         {kUIConfig},
         Archive::kShort,
         kBuild + 1,
         QimDataFolderResult::kUnpackFailed,
         {{kUIConfig, kEdited}}},
        {"missing archive",
         Prior::kNothing,
         {},
         Archive::kMissing,
         kBuild,
         QimDataFolderResult::kUnpackFailed,
         {{kUIConfig, kAbsent},
          {kDomain2, kAbsent},
          {kZone2, kAbsent},
          {kSyscfg, kAbsent},
          {kColour, kAbsent}}},
        {"entry home/../x",
         Prior::kNothing,
         {},
         Archive::kTraversal,
         kBuild,
         QimDataFolderResult::kUnpackFailed,
         {{kUIConfig, kAbsent},
          {kDomain2, kAbsent},
          {kZone2, kAbsent},
          {kSyscfg, kAbsent},
          {kColour, kAbsent},
          {"x", kAbsent},
          {"../x", kAbsent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::error_code ec;
        // The error code form keeps a folder or archive that isn't there from throwing or failing
        // the case.
        std::filesystem::remove_all(m_root, ec);
        std::filesystem::remove(m_archive, ec);

        // The folder as an earlier start left it.
        if (c.prior != Prior::kNothing) {
            ASSERT_TRUE(MakeArchive(m_archive, Archive::kGood));
            // The earlier state is made by Check itself, so the cases start from a folder and
            // record as the program really writes them.
            ASSERT_EQ(QimDataFolder::Check(Bundle(), m_root), QimDataFolderResult::kUnpacked);
        }
        if (c.prior == Prior::kRecordWithoutSyscfg || c.prior == Prior::kRecordWithTextBuild) {
            // These digests match the files just unpacked, so the one thing that can make the
            // folder outdated is the absent fourth key. It reads as "null", which equals no
            // digest.
            std::map<std::string, std::string> digests = {
                {"md5_hqconfig", Md5Hex(shipped.at(kUIConfig))},
                {"md5_domain2", Md5Hex(shipped.at(kDomain2))},
                {"md5_hqzone2", Md5Hex(shipped.at(kZone2))}};
            std::string build = "<integer>100</integer>";
            if (c.prior == Prior::kRecordWithTextBuild) {
                digests["md5_syscfg"] = Md5Hex(shipped.at(kSyscfg));
                build = "<string>100</string>";
            }
            ASSERT_TRUE(ScratchDir::Write(Path(kRecord), RecordText(kShort, build, digests)));
        }
        // Edits come after the record is written, so its digest still describes the shipped
        // content.
        for (const char* psz : c.edits)
            ASSERT_TRUE(ScratchDir::Write(Path(psz), kEdited));
        std::map<std::string, std::optional<FileStamp>> before;
        for (const char* psz : {kRecord, kUIConfig, kDomain2, kZone2, kSyscfg, kColour})
            before[psz] = Stamp(Path(psz));
        const std::string recordBefore = Read(kRecord);

        // Must come before MakeArchive: for kMissing nothing is written, and the good archive of
        // the earlier state would otherwise still be found and unpacked.
        std::filesystem::remove(m_archive, ec);
        ASSERT_TRUE(MakeArchive(m_archive, c.archive));
        EXPECT_EQ(QimDataFolder::Check(Bundle(c.nBuild), m_root), c.expected);

        if (c.expected == QimDataFolderResult::kCurrent) {
            for (const auto& [file, stamp] : before)
                EXPECT_EQ(Stamp(Path(file)), stamp) << file << " was written";
            EXPECT_EQ(Read(kRecord), recordBefore);
        } else if (c.expected == QimDataFolderResult::kUnpacked) {
            ExpectRecordMatchesFolder(c.nBuild);
        } else {
            // Holds even where a valid record existed before the start. Had it survived, the next
            // start could take a half-unpacked folder for a current one.
            EXPECT_FALSE(Exists(kRecord)) << "a record after a failed unpacking";
        }
        std::map<std::string, std::string> after = c.after;
        // insert keeps keys that are already there, so the case's own expectation wins. With
        // syscfg.json marked absent in the case, the shipped text for it is dropped and the other
        // four files are added.
        if (c.expected != QimDataFolderResult::kUnpackFailed)
            after.insert(shipped.begin(), shipped.end());
        for (const auto& [file, content] : after) {
            if (content == kAbsent) {
                EXPECT_FALSE(Exists(file)) << file;
            } else {
                // Comparing digests keeps the message short when the 40000-byte colour file
                // differs.
                EXPECT_EQ(Md5Hex(Read(file)), Md5Hex(content)) << file;
            }
        }

        // After a failure the next start unpacks again.
        if (c.expected == QimDataFolderResult::kUnpackFailed) {
            std::filesystem::remove(m_archive, ec);
            ASSERT_TRUE(MakeArchive(m_archive, Archive::kGood));
            EXPECT_EQ(QimDataFolder::Check(Bundle(), m_root), QimDataFolderResult::kUnpacked);
            ExpectRecordMatchesFolder(kBuild);
            for (const auto& [file, content] : shipped)
                EXPECT_EQ(Md5Hex(Read(file)), Md5Hex(content)) << file;
            // A second start right after the recovery must find nothing to do, which shows that
            // the recovered record and files agree.
            EXPECT_EQ(QimDataFolder::Check(Bundle(), m_root), QimDataFolderResult::kCurrent);
        }
    }
}

// The record as written by other programs and damaged ones.
TEST_F(DataFolderTest, ReadsVersionRecords) {
    const std::map<std::string, std::string> all = {
        {"md5_hqconfig", "a"}, {"md5_domain2", "b"}, {"md5_hqzone2", "c"}, {"md5_syscfg", "d"}};
    struct Case {
        const char* pszName;
        std::optional<std::string> text;  // none: no file
        bool bRead;
        std::optional<std::string> shortVersion;
        std::optional<int64_t> build;
        std::vector<std::string> digests;
    };
    // A digest that is absent or not a string reads as the text "null". An empty string would mean
    // something else: a file that did not exist when the record was written.
    const std::vector<std::string> kNulls = {"null", "null", "null", "null"};
    // The build is read leniently: " 77th" gives 77 and 12.9 gives 12, while an array gives no
    // build but still a readable record. The short version must be a string, so the number 1.5
    // gives none. The text cut at 200 characters ends inside the first key. The oversized record
    // is well-formed apart from its trailing spaces, so its length alone makes it fail.
    const Case cases[] = {
        {"whole record",
         RecordText("2.15.3", "<integer>4021</integer>", all),
         true,
         "2.15.3",
         4021,
         {"a", "b", "c", "d"}},
        {"build as text",
         RecordText("1", "<string> 77th</string>", all),
         true,
         "1",
         77,
         {"a", "b", "c", "d"}},
        {"build as real",
         RecordText("1", "<real>12.9</real>", all),
         true,
         "1",
         12,
         {"a", "b", "c", "d"}},
        {"build as array", RecordText("1", "<array/>", {}), true, "1", std::nullopt, kNulls},
        {"digests missing",
         RecordText("1", "<integer>1</integer>", {{"md5_domain2", "b"}}),
         true,
         "1",
         1,
         {"null", "b", "null", "null"}},
        {"digest not a text",
         "<plist><dict><key>md5_hqconfig</key><integer>5</integer></dict></plist>", true,
         std::nullopt, std::nullopt, kNulls},
        {"short version a number",
         "<plist><dict><key>CFBundleShortVersionString</key><real>1.5</real></dict></plist>", true,
         std::nullopt, std::nullopt, kNulls},
        {"empty dictionary", "<plist><dict/></plist>", true, std::nullopt, std::nullopt, kNulls},
        {"array root", "<plist><array><string>1</string></array></plist>", false, std::nullopt,
         std::nullopt, kNulls},
        {"not XML", "bplist00\x01\x02", false, std::nullopt, std::nullopt, kNulls},
        {"cut short", RecordText("1", "<integer>1</integer>", all).substr(0, 200), false,
         std::nullopt, std::nullopt, kNulls},
        {"empty file", "", false, std::nullopt, std::nullopt, kNulls},
        {"too large",
         RecordText("1", "<integer>1</integer>", all) +
             std::string(QimDataFolder::kMaxRecordBytes, ' '),
         false, std::nullopt, std::nullopt, kNulls},
        {"no file", std::nullopt, false, std::nullopt, std::nullopt, kNulls},
    };
    const std::string path = m_home / "version.plist";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::remove(path.c_str());
        if (c.text) {
            ASSERT_TRUE(ScratchDir::Write(path, *c.text));
        }
        QimVersionRecord record;
        // Planted to show that the reader clears its output first: even the cases returning false
        // expect no short version here.
        record.shortVersion = "left over";
        EXPECT_EQ(QimDataFolder::ReadVersionRecord(path, &record), c.bRead);
        EXPECT_EQ(record.shortVersion, c.shortVersion);
        EXPECT_EQ(record.buildVersion, c.build);
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::vector<std::string>{record.md5Hqconfig, record.md5Domain2,
                                            record.md5Hqzone2, record.md5Syscfg}),
                  c.digests);
    }
    // A folder where the record should be reads as no record.
    std::remove(path.c_str());
    // On POSIX a folder can be opened for reading and fails at the read, so a reader that checks
    // just the open would not notice it.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    QimVersionRecord record;
    EXPECT_FALSE(QimDataFolder::ReadVersionRecord(path, &record));
}

// The archive the build puts beside the program: only entries below "home/",
// and unpacked it gives exactly the files of the staged home: those of
// resources/home and the skins' images.
TEST_F(DataFolderTest, ShippedArchiveUnpacksToTheStagedHome) {
    const std::string archive = QIM_HOME_ZIP;
    unzFile hZip = unzOpen64(archive.c_str());
    ASSERT_NE(hZip, nullptr) << archive;
    int nEntries = 0;
    for (int nErr = unzGoToFirstFile(hZip); nErr == UNZ_OK; nErr = unzGoToNextFile(hZip)) {
        char szName[1024];
        ASSERT_EQ(
            unzGetCurrentFileInfo64(hZip, nullptr, szName, sizeof(szName), nullptr, 0, nullptr, 0),
            UNZ_OK);
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test.
        EXPECT_EQ(std::string(szName).rfind("home/", 0), 0u) << szName;
        ++nEntries;
    }
    unzClose(hZip);
    // Without an entry the loop above would pass with nothing checked.
    EXPECT_GT(nEntries, 0);

    QimBundleInfo bundle{kShort, kBuild, archive};
    ASSERT_EQ(QimDataFolder::Check(bundle, m_root), QimDataFolderResult::kUnpacked);
    // Names are taken relative to the parent so that they begin with "home/" like those in the
    // unpacked folder. The macro must therefore name the folder without a trailing slash, or the
    // parent would be the home folder itself.
    const std::filesystem::path stage = std::filesystem::path(QIM_STAGED_HOME).parent_path();
    // Name to digest, so that a difference prints short.
    std::map<std::string, std::string> expected, unpacked;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(stage / "home")) {
        if (entry.is_regular_file())
            expected[entry.path().lexically_relative(stage).string()] =
                Md5Hex(ScratchDir::Read(entry.path().string()));
    }
    const std::filesystem::path resources = std::filesystem::path(QIM_SOURCE_ROOT) / "resources";
    size_t nImages = 0;
    for (const auto& [name, digest] : expected) {
        // Images are counted but not compared with the resources folder, since they need not come
        // from there. Every other staged file must equal its source.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            ++nImages;
        } else {
            EXPECT_EQ(Md5Hex(ScratchDir::Read((resources / name).string())), digest) << name;
        }
    }
    EXPECT_GT(nImages, 0u);
    // The opposite direction of the loop above: a source file that the staging left out would not
    // show up there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources / "home")) {
        const std::string name = entry.path().lexically_relative(resources).string();
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(expected.count(name), 1u) << name << " is not staged";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root + "home")) {
        std::string name = entry.path().lexically_relative(m_root).string();
        // is_regular_file follows links, so a link to a file would pass as a file in the next
        // check.
        EXPECT_FALSE(entry.is_symlink()) << name;
        // The record is written by Check after unpacking and has no counterpart in the staged
        // home.
        if (entry.is_regular_file() && name != kRecord)
            unpacked[name] = Md5Hex(ScratchDir::Read(entry.path().string()));
    }
    // Comparing whole maps catches files that are lacking, added or changed in one step.
    EXPECT_EQ(unpacked, expected);
    for (const char* psz : {kUIConfig, kDomain2, kZone2, kSyscfg})
        EXPECT_EQ(expected.count(psz), 1u) << psz << " is not shipped";
    ExpectRecordMatchesFolder(kBuild);
    EXPECT_EQ(QimDataFolder::Check(bundle, m_root), QimDataFolderResult::kCurrent);
}

}  // namespace
