#include "net/engine/families/TAFileJobs.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/net/engine/InetEngineTest.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TfsPeer.h"

using namespace inettest;

namespace {

constexpr uint32_t kPeerBlock = 1000;  // the peer's block size in these tests
constexpr uint32_t kChainBlock = CTAJob_TFSUpLoad::kChainBlock;

// Bytes that show a misplaced block: each 4-byte group names its offset.
std::string Pattern(size_t nSize, uint32_t nSeed = 0) {
    std::string data(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        data[i] = static_cast<char>(((i / 4 + nSeed) >> (8 * (i % 4))) & 0xFF);
    return data;
}

std::string Md5Upper(const std::string& data) {
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), ab, &n, EVP_md5(), nullptr);
    std::string hex = peer::ToHex(ab, n);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

uint32_t Get32(const std::string& s, size_t nAt) {
    return peer::Get32(reinterpret_cast<const uint8_t*>(s.data()) + nAt);
}
uint64_t Get64(const std::string& s, size_t nAt) {
    return Get32(s, nAt) | static_cast<uint64_t>(Get32(s, nAt + 4)) << 32;
}

// A side file as the format says: digest, size, received, count, next, block size.
std::string SideFile(const std::string& digest, uint64_t nSize, uint64_t nReceived, uint32_t nCount,
                     uint32_t nNext, uint32_t nBlock) {
    std::string record(72, '\0');
    std::memcpy(&record[0], digest.data(), std::min<size_t>(digest.size(), 32));
    auto put = [&record](size_t nAt, uint64_t n, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            record[nAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(40, nSize, 8);
    put(48, nReceived, 8);
    put(56, nCount, 4);
    put(60, nNext, 4);
    put(64, nBlock, 4);
    return record;
}

int Mode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The names in a folder.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every value of "TFSCurrSize" the progress callback saw.
struct Progress {
    std::vector<DWORD> values;
    static void Notify(IJob* pJob, void* pValue) {
        DWORD n = 0;
        pJob->Get("TFSCurrSize", &n);
        static_cast<Progress*>(pValue)->values.push_back(n);
    }
};

// The INET client on tfs_peer, the file server.
class FileJobsTest : public InetJobsTest {
protected:
    std::unique_ptr<KeyedPeer> LaunchPeer(const std::vector<std::string>& options) override {
        auto pPeer = std::make_unique<TfsPeer>();
        if (!pPeer->Start(options)) return nullptr;
        m_pTfs = pPeer.get();
        return pPeer;
    }
    // A peer with its file service, and a client through all its steps.
    void Ready(std::vector<std::string> options = {}, const std::string& extra = "") {
        options.push_back("--file-block=" + std::to_string(kPeerBlock));
        StartPeer(options, extra);
        m_pClient->Set("LoginID", "");
        Reconnect();
    }
    // After a dropped connection too: once the client saw it closed.
    void Reconnect() {
        for (int i = 0; i < 500 && m_pMC->GetStepState() != CTAClientMC::kStepClosed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_pMC->Connect();
        ASSERT_EQ(WaitForSteps(), CTAClientMC::kStepReady);
    }
    void Restart(std::vector<std::string> options, const std::string& extra = "") {
        EndCase();
        Ready(options, extra);
    }
    // Replaces the peer's faults for the calls that follow.
    void Faults(const std::string& faults) {
        IJob* pJob = Call("file-fault", faults);
        ASSERT_EQ(BodyOf(pJob), "ok") << ErrText(pJob);
        pJob->Release();
    }
    // The peer's file of a remote path "a|b".
    std::string Remote(const std::string& name) const { return m_pTfs->FilesRoot() + name; }
    std::string Local(const std::string& name) const { return m_local / name; }
    // The bodies of the named calls of that name, in order.
    std::vector<std::string> Requests(const std::string& name) {
        std::vector<std::string> bodies;
        for (const peer::JournalEntry& e : m_pPeer->Journal()) {
            if (e.Command() == kCmdCall && e.option.substr(0, e.option.find('\0')) == name)
                bodies.push_back(e.body);
        }
        return bodies;
    }
    IJob* Download(const char* pszClass, const std::string& remote, const std::string& local,
                   Progress* pProgress = nullptr) {
        return Run(pszClass, [&](IJob* p) {
            p->Set("TFSParam", remote.c_str(), local.c_str());
            if (pProgress != nullptr) p->Set("JobNotify", &Progress::Notify, pProgress);
        });
    }
    IJob* UploadEx(const std::string& remote, const std::string& local, int nCover = 1,
                   Progress* pProgress = nullptr) {
        return Run("CTAJob_TFSUpLoadEx", [&](IJob* p) {
            p->Set("TFSParam", remote.c_str(), local.c_str(), nCover);
            if (pProgress != nullptr) p->Set("JobNotify", &Progress::Notify, pProgress);
        });
    }
    IJob* Upload(const std::string& remote, const std::string& local) {
        return Run("CTAJob_TFSUpLoad",
                   [&](IJob* p) { p->Set("TFSParam", remote.c_str(), local.c_str(), 1); });
    }
    // Runs a job, gives "code text" of its end.
    std::string Outcome(IJob* pJob) {
        if (pJob == nullptr) return "no job";
        std::string outcome = std::to_string(ErrCode(pJob)) + " " + ErrText(pJob);
        pJob->Release();
        return outcome;
    }

    ScratchDir m_local;
    TfsPeer* m_pTfs = nullptr;  // m_pPeer
};

TEST_F(FileJobsTest, DeleteSendsItsRecordAndReadsTheResult) {
    Ready();
    std::filesystem::create_directories(Remote("dir"));
    ASSERT_TRUE(ScratchDir::Write(Remote("dir/a.txt"), "x"));
    EXPECT_EQ(
        Outcome(Run("CTAJob_TFSDelete", [](IJob* p) { p->Set("TFSParam", "dir\\a.txt", 1); })),
        "0 ");
    EXPECT_FALSE(ScratchDir::Exists(Remote("dir/a.txt")));
    EXPECT_EQ(Outcome(Run("CTAJob_TFSDelete",
                          [](IJob* p) { p->Set("TFSParamRemotePath", "/dir/a.txt"); })),
              "10003 Delete File Failed");
    const std::vector<std::string> bodies = Requests("QIMDFS.Delete");
    ASSERT_EQ(bodies.size(), 2u);
    std::string expected(259, '\0');
    expected[0] = static_cast<char>(3505 & 0xFF);
    expected[1] = static_cast<char>(3505 >> 8);
    std::memcpy(&expected[2], "dir|a.txt", 9);
    expected[258] = 1;
    EXPECT_EQ(bodies[0], expected);
    EXPECT_EQ(bodies[1].substr(2, 11), std::string("|dir|a.txt\0", 11));
    EXPECT_EQ(bodies[1][258], 0);
}

// Whole downloads of either kind for the sizes around the block size: the
// bytes arrive intact, the file is the owner's alone, and nothing else is
// left in the folder.
TEST_F(FileJobsTest, DownloadsGiveTheServersBytes) {
    Ready();
    for (const char* pszClass : {"CTAJob_TFSDownLoad", "CTAJob_TFSDownLoadEx"}) {
        for (size_t nSize : {size_t{1}, size_t{kPeerBlock - 1}, size_t{kPeerBlock},
                             size_t{kPeerBlock + 1}, size_t{3 * kPeerBlock + 1}}) {
            SCOPED_TRACE(std::string(pszClass) + " " + std::to_string(nSize));
            const std::string data = Pattern(nSize, static_cast<uint32_t>(nSize));
            ASSERT_TRUE(ScratchDir::Write(Remote("f.bin"), data));
            Progress progress;
            IJob* pJob = Download(pszClass, "f.bin", Local("f.bin"), &progress);
            DWORD nFull = 0;
            pJob->Get("TFSFullSize", &nFull);
            EXPECT_EQ(nFull, nSize);
            EXPECT_EQ(Outcome(pJob), "0 ");
            EXPECT_TRUE(ScratchDir::Read(Local("f.bin")) == data);
            EXPECT_EQ(Mode(Local("f.bin")), 0600);
            EXPECT_EQ(Names(m_local.Path()), std::vector<std::string>{"f.bin"});
            // One notice per packet: the header and each block.
            EXPECT_EQ(progress.values.size(), 1 + (nSize + kPeerBlock - 1) / kPeerBlock);
            ASSERT_TRUE(std::filesystem::remove(Local("f.bin")));
        }
    }
}

TEST_F(FileJobsTest, LocalPathsAreGb18030AndNeverFollowALink) {
    Ready();
    const std::string data = Pattern(2500);
    ASSERT_TRUE(ScratchDir::Write(Remote("f.bin"), data));
    // "文件.bin" in GB18030 becomes its UTF-8 name.
    EXPECT_EQ(Outcome(Download("CTAJob_TFSDownLoad", "f.bin", Local("\xce\xc4\xbc\xfe.bin"))),
              "0 ");
    EXPECT_TRUE(ScratchDir::Read(Local("\xe6\x96\x87\xe4\xbb\xb6.bin")) == data);

    // A link at the local name is replaced, never written through.
    ScratchDir other;
    ASSERT_TRUE(ScratchDir::Write(other / "victim", "keep"));
    for (const char* pszClass : {"CTAJob_TFSDownLoad", "CTAJob_TFSDownLoadEx"}) {
        SCOPED_TRACE(pszClass);
        ASSERT_EQ(symlink((other / "victim").c_str(), Local("link.bin").c_str()), 0);
        const std::string outcome = Outcome(Download(pszClass, "f.bin", Local("link.bin")));
        EXPECT_EQ(ScratchDir::Read(other / "victim"), "keep");
        if (outcome == "0 ") {
            EXPECT_TRUE(ScratchDir::Read(Local("link.bin")) == data);
        } else {
            EXPECT_EQ(outcome, "10003 DownLoad Failed. OpenFile " + Local("link.bin"));
        }
        std::filesystem::remove(Local("link.bin"));
    }
    // A folder that does not exist.
    EXPECT_EQ(Outcome(Download("CTAJob_TFSDownLoad", "f.bin", Local("no/f.bin"))),
              "10003 DownLoad Failed. OpenFile " + Local("no/f.bin"));
}

// A resumable download cut after 3 of 10 blocks keeps what came in its side
// file; the next job asks for block 3 and ends with the server's bytes.
TEST_F(FileJobsTest, ResumableDownloadContinuesAfterAnInterruption) {
    Ready({"--file-fault=drop-after=3"});
    const std::string data = Pattern(10 * kPeerBlock - 7, 5);
    ASSERT_TRUE(ScratchDir::Write(Remote("big.bin"), data));
    const std::string local = Local("big.bin");
    Progress progress;
    IJob* pFirst = Download("CTAJob_TFSDownLoadEx", "big.bin", local, &progress);
    EXPECT_NE(ErrCode(pFirst), 0);
    pFirst->Release();
    const std::string side = ScratchDir::Read(local + ".cfg");
    ASSERT_EQ(side.size(), 72u);
    EXPECT_EQ(side.substr(0, 32), Md5Upper(data));
    EXPECT_EQ(Get64(side, 40), data.size());
    EXPECT_EQ(Get64(side, 48), 3 * kPeerBlock);
    EXPECT_EQ(Get32(side, 56), 10u);
    EXPECT_EQ(Get32(side, 60), 3u);
    EXPECT_EQ(Get32(side, 64), kPeerBlock);
    EXPECT_EQ(Mode(local + ".cfg"), 0600);
    EXPECT_EQ(progress.values.back(), 3 * kPeerBlock);

    Reconnect();
    EXPECT_EQ(Outcome(Download("CTAJob_TFSDownLoadEx", "big.bin", local)), "0 ");
    EXPECT_TRUE(ScratchDir::Read(local) == data);
    EXPECT_FALSE(ScratchDir::Exists(local + ".cfg"));
    const std::vector<std::string> bodies = Requests("QIMDFS.DownLoadEX");
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Get32(bodies[0], 290), 0u);
    EXPECT_EQ(bodies[1].substr(258, 32), Md5Upper(data));
    EXPECT_EQ(Get32(bodies[1], 290), 3u);
    EXPECT_EQ(Get32(bodies[1], 294), 10u);
}

// Side files and local files as a resume finds them: only a consistent
// record over a long enough file of ours resumes; anything else starts over.
TEST_F(FileJobsTest, ResumeTrustsOnlyAConsistentRecord) {
    Ready();
    const std::string data = Pattern(10 * kPeerBlock, 9);
    ASSERT_TRUE(ScratchDir::Write(Remote("r.bin"), data));
    std::string lower = Md5Upper(data);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string good =
        SideFile(Md5Upper(data), data.size(), 4 * kPeerBlock, 10, 4, kPeerBlock);
    struct Case {
        const char* pszName;
        std::string side;
        size_t nLocal;  // bytes of the partial file
        uint32_t nAsked;
    } const cases[] = {
        {"consistent", good, 4 * kPeerBlock, 4},
        {"lower-case digest", SideFile(lower, data.size(), 4 * kPeerBlock, 10, 4, kPeerBlock),
         4 * kPeerBlock, 4},
        {"cut short by hand", good.substr(0, 50), 4 * kPeerBlock, 0},
        {"local file shorter", good, 4 * kPeerBlock - 1, 0},
        {"received not whole blocks",
         SideFile(Md5Upper(data), data.size(), 4 * kPeerBlock + 1, 10, 4, kPeerBlock),
         5 * kPeerBlock, 0},
        {"next beyond the count",
         SideFile(Md5Upper(data), data.size(), 4 * kPeerBlock, 3, 4, kPeerBlock), 4 * kPeerBlock,
         0},
        {"block size 0", SideFile(Md5Upper(data), data.size(), 0, 10, 4, 0), 4 * kPeerBlock, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string local = Local("r.bin");
        ASSERT_TRUE(ScratchDir::Write(local + ".cfg", c.side));
        ASSERT_TRUE(ScratchDir::Write(local, data.substr(0, c.nLocal)));
        EXPECT_EQ(Outcome(Download("CTAJob_TFSDownLoadEx", "r.bin", local)), "0 ");
        EXPECT_TRUE(ScratchDir::Read(local) == data);
        EXPECT_FALSE(ScratchDir::Exists(local + ".cfg"));
        EXPECT_EQ(Get32(Requests("QIMDFS.DownLoadEX").back(), 290), c.nAsked);
    }
    // A partial file under another name too (a hard link) is not appended to.
    const std::string local = Local("r.bin");
    ASSERT_TRUE(ScratchDir::Write(local + ".cfg", good));
    ASSERT_TRUE(ScratchDir::Write(local, data.substr(0, 4 * kPeerBlock)));
    ASSERT_EQ(link(local.c_str(), Local("other").c_str()), 0);
    EXPECT_EQ(Outcome(Download("CTAJob_TFSDownLoadEx", "r.bin", local)), "0 ");
    EXPECT_EQ(Get32(Requests("QIMDFS.DownLoadEX").back(), 290), 0u);
}

// Uploads in blocks for the sizes around the block size: the server joins
// the blocks into the same bytes; the head and the blocks are byte-exact.
TEST_F(FileJobsTest, WindowedUploadSendsTheFileInBlocks) {
    Ready();
    uint32_t nSeed = 0;
    for (size_t nSize :
         {size_t{0}, size_t{1}, size_t{kPeerBlock - 1}, size_t{kPeerBlock}, size_t{kPeerBlock + 1},
          size_t{3 * kPeerBlock}, size_t{3 * kPeerBlock + 1}, size_t{10 * kPeerBlock + 17}}) {
        SCOPED_TRACE(nSize);
        const std::string data = Pattern(nSize, ++nSeed);
        ASSERT_TRUE(ScratchDir::Write(Local("up.bin"), data));
        const size_t nBefore = Requests("QIMDFS.UpLoadBody").size();
        Progress progress;
        IJob* pJob = UploadEx("dir/up.bin", Local("up.bin"), 1, &progress);
        char szPath[300] = "";
        int nPath = 0;
        pJob->Get("TFSServerPath", szPath, &nPath);
        EXPECT_EQ(std::string(szPath, nPath), "stored|dir|up.bin");
        EXPECT_EQ(Outcome(pJob), "0 ");
        EXPECT_TRUE(ScratchDir::Read(Remote("dir/up.bin")) == data);

        const std::string head = Requests("QIMDFS.UpLoadHead").back();
        ASSERT_EQ(head.size(), 337u);
        EXPECT_EQ(peer::Get16(reinterpret_cast<const uint8_t*>(head.data())), 3503);
        EXPECT_EQ(head[2], 1);
        EXPECT_EQ(head.substr(3, 11), std::string("dir|up.bin\0", 11));
        EXPECT_EQ(head.substr(259, 32), Md5Upper(data));
        EXPECT_EQ(Get64(head, 291), nSize);
        EXPECT_EQ(Get32(head, 299), (nSize + 3583) / 3584);  // the request buffer's blocks
        const std::vector<std::string> all = Requests("QIMDFS.UpLoadBody");
        const std::vector<std::string> blocks(all.begin() + static_cast<long>(nBefore), all.end());
        ASSERT_EQ(blocks.size(), (nSize + kPeerBlock - 1) / kPeerBlock);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const std::string part = data.substr(i * kPeerBlock, kPeerBlock);
            EXPECT_EQ(Get32(blocks[i], 10), i);
            EXPECT_EQ(Get32(blocks[i], 14), part.size());
            EXPECT_TRUE(blocks[i].substr(18) == part) << i;
        }
        const std::string commit = Requests("QIMDFS.UpLoadOver").back();
        ASSERT_EQ(commit.size(), 8u);
        if (!blocks.empty()) {
            EXPECT_EQ(commit, blocks[0].substr(2, 8));
        }
        // Progress: nothing sent at the head's answer, all of it at the end,
        // never going back.
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.front(), 0u);
        EXPECT_EQ(progress.values.back(), nSize);
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    }
}

TEST_F(FileJobsTest, WindowedUploadRetriesRefusedBlocks) {
    struct Case {
        const char* pszAnswers;  // the server's block answers, '1' refusing
        int nRetryCount;
        int nRateControl;
        size_t nSize;
        const char* pszOutcome;
    } const cases[] = {
        {"11", 3, 13, 3 * kPeerBlock, "0 "},
        {"11", 3, 13, 3 * kPeerBlock + 1, "0 "},
        {"11011", 3, 13, 3 * kPeerBlock + 1, "0 "},  // a kept block resets the count
        {"111", 3, 13, 3 * kPeerBlock, "10003 UpLoad File Failed! 1, retry count=3"},
        {"1", 1, 13, 3 * kPeerBlock, "10003 UpLoad File Failed! 1, retry count=1"},
        {"1", 3, 0, 3 * kPeerBlock + 1, "0 "},  // a window of 0 still sends
    };
    Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszAnswers) + " " + std::to_string(c.nSize));
        Faults(std::string("block-answers=") + c.pszAnswers);
        const size_t nBefore = Requests("QIMDFS.UpLoadBody").size();
        const size_t nCommits = Requests("QIMDFS.UpLoadOver").size();
        const std::string data = Pattern(c.nSize, static_cast<uint32_t>(c.nSize));
        ASSERT_TRUE(ScratchDir::Write(Local("up.bin"), data));
        EXPECT_EQ(Outcome(Run("CTAJob_TFSUpLoadEx",
                              [&](IJob* p) {
                                  p->Set("TFSParam", "up.bin", Local("up.bin").c_str(), 1);
                                  p->Set("RetryCount", c.nRetryCount);
                                  p->Set("RateControl", c.nRateControl);
                              })),
                  c.pszOutcome);
        if (std::string(c.pszOutcome) == "0 ") {
            EXPECT_TRUE(ScratchDir::Read(Remote("up.bin")) == data);
            const size_t nRefused =
                std::count(c.pszAnswers, c.pszAnswers + std::strlen(c.pszAnswers), '1');
            EXPECT_EQ(Requests("QIMDFS.UpLoadBody").size() - nBefore,
                      (c.nSize + kPeerBlock - 1) / kPeerBlock + nRefused);
            ASSERT_TRUE(std::filesystem::remove(Remote("up.bin")));
        } else {
            EXPECT_FALSE(ScratchDir::Exists(Remote("up.bin")));
            EXPECT_EQ(Requests("QIMDFS.UpLoadOver").size(), nCommits);
        }
    }
}

