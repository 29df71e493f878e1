#include "base/clib/WipeText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/ReleasedBlocks.h"

namespace {

constexpr char kSecret[] = "a secret longer than a short text's own room";

// A text's block, and the bytes it held when it was released.
template <class Text>
int ReleasedAs(Text&& text, size_t nBytes, void (*fnBeforeRelease)(Text&)) {
    ReleasedBlockWatch::Watch(text.data(), nBytes);
    fnBeforeRelease(text);
    { Text gone = std::move(text); }
    return ReleasedBlockWatch::Result();
}

// Each kind is wiped over its whole capacity and emptied; a text or buffer
// released without the wipe keeps its bytes (the watch sees them).
TEST(WipeText, ReleasedBlocksHoldNothing) {
    if (!ReleasedBlockWatch::Available()) GTEST_SKIP() << "needs a sanitizer's release hook";
    std::string text(kSecret);
    text.reserve(200);
    EXPECT_EQ(ReleasedAs(
                  std::move(text), 201, +[](std::string& t) { clibWipe(t); }),
              ReleasedBlockWatch::kReleasedWiped);
    std::vector<char> bytes(kSecret, kSecret + sizeof(kSecret));
    EXPECT_EQ(ReleasedAs(
                  std::move(bytes), sizeof(kSecret), +[](std::vector<char>& b) { clibWipe(b); }),
              ReleasedBlockWatch::kReleasedWiped);
    std::string kept(kSecret);
    EXPECT_EQ(ReleasedAs(
                  std::move(kept), sizeof(kSecret) - 1, +[](std::string&) {}),
              ReleasedBlockWatch::kReleasedWithBytes);
}

// A short text lives inside the object: its bytes are overwritten too.
TEST(WipeText, ShortTextsAndOptionalsAreEmptiedInPlace) {
    std::string shortText = "pw";
    const char* pInside = shortText.data();
    clibWipe(shortText);
    EXPECT_TRUE(shortText.empty());
    for (size_t i = 0; i <= shortText.capacity(); ++i)
        EXPECT_EQ(pInside[i], '\0') << i;
    std::optional<std::string> none;
    clibWipe(none);
    EXPECT_FALSE(none);
    std::optional<std::string> held = std::string(kSecret);
    clibWipe(held);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->empty());
}

// The guards wipe on the way out; the conditional one only when asked.
TEST(WipeText, GuardsWipeOnTheWayOut) {
    std::string a = kSecret;
    std::optional<std::string> b = std::string(kSecret);
    std::vector<char> c(kSecret, kSecret + sizeof(kSecret));
    { TWipeOnExit wipe(a, b, c); }
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b && b->empty());
    EXPECT_TRUE(c.empty());
    std::string plain = kSecret;
    { TWipeOnExitIf wipe(false, plain); }
    EXPECT_EQ(plain, kSecret);
    { TWipeOnExitIf wipe(true, plain); }
    EXPECT_TRUE(plain.empty());
}

}  // namespace
