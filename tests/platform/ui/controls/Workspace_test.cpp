// Opening in the default application: the address a path becomes, and
// where a request goes (the test opener, else the backend's services, else
// nowhere). No desktop application is ever started here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/ControlServices.h"
#include "platform/ui/controls/Workspace.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

TEST(FileUriFromPath, EncodesWhatAnAddressCannotHoldAsItIs) {
    struct Case {
        const char* path;
        const char* uri;
    };
    // The encoding works on the UTF-8 bytes: 行 is E8 A1 8C and becomes %E8%A1%8C. Letters, digits,
    // the slash and - _ . ~ stay. A percent sign is encoded even when it looks like part of an
    // escape, so "%20" becomes "%2520" and decodes to the same file name.
    const Case cases[] = {
        {"/home/u/report.pdf", "file:///home/u/report.pdf"},
        {"/home/u/my report.pdf", "file:///home/u/my%20report.pdf"},
        {"/data/行情.pdf", "file:///data/%E8%A1%8C%E6%83%85.pdf"},
        {"/tmp/100%.txt", "file:///tmp/100%25.txt"},
        {"/tmp/a#b?c&d", "file:///tmp/a%23b%3Fc%26d"},
        {"/tmp/%20", "file:///tmp/%2520"},  // an encoded-looking name stays a name
        {"/a-b_c.d~e", "file:///a-b_c.d~e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk::FileUriFromPath(c.path), c.uri) << c.path;
}

// Services that note what they were asked to open.
class RecordingServices : public tk::IControlServices {
public:
    bool OpenInDefaultApp(const std::string& strUri) override {
        opened.push_back(strUri);
        return true;
    }
    std::vector<std::string> opened;
};

class DefaultAppTest : public ::testing::Test {
protected:
    DefaultAppTest() {
        // The opener holds this fixture by pointer and reads bAccept at each call, so a test can
        // change the answer later on.
        tk::SetDefaultAppOpener([this](const std::string& s) {
            recorded.push_back(s);
            return bAccept;
        });
    }
    // Both settings live outside the fixture. An opener left in place would write to a destroyed
    // object in the next test.
    ~DefaultAppTest() override {
        tk::SetDefaultAppOpener(nullptr);
        tk::SetControlServices(nullptr);
    }

    FakeMainLoop loop;
    std::vector<std::string> recorded;
    bool bAccept = true;
};

TEST_F(DefaultAppTest, TheTestOpenerTakesEveryRequestBeforeTheServices) {
    RecordingServices services;
    tk::SetControlServices(&services);
    EXPECT_TRUE(tk::OpenUrlInDefaultApp("https://example.invalid/help.html"));
    // A path reaches the opener already turned into an address, with the space as %20, whereas the
    // web address above arrives unchanged.
    EXPECT_TRUE(tk::OpenFileInDefaultApp("/home/u/使用手册 v2.pdf"));
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            "https://example.invalid/help.html",
                            "file:///home/u/%E4%BD%BF%E7%94%A8%E6%89%8B%E5%86%8C%20v2.pdf"}));
    EXPECT_TRUE(services.opened.empty());
    bAccept = false;  // the opener's answer is the caller's
    EXPECT_FALSE(tk::OpenUrlInDefaultApp("mailto:desk@example.invalid"));
}

TEST_F(DefaultAppTest, RequestsThatNameNothingAreRefusedUnseen) {
    // Only absolute paths are taken, and "~" is not expanded to a home directory. bAccept is true
    // here, so the refusals cannot be the opener's answer.
    const char* paths[] = {"", "relative/file.pdf", "./file.pdf", "~/file.pdf"};
    for (const char* p : paths)
        EXPECT_FALSE(tk::OpenFileInDefaultApp(p)) << p;
    EXPECT_FALSE(tk::OpenUrlInDefaultApp(""));
    EXPECT_TRUE(recorded.empty());
}

TEST_F(DefaultAppTest, WithoutAnOpenerTheServicesOpenAndWithoutThemNothingDoes) {
    // Takes away the opener the fixture installed. The empty recorded list at the end shows that
    // it was not asked again.
    tk::SetDefaultAppOpener(nullptr);
    EXPECT_FALSE(tk::OpenUrlInDefaultApp("https://example.invalid/"));  // headless: nowhere
    RecordingServices services;
    tk::SetControlServices(&services);
    EXPECT_TRUE(tk::OpenFileInDefaultApp("/tmp/a b"));
    // The services receive the same kind of encoded address as the opener does, not the bare path.
    EXPECT_EQ(services.opened, (std::vector<std::string>{"file:///tmp/a%20b"}));
    EXPECT_TRUE(recorded.empty());
}

}  // namespace
