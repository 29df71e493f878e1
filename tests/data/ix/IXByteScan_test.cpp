#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/ix/IXByteScan.h"

namespace {

// The first match at every place of texts up to past the in-place part,
// among neighbours that differ from the byte by one bit or one step (what a
// word-at-a-time test could take for it), twice when it comes twice.
TEST(IXByteScan, FindsTheFirstByteAtEveryPlace) {
    for (char c : {'|', '\\', '\x7F', '\x80', '\0'}) {
        const char kNeighbours[] = {static_cast<char>(c ^ 0x80), static_cast<char>(c + 1),
                                    static_cast<char>(c - 1), static_cast<char>(c ^ 0x01),
                                    static_cast<char>(c ^ 0xFF)};
        for (int n = 0; n <= 72; ++n) {
            std::string text;
            for (int i = 0; i < n; ++i)
                text += kNeighbours[i % 5];
            const char* p = text.data();
            EXPECT_EQ(IXFindByte(p, p + n, c), nullptr) << int(c) << " " << n;
            for (int at = 0; at < n; ++at) {
                std::string hit = text;
                hit[at] = c;
                if (at + 9 < n) hit[at + 9] = c;
                const char* q = hit.data();
                EXPECT_EQ(IXFindByte(q, q + n, c), q + at) << int(c) << " " << n << " " << at;
                // A range that ends before the byte does not see it.
                EXPECT_EQ(IXFindByte(q, q + at, c), nullptr) << int(c) << " " << n << " " << at;
            }
        }
    }
}

// The byte or a zero, whichever comes first, at every place of texts longer
// than a few words, among neighbours of both; nothing past the range.
TEST(IXByteScan, FindsTheByteOrAZero) {
    const char kNeighbours[] = {'\x01', '\x80', '\x5D', '\x5B', '\xDC', '\xFF'};
    for (char target : {'\\', '\0'}) {
        for (int n = 0; n <= 40; ++n) {
            std::string text;
            for (int i = 0; i < n; ++i)
                text += kNeighbours[i % 6];
            const char* p = text.data();
            EXPECT_EQ(IXFindByteOrZero(p, p + n, '\\'), nullptr) << n;
            for (int at = 0; at < n; ++at) {
                std::string hit = text;
                hit[static_cast<size_t>(at)] = target;
                if (at + 3 < n) hit[static_cast<size_t>(at + 3)] = target == '\0' ? '\\' : '\0';
                const char* q = hit.data();
                EXPECT_EQ(IXFindByteOrZero(q, q + n, '\\'), q + at) << int(target) << " " << n;
                EXPECT_EQ(IXFindByteOrZero(q, q + at, '\\'), nullptr) << int(target) << " " << n;
            }
        }
    }
}

// Every match in order, up to where the caller stops, among neighbours
// that a word-at-a-time test could take for the byte.
TEST(IXByteScan, VisitsEveryMatchInOrder) {
    for (char c : {'|', '\x7F', '\x80', '\0'}) {
        const char kNeighbours[] = {static_cast<char>(c ^ 0x80), static_cast<char>(c + 1),
                                    static_cast<char>(c - 1), static_cast<char>(c ^ 0x01)};
        for (int n = 0; n <= 40; ++n) {
            for (int nStep = 1; nStep <= 9; nStep += 4) {
                std::string text;
                std::vector<int> expected;
                for (int i = 0; i < n; ++i) {
                    bool bMatch = (i * 7 + nStep) % (nStep + 2) == 0;
                    text += bMatch ? c : kNeighbours[i % 4];
                    if (bMatch) expected.push_back(i);
                }
                const char* p = text.data();
                std::vector<int> seen;
                IXForEachByte(p, p + n, c, [&](const char* q) {
                    seen.push_back(static_cast<int>(q - p));
                    return true;
                });
                EXPECT_EQ(seen, expected) << int(c) << " " << n << " " << nStep;
                // Stopped after the second.
                seen.clear();
                IXForEachByte(p, p + n, c, [&](const char* q) {
                    seen.push_back(static_cast<int>(q - p));
                    return seen.size() < 2;
                });
                expected.resize(std::min<size_t>(expected.size(), 2));
                EXPECT_EQ(seen, expected) << int(c) << " " << n << " " << nStep;
            }
        }
    }
}

}  // namespace
