#include <gtest/gtest.h>

#include <string>

#include "files_support.h"
#include "tessel/files/path.h"

using namespace tessel;

namespace {

struct Case {
    const char *src;
    int32_t style, type;
    const char *out; // null: the conversion fails
};

void check(const Case &c, const std::string &expected) {
    char dst[MAX_PATH_CHARS] = "junk";
    int16_t r = path_nameconform(c.src, dst, c.style, c.type);
    if (!c.out) {
        EXPECT_EQ(r, -1) << c.src << " style " << c.style << " type " << c.type << " gave " << dst;
        EXPECT_STREQ(dst, "") << c.src;
    } else {
        EXPECT_EQ(r, 0) << c.src << " style " << c.style << " type " << c.type;
        EXPECT_EQ(std::string(dst), expected) << c.src << " style " << c.style << " type " << c.type;
    }
}

} // namespace

TEST(PathConform, FormsAndKindsThatNeedNoFolder) {
    const Case cases[] = {
        // Volume texts keep their volume; every separator takes the style's.
        {"C:\\Users\\me\\x.txt", 0, 1, "C:/Users/me/x.txt"},
        {"C:\\Users\\me\\x.txt", 4, 1, "C:\\Users\\me\\x.txt"},
        {"C:\\Users\\me\\x.txt", 1, 1, "C:/Users/me/x.txt"}, // the native form of this system is the slash form
        {"C:/Users/me", 2, 0, "C:Users:me"},
        {"Macintosh HD:Users:me", 3, 0, "Macintosh HD:/Users/me"},
        {"foo", 0, 0, "foo:/"}, // a plain name is a volume
        {"foo", 0, 1, "foo:/"},
        {"", 0, 1, ""},
        // Network shares: the server is the volume.
        {"\\\\server\\share\\x", 3, 1, "server:/share/x"},
        {"\\\\server\\share\\x", 4, 1, "\\\\server\\share\\x"},
        {"\\\\server\\share\\x", 4, 0, "\\\\server\\share\\x"},
        // The system volume's root is "/".
        {"/x", 0, 1, "/x"},
        {"/x", 3, 3, "/x"},
        {"/x", 4, 1, "\\x"},
        {"\\x\\y", 0, 5, "/x/y"},
        {"^:x", 0, 1, "/x"},
        // Relative and home texts in their own form.
        {"./a/b", 4, 0, ".\\a\\b"},
        {":a:b", 0, 0, "./a/b"},
        {"../x", 0, 0, "./../x"},
        {"~/x", 0, 0, "~/x"},
        {"~", 0, 0, "~/"},
        {"~x", 0, 0, "~x:/"}, // not the home prefix: a volume
        // Special volumes in either letter case of their first letter.
        {"h31:/x", 0, 0, "h31:/x"},
        {"Desktop:\\x", 4, 0, "Desktop:\\x"},
        {"Tempfolder:/x", 4, 0, "\\\\Tempfolder\\x"},
        // Dot components.
        {"C:/a/./b/../c", 0, 0, "C:/a/c"},
        {"C:/a/..", 0, 0, "C:/"},
        {"C:/../x", 0, 0, "C:/x"},      // nothing lies above a volume
        {"/a/b/../../..", 0, 1, "/"},
        {"/x/../y", 0, 1, "/y"},
        {"/a//b/./c", 0, 1, "/a/b/c"},
        {"/a//b", 0, 1, "/a//b"},       // without dot components nothing changes
        {"./../x", 0, 0, "./../x"},     // a relative text keeps a leading ".."
        {"./a/../../x", 0, 0, "./../x"},
        {"~/a/../../x", 0, 0, "~/../x"},
        // Kinds that cannot become the requested type.
        {"C:/x", 0, 2, nullptr},
        {"./x", 0, 4, nullptr},
        {"H31:/x", 0, 6, nullptr},
        {"Desktop:/x", 0, 7, nullptr},
    };
    for (const Case &c : cases) check(c, c.out ? c.out : "");
}

TEST(PathConform, BadArgumentsAndOverlongResultsFail) {
    char dst[MAX_PATH_CHARS] = "junk";
    EXPECT_EQ(path_nameconform(nullptr, dst, 0, 1), -1);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(path_nameconform("/x", nullptr, 0, 1), -1);
    // A result cut at 2,047 characters would name another path.
    std::string longText = "/" + std::string(2100, 'a');
    EXPECT_EQ(path_nameconform(longText.c_str(), dst, 0, 1), -1);
    EXPECT_STREQ(dst, "");
    std::string fits = "/" + std::string(2046, 'a');
    EXPECT_EQ(path_nameconform(fits.c_str(), dst, 0, 1), 0);
    EXPECT_EQ(std::string(dst), fits);
}