// RateControl is the lead of blocks over answers: a server that answers
// only once five blocks wait gets them, and the upload ends within the
// short job time-out.
TEST_F(FileJobsTest, WindowedUploadKeepsItsWindowFull) {
    Ready({"--file-fault=hold-blocks=5"}, "<CoreTimeout JobTimeout=\"3000\"/>");
    const std::string data = Pattern(10 * kPeerBlock + 3, 21);
    ASSERT_TRUE(ScratchDir::Write(Local("w.bin"), data));
    EXPECT_EQ(Outcome(Run("CTAJob_TFSUpLoadEx",
                          [&](IJob* p) {
                              p->Set("TFSParam", "w.bin", Local("w.bin").c_str(), 1);
                              p->Set("RateControl", 6);
                          })),
              "0 ");
    EXPECT_TRUE(ScratchDir::Read(Remote("w.bin")) == data);
    EXPECT_EQ(Requests("QIMDFS.UpLoadBody").size(), 11u);
}

// The block size is the smaller of the request buffer's and the server's.
TEST_F(FileJobsTest, WindowedUploadCutsToTheSmallerBlock) {
    struct Case {
        const char* pszExtra;
        std::vector<std::string> options;
        size_t nBlock;
    } const cases[] = {
        {"<Packet ReqSegmentSize=\"1200\"/>", {}, 688},
        {"", {"--file-fault=head12"}, tafile::kDefaultServerBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszExtra);
        Restart(c.options, c.pszExtra);
        const std::string data = Pattern(3 * c.nBlock + 1);
        ASSERT_TRUE(ScratchDir::Write(Local("up.bin"), data));
        EXPECT_EQ(Outcome(UploadEx("up.bin", Local("up.bin"))), "0 ");
        EXPECT_TRUE(ScratchDir::Read(Remote("up.bin")) == data);
        const std::vector<std::string> blocks = Requests("QIMDFS.UpLoadBody");
        ASSERT_EQ(blocks.size(), 4u);
        EXPECT_EQ(Get32(blocks[0], 14), c.nBlock);
        EXPECT_EQ(Get32(blocks[3], 14), 1u);
    }
}

