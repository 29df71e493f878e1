/*
 * Checks the IX log switch, the trace stream, the log file and the version text. While the switch
 * is off, neither the stream nor a file may receive anything. While it is on, traces go to the
 * stream that IXTraceCapture installs, and file lines go below the temporary folder that IXLogFile
 * redirects. Switch, stream and temporary folder are process-wide state, so the cases put them
 * back for the next one.
 */
#include "data/ix/IXLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "tests/data/ix/IXTraceCapture.h"
#include "tests/support/ScratchDir.h"

namespace {

// The log file goes to the user's log folder below the temporary folder,
// which each case moves to a scratch folder of its own.
class IXLogFile {
public:
    // The old folder is copied before the body replaces it, and m_dir is declared first so that
    // the scratch folder exists by then.
    IXLogFile() : m_savedTemp(clibGetTempDir()) {
        clibSetTempDir(m_dir.Path().c_str());
        // Must match the name the log code builds: for effective user 1000 it is "SafeVCRT-1000".
        // The folder is only named here; the first logged line makes it.
        m_folder = m_dir / ("SafeVCRT-" + std::to_string(geteuid()));
    }
    // This body runs before the members are destroyed, so the temporary folder is switched back
    // before m_dir goes.
    ~IXLogFile() { clibSetTempDir(m_savedTemp.c_str()); }
    IXLogFile(const IXLogFile&) = delete;
    IXLogFile& operator=(const IXLogFile&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string Path() const { return m_folder + "/WTCOMM.LOG"; }

private:
    ScratchDir m_dir;
    std::string m_savedTemp;
    std::string m_folder;
};

TEST(IXLog, SilentWhileTheSwitchIsOff) {
    IXLogFile log;
    const char* kLogFile = "WTCOMM.LOG";  // nor in the current folder
    std::remove(kLogFile);
    char* pBuffer = nullptr;
    size_t nSize = 0;
    FILE* pStream = open_memstream(&pBuffer, &nSize);
    IXSetLogStream(pStream);
    ASSERT_EQ(IXIsLogEnabled(), 0);
    EXPECT_EQ(IXGetLogSwitch(), 0);
    IXTrace("x %d", 1);
    IXVerifyFailed("f", 1, "e");
    IXAssertFailed("f", 1, "e");
    IXLogToFile("line %d\n", 1);
    EXPECT_EQ(IXDictTrace(1, 2, 3, "m %s", "x"), 0);
    // A memory stream updates nSize only on a flush or close; without this the size check would
    // pass whatever was written.
    std::fflush(pStream);
    EXPECT_EQ(nSize, 0u);
    EXPECT_NE(access(kLogFile, F_OK), 0);
    EXPECT_FALSE(ScratchDir::Exists(log.Path()));
    // The module must let go of the stream before it is closed, and the buffer may be freed only
    // after the close.
    IXSetLogStream(nullptr);
    std::fclose(pStream);
    std::free(pBuffer);
}

TEST(IXLog, TracesAndChecksWhileOn) {
    IXTraceCapture trace;
    EXPECT_EQ(IXIsLogEnabled(), 1);
    IXTrace("value %d;", 42);
    IXVerifyFailed("tinyxml", 12, "pXmlNode!=NULL");
    IXAssertFailed("src", 3, "cond");
    EXPECT_EQ(IXDictTrace(0, 0, 0, "CIXDict::X:%d", 5), 0);
    std::string text = trace.Text();
    EXPECT_NE(text.find("value 42;"), std::string::npos);
    EXPECT_NE(text.find("]VERIFY: \tFILE:tinyxml LINE:12 EXCEPTION: pXmlNode!=NULL\n"),
              std::string::npos);
    EXPECT_NE(text.find("THREAD["), std::string::npos);
    EXPECT_NE(text.find("]ASSERT: \tFILE:src LINE:3 EXCEPTION: cond\n"), std::string::npos);
    EXPECT_NE(text.find("CIXDict::X:5"), std::string::npos);
    // A trace is cut at 4095 bytes.
    std::string longText(5000, 'z');
    IXTrace("%s", longText.c_str());
    EXPECT_NE(trace.Text().find(std::string(4095, 'z')), std::string::npos);
    EXPECT_EQ(trace.Text().find(std::string(4096, 'z')), std::string::npos);
}

TEST(IXLog, LogFileAppendsInTheUsersLogFolder) {
    IXLogFile log;
    // With an empty mask, the modes 0600 and 0700 checked below must come from the log code
    // itself.
    mode_t nOld = umask(0);
    {
        IXTraceCapture trace;
        IXLogToFile("a%d", 1);
        IXLogToFile("b%d", 2);
        IXLogToFile("%s", std::string(5000, 'z').c_str());  // longer than a trace: whole
    }
    umask(nOld);
    EXPECT_EQ(ScratchDir::Read(log.Path()), "a1b2" + std::string(5000, 'z'));
    struct stat st;
    ASSERT_EQ(lstat(log.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat(log.Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(IXLog, LogFileNeverFollowsALink) {
    IXLogFile log;
    ScratchDir other;
    std::string target = other / "victim";
    ASSERT_TRUE(ScratchDir::Write(target, "keep"));
    {
        IXTraceCapture trace;
        IXLogToFile("first");  // makes the folder
    }
    // Also proves that the first line made the file; the folder stays, so the link can take the
    // file's place.
    ASSERT_EQ(std::remove(log.Path().c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), log.Path().c_str()), 0);
    {
        IXTraceCapture trace;
        IXLogToFile("planted");
    }
    EXPECT_EQ(ScratchDir::Read(target), "keep");
}

TEST(IXLog, VersionText) {
    char sz[8] = "xxxxxxx";
    // Size 3 holds "3." and its terminator; size 0 leaves the buffer as it was, so the same text
    // is found again.
    IXGetVersion(sz, 3);
    EXPECT_STREQ(sz, "3.");
    IXGetVersion(sz, 0);
    EXPECT_STREQ(sz, "3.");
    IXGetVersion(sz, sizeof(sz));
    EXPECT_STREQ(sz, "3.00");
}

}  // namespace
