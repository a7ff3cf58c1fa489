/*
 * Checks how files, bare names and suffix and type pairs map to kinds, how a child kind replaces
 * its parent within certain folders, and how a kind finds its icon. Tests link a suffix, a type
 * and a kind with fileformat_registertype, add child kinds through defineKind, then put files into
 * a temporary Tree and look them up by name and folder id. Nothing registered here is taken back,
 * so tests that add kinds use suffixes and kind names of their own, apart from one deliberate
 * clash over .txt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_kinds.h"
#include "files/fourcc.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

using namespace tessel;
using tessel::files::fourcc;

namespace {

// Ignores the result code on purpose: a lookup can return -1 and still deliver a fallback such as
// "file". Only a null symbol becomes "(null)".
std::string kindOf(const std::string &name, t_pathid path) {
    t_symbol *kind = nullptr;
    filekind_getname(name.c_str(), path, &kind);
    return kind ? kind->s_name : "(null)";
}

// "definekind" with its arguments as atoms: symbols, or numbers for the
// texts that read as numbers.
void defineKind(std::vector<std::string> args) {
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        char *end = nullptr;
        long n = strtol(args[i].c_str(), &end, 10);
        // A text becomes a number only if strtol consumed all of it: "5" does, while "examples"
        // stops at its first letter and stays a symbol. The test for empty is needed because
        // strtol also ends at the terminator there, which would turn "" into 0.
        if (!args[i].empty() && end && !*end) atom_setlong(&av[i], n);
        else
            atom_setsym(&av[i], gensym(args[i].c_str()));
    }
    files::defineKindMessage(long(av.size()), av.data());
}

} // namespace

TEST(FileKinds, FilesTakeTheKindOfTheirSuffixAndType) {
    test::Tree tree{"file-kinds"};
    tree.put("a.txt", "text");
    tree.put("B.TXT", "text");
    // The length is given because the second byte is zero; built from the literal alone, the
    // string would end after one byte.
    tree.put("binary.pat", std::string("\x02\x00\x01\x02", 4));
    tree.put("plain.pat", "max v2;");
    tree.put("page.tesselhelp", "{}");
    tree.put("odd.xyz", "?");
    tree.mkdir("sub");
    t_pathid id = tree.id();
    // The result is 0 only where a registered kind was found. The fallbacks "file" and "folder"
    // are delivered as well, but together with -1.
    struct Case {
        const char *name;
        const char *kind;
        int16_t result;
    } cases[] = {
        {"a.txt", "textfile", 0},         {"B.TXT", "textfile", 0}, // the suffix is lower-cased
        {"binary.pat", "patcher", 0},     {"plain.pat", "patcher", 0},
        {"page.tesselhelp", "helpfile", 0}, {"odd.xyz", "file", -1},
        {"sub", "folder", -1},
    };
    for (const Case &c : cases) {
        t_symbol *kind = nullptr;
        EXPECT_EQ(filekind_getname(c.name, id, &kind), c.result) << c.name;
        EXPECT_STREQ(kind ? kind->s_name : "", c.kind) << c.name;
    }
}

TEST(FileKinds, KindsByNameWithoutTheFile) {
    // Type 0 means that no type is given. Failures do not all look alike: A.TXT yields the empty
    // symbol and readme yields "file", both with -1. A null would show as "(null)", so the empty
    // text stands for a real symbol.
    struct Case {
        const char *name;
        t_fourcc type;
        int16_t result;
        const char *kind;
    } cases[] = {
        {"a.txt", 0, 0, "textfile"},
        {"A.TXT", 0, -1, ""}, // the key keeps the suffix as written
        {"readme", fourcc("TEXT"), 0, "textfile"},
        {"readme", 0, -1, "file"},
        {"x.unknown", fourcc("KQZZ"), -1, "file"}, // a type without a suffix
        {"x.tesselsnap", 0, 0, "tesselsnapshot"},
    };
    for (const Case &c : cases) {
        t_symbol *kind = nullptr;
        EXPECT_EQ(filekind_forname(c.name, c.type, &kind), c.result) << c.name;
        EXPECT_STREQ(kind ? kind->s_name : "(null)", c.kind) << c.name;
    }
    t_symbol *kind = nullptr;
    EXPECT_EQ(filekind_forsuffixtype(gensym(".tsf"), gensym("ts@c"), &kind), 0);
    EXPECT_EQ(kind, gensym("collective"));
    // Suffix and type must match as a pair. The failed call also overwrites the output, which
    // still held "collective" from the call before.
    EXPECT_EQ(filekind_forsuffixtype(gensym(".tsf"), gensym("TEXT"), &kind), -1);
    EXPECT_EQ(kind, gensym(""));
}

TEST(FileKinds, AKindListsItsTypesInRegistrationOrder) {
    int32_t count = -1;
    t_fourcc *types = nullptr;
    int16_t has = -1;
    ASSERT_EQ(filekind_getfiletypes(gensym("helpfile"), &count, &types, &has), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(types[0], fourcc("tsxb"));
    EXPECT_EQ(types[1], fourcc("TEXT"));
    EXPECT_EQ(types[2], fourcc("JSON"));
    // The array belongs to the caller. The pointer keeps the freed address afterwards, so the null
    // check at the end shows that the call for a kind without types really writes it.
    sysmem_freeptr(types);
    EXPECT_EQ(filekind_getfiletypes(gensym("no such kind"), &count, &types, &has), -1);
    // A kind that exists but has no types is a success with count 0 and no array to free, unlike
    // an unknown name, which returns -1.
    defineKind({"emptykind"});
    ASSERT_EQ(filekind_getfiletypes(gensym("emptykind"), &count, &types, &has), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(types, nullptr);
}

TEST(FileKinds, TheFirstKindOfASuffixAndTypeStays) {
    // .txt with TEXT already leads to textfile, so this registration must not take the pair over.
    // The two .kindtest calls repeat the check with a pair that starts out free.
    fileformat_registertype(gensym(".txt"), gensym("TEXT"), 0, nullptr, gensym("otherkind"));
    fileformat_registertype(gensym(".kindtest"), gensym("KTST"), 0, nullptr, gensym("kindtestkind"));
    fileformat_registertype(gensym(".kindtest"), gensym("KTST"), 0, nullptr, gensym("laterkind"));
    t_symbol *kind = nullptr;
    filekind_forname("a.txt", 0, &kind);
    EXPECT_EQ(kind, gensym("textfile"));
    filekind_forname("a.kindtest", 0, &kind);
    EXPECT_EQ(kind, gensym("kindtestkind"));
    // Must exist before the dump, since it is the dump's console output that is searched.
    test::ConsoleCapture console;
    files::dumpKindsMessage();
    EXPECT_TRUE(console.contains("current kind mappings:"));
    EXPECT_TRUE(console.contains(" suff_.txt/type_TEXT -> textfile"));
    EXPECT_TRUE(console.contains(" suff_.kindtest/type_KTST -> kindtestkind"));
}

TEST(FileKinds, AChildKindIsChosenByAFolderUpToThreeLevelsAbove) {
    // The parent has to be known before the child names it: a definition with an unknown parent is
    // ignored.
    fileformat_registertype(gensym(".kidtest"), gensym("KIDT"), 0, nullptr, gensym("kidparent"));
    defineKind({"kidchild", "@parent", "kidparent", "@folder", "examples", "@showextension", "5"});
    test::Tree tree{"file-kinds-children"};
    // The file's own folder counts, and so do the three above it. From examples/a/b/c these are b,
    // a and examples, so the child applies; from examples/a/b/c/d they are c, b and a, and
    // examples is one too far.
    struct Case {
        const char *folder;
        const char *kind;
    } cases[] = {
        {"examples", "kidchild"},
        {"examples/a/b/c", "kidchild"},
        {"examples/a/b/c/d", "kidparent"},
        {"elsewhere", "kidparent"},
    };
    for (const Case &c : cases) {
        tree.put(std::string(c.folder) + "/f.kidtest", "x");
        EXPECT_EQ(kindOf("f.kidtest", tree.id(c.folder)), c.kind) << c.folder;
    }
    t_filekind *child = nullptr;
    ASSERT_EQ(filekind_lookup("f.kidtest", tree.id("examples"), &child), 0);
    EXPECT_EQ(object_attr_getsym(child, gensym("parent")), gensym("kidparent"));
    EXPECT_EQ(object_attr_getsym(child, gensym("name")), gensym("kidchild"));
    // The 5 given in the definition reads back as 1: any such number only switches the setting on.
    EXPECT_EQ(object_attr_getlong(child, gensym("showextension")), 1);
    EXPECT_EQ(object_attr_getsym(child, gensym("definedfoldername")), gensym("examples"));
    EXPECT_EQ(object_attr_getlong(child, gensym("definedpath")), 0); // no such application folder
}

TEST(FileKinds, ANewParentTakesTheKindFromTheOldOne) {
    fileformat_registertype(gensym(".movea"), gensym("MOVA"), 0, nullptr, gensym("moveparenta"));
    fileformat_registertype(gensym(".moveb"), gensym("MOVB"), 0, nullptr, gensym("moveparentb"));
    defineKind({"movechild", "@parent", "moveparenta", "@folder", "movefolder"});
    // No folder is given this time, and the child keeps "movefolder" from its first definition;
    // otherwise f.moveb below would get its parent's kind.
    defineKind({"movechild", "@parent", "moveparentb"});
    defineKind({"movechild", "@parent", "nosuchparent"}); // ignored
    test::Tree tree{"file-kinds-parents"};
    tree.put("movefolder/f.movea", "x");
    tree.put("movefolder/f.moveb", "x");
    // The old parent has lost the child. The next line shows that the new one has it, and that the
    // attempt with the unknown parent did not undo the move.
    EXPECT_EQ(kindOf("f.movea", tree.id("movefolder")), "moveparenta");
    EXPECT_EQ(kindOf("f.moveb", tree.id("movefolder")), "movechild");
}

TEST(FileKinds, TheParentCannotBeWrittenThroughTheAttributeCalls) {
    fileformat_registertype(gensym(".ropar"), gensym("ROPA"), 0, nullptr, gensym("readonlyparent"));
    defineKind({"readonlychild", "@parent", "readonlyparent", "@folder", "rofolder"});
    t_filekind *kind = nullptr;
    test::Tree tree{"file-kinds-readonly"};
    tree.put("rofolder/f.ropar", "x");
    ASSERT_EQ(filekind_lookup("f.ropar", tree.id("rofolder"), &kind), 0);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(object_attr_getsym(kind, gensym("parent")), gensym("readonlyparent"));
    // The error alone would not prove that nothing was written, so the value is read again and a
    // lookup that depends on the parent is repeated.
    EXPECT_NE(object_attr_setsym(kind, gensym("parent"), gensym("bogus")), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getsym(kind, gensym("parent")), gensym("readonlyparent"));
    EXPECT_EQ(kindOf("f.ropar", tree.id("rofolder")), "readonlychild");
}

TEST(FileKinds, IconsComeFromTheIconFolderAndStay) {
    // The test programs have no "interfaces" folder with "fileicons".
    EXPECT_EQ(filekind_nametoicon(gensym("helpfile")), nullptr);
    EXPECT_EQ(filekind_nametoicon(gensym("no such kind")), nullptr);
    EXPECT_EQ(filekind_nametoicon(nullptr), nullptr);

    // A 1x1 image.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00, 0x00, 0xb5, 0x1c, 0x0c, 0x02, 0x00,
        0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00,
        0x02, 0x30, 0x81, 0xd0, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    test::Tree tree{"file-kinds-icons"};
    // Built with the size of the array, because the image contains zero bytes that would cut a
    // plain C string short.
    std::string bytes(reinterpret_cast<const char *>(png), sizeof png);
    tree.put("app/resources/interfaces/fileicons/helpfile_icon.png", bytes);
    tree.put("app/resources/interfaces/fileicons/loose_icon.png", bytes);
    // Declared after the tree, so the application folders are put back before the tree they point
    // into goes away.
    test::ScopedAppFolders folders(tree.id("app"), tree.id("app/resources"));
    // The same name gave null above, so a failed attempt must not be remembered: once the icon
    // file exists, the lookup has to succeed.
    t_jsurface *icon = filekind_nametoicon(gensym("helpfile"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(filekind_nametoicon(gensym("helpfile")), icon); // loaded once
    // A name of no kind still tries its icon file, and keeps nothing.
    t_jsurface *loose = filekind_nametoicon(gensym("loose"));
    EXPECT_NE(loose, nullptr);
    // An icon found for a name of no kind belongs to the caller and is destroyed here; the
    // helpfile icon is kept for later lookups and must not be.
    if (loose) jgraphics_surface_destroy(loose);
}
