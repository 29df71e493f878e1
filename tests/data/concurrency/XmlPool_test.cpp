// Documents on several threads at once share the record pools.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "data/xml/Xml.h"

namespace {

TEST(XmlPoolThreads, DocumentsOnManyThreadsShareThePools) {
    const std::string text =
        "<r><a k='1'>text</a><b k='a longer value than sixteen bytes'><c/></b></r>";
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                CXML xml("ROOT", 936);
                if (!xml.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936)) {
                    ++failures[static_cast<size_t>(t)];
                    continue;
                }
                HXMLITEM r = xml.GetRootItem();
                for (int j = 0; j < 50; ++j)
                    xml.SetAttribute(xml.InsertItem(r, "n", XIT_ELEMENT, XIF_NEW), "v", "x");
                if (xml.GetAttributeByPath("r/b", "k") == nullptr)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace
