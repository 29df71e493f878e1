#include "data/xml/XmlJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ToJson(const char* pszXml) {
    TClibStr str("unchanged");
    if (!clibXmlToJson(pszXml, str)) return std::string("<false>") + str.Str();
    return str.Str();
}

std::string ToXml(const char* pszJson) {
    TClibStr str("unchanged");
    if (!clibJsonToXml(pszJson, str)) return std::string("<false>") + str.Str();
    return str.Str();
}

TEST(XmlJson, XmlElementsBecomeMembers) {
    EXPECT_EQ(ToJson("<a><b>1</b></a>"), "{\"a\": {\"b\": \"1\"}}");
    EXPECT_EQ(ToJson("<a>text</a>"), "{\"a\": \"text\"}");
    EXPECT_EQ(ToJson("<a/>"), "{\"a\": \"\"}");
    // A repeated name keeps one member with the later value.
    EXPECT_EQ(ToJson("<a><c>1</c><d>2</d><c>3</c></a>"), "{\"a\": {\"c\": \"3\",\"d\": \"2\"}}");
    // Attributes, comments and CDATA sections do not appear.
    EXPECT_EQ(ToJson("<a k=\"v\"><!--note--><b x=\"1\">t</b><![CDATA[raw]]></a>"),
              "{\"a\": {\"b\": \"t\"}}");
    // Text beside child elements becomes a member named by the text.
    EXPECT_EQ(ToJson("<a>lead<b>1</b></a>"), "{\"a\": {\"lead\": \"\",\"b\": \"1\"}}");
    EXPECT_EQ(ToJson("<?xml version=\"1.0\" encoding=\"GB2312\"?><r><s>\xB0\xA1</s></r>"),
              "{\"r\": {\"s\": \"\xB0\xA1\"}}");
    EXPECT_EQ(ToJson("<a><b></a>"), "<false>unchanged");
}

TEST(XmlJson, JsonObjectsBecomeElements) {
    std::string xml = ToXml("{\"r\":{\"x\":5,\"y\":[1,2],\"z\":{\"w\":\"t\"},\"n\":null}}");
    // The document element's text, behind the declaration the writer puts first.
    EXPECT_EQ(xml.substr(0, 5), "<?xml") << xml;
    EXPECT_NE(xml.find("?>\r\n<r>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<x>5</x>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<y>[1,2]</y>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w>t</w>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<n"), std::string::npos) << xml;
    // A name with "/" reaches a nested element.
    std::string nested = ToXml("{\"r\":{\"a/b\":1}}");
    EXPECT_NE(nested.find("<b>1</b>"), std::string::npos) << nested;
    EXPECT_LT(nested.find("<a>"), nested.find("<b>")) << nested;

    // Back again: the same element names and texts.
    EXPECT_EQ(ToJson(ToXml("{\"r\":{\"x\":\"5\",\"z\":{\"w\":\"t\"}}}").c_str()),
              "{\"r\": {\"x\": \"5\",\"z\": {\"w\": \"t\"}}}");

    EXPECT_EQ(ToXml("{\"r\":\"string\"}"), "<false>unchanged");
    EXPECT_EQ(ToXml("[{\"r\":{}}]"), "<false>unchanged");
    EXPECT_EQ(ToXml("{bad"), "<false>unchanged");
    EXPECT_EQ(ToXml("{}"), "<false>unchanged");
}

}  // namespace
