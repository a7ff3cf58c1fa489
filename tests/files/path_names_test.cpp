/*
 * Checks how path texts are classified, split, normalised and turned into pairs of folder
 * identifier and name, and back again. The first tests work on text alone; the later ones use a
 * real tree, because several conversions succeed only if the file exists. Each such conversion has
 * a lenient form, a function of its own or a flag, for files yet to be made. Names that would
 * leave their folder and results too long for the buffer are refused rather than cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "files_support.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/utf.h"

using namespace tessel;

TEST(PathNames, StyleSeparatorAndRelativeKind) {
    // In the table style 2 goes with a colon, 3 with a slash, 4 with a backslash and -1 with no
    // separator. A colon gives way to either slash, so C:/x is style 3, and a backslash wins over
    // a slash, so a\b/c is style 4.
    struct Case {
        const char *text;
        int16_t style;
        char sep;
        int16_t relative, kind;
    } cases[] = {
        {"C:/x", 3, '/', 0, 0},   {"C:\\x", 4, '\\', 0, 0}, {"vol:dir:x", 2, ':', 0, 0},
        {"a\\b/c", 4, '\\', 0, 0}, {"/a", 3, '/', 0, 0},     {"name", -1, 0, 0, 0},
        {":a", 2, ':', 1, 1},      {"./a", 3, '/', 1, 2},   {".\\a", 4, '\\', 1, 2},
        {"", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(path_getstyle(c.text), c.style) << c.text;
        EXPECT_EQ(path_getseparator(c.text), c.sep) << c.text;
        // No row expects 9, so a match proves that the call wrote the kind, even where it is 0.
        int16_t kind = 9;
        EXPECT_EQ(path_nameisrelative(c.text, &kind), c.relative) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
    EXPECT_EQ(path_nameisrelative(nullptr, nullptr), 0);
}

TEST(PathNames, SplittingAtTheLastSeparator) {
    // One trailing separator is dropped before the split, so C:/a/b/ gives C:/a and b. Without a
    // separator the whole text lands in folder and name stays empty, while the last component is
    // still the text.
    struct Case {
        const char *path, *folder, *name, *last;
    } cases[] = {
        {"C:/a/b.txt", "C:/a", "b.txt", "b.txt"},
        {"C:/a/b/", "C:/a", "b", "b"},
        {"/x", "/", "x", "x"}, // the root stays a folder
        {"C:\\a\\b", "C:\\a", "b", "b"},
        {"vol:a:b", "vol:a", "b", "b"},
        {"name", "name", "", "name"},
        {"name/", "name", "", "name"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        char folder[MAX_PATH_CHARS], name[MAX_PATH_CHARS], last[MAX_PATH_CHARS];
        path_splitnames(c.path, folder, name);
        path_lastcomponent(c.path, last);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(last, c.last) << c.path;
    }
}

TEST(PathNames, NormalFormCInPlace) {
    // A plain e followed by a combining accent, three bytes, becomes one accented letter of two.
    // The result is shorter than the input, so it fits in place.
    char text[] = "cafe\xcc\x81.txt";
    path_nfcnormalize(text);
    EXPECT_STREQ(text, "caf\xc3\xa9.txt");
    char plain[] = "plain.txt";
    path_nfcnormalize(plain);
    EXPECT_STREQ(plain, "plain.txt");
    char broken[] = "bad\xff.txt"; // not UTF-8: left as it is
    path_nfcnormalize(broken);
    EXPECT_STREQ(broken, "bad\xff.txt");
    path_nfcnormalize(nullptr);
}

TEST(PathNames, PairsToFullPathsAndBack) {
    test::Tree tree("path-names-pairs");
    std::string file = tree.put("dir/a b.txt", "x");
    t_pathid dir = tree.id("dir");
    char out[MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(dir, "a b.txt", out), 0);
    EXPECT_EQ(std::string(out), file);
    EXPECT_EQ(path_topathname(dir, "", out), 0);
    EXPECT_EQ(std::string(out), tree.path().string() + "/dir");
    EXPECT_EQ(path_topathname(dir, "missing.txt", out), -1);
    // A failed call clears the buffer, so the path from the call before cannot be mistaken for a
    // result.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(path_topotentialname(dir, "missing.txt", out, 0), 0);
    EXPECT_EQ(std::string(out), tree.path().string() + "/dir/missing.txt");

    t_pathid back = 0;
    char name[MAX_PATH_CHARS];
    EXPECT_EQ(path_frompathname(file.c_str(), &back, name), 0);
    EXPECT_EQ(back, dir);
    EXPECT_STREQ(name, "a b.txt");
    // A path that names a folder gives that folder's identifier and an empty name, not its parent
    // and its name.
    EXPECT_EQ(path_frompathname((tree.path().string() + "/dir").c_str(), &back, name), 0);
    EXPECT_EQ(back, dir);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(path_frompathname((tree.path().string() + "/dir/new.txt").c_str(), &back, name), -1);
    EXPECT_EQ(path_frompotentialpathname((tree.path().string() + "/dir/new.txt").c_str(), &back, name), 0);
    EXPECT_EQ(back, dir);
    EXPECT_STREQ(name, "new.txt");
    // The lenient form forgives a missing file but not a missing folder, since there would be no
    // identifier to return.
    EXPECT_EQ(path_frompotentialpathname((tree.path().string() + "/nodir/new.txt").c_str(), &back, name), -1);

    t_pathentry entry = *path_indexlookup(dir);
    EXPECT_EQ(pathentry_topathname(&entry, "a b.txt", out, 1), 0);
    EXPECT_EQ(std::string(out), file);
    // The last argument decides whether the file must exist: zz fails with 1 and passes with 0.
    EXPECT_EQ(pathentry_topathname(&entry, "zz", out, 1), -1);
    EXPECT_EQ(pathentry_topathname(&entry, "zz", out, 0), 0);
}

TEST(PathNames, NamesThatLeaveTheirFolderAreRefused) {
    test::Tree tree("path-names-unsafe");
    tree.put("inside/x.txt", "x");
    tree.put("outside.txt", "x");
    t_pathid inside = tree.id("inside");
    std::string longName(3000, 'n');
    // outside.txt does exist, and neither call needs the file to be there, so a refusal can only
    // come from the shape or length of the name.
    for (const char *bad : {"..", ".", "../outside.txt", "sub/x.txt", "..\\outside.txt", "a:b", longName.c_str()}) {
        char out[MAX_PATH_CHARS];
        EXPECT_EQ(path_topotentialname(inside, bad, out, 0), -1) << bad;
        EXPECT_EQ(path_toabsolutesystempath(inside, bad, out), -1) << bad;
    }
    EXPECT_EQ(path_topotentialname(1, "x.txt", nullptr, 0), -1);
}

TEST(PathNames, TheDefaultPathTakesFullPaths) {
    test::Tree tree("path-names-default");
    std::string file = tree.put("f.txt", "x");
    // Identifier 0 resolves a bare name against this default folder, while a full path is used as
    // it stands. The default folder's own identifier accepts full paths in the same way.
    test::ScopedDefaultPath def(tree.id());
    char out[MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(0, "f.txt", out), 0);
    EXPECT_EQ(std::string(out), file);
    EXPECT_EQ(path_topathname(0, file.c_str(), out), 0);
    EXPECT_EQ(std::string(out), file);
    EXPECT_EQ(path_topathname(path_getdefault(), file.c_str(), out), 0);
    EXPECT_EQ(path_topathname(0, "C:/f.txt", out), -1); // a volume form names nothing here
}

TEST(PathNames, SystemPathsFitTheirBuffer) {
    test::Tree tree("path-names-system");
    t_pathid id = tree.id();
    char out[512];
    EXPECT_EQ(path_toabsolutesystempath(id, "x.txt", out), 0);
    EXPECT_EQ(std::string(out), tree.path().string() + "/x.txt");
    // Two names of 255 characters and the slash between them already make 511, the most that fits
    // beside the terminator, before the tree's path is added.
    std::string deep = std::string(255, 'd');
    t_pathid deepId = tree.id(deep + "/" + deep);
    EXPECT_EQ(path_toabsolutesystempath(deepId, "x.txt", out), -1); // longer than 511: refused, not cut
    EXPECT_STREQ(out, "");
}

TEST(PathNames, WideTextsBothWays) {
    test::Tree tree("path-names-wide");
    std::string file = tree.put("caf\xc3\xa9.txt", "x");
    t_pathid id = tree.id();
    char16_t *wide = nullptr;
    int32_t length = 0;
    // On success the call allocates the text and the caller frees it with sysmem_freeptr.
    ASSERT_EQ(path_topotentialunicodename(id, "caf\xc3\xa9.txt", &wide, &length), 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(size_t(length), file.size() - 1); // é is one unit in UTF-16, two bytes in UTF-8
    t_pathid back = 0;
    char name[MAX_PATH_CHARS];
    EXPECT_EQ(path_fromunicodepathname(wide, &back, name, 1), 0);
    EXPECT_EQ(back, id);
    EXPECT_STREQ(name, "caf\xc3\xa9.txt");
    sysmem_freeptr(wide);
    EXPECT_EQ(path_topotentialunicodename(id, "missing", &wide, &length), -1);
    // Failure resets the pointer, which until then still held the address freed above.
    EXPECT_EQ(wide, nullptr);
    char16_t *missing = charset_utf8toutf16((tree.path().string() + "/new.txt").c_str(), nullptr);
    // With 1 the file must exist; with 0 it is enough that its folder does.
    EXPECT_EQ(path_fromunicodepathname(missing, &back, name, 1), -1);
    EXPECT_EQ(path_fromunicodepathname(missing, &back, name, 0), 0);
    EXPECT_STREQ(name, "new.txt");
    sysmem_freeptr(missing);
}
