// The JSON writer: the layout of dictionaries and arrays, every atom kind,
// quoting and escapes, number forms that read back exactly, the output
// handle, and read-write-read round trips that keep the text byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "object/dictionary_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;

namespace {

// The tests build a dictionary or an atom, give it to a fresh writer and check the text that comes
// out. dictionaryText and atomText make a writer, write once, take a copy through written and free
// the writer; the copy is needed because an output that is not detached goes with its writer.
// parseDictionary sends text back through the reader for the tests that compare both directions. A
// dictionary that a test makes or parses is its own to free, and what is appended to it goes with
// it, except an object appended with COLLFLAG_REF.
std::string written(t_jsonwriter *w) {
    t_handle h = nullptr;
    EXPECT_EQ(jsonwriter_getoutput(w, &h), KERNEL_ERR_NONE);
    // A null handle counts as empty text, so it shows up as a failed comparison and not as a
    // crash.
    return h ? std::string(*h) : std::string();
}

std::string dictionaryText(t_dictionary *d) {
    t_jsonwriter *w = jsonwriter_new();
    EXPECT_EQ(jsonwriter_writedictionary(w, d), KERNEL_ERR_NONE);
    std::string s = written(w);
    object_free(w);
    return s;
}

// An error does not mean there is no text: a comma atom is written as "," and still returns -1.
// The code therefore goes to a caller that passes err and is not checked here.
std::string atomText(const t_atom &a, t_max_err *err = nullptr) {
    t_jsonwriter *w = jsonwriter_new();
    t_max_err e = jsonwriter_writeatom(w, &a);
    if (err) *err = e;
    std::string s = written(w);
    object_free(w);
    return s;
}

std::string floatText(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return atomText(a);
}

// Hands the dictionary over to the caller, or gives null after a failed parse. The object's class
// is not checked, so the text's outermost value must be in braces.
t_dictionary *parseDictionary(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    t_max_err err = jsonreader_parse(r, text.data(), t_atom_long(text.size()), &a);
    char buf[JSONREADER_ERRORSTRING_SIZE];
    // Taken while the reader still exists, for use in the check after it is freed.
    jsonreader_errorstring(r, text.c_str(), buf);
    object_free(r);
    EXPECT_EQ(err, KERNEL_ERR_NONE) << buf;
    if (err != KERNEL_ERR_NONE || a.a_type != ATOMTYPE_OBJ) return nullptr;
    return reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
}

} // namespace

// The nested brace stands on its key's line after a tab for its depth, and its closing brace ends
// a line, so the comma gets a line to itself. The array breaks no line and would be followed by
// its comma directly.
TEST(JsonWriter, DictionaryLayoutPutsNestedBracesOnTheKeyLineAndCommasAfterBraces) {
    t_dictionary *d = dictionary_new();
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("b"), 1);
    // From here inner belongs to d, and freeing d at the end covers both.
    dictionary_appenddictionary(d, gensym("a"), reinterpret_cast<t_object *>(inner));
    t_atom two[2];
    atom_setlong(two, 1);
    atom_setlong(two + 1, 2);
    dictionary_appendatoms(d, gensym("c"), 2, two);
    EXPECT_EQ(dictionaryText(d), "{\r\n"
                                 "\t\"a\" : \t{\r\n"
                                 "\t\t\"b\" : 1\r\n"
                                 "\t}\r\n"
                                 ",\r\n"
                                 "\t\"c\" : [ 1, 2 ]\r\n"
                                 "}\r\n");
    object_free(d);
}

// Here the comma comes before the line break, unlike after a closing brace, and the last entry has
// none.
TEST(JsonWriter, PlainValuesEndTheirLinesWithTheComma) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    dictionary_appendfloat(d, gensym("b"), 0.5);
    EXPECT_EQ(dictionaryText(d), "{\r\n\t\"a\" : 1,\r\n\t\"b\" : 0.5\r\n}\r\n");
    object_free(d);
}