// The chained upload: one job per block through the client's job chain,
// the first job delivered with the last one's result.
TEST_F(FileJobsTest, ChainedUploadSendsOneJobPerBlock) {
    Ready();
    for (size_t nSize : {size_t{0}, size_t{1}, size_t{kChainBlock}, size_t{kChainBlock + 1},
                         size_t{3 * kChainBlock + 1}}) {
        SCOPED_TRACE(nSize);
        const std::string data = Pattern(nSize, 3);
        ASSERT_TRUE(ScratchDir::Write(Local("c.bin"), data));
        const size_t nBefore = Requests("QIMDFS.UpLoadBody").size();
        EXPECT_EQ(Outcome(Upload("c.bin", Local("c.bin"))), "0 ");
        EXPECT_TRUE(ScratchDir::Read(Remote("c.bin")) == data);
        EXPECT_EQ(Requests("QIMDFS.UpLoadBody").size() - nBefore,
                  (nSize + kChainBlock - 1) / kChainBlock);
        EXPECT_EQ(Get32(Requests("QIMDFS.UpLoadHead").back(), 299),
                  (nSize + kChainBlock - 1) / kChainBlock);
        EXPECT_EQ(Get32(Requests("QIMDFS.UpLoadHead").back(), 303) & 0xFFFF, 0u);
    }
    // The client's own calls take their usual road again.
    IJob* pEcho = Call("echo", "after");
    EXPECT_EQ(BodyOf(pEcho), "after");
    pEcho->Release();
}

