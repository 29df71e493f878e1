#include "ui/util/XmlAttr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlAttr, ReadsLikeTheAttributeQuery) {
    auto doc = platform::CXmlDocument::Parse(
        "<item a=\"YES\" b=\"yes\" c=\"Yes\" d=\"1\" e=\"true\" f=\"0\" g=\"\" n=\"12px\" "
        "m=\"-7\" big=\"4294967299\" t=\"text\" xmlns:p=\"urn:x\" p:q=\"ns\" "
        "nines=\"99999999999\" low=\"-99999999999999999999999\" max=\"2147483647\" "
        "min=\"-2147483648\" pad=\"  +12.9kg\" one=\" 1\" sign=\"-\"/>");
    ASSERT_NE(doc, nullptr);
    platform::CXmlNode item = doc->RootElement();
    struct Case {
        const char* pszName;
        std::string text;
        int32_t nInt;
        uint8_t bBool;
        uint8_t bExists;
    } cases[] = {
        {"a", "YES", 0, 1, 1},
        {"b", "yes", 0, 1, 1},
        {"c", "Yes", 0, 1, 1},
        {"d", "1", 1, 1, 1},
        {"e", "true", 0, 0, 1},
        {"f", "0", 0, 0, 1},
        {"g", "", 0, 0, 1},
        {"n", "12px", 12, 0, 1},
        {"m", "-7", -7, 0, 1},
        // Past the 32-bit range the value stops at the limit on its side.
        {"big", "4294967299", INT32_MAX, 0, 1},
        {"nines", "99999999999", INT32_MAX, 0, 1},
        {"low", "-99999999999999999999999", INT32_MIN, 0, 1},
        {"max", "2147483647", INT32_MAX, 0, 1},
        {"min", "-2147483648", INT32_MIN, 0, 1},
        {"pad", "  +12.9kg", 12, 0, 1},
        {"one", " 1", 1, 0, 1},  // a blank before the 1 is no "1"
        {"sign", "-", 0, 0, 1},
        {"missing", "", 0, 0, 0},
        {"q", "", 0, 0, 0},  // only with its namespace
        {"*", "", 0, 0, 0},  // no wildcard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(GetAttributeStringValue(item, c.pszName), c.text);
        EXPECT_EQ(GetAttrbuteIntValue(item, c.pszName), c.nInt);
        EXPECT_EQ(GetAttrbuteBoolValue(item, c.pszName), c.bBool);
        EXPECT_EQ(IsAttriExit(item, c.pszName), c.bExists);
        // The same attribute as "./@name" finds.
        std::vector<platform::CXmlNode> nodes = item.NodesForXPath(std::string("./@") + c.pszName);
        if (c.bExists) {
            ASSERT_EQ(nodes.size(), 1u);
            EXPECT_EQ(nodes[0].StringValue(), c.text);
        } else if (std::string(c.pszName) != "*") {
            EXPECT_TRUE(nodes.empty());
        }
    }
}

TEST(XmlAttr, SetsExistingAttributesOnly) {
    auto doc = platform::CXmlDocument::Parse("<item a=\"1\"/>");
    ASSERT_NE(doc, nullptr);
    platform::CXmlNode item = doc->RootElement();
    SetAttributeStringValue(item, "a", "two");
    EXPECT_EQ(GetAttributeStringValue(item, "a"), "two");
    SetAttributeStringValue(item, "b", "new");
    EXPECT_EQ(IsAttriExit(item, "b"), 0);
    EXPECT_EQ(GetAttributeStringValue(item, "b"), "");
}

}  // namespace