class PathConformFolders : public ::testing::Test {
protected:
    void SetUp() override {
        app = tree.mkdir("app");
        support = tree.mkdir("app/resources");
        tree.mkdir("home/Desktop");
        tree.mkdir("appx");
        home = tree.path().string() + "/home";
        scopedHome = std::make_unique<test::ScopedEnv>("HOME", home);
        folders = std::make_unique<test::ScopedAppFolders>(test::folderId(app), test::folderId(support));
    }
    test::Tree tree{"path-conform"};
    std::string app, support, home;
    std::unique_ptr<test::ScopedEnv> scopedHome;
    std::unique_ptr<test::ScopedAppFolders> folders;
};

TEST_F(PathConformFolders, RelativeAndSpecialKindsAgainstTheirFolders) {
    std::string root = tree.path().string();
    std::string desktop = home + "/Desktop";
    char temp[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_tempfolder(), "", temp), 0);
    struct Row {
        std::string src;
        int32_t style, type;
        std::string out;
        bool ok;
    } rows[] = {
        {"./patchers/a.json", 0, 1, app + "/patchers/a.json", true},
        {"./", 0, 1, app, true},
        {":x", 0, 1, app + "/x", true},
        {"../x", 0, 1, root + "/x", true},
        {app + "/x/y", 0, 2, "./x/y", true},
        {app, 0, 2, "./", true},
        {app + "/x/../y", 0, 2, "./y", true},
        {"/elsewhere/x", 0, 2, "", false},
        {root + "/appx/f", 0, 2, "", false}, // shares the folder's letters, not the folder
        {root + "/APP/x", 0, 2, "", false},  // another folder on this system
        {support + "/help/a.json", 0, 4, "H31:/help/a.json", true},
        {support + "/help/a.json", 4, 4, "H31:\\help\\a.json", true},
        {"H31:/help/a.json", 0, 1, support + "/help/a.json", true},
        {"h31:/x", 0, 1, support + "/x", true},
        {"./resources/x", 0, 4, "", false}, // a relative text never becomes a support text
        {"Desktop:/x", 0, 4, "", false},    // the desktop is not inside the support folder
        {desktop + "/name", 0, 6, "Desktop:/name", true},
        {desktop + "/name", 4, 6, "Desktop:\\name", true},
        {home + "/desktop/name", 0, 6, "", false}, // letter case names another folder here
        {"desktop:/name", 0, 1, desktop + "/name", true},
        {home + "/x", 0, 7, "~/x", true},
        {"~/x", 0, 1, home + "/x", true},
        {"~", 0, 1, home, true},
        {"Tempfolder:/x", 0, 1, std::string(temp) + "/x", true},
        {"tempfolder:/x", 0, 1, std::string(temp) + "/x", true},
        {std::string(temp) + "/x", 0, 8, "Tempfolder:/x", true},
        {support + "/x", 0, 10, "H31:/x", true},
        {home + "/x", 0, 10, "~/x", true},
        {app + "/x", 0, 10, "./x", true},
        {"/elsewhere/x", 0, 10, "/elsewhere/x", true},
        {"C:\\x", 0, 10, "C:/x", true},
        {"/a/../b", 7, 10, "/b", true}, // type 10 always uses the runtime's own style
    };
    for (const Row &r : rows) {
        Case c{r.src.c_str(), r.style, r.type, r.ok ? r.out.c_str() : nullptr};
        check(c, r.out);
    }
}

TEST_F(PathConformFolders, MissingReferenceFoldersFail) {
    test::ScopedAppFolders none(0, 0);
    for (const char *src : {"./x", "H31:/x", ":x"}) {
        char dst[MAX_PATH_CHARS];
        EXPECT_EQ(path_nameconform(src, dst, 0, 1), -1) << src;
    }
    char dst[MAX_PATH_CHARS];
    EXPECT_EQ(path_nameconform("Usertessel:/x", dst, 0, 1), -1); // no "Tessel 7" in Documents
    EXPECT_EQ(path_nameconform_anystyle("C:/x", dst), 0);
    EXPECT_STREQ(dst, "C:/x");
}
