/*
 * Checks a tagged-item cache file against byte images that the test builds for itself with
 * TcsImage. Each test makes a scratch folder, constructs a storage on a file name in it, calls
 * Load, changes items and calls Save, then compares the file or a second storage with the expected
 * image. Load has to come first, because a storage that has not been loaded refuses changes. The
 * image is a header of 21 bytes for up to four items, followed by the item data in the order of
 * the header.
 */
#include "net/trading/TcCacheStorage.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/net/trading/TcsFiles.h"
#include "tests/support/ScratchDir.h"

namespace {

// A size below zero means the item is absent, which keeps it apart from an item of length 0. The
// text is built from pointer and length, so zero bytes inside an item survive.
std::string ItemText(const CTcCacheStorage& storage, BYTE tag) {
    int nSize = storage.GetItemSize(tag);
    if (nSize < 0) return "<absent>";
    return std::string(reinterpret_cast<const char*>(storage.GetItemPtr(tag)),
                       static_cast<size_t>(nSize));
}

// Item 9 has a zero byte in the middle, so its length is given as 3; any code that treated items
// as C strings would cut it after one byte.
const TcsItems kTwoItems = {{0, "first item"}, {9, std::string("\x01\x00\x02", 3)}};

// What a file holds decides what a load finds and whether the next save
// rewrites it.
TEST(TcCacheStorage, LoadTakesOnlyExactImages) {
    const std::string valid = TcsImage(kTwoItems);
    // The valid image has 21 + 10 + 3 = 34 bytes, so 35 and 33 are both refused. In the damaged
    // length case bytes 2 to 5 hold the first item's length: 0xFFFFFFF0 plus 21 wraps to 5 in 32
    // bits, so a bounds check done by plain addition would let it through.
    struct Case {
        const char* pszName;
        std::string file;  // empty: no file
        bool bTaken;
    } cases[] = {
        {"valid", valid, true},
        {"one byte more", valid + "x", false},
        {"one byte less", valid.substr(0, valid.size() - 1), false},
        {"length past the file", TcsImage({{1, "abc"}}).replace(2, 4, Le32(0xFFFFFFF0)), false},
        {"count past the table", std::string(1, '\x09') + valid.substr(1), false},
        {"empty file", std::string(), false},
        {"the empty image", TcsImage({}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchDir dir;
        const std::string path = dir / "1-BRANCH-00000002-2.TCS";
        ASSERT_TRUE(ScratchDir::Write(path, c.file));
        CTcCacheStorage storage(dir.Path().c_str(), "1-BRANCH-00000002-2.TCS", true, false);
        storage.Load();
        // A refused file leaves the storage dirty, which is what makes the Save below replace it
        // even though no item was set.
        EXPECT_EQ(storage.IsDirty(), !c.bTaken);
        // More than 21 bytes means that the image carries items; the empty image is taken as well
        // but has nothing to look up.
        if (c.bTaken && !c.file.empty() && c.file.size() > 21) {
            EXPECT_EQ(ItemText(storage, 0), "first item");
            EXPECT_EQ(ItemText(storage, 9), std::string("\x01\x00\x02", 3));
        } else {
            EXPECT_EQ(storage.GetImageSize(), 21u);
            EXPECT_FALSE(storage.HasItem(0));
        }
        // A rejected file is rewritten as the empty image; a taken one is
        // left alone until something changes.
        EXPECT_TRUE(storage.Save());
        EXPECT_EQ(ScratchDir::Read(path), c.bTaken ? c.file : TcsImage({}));
        // After an item is stored the file holds exactly the new image.
        ASSERT_TRUE(storage.SetItem(5, "cfg", 4));
        EXPECT_TRUE(storage.Save());
        TcsItems expected = c.bTaken && c.file.size() > 21 ? kTwoItems : TcsItems{};
        expected.emplace_back(5, std::string("cfg", 4));
        EXPECT_EQ(ScratchDir::Read(path), TcsImage(expected));
    }
}

// The header is one count byte plus five bytes for each slot, and slots come in fours: 1 + 4 * 5 =
// 21, then 1 + 8 * 5 = 41. The fifth item therefore has to move all existing data before its own
// is appended.
TEST(TcCacheStorage, AFifthItemGrowsTheHeaderTo41Bytes) {
    ScratchDir dir;
    const TcsItems four = {{0, "aa"}, {1, "bbb"}, {2, "c"}, {3, "dddd"}};
    ASSERT_TRUE(ScratchDir::Write(dir / "f.TCS", TcsImage(four)));
    CTcCacheStorage storage(dir.Path().c_str(), "f.TCS", true, false);
    storage.Load();
    ASSERT_FALSE(storage.IsDirty());
    ASSERT_EQ(storage.GetImageSize(), 21u + 10);
    ASSERT_TRUE(storage.SetItem(224, "eeeee", 5));
    EXPECT_TRUE(storage.Save());
    std::string file = ScratchDir::Read(dir / "f.TCS");
    ASSERT_EQ(file.size(), 41u + 15);
    EXPECT_EQ(file[0], 5);
    EXPECT_EQ(file.substr(41), "aabbbcddddeeeee");  // the data moved up by 20 bytes
    EXPECT_EQ(file, TcsImage({{0, "aa"}, {1, "bbb"}, {2, "c"}, {3, "dddd"}, {224, "eeeee"}}));
    for (BYTE tag : {0, 1, 2, 3, 224})
        EXPECT_TRUE(storage.HasItem(tag)) << int(tag);
}

TEST(TcCacheStorage, ValuesAndChangesBeforeAndAfterLoading) {
    ScratchDir dir;
    CTcCacheStorage storage(dir.Path().c_str(), "v.TCS", true, false);
    // Before the first load every item is absent and nothing changes.
    EXPECT_FALSE(storage.SetInt(4, 7));
    EXPECT_EQ(storage.GetInt(4, -2), -2);
    EXPECT_EQ(storage.GetItemSize(4), -1);
    EXPECT_EQ(storage.GetItemPtr(4), nullptr);
    // Reset before loading must not mark the storage dirty, or the Save after it would create a
    // file.
    storage.Reset();
    EXPECT_FALSE(storage.IsDirty());
    EXPECT_TRUE(storage.Save());
    EXPECT_FALSE(ScratchDir::Exists(dir / "v.TCS"));

    // No file exists yet, but loading still opens the storage for changes.
    storage.Load();
    ASSERT_TRUE(storage.SetInt(4, -936));
    ASSERT_TRUE(storage.SetItem(6, "\x01\x02", 2));
    EXPECT_EQ(storage.GetInt(4, 0), -936);
    EXPECT_EQ(storage.GetInt(6, 55), 55);  // not 4 bytes
    EXPECT_EQ(storage.GetInt(7, 56), 56);
    // A 200 KB item grows the buffer and keeps what was there.
    std::string big(200 * 1024, 'z');
    big[0] = 'A';
    big.back() = 'Z';
    ASSERT_TRUE(storage.SetItem(8, big.data(), static_cast<UINT>(big.size())));
    EXPECT_EQ(storage.GetInt(4, 0), -936);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 200 KB.
    EXPECT_TRUE(ItemText(storage, 8) == big);
    // An item copied from inside the buffer while it grows again.
    ASSERT_TRUE(storage.SetItem(9, storage.GetItemPtr(8), static_cast<UINT>(big.size())));
    EXPECT_TRUE(ItemText(storage, 9) == big);
    EXPECT_TRUE(storage.Save());

    CTcCacheStorage again(dir.Path().c_str(), "v.TCS", true, false);
    again.Load();
    EXPECT_FALSE(again.IsDirty());
    EXPECT_EQ(again.GetInt(4, 0), -936);
    EXPECT_TRUE(ItemText(again, 9) == big);
    // Resetting a loaded storage does count as a change, so Save overwrites the big file with the
    // 21-byte empty image.
    again.Reset();
    EXPECT_TRUE(again.IsDirty());
    EXPECT_FALSE(again.HasItem(4));
    EXPECT_TRUE(again.Save());
    EXPECT_EQ(ScratchDir::Read(dir / "v.TCS"), TcsImage({}));
}

TEST(TcCacheStorage, WithoutPersistenceNothingIsReadOrWritten) {
    ScratchDir dir;
    ASSERT_TRUE(ScratchDir::Write(dir / "m.TCS", TcsImage(kTwoItems)));
    // The third argument turns persistence off: items still work in memory and Save reports
    // success, while the file keeps its two items.
    CTcCacheStorage storage(dir.Path().c_str(), "m.TCS", false, false);
    storage.Load();
    EXPECT_FALSE(storage.HasItem(0));
    ASSERT_TRUE(storage.SetItem(1, "x", 1));
    EXPECT_TRUE(storage.Save());
    EXPECT_EQ(ScratchDir::Read(dir / "m.TCS"), TcsImage(kTwoItems));
}

TEST(TcCacheStorage, AWriteFailureKeepsTheContent) {
    ScratchDir dir;
    // The cache folder is a file: nothing can be written below it.
    ASSERT_TRUE(ScratchDir::Write(dir / "blocked", "x"));
    CTcCacheStorage storage((dir / "blocked/").c_str(), "w.TCS", true, false);
    storage.Load();
    ASSERT_TRUE(storage.SetItem(3, "kept", 4));
    // A failed Save must report false and leave the items readable, so that the caller loses
    // nothing.
    EXPECT_FALSE(storage.Save());
    EXPECT_EQ(ItemText(storage, 3), "kept");
}

}  // namespace
