/*
 * Checks how CSkepCliModel stores and reloads key pairs and external values, reads resource files,
 * and verifies signatures against root certificates. The fixture points the process's registry at
 * a folder of its own, and the tests reach the store from two sides: through the model, and
 * directly through CRegistry and CBlowfish, to inspect or plant enciphered records. A second model
 * has to get its values from the store, while a repeated call on the same model shows its cache.
 * The root certificate tests build on the same fixture and add a folder of certificate files and a
 * key pair to sign with.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "base/clib/LogFile.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/Blowfish.h"
#include "net/transport/Registry.h"
#include "net/transport/skep/SkepCliModel.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/ScratchDir.h"

namespace {

using Bytes = std::vector<BYTE>;

// The key text every stored record so far was written with.
constexpr char kStoreText[] = "%K90431!77^&$!qvrwmtpxzy/";
// The slash becomes a dash in the file name, as StoreFile spells it out.
constexpr char kStoreKey[] = "Acme/Client";
// A header of 24 bytes, the public blob of 1024 and the private blob of 3072 make 4120. That is
// 515 blocks of 8 bytes, so Blowfish enciphers the record without a remainder.
constexpr int kRecordSize = 4120;

// The separator follows every byte, the last one included: the bytes 0A FF with a space give "0A
// FF " and with an empty separator "0AFF".
std::string Hex(const BYTE* p, size_t n, const char* pszSeparator) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
        s += pszSeparator;
    }
    return s;
}

// A model over a registry folder of its own, below the test's data folder.
class SkepCliModelKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry folder is a setting of the whole process, so the old one is kept here for
        // TearDown to put back.
        m_savedRegistry = clibGetRegistryDir();
        // The closing slash matters: StoreFile appends the file name directly to this path.
        m_registry = m_dir / "registry/";
        ASSERT_EQ(mkdir(m_registry.c_str(), 0700), 0);
        clibSetRegistryDir(m_registry.c_str());
    }
    void TearDown() override {
        // The models go first, while the registry still points at the test's own folder.
        m_models.clear();
        clibSetRegistryDir(m_savedRegistry.c_str());
    }
    // The fixture owns the model, and the pointer stays valid until TearDown. Each model sits
    // behind its own unique_ptr, so a growing vector does not move it.
    CSkepCliModel* NewModel() {
        m_models.push_back(std::make_unique<TestModel>(m_resources.Get(), 1, false));
        CSkepCliModel* pModel = m_models.back()->Get();
        // Set before any load, so that the model and the helpers below work on the same store
        // file.
        std::strcpy(pModel->m_szRegistryKey, kStoreKey);
        return pModel;
    }
    std::string StoreFile() { return m_registry + "Acme-Client.cu.ini"; }
    // The stored record of the pair, deciphered with the key text.
    Bytes StoredRecord(int nType, int nSize, const char* pszText = kStoreText) {
        CRegistry registry("", FALSE, "SOFTWARE");
        registry.SetKeyName(kStoreKey);
        Bytes record(kRecordSize);
        // Type 2 with size index 1 is stored under "SKEY-2-1".
        std::string name = "SKEY-" + std::to_string(nType) + "-" + std::to_string(nSize);
        if (!registry.ReadBinaryFixed("PKI", name.c_str(), record.data(), kRecordSize, nullptr)) {
            return {};
        }
        CBlowfish(pszText, static_cast<int>(std::strlen(pszText)))
            .Decrypt(record.data(), kRecordSize);
        return record;
    }
    // The record is taken by value because Encrypt works in place: the caller keeps its clear copy
    // to compare with later.
    static bool WriteRecord(const char* pszName, Bytes record) {
        CBlowfish(kStoreText, static_cast<int>(std::strlen(kStoreText)))
            .Encrypt(record.data(), kRecordSize);
        CRegistry registry("", FALSE, "SOFTWARE");
        registry.SetKeyName(kStoreKey);
        return registry.WriteBinary("PKI", pszName, record.data(), kRecordSize);
    }
    // Builds a clear record: the valid mark at 0, the type at 4, the size index at 8, the public
    // blob at 24 and the private one at 1048. The type and size fields are little-endian and their
    // values small, so the lowest byte is enough and the others stay zero. The creation time at 16
    // stays zero as well.
    static Bytes MakeRecord(int nType, int nSize, BYTE bValid = 1) {
        Bytes record(kRecordSize);
        record[0] = bValid;
        record[4] = static_cast<BYTE>(nType);
        record[8] = static_cast<BYTE>(nSize);
        EXPECT_EQ(PkiGenerateKeyPair(&record[24], &record[1048], nType, nSize, FALSE, FALSE), 0);
        return record;
    }

    // Declared before m_models and so destroyed after them, since every model is built on these
    // resources.
    TestResources m_resources;
    ScratchDir m_dir;
    std::string m_registry;
    std::string m_savedRegistry;
    std::vector<std::unique_ptr<TestModel>> m_models;
};

TEST_F(SkepCliModelKeysTest, PairsAreStoredEncipheredAndReadBackByANewModel) {
    // Taken before the pair is made, so that the stored creation time can be held between this
    // moment and the check.
    const time_t tBefore = std::time(nullptr);
    BYTE abPublic[1024], abPrivate[3072];
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 2, abPublic, abPrivate));
    EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeRsa2, abPublic, abPrivate));

    struct stat st;
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    // Only the owner may read or write the file that holds private keys.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Bytes record = StoredRecord(kPkiTypeRsa2, 2);
    ASSERT_EQ(record.size(), static_cast<size_t>(kRecordSize));
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[4] | record[5] << 8 | record[6] << 16 | record[7] << 24, kPkiTypeRsa2);
    EXPECT_EQ(record[8], 2);
    // The time is a little-endian 64-bit number at offset 16. The loop goes from byte 23 down to
    // byte 16, shifting the higher bytes up as it goes.
    int64_t tCreated = 0;
    for (int i = 7; i >= 0; --i)
        tCreated = tCreated << 8 | record[16 + i];
    EXPECT_GE(tCreated, tBefore);
    EXPECT_LE(tCreated, std::time(nullptr));
    EXPECT_EQ(std::memcmp(&record[24], abPublic, 1024), 0);
    EXPECT_EQ(std::memcmp(&record[1048], abPrivate, 3072), 0);

    BYTE abPublic2[1024], abPrivate2[3072];
    // This model has no pair in memory, and a newly generated one would differ, so equal blobs
    // prove that the stored record was read.
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 2, abPublic2, abPrivate2));
    EXPECT_EQ(std::memcmp(abPublic2, abPublic, 1024), 0);
    EXPECT_EQ(std::memcmp(abPrivate2, abPrivate, 3072), 0);
}

TEST_F(SkepCliModelKeysTest, RecordsUnderTheDefaultKeyTextStillRead) {
    // The record is planted by hand under the default key text, as if an earlier run had left it;
    // kPkiTypeEcc1 is the 2 in the value's name.
    Bytes record = MakeRecord(kPkiTypeEcc1, 1);
    ASSERT_TRUE(WriteRecord("SKEY-2-1", record));
    BYTE abPublic[1024], abPrivate[3072];
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeEcc1, 1, abPublic, abPrivate));
    EXPECT_EQ(std::memcmp(abPublic, &record[24], 1024), 0);
    EXPECT_EQ(std::memcmp(abPrivate, &record[1048], 3072), 0);

    // An installation with a key text of its own cannot read it: it makes
    // and stores a pair of its own under its text.
    CSkepCliModel* pOwn = NewModel();
    // The text has to be in place before the first load, which already deciphers the store with
    // it.
    std::strcpy(pOwn->m_szKeyStoreText, "another key text");
    BYTE abOwnPublic[1024], abOwnPrivate[3072];
    ASSERT_TRUE(pOwn->LoadPKIKeyPair(kPkiTypeEcc1, 1, abOwnPublic, abOwnPrivate));
    EXPECT_NE(std::memcmp(abOwnPublic, abPublic, 1024), 0);
    // The new pair takes the place of the planted record under the same name, now readable only
    // with the other text.
    Bytes stored = StoredRecord(kPkiTypeEcc1, 1, "another key text");
    EXPECT_EQ(std::memcmp(&stored[24], abOwnPublic, 1024), 0);
}

TEST_F(SkepCliModelKeysTest, RecordsThatDoNotMatchAreReplaced) {
    // Each record is planted under the name for type 2 and size index 0, but its header names
    // another size or type or lacks the valid mark. A load that went by the value's name alone
    // would accept it.
    struct Case {
        const char* pszWhat;
        const char* pszValue;
        Bytes record;
    } cases[] = {
        {"another size index", "SKEY-2-0", MakeRecord(kPkiTypeEcc1, 1)},
        {"another type", "SKEY-2-0", MakeRecord(kPkiTypeEcc2, 0)},
        {"not valid", "SKEY-2-0", MakeRecord(kPkiTypeEcc1, 0, 0)},
    };
    // The header and public blob come from one pair and everything from offset 1048, the private
    // blob, from another. The header is right, so only a check of the two blobs against each other
    // can reject this record.
    Bytes mixed = MakeRecord(kPkiTypeEcc1, 0);
    Bytes other = MakeRecord(kPkiTypeEcc1, 0);
    std::copy(other.begin() + 1048, other.end(), mixed.begin() + 1048);
    for (Case& c : cases) {
        ASSERT_TRUE(WriteRecord(c.pszValue, c.record));
        BYTE abPublic[1024], abPrivate[3072];
        ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeEcc1, 0, abPublic, abPrivate)) << c.pszWhat;
        // A different public blob shows that a new pair was made and the planted one was not
        // handed out.
        EXPECT_NE(std::memcmp(abPublic, &c.record[24], 1024), 0) << c.pszWhat;
        EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeEcc1, abPublic, abPrivate)) << c.pszWhat;
        // The replacement must also reach the store, with the size index that was asked for.
        Bytes stored = StoredRecord(kPkiTypeEcc1, 0);
        EXPECT_EQ(stored[8], 0) << c.pszWhat;
        EXPECT_EQ(std::memcmp(&stored[24], abPublic, 1024), 0) << c.pszWhat;
    }
    // Blobs of two pairs, and a value that is not a whole record.
    ASSERT_TRUE(WriteRecord("SKEY-2-0", mixed));
    BYTE abPublic[1024], abPrivate[3072];
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeEcc1, 0, abPublic, abPrivate));
    EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeEcc1, abPublic, abPrivate));
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName(kStoreKey);
    // Two bytes stand where 4120 are expected. The load must still succeed with a new pair and
    // write back a full record, which the last check reads.
    ASSERT_TRUE(registry.WriteString("PKI", "SKEY-2-0", "00FF"));
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeEcc1, 0, abPublic, abPrivate));
    EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeEcc1, abPublic, abPrivate));
    EXPECT_EQ(StoredRecord(kPkiTypeEcc1, 0).size(), static_cast<size_t>(kRecordSize));
}

TEST_F(SkepCliModelKeysTest, EveryAllowedPairIsCachedAndOthersAreRefused) {
    CSkepCliModel* pModel = NewModel();
    BYTE abPublic[1024], abPrivate[3072];
    // RSA of 4096 bits: the last slot.
    ASSERT_TRUE(pModel->LoadPKIKeyPair(kPkiTypeRsa2, 6, abPublic, abPrivate));
    // Confirms that this pair is a large one: its public blob fills more than half of the
    // 1024-byte buffer.
    EXPECT_EQ(PkiGetKeyBlobSize(kPkiTypeRsa2, 6, TRUE) > 512, true);
    // The second call does not touch the registry: the file is gone and
    // stays gone.
    ASSERT_EQ(unlink(StoreFile().c_str()), 0);
    BYTE abPublic2[1024], abPrivate2[3072];
    ASSERT_TRUE(pModel->LoadPKIKeyPair(kPkiTypeRsa2, 6, abPublic2, abPrivate2));
    EXPECT_EQ(std::memcmp(abPublic2, abPublic, 1024), 0);
    EXPECT_EQ(std::memcmp(abPrivate2, abPrivate, 3072), 0);
    EXPECT_FALSE(ScratchDir::Exists(StoreFile()));

    // Each pair lies just outside a bound: types -1 and 5, size index -1, index 5 for types 0, 2,
    // 3 and 4, and index 7 for type 1, whose index 6 was accepted above.
    struct Pair {
        int nType;
        int nSize;
    } refused[] = {{-1, 0}, {5, 0}, {0, 5}, {1, 7}, {2, 5}, {3, 5}, {4, 5}, {0, -1}};
    for (const Pair& p : refused) {
        EXPECT_FALSE(pModel->LoadPKIKeyPair(p.nType, p.nSize, abPublic, abPrivate))
            << p.nType << "," << p.nSize;
    }
    // The type and size are allowed here, so the refusal is due to the missing buffer.
    EXPECT_FALSE(pModel->LoadPKIKeyPair(kPkiTypeRsa2, 0, nullptr, abPrivate));
    // The file was removed earlier, so its absence shows that no refused call wrote to the store.
    EXPECT_FALSE(ScratchDir::Exists(StoreFile()));
}

TEST_F(SkepCliModelKeysTest, NoKeyBlobReachesTheLog) {
    char szLog[MAX_PATH];
    clibGetLogFilePath(szLog, sizeof(szLog));
    // The log may already hold text from elsewhere, so its length is noted and only what is added
    // after this point is searched.
    const size_t nLogBefore = ScratchDir::Read(szLog).size();
    // A new pair, a stored one, a damaged one and an unwritable store.
    BYTE abPublic[1024], abPrivate[3072];
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 1, abPublic, abPrivate));
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 1, abPublic, abPrivate));
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName(kStoreKey);
    // Replaces the good record with two bytes, so that the next load has to go through the path
    // for damaged records.
    ASSERT_TRUE(registry.WriteString("PKI", "SKEY-1-1", "0011"));
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 1, abPublic, abPrivate));
    // This folder is never created, so the pair cannot be stored. The load must succeed all the
    // same, with a pair that exists only in memory.
    clibSetRegistryDir((m_dir / "missing/").c_str());
    BYTE abLost[1024], abLostPrivate[3072];
    ASSERT_TRUE(NewModel()->LoadPKIKeyPair(kPkiTypeRsa2, 1, abLost, abLostPrivate));
    clibSetRegistryDir(m_registry.c_str());

    std::string log = ScratchDir::Read(szLog);
    log = log.size() > nLogBefore ? log.substr(nLogBefore) : "";
    // Twelve bytes from inside each blob are looked for as plain hex, as spaced hex and as raw
    // bytes. The first two pointers belong to the pair made after the damage, the last to the pair
    // that could not be stored.
    for (const BYTE* p : {abPublic + 8, abPrivate + 40, abLostPrivate + 40}) {
        EXPECT_EQ(log.find(Hex(p, 12, "")), std::string::npos);
        EXPECT_EQ(log.find(Hex(p, 12, " ")), std::string::npos);
        EXPECT_EQ(log.find(std::string(reinterpret_cast<const char*>(p), 12)), std::string::npos);
    }
}

TEST_F(SkepCliModelKeysTest, ExternalValuesAreEncipheredInWholeBlocks) {
    CSkepCliModel* pModel = NewModel();
    TClibArray<BYTE> bytes;
    // Thirteen bytes make one whole Blowfish block of 8 and a tail of 5.
    for (int i = 0; i < 13; ++i)
        bytes.Add(static_cast<BYTE>(0x30 + i));
    ASSERT_TRUE(pModel->ExternalStore("Token", bytes));
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName(kStoreKey);
    TClibArray<BYTE> stored;
    ASSERT_TRUE(registry.ReadBinary("External", "Token", stored));
    ASSERT_EQ(stored.GetSize(), 13);
    // The first 8 bytes must differ from the clear text, while the 5 bytes of the tail are stored
    // as they are. The stored size stays 13, with no padding.
    EXPECT_NE(std::memcmp(stored.GetData(), bytes.GetData(), 8), 0);
    EXPECT_EQ(std::memcmp(stored.GetData() + 8, bytes.GetData() + 8, 5), 0);  // the tail
    struct stat st;
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TClibArray<BYTE> loaded;
    // A new model has to read the value from the file, so this covers deciphering and not a copy
    // kept in memory.
    ASSERT_TRUE(NewModel()->ExternalLoad("Token", loaded));
    ASSERT_EQ(loaded.GetSize(), 13);
    EXPECT_EQ(std::memcmp(loaded.GetData(), bytes.GetData(), 13), 0);
    // The array is given content first, so that a size of 0 after the failed load shows that the
    // call emptied it.
    loaded.Add(1);
    EXPECT_FALSE(pModel->ExternalLoad("Missing", loaded));
    EXPECT_EQ(loaded.GetSize(), 0);
    EXPECT_FALSE(pModel->ExternalStore("Empty", TClibArray<BYTE>()));
}

TEST_F(SkepCliModelKeysTest, ResourceFilesAreReadFromTheResourceFolderOnly) {
    CSkepCliModel* pModel = NewModel();
    std::strcpy(pModel->m_szResourceDir, m_dir.Path().c_str());
    // The length is given because the content has a zero byte in the middle, which would end a
    // plain C string after one character.
    ASSERT_TRUE(ScratchDir::Write(m_dir / "table.bin", std::string("\x01\x00\x02", 3)));
    ASSERT_TRUE(ScratchDir::Write(m_dir / "empty.bin", ""));
    ASSERT_TRUE(ScratchDir::Write(m_dir / "registry/inner.bin", "x"));
    TClibArray<BYTE> bytes;
    ASSERT_TRUE(pModel->LoadResourceFile("table", bytes));
    ASSERT_EQ(bytes.GetSize(), 3);
    EXPECT_EQ(bytes[2], 2);
    // An empty file is a success with no bytes, unlike a missing file, which fails; both leave the
    // array empty.
    EXPECT_TRUE(pModel->LoadResourceFile("empty", bytes));
    EXPECT_EQ(bytes.GetSize(), 0);
    bytes.Add(9);
    EXPECT_FALSE(pModel->LoadResourceFile("missing", bytes));
    EXPECT_EQ(bytes.GetSize(), 0);
    // The file inner.bin was written above and does exist, so the refusal comes from the folder in
    // the name.
    EXPECT_FALSE(pModel->LoadResourceFile("registry/inner", bytes));
    EXPECT_FALSE(pModel->LoadResourceFile("../table", bytes));
}

// Adds a folder in which one file is a proper root certificate and each of the others breaks one
// condition for loading.
class SkepRootCertTest : public SkepCliModelKeysTest {
protected:
    void SetUp() override {
        // The base part goes first, as it prepares the registry that NewModel's models use.
        SkepCliModelKeysTest::SetUp();
        ASSERT_EQ(PkiGenerateKeyPair(m_abPublic, m_abPrivate, kPkiTypeRsa, 2, FALSE, TRUE), 0);
        m_nBlob = PkiGetKeyBlobSize(kPkiTypeRsa, 2, TRUE);
        m_certs = m_dir / "certs/";
        ASSERT_EQ(mkdir(m_certs.c_str(), 0700), 0);
        // Only the used part of the 1024-byte buffer goes into the file, so the file's length is
        // the key length the root must report.
        const std::string blob(reinterpret_cast<const char*>(m_abPublic),
                               static_cast<size_t>(m_nBlob));
        ASSERT_TRUE(ScratchDir::Write(m_certs + "server.pub.pfx", blob));
        // These two files hold the valid blob, so only their names can keep them out: one has
        // another extension, the other nothing before it.
        ASSERT_TRUE(ScratchDir::Write(m_certs + "notes.txt", blob));
        ASSERT_TRUE(ScratchDir::Write(m_certs + ".pfx", blob));
        ASSERT_TRUE(ScratchDir::Write(m_certs + "empty.pfx", ""));
        // One byte more than the 1024 that a key buffer holds.
        ASSERT_TRUE(ScratchDir::Write(m_certs + "large.pfx", std::string(1025, 'x')));
        // A folder whose name ends like a certificate file must be passed over.
        ASSERT_EQ(mkdir((m_certs + "folder.pfx").c_str(), 0700), 0);
    }
    // The signature of the data with the root's private key, SHA-512.
    Bytes Sign(const std::string& data) {
        Bytes sign(1024);
        int n =
            PkiSignDigest(reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()),
                          sign.data(), 1024, kPkiTypeRsa, m_abPrivate, 7, FALSE);
        // A result of zero or less gives an empty vector, which the caller checks before using the
        // signature.
        sign.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return sign;
    }

    BYTE m_abPublic[1024] = {};
    BYTE m_abPrivate[3072] = {};
    int m_nBlob = 0;
    std::string m_certs;
};

TEST_F(SkepRootCertTest, RootsLoadFromPfxFilesByTheirNames) {
    CSkepCliModel* pModel = NewModel();
    pModel->AppendRootCertFromDir(m_certs.c_str());
    pModel->EndRootCertLoad();
    // The name ends at the first dot, so "server.pub.pfx" is stored as "server", and the search
    // ignores case. The longer "server.pub" must not be found.
    const SKEP_ROOTCERT* pRoot = pModel->FindRootCert("SERVER");
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(pRoot->szName, "server");
    EXPECT_EQ(pRoot->nKeyType, kPkiTypeRsa);
    EXPECT_EQ(pRoot->bHashType, 7);
    EXPECT_EQ(pRoot->nLength, m_nBlob);
    EXPECT_EQ(std::memcmp(pRoot->abKey, m_abPublic, static_cast<size_t>(m_nBlob)), 0);
    for (const char* pszName : {"", "notes", "empty", "large", "folder", "server.pub"})
        EXPECT_EQ(pModel->FindRootCert(pszName), nullptr) << pszName;

    EXPECT_FALSE(pModel->AppendRootCertFromFile((m_certs + "large.pfx").c_str()));
    EXPECT_FALSE(pModel->AppendRootCertFromFile((m_certs + "missing.pfx").c_str()));
    // A length without key data is refused.
    EXPECT_FALSE(pModel->AppendRootCert("x", 0, 7, nullptr, 10));
    // The name of 80 characters is cut to 63, so the root is found under the cut name.
    EXPECT_TRUE(pModel->AppendRootCert(std::string(80, 'n').c_str(), 1, 5, m_abPublic, 16));
    EXPECT_NE(pModel->FindRootCert(std::string(63, 'n').c_str()), nullptr);
}

TEST_F(SkepRootCertTest, VerificationFailsClosedForUnknownRoots) {
    CSkepCliModel* pModel = NewModel();
    ASSERT_TRUE(pModel->AppendRootCertFromFile((m_certs + "server.pub.pfx").c_str()));
    const std::string key = "the server's public key";
    Bytes sign = Sign(key);
    // An empty signature would make the signed cases below meaningless, so the test stops here.
    ASSERT_FALSE(sign.empty());
    const BYTE* pKey = reinterpret_cast<const BYTE*>(key.data());
    const int nKey = static_cast<int>(key.size());
    std::string other = key;
    // One flipped bit with the length unchanged: only the content can make the signature fail.
    other[4] ^= 1;
    const BYTE* pOther = reinterpret_cast<const BYTE*>(other.data());

    // The cases combine a known or unknown root, a signature or none, and the pass setting. The
    // setting helps in one combination only, an unknown root without a signature. A signature that
    // cannot be checked is still refused, and so is a missing signature for a known root.
    struct Case {
        const char* pszRoot;
        const BYTE* pData;
        int nData;
        bool bSigned;
        BOOL bPassSetting;
        BOOL bExpected;
    } cases[] = {
        {"server", pKey, nKey, true, FALSE, TRUE},
        {"Server", pKey, nKey, true, FALSE, TRUE},
        {"server", pOther, nKey, true, FALSE, FALSE},
        {"server", pKey, nKey, false, FALSE, FALSE},
        {"unknown", pKey, nKey, true, FALSE, FALSE},
        {"unknown", pKey, nKey, false, FALSE, FALSE},
        // Only an explicit setting lets an unsigned key of an unknown root pass.
        {"unknown", pKey, nKey, false, TRUE, TRUE},
        {"unknown", pKey, nKey, true, TRUE, FALSE},
        {"server", pKey, nKey, false, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        // One model serves all the cases, so the setting is written each time and nothing carries
        // over from the case before.
        pModel->m_bPassUnknownRoot = c.bPassSetting;
        EXPECT_EQ(
            pModel->VerifyByRootCert(c.pszRoot, c.pData, c.nData, c.bSigned ? sign.data() : nullptr,
                                     c.bSigned ? static_cast<int>(sign.size()) : 0),
            c.bExpected)
            << c.pszRoot << " signed " << c.bSigned << " setting " << c.bPassSetting;
    }
    // A new model starts with the setting off, so unknown roots are refused unless it is turned
    // on.
    EXPECT_FALSE(NewModel()->m_bPassUnknownRoot);
}

}  // namespace