// An empty dictionary keeps one blank line between its braces. An empty array keeps two spaces,
// the one after the opening bracket and the one before the closing bracket.
TEST(JsonWriter, EmptyDictionaryAndEmptyArray) {
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(dictionaryText(d), "{\r\n\r\n}\r\n");
    // A count of 0 with no atoms stores an empty array, not a missing entry.
    dictionary_appendatoms(d, gensym("e"), 0, nullptr);
    EXPECT_EQ(dictionaryText(d), "{\r\n\t\"e\" : [  ]\r\n}\r\n");
    object_free(d);
}

// The key "list" stands at one tab, the item's braces at two and its entry at three, so the array
// adds a level although it starts no line itself. The item ends with a line break, which is why
// the closing bracket begins a new line after its space.
TEST(JsonWriter, DictionaryInsideAnArrayIsIndentedOneDeeperThanTheArray) {
    t_dictionary *outer = dictionary_new();
    t_dictionary *item = dictionary_new();
    dictionary_appendlong(item, gensym("x"), 1);
    t_atom a;
    atom_setobj(&a, item);
    dictionary_appendatoms(outer, gensym("list"), 1, &a);
    EXPECT_EQ(dictionaryText(outer), "{\r\n"
                                     "\t\"list\" : [ \t\t{\r\n"
                                     "\t\t\t\"x\" : 1\r\n"
                                     "\t\t}\r\n"
                                     " ]\r\n"
                                     "}\r\n");
    object_free(outer);
}

TEST(JsonWriter, AtomsByType) {
    struct Case {
        t_atom atom;
        const char *text;
        t_max_err err;
    };
    t_atom nothing{}, l, s, empty, semi, comma, dollar, dollsym, nullobj;
    nothing.a_type = ATOMTYPE_NOTHING;
    atom_setlong(&l, -42);
    atom_setsym(&s, gensym("hello"));
    // A null symbol is written as an empty string without an error. The null object further down
    // gives the same text but returns -1, so only the code tells them apart.
    atom_setsym(&empty, nullptr);
    semi.a_type = ATOMTYPE_SEMI;
    comma.a_type = ATOMTYPE_COMMA;
    dollar.a_type = ATOMTYPE_DOLLAR;
    dollar.a_w.w_long = 3;
    dollsym.a_type = ATOMTYPE_DOLLSYM;
    // The atom holds the name without its dollar sign. The writer puts $ in front and escapes the
    // quote within the name, as it does in any string.
    dollsym.a_w.w_sym = gensym("1a\"");
    atom_setobj(&nullobj, nullptr);
    const Case cases[] = {
        {nothing, "null", 0},
        {l, "-42", 0},
        {s, "\"hello\"", 0},
        {empty, "\"\"", 0},
        {semi, "\";\"", -1},
        {comma, "\",\"", -1},
        {dollar, "\"$3\"", -1},
        {dollsym, "\"$1a\\\"\"", -1},
        {nullobj, "\"\"", -1},
    };
    for (const Case &c : cases) {
        t_max_err err = 0;
        EXPECT_EQ(atomText(c.atom, &err), c.text);
        EXPECT_EQ(err, c.err) << c.text;
    }
}

TEST(JsonWriter, DollarCommaAndSemicolonSymbolsAreEscapedSoTheyReadBackAsStrings) {
    const struct {
        const char *sym;
        const char *text;
    } cases[] = {{"$", "\"\\u0024\""}, {",", "\"\\u002c\""}, {";", "\"\\u003b\""}};
    for (const auto &c : cases) {
        t_atom a;
        atom_setsym(&a, gensym(c.sym));
        EXPECT_EQ(atomText(a), c.text);
        t_dictionary *d = parseDictionary(std::string("{\"k\" : ") + c.text + "}");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dictionary_entryisstring(d, gensym("k")), 1);
        t_symbol *back = nullptr;
        EXPECT_EQ(dictionary_getsym(d, gensym("k"), &back), KERNEL_ERR_NONE);
        EXPECT_EQ(back, gensym(c.sym));
        object_free(d);
    }
}

TEST(JsonWriter, QuotingEscapesNamedBytesAndOtherControlBytes) {
    t_atom a;
    atom_setsym(&a, gensym("a\"b\\c\td\ne\rf\bg\fh\x01i\x1fj/k\xC3\xA9"));
    EXPECT_EQ(atomText(a), "\"a\\\"b\\\\c\\td\\ne\\rf\\bg\\u000ch\\u0001i\\u001fj/k\xC3\xA9\"");
}

