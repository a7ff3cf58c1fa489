#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <juce_graphics/juce_graphics.h>

#include "app/startup_folders.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "support/text_editors.h"
#include "tessel/app/startup_folders.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"

namespace {

std::vector<std::vector<int32_t>> heard;
void hook(int32_t c, int32_t k, int32_t m, int32_t n) { heard.push_back({c, k, m, n}); }

TEST(KeyListeners, HooksHearEveryKeyAndNoListenerMeansNotHandled) {
    heard.clear();
    EXPECT_EQ(tessel_unicodekeydown('a', 65, 0, 30), 0);
    gensym("##keylistener##")->s_thing = reinterpret_cast<void *>(hook);
    gensym("##keyuplistener##")->s_thing = reinterpret_cast<void *>(hook);
    EXPECT_EQ(tessel_unicodekeydown('a', 65, 1, 30), 0);
    EXPECT_EQ(tessel_unicodekeyup('b', 66, 2, 31), 0);
    gensym("##keylistener##")->s_thing = nullptr;
    gensym("##keyuplistener##")->s_thing = nullptr;
    EXPECT_EQ(heard, (std::vector<std::vector<int32_t>>{{'a', 65, 1, 30}, {'b', 66, 2, 31}}));
}

// Plug-ins that fail to load name themselves on the console, once per
// attempt: the count of those lines is the count of visits.
TEST(StartupFolders, WalkEachFolderOnceSkippingOnlyDisabled) {
    tessel::test::TempFolder root("startup_walk_test");
    namespace fs = std::filesystem;
    for (const char *sub : {"init/sub/deeper", "init/disabled", "init/Disabled"}) fs::create_directories(root.path() / sub);
    for (const char *file : {"init/top.tse64", "init/sub/deeper/deep.tse64", "init/disabled/off.tse64",
                             "init/Disabled/on.tse64", "init/picture.png"})
        root.write(file, "not a plug-in");
    // Links back up the tree, and a second road into a folder walked already.
    fs::create_directory_symlink("..", root.path() / "init/sub/deeper/up");
    fs::create_directory_symlink(root.path() / "init", root.path() / "init/sub/again");
    fs::create_directory_symlink(root.path() / "init/sub/deeper", root.path() / "init/shortcut");
    t_pathentry entry;
    ASSERT_EQ(pathentry_fromfolder(&entry, (root.path() / "init").string().c_str()), 0);
    tessel::test::ConsoleCapture console;
    // A file the walk loads that is no patcher is shown in a text editor
    // window when the editor is loaded; that window is this test's to close.
    tessel::test::OpenedTextEditors opened;
    startupfolder_walk(path_id_ensure(&entry));
    for (t_object *e : opened.taken()) object_free(e);
    struct Case {
        const char *file;
        int visits;
    } cases[] = {{"top.tse64", 1}, {"deep.tse64", 1}, {"off.tse64", 0}, {"on.tse64", 1}, {"picture.png", 0}};
    for (const Case &c : cases) {
        int seen = 0;
        for (const std::string &text : console.texts())
            if (text.find(std::string("loading external ") + c.file) != std::string::npos) ++seen;
        EXPECT_EQ(seen, c.visits) << c.file;
    }
}

// A copy of an installed font renamed to a family no system has, in the
// name table's single-byte and big-endian two-byte forms alike.
std::string renamedFont(const char *from, const std::string &family, const std::string &as) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto wide = [](const std::string &s) {
        std::string w;
        for (char c : s) w += std::string(1, '\0') + c;
        return w;
    };
    for (auto [a, b] : {std::pair{family, as}, std::pair{wide(family), wide(as)}})
        for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
            bytes.replace(at, a.size(), b);
    return bytes;
}

TEST(PrivateFonts, FontsOfTheFolderReachFontconfigAndTheToolkit) {
    const char *source = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no Liberation fonts";
    tessel::test::TempFolder fonts("private_fonts_test");
    fonts.write("Tesselated.ttf", renamedFont(source, "Liberation Mono", "Tesselated Mono"));
    fonts.write("notes.txt", "not a font");
    ASSERT_FALSE(juce::Font::findAllTypefaceNames().contains("Tesselated Mono"));
    tessel::app::installFontsFrom(fonts.path().string());
    EXPECT_TRUE(juce::Font::findAllTypefaceNames().contains("Tesselated Mono"));
    FcFontSet *own = FcConfigGetFonts(nullptr, FcSetApplication);
    int files = 0;
    for (int i = 0; own && i < own->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(own->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            std::string(reinterpret_cast<char *>(file)) == fonts.file("Tesselated.ttf"))
            ++files;
    }
    EXPECT_EQ(files, 1);
}

} // namespace
