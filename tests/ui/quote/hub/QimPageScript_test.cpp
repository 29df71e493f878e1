// The script checks and escapes the page bridges share: callable names,
// quoted script strings, files resolved inside a folder and the pages that
// count as the program's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "ui/quote/hub/QimPageScript.h"

namespace {

// Writes a file, making its folders.
bool Put(const std::string& path, const std::string& data) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ScratchDir::Write(path, data);
}

TEST(QimPageScript, CallableNames) {
    struct Row {
        const char* pszName;
        bool bCallable;
    } rows[] = {
        {"cb", true},   {"a.b_c$1", true},     {"$", true},    {"_x.y.z", true},
        {"", false},    {".a", false},         {"a.", false},  {"a..b", false},
        {"a b", false}, {"a(", false},         {"1a", false},  {"a.1b", false},
        {"中", false},  {"a;alert(1)", false}, {"a\n", false}, {"a-b", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qimpage::IsCallableName(r.pszName), r.bCallable) << r.pszName;
}

TEST(QimPageScript, QuotedStringsKeepTheirValue) {
    struct Row {
        std::string text;
        std::string single;
        std::string dbl;
    } rows[] = {
        {"plain 行情", "plain 行情", "plain 行情"},
        {"a'b\"c", "a\\'b\"c", "a'b\\\"c"},
        {"back\\slash", "back\\\\slash", "back\\\\slash"},
        {"l1\r\nl2\n", "l1\\r\\nl2\\n", "l1\\r\\nl2\\n"},
        {"x</script>", "x<\\/script>", "x<\\/script>"},
        {"<b>x</b", "<b>x<\\/b", "<b>x<\\/b"},
        {"\xE2\x80\xA8|\xE2\x80\xA9", "\\u2028|\\u2029", "\\u2028|\\u2029"},
        // Other characters of the same lead byte, and a cut one, stay.
        {"\xE2\x80\x94\xE2\x80", "\xE2\x80\x94\xE2\x80", "\xE2\x80\x94\xE2\x80"},
        {"tab\there", "tab\there", "tab\there"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(qimpage::EscapeSingleQuoted(r.text), r.single) << r.text;
        EXPECT_EQ(qimpage::EscapeDoubleQuoted(r.text), r.dbl) << r.text;
    }
}

TEST(QimPageScript, PercentEscapesAndAddressParts) {
    EXPECT_EQ(qimpage::PercentEncoded("a b/c?d=页&e", "/?=&"), "a%20b/c?d=%E9%A1%B5&e");
    EXPECT_EQ(qimpage::PercentEncoded(std::string("\0%", 2), ""), "%00%25");
    EXPECT_EQ(qimpage::PercentDecoded("a%20b%2fc%zz%4+"), "a b/c%zz%4+");
    EXPECT_EQ(qimpage::SplitText("a;;b;;;;c", ";;"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(qimpage::SplitText("", ";;"), std::vector<std::string>{""});
    EXPECT_EQ(qimpage::ValueText(platform::CValue::Integer(-7)), "-7");
    EXPECT_EQ(qimpage::ValueText(platform::CValue::Real(2.5)), "2.5");
    EXPECT_EQ(qimpage::ValueText(platform::CValue::Text("x")), "x");
    EXPECT_EQ(qimpage::ValueText(platform::CValue::Dictionary()), "");
}

TEST(QimPageScript, FilesResolveOnlyInsideTheFolder) {
    ScratchDir dir;
    ASSERT_TRUE(Put(dir / "root/a.txt", "a"));
    ASSERT_TRUE(Put(dir / "root/sub/b.txt", "b"));
    ASSERT_TRUE(Put(dir / "outside.txt", "o"));
    ASSERT_EQ(symlink((dir / "outside.txt").c_str(), (dir / "root/link.txt").c_str()), 0);
    const std::string root = qimpage::Canonical(dir / "root").value_or("");
    ASSERT_FALSE(root.empty());
    struct Row {
        std::string path;
        std::string resolved;  // "" for refused
    } rows[] = {
        {"a.txt", root + "/a.txt"},
        {"sub/b.txt", root + "/sub/b.txt"},
        {"sub/./b.txt", root + "/sub/b.txt"},
        {"missing.txt", root + "/missing.txt"},
        {root + "/a.txt", root + "/a.txt"},
        {"../outside.txt", ""},
        {"sub/../a.txt", ""},
        {"..", ""},
        {"link.txt", ""},
        {dir / "outside.txt", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {std::string("a.txt\0x", 7), ""},
        {"nodir/x.txt", ""},
        {"sub/", root + "/sub"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qimpage::ResolveInFolder(root, r.path).value_or(""), r.resolved) << r.path;
}

TEST(QimPageScript, OwnPagesLieInTheFolder) {
    ScratchDir dir;
    ASSERT_TRUE(Put(dir / "web/app/p.html", "<p>"));
    ASSERT_TRUE(Put(dir / "web/app/a b.html", "<p>"));
    ASSERT_TRUE(Put(dir / "web/other.html", "<p>"));
    const std::string folder = dir / "web/app";
    const std::string base = "file://" + dir.Path();
    struct Row {
        std::string url;
        bool bOwn;
    } rows[] = {
        {base + "web/app/p.html", true},
        {base + "web/app/p.html?color=white#top", true},
        {"file://localhost" + dir.Path() + "web/app/p.html", true},
        {base + "web/app/a%20b.html", true},
        {base + "web/app/../other.html", false},
        {base + "web/app/%2E%2E/other.html", false},
        {base + "web/other.html", false},
        {base + "web/app/missing.html", false},
        {base + "web/app", false},
        {"http://qim.local/" + dir.Path() + "web/app/p.html", false},
        {"", false},
        {"file:relative/p.html", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qimpage::IsOwnPage(r.url, folder), r.bOwn) << r.url;
    // A folder that is not there owns nothing.
    EXPECT_FALSE(qimpage::IsOwnPage(base + "web/app/p.html", dir / "none"));
}

}  // namespace