TEST(JsonWriter, KeysAreQuotedLikeValues) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("we\"ird\\key\n"), 1);
    std::string text = dictionaryText(d);
    EXPECT_EQ(text, "{\r\n\t\"we\\\"ird\\\\key\\n\" : 1\r\n}\r\n");
    t_dictionary *back = parseDictionary(text);
    ASSERT_NE(back, nullptr);
    // The key must come back with its real quote, backslash and line feed, not with their escaped
    // spelling.
    EXPECT_EQ(dictionary_hasentry(back, gensym("we\"ird\\key\n")), 1);
    object_free(back);
    object_free(d);
}

// Whole numbers keep their ".0" because the reader would take a bare 2 for a long, and the type
// has to survive as well as the value. 1e-7 and 1e22 are written out in plain digits, while 5e-324
// and 1.5e-300 keep an exponent.
TEST(JsonWriter, FloatsKeepTheirShortFormsAndReadBackExactly) {
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {2.0, "2.0"},       {1.5, "1.5"},         {100000.0, "100000.0"}, {0.5, "0.5"},
        {-0.25, "-0.25"},   {0.0, "0.0"},         {-0.0, "-0.0"},         {0.1, "0.1"},
        {1e-7, "0.0000001"}, {0.1234567, "0.1234567"}, {1.0 / 3.0, "0.3333333333333333"},
        {1e22, "10000000000000000000000.0"}, {5e-324, "5e-324"}, {1.5e-300, "1.5e-300"},
    };
    for (const auto &c : cases) {
        std::string text = floatText(c.v);
        EXPECT_EQ(text, c.text);
        t_dictionary *d = parseDictionary("{\"v\" : " + text + "}");
        ASSERT_NE(d, nullptr) << text;
        t_atom back{};
        dictionary_getatom(d, gensym("v"), &back);
        EXPECT_EQ(back.a_type, ATOMTYPE_FLOAT) << text;
        // Compares bytes, so that -0.0 coming back as 0.0 would be noticed.
        EXPECT_EQ(std::memcmp(&back.a_w.w_float, &c.v, sizeof c.v), 0) << text;
        object_free(d);
    }
}

// The largest finite double has 309 digits before the dot. It is written out in full, so the
// writer must have room for far more than an everyday number needs.
TEST(JsonWriter, HugeFloatsAreWrittenWithoutOverflow) {
    std::string text = floatText(1.7976931348623157e308);
    EXPECT_GT(text.size(), 300u);
    t_dictionary *d = parseDictionary("{\"v\" : " + text + "}");
    ASSERT_NE(d, nullptr);
    double back = 0;
    dictionary_getfloat(d, gensym("v"), &back);
    EXPECT_EQ(back, 1.7976931348623157e308);
    object_free(d);
}

TEST(JsonWriter, InfinityAndNanAreWrittenAsZeroWithAWarning) {
    for (double v : {INFINITY, -INFINITY, NAN}) {
        // A new capture for each value, so the warning for one cannot satisfy the check for the
        // next.
        ConsoleCapture console;
        EXPECT_EQ(floatText(v), "0.");
        EXPECT_TRUE(console.contains(
            "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0"));
    }
}

TEST(JsonWriter, OtherObjectsAreWrittenAsTheirClassName) {
    t_dictionary *d = dictionary_new();
    // A writer serves here as an object that is neither a dictionary, an array nor a string.
    t_object *stranger = reinterpret_cast<t_object *>(jsonwriter_new());
    // COLLFLAG_REF leaves ownership with the test, which frees the object itself after the
    // dictionary that refers to it.
    dictionary_appendobject_flags(d, gensym("o"), stranger, COLLFLAG_REF);
    dictionary_appendstring(d, gensym("s"), "text");
    EXPECT_EQ(dictionaryText(d), "{\r\n\t\"o\" : \"jsonwriter\",\r\n\t\"s\" : \"text\"\r\n}\r\n");
    object_free(d);
    object_free(stranger);
}