// A file that shrinks while the chain sends it ends the chain with 10003,
// and the next upload finds the client's chain free.
TEST_F(FileJobsTest, ChainedUploadOfAFileThatShrinks) {
    Ready();
    const std::string data = Pattern(3 * kChainBlock);
    ASSERT_TRUE(ScratchDir::Write(Local("s.bin"), data));
    struct Shrink {
        std::string path;
        static void Notify(IJob*, void* pValue) {
            EXPECT_EQ(truncate(static_cast<Shrink*>(pValue)->path.c_str(), kChainBlock + 10), 0);
        }
    } shrink{Local("s.bin")};
    IJob* pJob = Run("CTAJob_TFSUpLoad", [&](IJob* p) {
        p->Set("TFSParam", "s.bin", Local("s.bin").c_str(), 1);
        p->Set("JobNotify", &Shrink::Notify, &shrink);  // runs at the head's answer
    });
    EXPECT_EQ(Outcome(pJob), "10003 UpLoad File Failed");
    EXPECT_TRUE(Requests("QIMDFS.UpLoadOver").empty());
    EXPECT_FALSE(ScratchDir::Exists(Remote("s.bin")));
    ASSERT_TRUE(ScratchDir::Write(Local("s.bin"), data));
    EXPECT_EQ(Outcome(Upload("s.bin", Local("s.bin"))), "0 ");
    EXPECT_TRUE(ScratchDir::Read(Remote("s.bin")) == data);
}

