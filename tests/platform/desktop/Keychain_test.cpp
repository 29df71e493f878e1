/*
 * Runs one add, read and delete cycle against whichever store OpenKeychain gives, and checks how
 * the file store treats its folder and files. An environment variable picks the run: the file
 * store tests skip when it is set, the Secret Service test when it is not. The cycle works through
 * two store objects, so what one writes has to reach the other through the shared store. The file
 * store tests first point the users folder at a scratch folder, then alter modes, links and owners
 * behind the store's back and look at the status it returns.
 */
#include "platform/desktop/Keychain.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "tests/support/ScratchDir.h"

namespace {

using platform::CKeychain;
using platform::KeychainItemKey;
using platform::KeychainStatus;
using platform::KeychainStoreKind;

// The Secret Service run (scripts/with_keyring.sh) says so; every other run
// has no session bus and so uses the file store.
bool SecretServiceRun() {
    // The variable's presence decides, not its value: set to an empty string it still counts as a
    // Secret Service run.
    return std::getenv("QIM_TEST_SECRET_SERVICE") != nullptr;
}

KeychainItemKey Key(const std::string& service, const std::string& group = "") {
    return KeychainItemKey{"genp", service, service, group};
}

// Store twice, read, delete across two store objects.
void CheckStoreCycle(CKeychain& a, CKeychain& b) {
    // The explicit length keeps the leading zero byte, at which a plain C string would end: 2 + 6
    // + 1 = 9 bytes.
    const std::string binary("\x00\x01secret\xFF", 9);
    KeychainItemKey key = Key("qim.test.cycle");
    // Clears what an earlier, broken-off run may have left in a lasting store; the status is
    // ignored because the item is normally absent.
    b.DeleteItem(key);
    // Starts non-empty so that the check below proves a failed read clears the output.
    std::string data = "stale";
    EXPECT_EQ(a.CopyItem(key, &data), KeychainStatus::kItemNotFound);
    EXPECT_EQ(data, "");
    EXPECT_EQ(a.AddItem(key, "first"), KeychainStatus::kSuccess);
    // Adding under an existing key replaces the data, and b must then read the second value, not
    // the first.
    EXPECT_EQ(a.AddItem(key, binary), KeychainStatus::kSuccess);
    ASSERT_EQ(b.CopyItem(key, &data), KeychainStatus::kSuccess);
    EXPECT_EQ(data, binary);

    // The group is part of the name: neither item sees the other.
    KeychainItemKey grouped = Key("qim.test.cycle", "group.one");
    EXPECT_EQ(b.CopyItem(grouped, &data), KeychainStatus::kItemNotFound);
    EXPECT_EQ(b.AddItem(grouped, "in group"), KeychainStatus::kSuccess);
    ASSERT_EQ(a.CopyItem(key, &data), KeychainStatus::kSuccess);
    EXPECT_EQ(data, binary);

    EXPECT_EQ(b.DeleteItem(key), KeychainStatus::kSuccess);
    EXPECT_EQ(a.CopyItem(key, &data), KeychainStatus::kItemNotFound);
    EXPECT_EQ(a.DeleteItem(key), KeychainStatus::kItemNotFound);
    // Deleting the ungrouped item must leave its grouped namesake in place; the last delete then
    // leaves nothing behind for the next run.
    ASSERT_EQ(a.CopyItem(grouped, &data), KeychainStatus::kSuccess);
    EXPECT_EQ(data, "in group");
    EXPECT_EQ(a.DeleteItem(grouped), KeychainStatus::kSuccess);
}

class FileStore : public ::testing::Test {
protected:
    // The skip returns from SetUp before the users folder is changed, and the test body does not
    // run. Otherwise the folder is set before a test opens its store.
    void SetUp() override {
        if (SecretServiceRun()) GTEST_SKIP() << "the Secret Service run";
        clibSetUsersDir(m_users.Path().c_str());
    }
    std::string Folder() const { return m_users.Path() + "keychain/"; }
    // Gives bare names in directory order, which is not sorted, so tests that take the first entry
    // store a single item beforehand. A folder not yet made reads as empty.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        DIR* dir = opendir(Folder().c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    ScratchDir m_users;
};

TEST_F(FileStore, StandsInWithoutASessionBus) {
    auto a = platform::OpenKeychain();
    auto b = platform::OpenKeychain();
    ASSERT_EQ(a->Kind(), KeychainStoreKind::kFileStore);
    CheckStoreCycle(*a, *b);
}

TEST_F(FileStore, KeepsItsFilesOwnerOnly) {
    auto store = platform::OpenKeychain();
    ASSERT_EQ(store->AddItem(Key("qim.test.modes"), "value"), KeychainStatus::kSuccess);
    struct stat st;
    ASSERT_EQ(lstat(Folder().c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a stray
    // special bit fails the check too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].size(), 64u);  // the hex SHA-256 of the attributes
    EXPECT_EQ(files[0].find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_EQ(lstat((Folder() + files[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The data is in the file, nothing else: no name of the item.
    EXPECT_EQ(ScratchDir::Read(Folder() + files[0]), "value");

    // A folder left open to others is closed again.
    chmod(Folder().c_str(), 0755);
    ASSERT_EQ(store->AddItem(Key("qim.test.modes"), "again"), KeychainStatus::kSuccess);
    ASSERT_EQ(lstat(Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(FileStore, RefusesPlantedLinks) {
    auto store = platform::OpenKeychain();
    KeychainItemKey key = Key("qim.test.link");
    ASSERT_EQ(store->AddItem(key, "real"), KeychainStatus::kSuccess);
    std::string name = Files()[0];
    std::string path = Folder() + name;
    ScratchDir elsewhere;
    std::string target = elsewhere / "target";
    ASSERT_TRUE(ScratchDir::Write(target, "planted"));
    // The real file has to go first, since symlink fails on a name that exists.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);

    std::string data;
    EXPECT_EQ(store->CopyItem(key, &data), KeychainStatus::kFailure);
    EXPECT_EQ(data, "");
    EXPECT_EQ(store->AddItem(key, "new"), KeychainStatus::kFailure);
    EXPECT_EQ(store->DeleteItem(key), KeychainStatus::kFailure);
    // Neither the refused add nor the refused delete may have reached through the link to its
    // target.
    EXPECT_EQ(ScratchDir::Read(target), "planted");

    // The folder itself as a link is not used either.
    ScratchDir other;
    ScratchDir users;
    // The path has no trailing slash, unlike Folder(), because the link itself is created under
    // this name.
    ASSERT_EQ(symlink(other.Path().c_str(), (users.Path() + "keychain").c_str()), 0);
    clibSetUsersDir(users.Path().c_str());
    EXPECT_EQ(store->AddItem(key, "x"), KeychainStatus::kFailure);
    EXPECT_EQ(store->CopyItem(key, &data), KeychainStatus::kFailure);
}

TEST_F(FileStore, RefusesAnotherUsersFile) {
    auto store = platform::OpenKeychain();
    KeychainItemKey key = Key("qim.test.owner");
    ASSERT_EQ(store->AddItem(key, "mine"), KeychainStatus::kSuccess);
    std::string path = Folder() + Files()[0];
    // A group of -1 leaves the group as it is. A process allowed to change the owner can usually
    // open the file as well, so the failures below have to come from a check of the owner, not
    // from a denied open.
    if (chown(path.c_str(), geteuid() + 1000, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    std::string data;
    EXPECT_EQ(store->CopyItem(key, &data), KeychainStatus::kFailure);
    EXPECT_EQ(store->AddItem(key, "replace"), KeychainStatus::kFailure);
    EXPECT_EQ(store->DeleteItem(key), KeychainStatus::kFailure);
}

TEST(SecretService, IsTheStoreWhenItAnswers) {
    if (!SecretServiceRun()) GTEST_SKIP() << "runs inside scripts/with_keyring.sh";
    auto a = platform::OpenKeychain();
    auto b = platform::OpenKeychain();
    ASSERT_EQ(a->Kind(), KeychainStoreKind::kSecretService);
    ASSERT_EQ(b->Kind(), KeychainStoreKind::kSecretService);
    CheckStoreCycle(*a, *b);
}

}  // namespace