TEST(JsonWriter, UnsupportedAtomTypeIsPostedAndWrittenAsNull) {
    ConsoleCapture console;
    t_atom a;
    // The 8 in the expected message is the number of this atom type. Writing null keeps the
    // surrounding text readable as JSON, while the error code still reports the failure.
    a.a_type = ATOMTYPE_GIMME;
    a.a_w.w_long = 0;
    t_max_err err = 0;
    EXPECT_EQ(atomText(a, &err), "null");
    EXPECT_EQ(err, KERNEL_ERR_GENERIC);
    EXPECT_TRUE(console.contains("jsonwriter_writeatom: unsupported atom type: 8"));
}

TEST(JsonWriter, DetachedOutputOutlivesTheWriterAtTheTextSize) {
    auto *w = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonwriter")));
    ASSERT_NE(w, nullptr);
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    object_method(w, gensym("writedictionary"), d);
    t_handle h = nullptr;
    object_method(w, gensym("getoutput"), &h);
    ASSERT_NE(h, nullptr);
    // Must come before the writer is freed: it leaves the handle to the caller, who then has to
    // free it. Without it h would go with the writer.
    object_method(w, gensym("detachoutput"), 1);
    object_free(w);
    // The size is the text plus its terminator, so no spare room from writing is left in the
    // handle.
    EXPECT_EQ(sysmem_handlesize(h), std::strlen(*h) + 1);
    EXPECT_STREQ(*h, "{\r\n\t\"a\" : 1\r\n}\r\n");
    sysmem_freehandle(h);
    object_free(d);
}

// Uncapped, the innermost of the 520 levels would be indented by more than 512 tabs. The two
// searches together show that the longest run is exactly 511.
TEST(JsonWriter, DeepNestingCapsTheTabs) {
    t_dictionary *root = dictionary_new();
    t_dictionary *d = root;
    for (int i = 0; i < 520; ++i) {
        t_dictionary *next = dictionary_new();
        dictionary_appenddictionary(d, gensym("n"), reinterpret_cast<t_object *>(next));
        d = next;
    }
    std::string text = dictionaryText(root);
    EXPECT_EQ(text.find(std::string(512, '\t')), std::string::npos);
    EXPECT_NE(text.find(std::string(511, '\t')), std::string::npos);
    object_free(root);
}

namespace {

// A small patcher in the system's own layout.
const char kPatcher[] =
    "{\r\n"
    "\t\"patcher\" : \t{\r\n"
    "\t\t\"fileversion\" : 1,\r\n"
    "\t\t\"appversion\" : \t\t{\r\n"
    "\t\t\t\"major\" : 8,\r\n"
    "\t\t\t\"minor\" : 5,\r\n"
    "\t\t\t\"architecture\" : \"x64\",\r\n"
    "\t\t\t\"modernui\" : 1\r\n"
    "\t\t}\r\n"
    ",\r\n"
    "\t\t\"rect\" : [ 59.0, 104.0, 640.0, 480.0 ],\r\n"
    "\t\t\"gridsize\" : [ 15.0, 15.0 ],\r\n"
    "\t\t\"boxes\" : [ \t\t\t{\r\n"
    "\t\t\t\t\"box\" : \t\t\t\t{\r\n"
    "\t\t\t\t\t\"id\" : \"obj-1\",\r\n"
    "\t\t\t\t\t\"maxclass\" : \"newobj\",\r\n"
    "\t\t\t\t\t\"numinlets\" : 2,\r\n"
    "\t\t\t\t\t\"outlettype\" : [ \"\", \"bang\" ],\r\n"
    "\t\t\t\t\t\"patching_rect\" : [ 100.0, 120.5, 53.0, 22.0 ],\r\n"
    "\t\t\t\t\t\"text\" : \"pack 0 $1\",\r\n"
    "\t\t\t\t\t\"args\" : [ \"$1\", \";\", \",\", \"$2x\" ],\r\n"
    "\t\t\t\t\t\"color\" : [ 0.2, 0.1234567, 1.0, 0.0000001 ],\r\n"
    "\t\t\t\t\t\"none\" : null,\r\n"
    "\t\t\t\t\t\"label\" : \"caf\xC3\xA9 \\\"quoted\\\"\\ttab\"\r\n"
    "\t\t\t\t}\r\n"
    "\r\n"
    "\t\t\t}\r\n"
    ", \t\t\t{\r\n"
    "\t\t\t\t\"box\" : \t\t\t\t{\r\n"
    "\t\t\t\t\t\"id\" : \"obj-2\",\r\n"
    "\t\t\t\t\t\"saved_attribute_attributes\" : \t\t\t\t\t{\r\n"
    "\r\n"
    "\t\t\t\t\t}\r\n"
    "\r\n"
    "\t\t\t\t}\r\n"
    "\r\n"
    "\t\t\t}\r\n"
    " ],\r\n"
    "\t\t\"lines\" : [  ]\r\n"
    "\t}\r\n"
    "\r\n"
    "}\r\n";

} // namespace

