/*
 * Checks how a file's four-character type is found from its name and from its first bytes, and how
 * new suffix rows and sniffers join the tables behind those lookups. Many tests run tables of
 * cases: typeOf writes a file into a temporary tree, asks for its type and hands back text that is
 * compared with the expected row. Rows and sniffers that a test adds are not removed at its end,
 * so each such test uses type codes that no other test here uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/file_types_internal.h"
#include "files/fourcc.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

using namespace tessel;
using namespace std::string_literals;
using tessel::files::fourcc;

namespace {

// Trailing spaces do not survive the way back to a symbol, so the code "ab  " reads "ab".
std::string code(t_fourcc c) {
    t_symbol *s;
    fourcc_tosymbol(c, &s);
    return s->s_name;
}

// The type of a file with those bytes, by its name, with sniffing as asked.
struct Typed {
    // True when the call returned anything but 0.
    bool answer;
    std::string type;
};

Typed typeOf(const test::Tree &tree, const char *name, const std::string &bytes, bool sniff) {
    tree.put(name, bytes);
    // A marker that tells a call which left the type alone from one which wrote an empty type.
    // Both happen below: "noDot" stays "(unchanged)", while "e.unregistered" comes back as "".
    t_fourcc t = fourcc("????");
    bool answer = fileformat_gettype(name, tree.id(), &t, nullptr, 0, sniff ? 1 : 0);
    return {answer, t == fourcc("????") ? "(unchanged)" : code(t)};
}

} // namespace

// Short names are padded with spaces to four characters, and longer ones are cut after the fourth.
TEST(FileTypes, CodesAndSymbols) {
    t_fourcc c;
    fourcc_fromsymbol(gensym("ab"), &c);
    EXPECT_EQ(c, fourcc("ab  "));
    fourcc_fromsymbol(gensym(""), &c);
    EXPECT_EQ(c, fourcc("    "));
    fourcc_fromsymbol(gensym("TEXTS"), &c);
    // The final S is dropped and the first character lands in the highest byte: T is 0x54, E 0x45,
    // X 0x58 and T 0x54 again.
    EXPECT_EQ(c, 0x54455854u);
    EXPECT_EQ(code(fourcc("ab  ")), "ab");
    EXPECT_EQ(code(fourcc("JSON")), "JSON");
}

// With sniffing on, content can overrule the suffix: "b.pat" holds text and becomes TEXT, but
// without sniffing the same bytes in "d.pat" give tsxb. A shared suffix also limits which sniffers
// are tried: the four bytes of binary pass the movie test as "short", yet "c.pat" does not become
// MooV.
TEST(FileTypes, TypesBySuffixAndByContent) {
    test::Tree tree("file-types-typing");
    // The lengths are given because a string built from a plain literal would end at the zero
    // byte. The s suffix on literals in the table does the same job.
    std::string oldPatcher("\x02\x00", 2), binary("\x01\x02\x03\xff", 4);
    struct Case {
        const char *name;
        std::string bytes;
        bool sniff;
        Typed expected;
    } cases[] = {
        {"NOTES.TXT", "notes", false, {true, "TEXT"}},
        {"a.pat", oldPatcher, true, {true, "tsxb"}},
        {"b.pat", "plain text", true, {true, "TEXT"}},
        {"c.pat", binary, true, {true, "tsxb"}}, // neither sniffer: the first ".pat" row
        {"d.pat", "plain text", false, {true, "tsxb"}},
        {"e.unregistered", "x", false, {true, ""}},
        {"f.unregistered", "GIF89a\x01\x00"s, true, {true, "GIFf"}},
        {"g.unregistered", "GIF89a", true, {true, "TEXT"}}, // the text sniffer comes first
        {"noDot", "text", false, {false, "(unchanged)"}},
        {"empty", "", true, {true, "TEXT"}},
        {"twoBytes", oldPatcher, true, {true, "tsxb"}},
        {"wave", "RIFF\x10\x00\x00\x00WAVEfmt "s, true, {true, "WAVE"}},
        {"movie", "\x00\x00\x00\x10moov"s, true, {true, "MooV"}},
        {"jpeg", "\xff\xd8\xff\xe0\x00\x10JFIF"s, true, {true, "JPEG"}},
        // A file shorter than a sniffer's pattern is tested on the bytes it
        // has: four bytes pass the movie test's four leading wildcards.
        {"short", binary, true, {true, "MooV"}},
    };
    for (const Case &c : cases) {
        Typed t = typeOf(tree, c.name, c.bytes, c.sniff);
        EXPECT_EQ(t.answer, c.expected.answer) << c.name;
        EXPECT_EQ(t.type, c.expected.type) << c.name;
    }
    t_fourcc t = 0;
    EXPECT_FALSE(fileformat_gettype("missing", tree.id(), &t, nullptr, 0, 1)); // cannot be opened
    // No built-in sniffer takes arbitrary bytes (a sniffer defined by a
    // message may take anything, so only the built-in ones are offered).
    const t_fourcc builtIn[] = {fourcc("TEXT"), fourcc("tsxb"), fourcc("ts@c"), fourcc("AIFF"), fourcc("NxTS"),
                                fourcc("WAVE"), fourcc("Midi"), fourcc("GIFf"), fourcc("JPEG"), fourcc("MooV")};
    // Three copies make twelve bytes, so the movie test now also sees what follows its four
    // wildcards and fails, although one copy alone passes it.
    tree.put("blob", binary + binary + binary);
    t = fourcc("????");
    // The count is written by hand and has to follow the length of builtIn. With no match the call
    // answers 0 and leaves the marker in t.
    EXPECT_EQ(fileformat_sniff("blob", tree.id(), &t, builtIn, 10), 0);
    EXPECT_EQ(t, fourcc("????"));
}

// The same sniffers work on a block of memory, without a file. A null list with count 0 offers all
// sniffers, while a list limits them and sets the order in which they are tried.
TEST(FileTypes, SniffingBytesAndTypeLists) {
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_sniffdata("MThd\x00\x00", 6, &t, nullptr, 0), 1);
    EXPECT_EQ(t, fourcc("Midi"));
    t_fourcc onlyWave[] = {fourcc("WAVE")};
    t = 0;
    EXPECT_EQ(fileformat_sniffdata("plain", 5, &t, onlyWave, 1), 0);
    EXPECT_EQ(t, 0u);
    t_fourcc gifFirst[] = {fourcc("GIFf"), fourcc("TEXT")};
    EXPECT_EQ(fileformat_sniffdata("GIF89a", 6, &t, gifFirst, 2), 1);
    EXPECT_EQ(t, fourcc("GIFf")); // the list's order, not the installation order
    // No bytes at all count as text, as the empty file does above, and the null pointer is
    // accepted with length 0.
    EXPECT_EQ(fileformat_sniffdata(nullptr, 0, &t, nullptr, 0), 1);
    EXPECT_EQ(t, fourcc("TEXT"));
}

// A row is identified by suffix and type together, with the case of the suffix ignored.
// Registering the pair again keeps one row with its first spelling, ".ftfoo", and takes the new
// description, "second".
TEST(FileTypes, RegistrationMarksSharedSuffixes) {
    fileformat_registertype(gensym(".ftfoo"), gensym("ABCD"), 0, gensym("first"), nullptr);
    fileformat_registertype(gensym(".FTFOO"), gensym("ABCD"), 0, gensym("second"), nullptr);
    // The call is given no array length, so both arrays need room for FILEFORMAT_MAX_SUFFIXES
    // entries.
    t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES], *descriptions[FILEFORMAT_MAX_SUFFIXES];
    ASSERT_EQ(fileformat_suffixesfortype(fourcc("ABCD"), suffixes, descriptions), 1);
    EXPECT_STREQ(suffixes[0]->s_name, ".ftfoo");
    EXPECT_STREQ(descriptions[0]->s_name, "second");
    test::ConsoleCapture console;
    files::postFormats();
    EXPECT_TRUE(console.contains(".ftfoo -> ABCD, flags 0, ambiguous 0"));
    // A second type for the suffix adds a row and marks the older one too: ABCD goes from
    // ambiguous 0 to ambiguous 1.
    fileformat_registertype(gensym(".ftfoo"), gensym("WXYZ"), 0, nullptr, nullptr);
    test::ConsoleCapture after;
    files::postFormats();
    EXPECT_TRUE(after.contains(".ftfoo -> ABCD, flags 0, ambiguous 1"));
    EXPECT_TRUE(after.contains(".ftfoo -> WXYZ, flags 0, ambiguous 1"));
    EXPECT_TRUE(after.contains(".pat -> tsxb, flags 0, ambiguous 1"));
    EXPECT_TRUE(after.contains(".txt -> TEXT, flags 0, ambiguous 0"));
}

// The arguments begin with suffix, type, flags and description. A message that is too short, or
// whose suffix is not a symbol, must leave the table as it was, which shows as type 0 for
// ".ftmsg".
TEST(FileTypes, TheFileformatMessage) {
    t_atom args[5];
    atom_setsym(&args[0], gensym(".ftmsg"));
    atom_setsym(&args[1], gensym("MSG1"));
    atom_setlong(&args[2], 2);
    atom_setsym(&args[3], gensym("Message file"));
    atom_setsym(&args[4], gensym(""));
    files::fileformatMessage(1, args); // too few arguments
    EXPECT_EQ(fileformat_typeforsuffixsym(gensym(".ftmsg")), 0u);
    t_atom notSymbol[2];
    atom_setlong(&notSymbol[0], 1);
    atom_setsym(&notSymbol[1], gensym("MSG1"));
    files::fileformatMessage(2, notSymbol);
    EXPECT_EQ(fileformat_typeforsuffixsym(gensym(".ftmsg")), 0u);
    files::fileformatMessage(5, args);
    EXPECT_EQ(fileformat_typeforsuffixsym(gensym(".ftmsg")), fourcc("MSG1"));
    EXPECT_EQ(fileformat_suffixflags("a.FTMSG"), 2);
}

// After the type, each argument tests one byte in turn: "Q" wants that character, "*" takes any
// byte and 0x5A wants a Z. So "Q?Z" matches and "Q?Y" fails on its third byte.
TEST(FileTypes, DefinedSniffers) {
    t_atom args[4];
    atom_setsym(&args[0], gensym("DFS1"));
    atom_setsym(&args[1], gensym("Q"));
    atom_setsym(&args[2], gensym("*"));
    atom_setlong(&args[3], 0x5A);
    files::definesnifferMessage(4, args);
    t_fourcc only[] = {fourcc("DFS1")};
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_sniffdata("Q?Z", 3, &t, only, 1), 1);
    EXPECT_EQ(t, fourcc("DFS1"));
    EXPECT_EQ(fileformat_sniffdata("Q?Y", 3, &t, only, 1), 0);
    // A second definition of the type changes nothing.
    atom_setlong(&args[3], 0x59);
    files::definesnifferMessage(4, args);
    EXPECT_EQ(fileformat_sniffdata("Q?Y", 3, &t, only, 1), 0);
    // The type alone recognises every file.
    t_atom alone;
    atom_setsym(&alone, gensym("DFS2"));
    files::definesnifferMessage(1, &alone);
    t_fourcc any[] = {fourcc("DFS2")};
    EXPECT_EQ(fileformat_sniffdata("\x01\x02", 2, &t, any, 1), 1);
    EXPECT_EQ(t, fourcc("DFS2"));
    // Nothing is expected afterwards: the call only has to return when given no arguments and a
    // null pointer.
    files::definesnifferMessage(0, nullptr);
}

// The longest registered suffix of the listed types wins. FTX1 owns ".xml" and ".ref.xml", so
// "a.ref.xml" gives ".ref.xml", but FTX2 owns only ".xml" and gives that for the same name. The
// result has the registered spelling, even for "A.REF.XML".
TEST(FileTypes, SuffixesOfNames) {
    fileformat_registertype(gensym(".xml"), gensym("FTX1"), 0, nullptr, nullptr);
    fileformat_registertype(gensym(".ref.xml"), gensym("FTX1"), 0, nullptr, nullptr);
    fileformat_registertype(gensym(".xml"), gensym("FTX2"), 0, nullptr, nullptr);
    t_fourcc both[] = {fourcc("FTX1")}, xmlOnly[] = {fourcc("FTX2")}, json[] = {fourcc("JSON")};
    struct Case {
        const char *name;
        t_fourcc *types;
        const char *suffix;
    } cases[] = {
        {"a.ref.xml", both, ".ref.xml"}, {"a.xml", both, ".xml"},  {"a.ref.xml", xmlOnly, ".xml"},
        {"A.REF.XML", both, ".ref.xml"}, {"x.tesselpat", json, ".tesselpat"}, {"x.txt", json, ""},
        {"nodot", json, ""},
    };
    for (const Case &c : cases) {
        char out[MAX_PATH_CHARS];
        fileformat_findsuffix(c.name, out, c.types, 1);
        EXPECT_STREQ(out, c.suffix) << c.name;
    }
    // Arrays and not pointers to literals, because the calls shorten the names in place.
    char help[] = "x.tesselhelp", patcher[] = "x.tesselpat", other[] = "x.txt";
    fileformat_stripsuffix(help, json, 1);
    fileformat_stripsuffix(patcher, json, 1);
    fileformat_stripsuffix(other, json, 1);
    EXPECT_STREQ(help, "x.tesselhelp"); // a help suffix stays
    EXPECT_STREQ(patcher, "x");
    EXPECT_STREQ(other, "x.txt");
    // The name is still whole because stripsuffix left it alone; this call, with a final 1, does
    // cut the help suffix.
    fileformat_matchsuffix(help, json, 1, 1);
    EXPECT_STREQ(help, "x");

    char suffix[MAX_PATH_CHARS], base[MAX_PATH_CHARS];
    // The split is at the last dot, which goes with the suffix, so base and suffix joined give the
    // name again: "a.b" and ".c". A dot in first place starts no suffix. No registered row is
    // needed.
    struct Divide {
        const char *name, *suffix, *base;
    } divides[] = {{"a.b.c", ".c", "a.b"}, {".hidden", "", ".hidden"}, {"x", "", "x"}, {"name.", ".", "name"}};
    for (const Divide &d : divides) {
        fileformat_divide(d.name, suffix, base);
        EXPECT_STREQ(suffix, d.suffix) << d.name;
        EXPECT_STREQ(base, d.base) << d.name;
    }
    fileformat_suffix("a.b.c", suffix);
    EXPECT_STREQ(suffix, ".c");
    fileformat_suffix("abc", suffix);
    EXPECT_STREQ(suffix, "");
}

// The return value tells whether the name has a suffix, and the type whether that suffix is known:
// "x.nothing" answers 1 with type 0, "nodot" answers 0.
TEST(FileTypes, RowsByTypeAndSuffix) {
    t_fourcc t = 1;
    EXPECT_EQ(fileformat_typeforsuffix("x.TSF", &t), 1);
    EXPECT_EQ(t, fourcc("ts@c"));
    EXPECT_EQ(fileformat_typeforsuffix("x.nothing", &t), 1);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(fileformat_typeforsuffix("nodot", &t), 0);
    EXPECT_EQ(fileformat_suffixflags("x.help"), FILEFORMAT_FLAG_HELP);
    t_symbol *s;
    fileformat_suffixfortype(fourcc("ts@c"), &s);
    EXPECT_STREQ(s->s_name, ".tsf");
    // An unknown type gives the empty symbol and not null, so its name can be read without a
    // check.
    fileformat_suffixfortype(fourcc("NONE"), &s);
    EXPECT_STREQ(s->s_name, "");
    t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES];
    // Null skips the descriptions. The exact count means that no other test may register a further
    // suffix for tsxb.
    ASSERT_EQ(fileformat_suffixesfortype(fourcc("tsxb"), suffixes, nullptr), 3);
    EXPECT_STREQ(suffixes[0]->s_name, ".pat");
    EXPECT_STREQ(suffixes[1]->s_name, ".tsb");
    EXPECT_STREQ(suffixes[2]->s_name, ".help");
    // A name without a suffix counts as text, and so does ".pat", although its first row is tsxb.
    for (const char *text : {"a.txt", "a.TXT", "a.pat", "noDot", "a.strings"}) EXPECT_TRUE(fileformat_istextsuffix(text)) << text;
    for (const char *notText : {"a.json", "a.tsb"}) EXPECT_FALSE(fileformat_istextsuffix(notText)) << notText;
}

// Here 0 means that a type was found, the reverse of fileformat_gettype.
TEST(FileTypes, FileTypesOfFolderPaths) {
    test::Tree tree("file-types-getfiletype");
    tree.put("x.tsb", "x");
    tree.put("y", "y");
    t_fourcc t = 0;
    EXPECT_EQ(path_getfiletype("x.tsb", tree.id(), &t), 0);
    EXPECT_EQ(t, fourcc("tsxb"));
    EXPECT_EQ(path_getfiletype("y", tree.id(), &t), 1); // no suffix, no sniffing
}