// Refusals and malformed answers of the server, one peer fault each: a
// clear job error, no crash, no file left under the local name.
TEST_F(FileJobsTest, MalformedAnswersGiveJobErrors) {
    struct Case {
        const char* pszFault;
        const char* pszClass;
        const char* pszOutcome;
    } const cases[] = {
        {"delete2", "CTAJob_TFSDelete", "10003 Data is Error"},
        {"header-short", "CTAJob_TFSDownLoad", "10003 Data is Error"},
        {"header-result", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed, Result"},
        {"header-size0", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed, FileSize"},
        {"digest-wrong", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"digest-lower", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"block-long", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"block-index", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"block-beyond", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"early-end", "CTAJob_TFSDownLoad", "10003 DownLoad File Failed"},
        {"empty-packet", "CTAJob_TFSDownLoad", "10003 Data is Error"},
        {"header-short", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 0"},
        {"header-result", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 5"},
        {"header-size0", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 0"},
        {"dlex-bs0", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 0"},
        {"digest-wrong", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 213"},
        {"digest-lower", "CTAJob_TFSDownLoadEx", "0 "},  // this one ignores case
        {"block-long", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 254"},
        {"block-index", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 254"},
        {"early-end", "CTAJob_TFSDownLoadEx", "10003 DownLoad File Failed, 254"},
        {"empty-packet", "CTAJob_TFSDownLoadEx", "10003 Data Error"},
        {"head8", "CTAJob_TFSUpLoadEx", "10013 UpLoad File Failed! 0"},
        {"head-bs0", "CTAJob_TFSUpLoadEx", "10013 UpLoad File Failed! 0"},
        {"head-id0", "CTAJob_TFSUpLoadEx", "10013 UpLoad File Failed! 0"},
        {"head-refuse", "CTAJob_TFSUpLoadEx", "10003 UpLoad File Failed"},
        {"commit-refuse", "CTAJob_TFSUpLoadEx", "10003 UpLoad File Failed"},
        {"head8", "CTAJob_TFSUpLoad", "10003 UpLoad File Failed"},
        {"head-refuse", "CTAJob_TFSUpLoad", "10003 UpLoad File Failed"},
        {"commit-refuse", "CTAJob_TFSUpLoad", "10003 UpLoad File Failed"},
        {"fail-blocks=1", "CTAJob_TFSUpLoad", "10003 UpLoad File Failed"},
    };
    const std::string data = Pattern(3 * kPeerBlock + 1, 11);
    Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszFault) + " " + c.pszClass);
        Faults(c.pszFault);
        ASSERT_TRUE(ScratchDir::Write(Remote("m.bin"), data));
        ASSERT_TRUE(ScratchDir::Write(Local("src.bin"), data));
        const std::string cls = c.pszClass;
        IJob* pJob = nullptr;
        if (cls == "CTAJob_TFSDelete") {
            pJob = Run(c.pszClass, [](IJob* p) { p->Set("TFSParam", "m.bin", 0); });
        } else if (cls == "CTAJob_TFSUpLoadEx") {
            pJob = UploadEx("up.bin", Local("src.bin"));
        } else if (cls == "CTAJob_TFSUpLoad") {
            pJob = Upload("up.bin", Local("src.bin"));
        } else {
            pJob = Download(c.pszClass, "m.bin", Local("m.bin"));
        }
        EXPECT_EQ(Outcome(pJob), c.pszOutcome);
        EXPECT_FALSE(ScratchDir::Exists(Remote("up.bin")));
        if (cls == "CTAJob_TFSDownLoad" ||
            (cls == "CTAJob_TFSDownLoadEx" && std::string(c.pszFault) == "digest-wrong")) {
            EXPECT_FALSE(ScratchDir::Exists(Local("m.bin")));
        }
        std::filesystem::remove(Local("m.bin"));
        std::filesystem::remove(Local("m.bin.cfg"));
    }
}

// What the caller hands in: a file the job may not read, a request buffer
// too small, a remote file that exists without Cover.
TEST_F(FileJobsTest, UploadsRefuseWhatTheyCannotSend) {
    Ready();
    ASSERT_TRUE(ScratchDir::Write(Local("f.bin"), "data"));
    ASSERT_EQ(mkfifo(Local("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(ScratchDir::Write(Remote("exists.bin"), "old"));
    EXPECT_EQ(Outcome(UploadEx("x", Local("missing"))), "10003 Can Not Open File");
    EXPECT_EQ(Outcome(UploadEx("x", Local("fifo"))), "10003 Can Not Open File");
    EXPECT_EQ(Outcome(UploadEx("x", m_local.Path())), "10003 Can Not Open File");
    EXPECT_EQ(Outcome(Upload("x", Local("fifo"))), "10003 UpLoad File Failed");
    EXPECT_EQ(Outcome(UploadEx("exists.bin", Local("f.bin"), 0)), "10003 UpLoad File Failed");
    EXPECT_EQ(ScratchDir::Read(Remote("exists.bin")), "old");
    EXPECT_EQ(Outcome(UploadEx("exists.bin", Local("f.bin"), 0x100)), "10003 UpLoad File Failed");
    EXPECT_EQ(Outcome(UploadEx("exists.bin", Local("f.bin"), 1)), "0 ");
    EXPECT_EQ(ScratchDir::Read(Remote("exists.bin")), "data");

    Restart({}, "<Packet ReqSegmentSize=\"511\"/>");
    EXPECT_EQ(Outcome(UploadEx("x", Local("f.bin"))), "10003 ReqBufSize is illegal");
    Restart({}, "<Packet ReqSegmentSize=\"2557\"/>");
    EXPECT_EQ(Outcome(Upload("x", Local("f.bin"))), "10003 ReqBufSize is illegal");
    EXPECT_EQ(Outcome(UploadEx("x", Local("f.bin"))), "0 ");
}

TEST(FileAnswerReaders, ResumeRecordsRoundTrip) {
    tafile::ResumeRecord record;
    const std::string digest = std::string(32, 'A');
    const std::string bytes = SideFile(digest, 2500, 2000, 3, 2, 1000);
    record.Load(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    EXPECT_EQ(record.nNextBlock, 2u);
    EXPECT_EQ(record.nReceived, 2000u);
    BYTE abStored[tafile::ResumeRecord::kSize];
    record.Store(abStored);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abStored), sizeof(abStored)), bytes);
}

}  // namespace