TEST(JsonRoundTrip, SystemLayoutReadsAndWritesBackByteForByte) {
    t_dictionary *d = parseDictionary(kPatcher);
    ASSERT_NE(d, nullptr);
    std::string once = dictionaryText(d);
    // Holds only if the reader keeps key order, number types and atom kinds: 59.0 must not turn
    // into 59, and "$1" and ";" must come back as special atoms, since a plain ";" string would be
    // written with an escape.
    EXPECT_EQ(once, kPatcher);
    t_dictionary *again = parseDictionary(once);
    ASSERT_NE(again, nullptr);
    // Still tells something when the comparison above fails: whether the writer's own output is
    // stable on a second pass.
    EXPECT_EQ(dictionaryText(again), once);
    object_free(again);
    object_free(d);
}

TEST(JsonRoundTrip, ForeignLayoutComesBackInTheSystemLayout) {
    const char compact[] = R"({"a":[1,2.5,"x",{"b":true}],"c":{"d":null},"e":"\u00e9"})";
    t_dictionary *d = parseDictionary(compact);
    ASSERT_NE(d, nullptr);
    std::string text = dictionaryText(d);
    EXPECT_EQ(text, "{\r\n"
                    "\t\"a\" : [ 1, 2.5, \"x\", \t\t{\r\n"
                    "\t\t\t\"b\" : 1\r\n"
                    "\t\t}\r\n"
                    " ],\r\n"
                    "\t\"c\" : \t{\r\n"
                    "\t\t\"d\" : null\r\n"
                    "\t}\r\n"
                    ",\r\n"
                    "\t\"e\" : \"\xC3\xA9\"\r\n"
                    "}\r\n");
    t_dictionary *again = parseDictionary(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dictionaryText(again), text);
    object_free(again);
    object_free(d);
}

// The word comes back as a symbol, whereas a plain jsonreader_parse gives a string object for the
// same kind of value.
TEST(JsonRoundTrip, AtomArrayBlobsGoThroughTheWriterAndReader) {
    t_atom atoms[3];
    atom_setlong(atoms, 7);
    atom_setfloat(atoms + 1, 0.25);
    atom_setsym(atoms + 2, gensym("word"));
    t_atomarray *x = atomarray_new(3, atoms);
    t_handle h = nullptr;
    ASSERT_EQ(atomarray_serializeblob(x, &h), KERNEL_ERR_NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "[ 7, 0.25, \"word\" ]");
    t_atomarray *y = atomarray_new(0, nullptr);
    EXPECT_EQ(atomarray_deserializeblob(y, 0, *h), KERNEL_ERR_NONE);
    ASSERT_EQ(atomarray_getsize(y), 3);
    t_atom a{};
    atomarray_getindex(y, 2, &a);
    EXPECT_EQ(a.a_type, ATOMTYPE_SYM);
    EXPECT_EQ(a.a_w.w_sym, gensym("word"));
    // A text that is cut short must leave the array as it was, with its three atoms, and not half
    // replaced by 1 and 2.
    EXPECT_NE(atomarray_deserializeblob(y, 0, "[ 1, 2"), KERNEL_ERR_NONE);
    EXPECT_EQ(atomarray_getsize(y), 3);
    // The serialized text is the caller's to free, separately from the array it came from.
    sysmem_freehandle(h);
    object_free(x);
    object_free(y);
}
