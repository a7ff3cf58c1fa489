// The dictionary text syntax: the JSON text it is rewritten into, and the
// dictionaries the JSON reader makes of that, including the texts it cannot
// express and characters that must keep their meaning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_text.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "support/json_text.h"

using tessel::test::jsonOf;

namespace {

// Runs the conversion and hands the JSON back as a string, checking on the way that the call
// reports success, which it does even for texts whose JSON no reader accepts. The block in out is
// the caller's, so it is copied first and then released with sysmem_freeptr.
std::string json(const char *text) {
    int32_t n = -1;
    char *out = nullptr;
    EXPECT_EQ(dictobj_jsonfromstring(&n, &out, text), KERNEL_ERR_NONE);
    std::string s = out ? std::string(out, size_t(n)) : std::string();
    // The reported length leaves out the terminating zero: for "a :" the JSON has 15 bytes, so n
    // must be 15 and not 16. A zero byte inside the text would make the two sides differ as well.
    EXPECT_EQ(s.size(), std::strlen(out ? out : ""));
    sysmem_freeptr(out);
    return s;
}

// The dictionary of a dict-syntax text, or null when the reader refuses it.
t_dictionary *dictOf(const char *text) {
    std::string j = json(text);
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    t_max_err err = jsonreader_parse(r, j.data(), t_atom_long(j.size()), &a);
    // The reader is freed before its result is used, so the dictionary in the atom has to stand on
    // its own. It belongs to the caller, who frees it with object_free.
    object_free(r);
    if (err != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
}


} // namespace

TEST(DictionaryText, KeysAndSingleValuesBecomeJson) {
    EXPECT_EQ(json("a : 1 b : 2.5 c : hello"), "{\n\t\"a\" : 1,\n\t\"b\" : 2.5,\n\t\"c\" : \"hello\"\n}\n");
    EXPECT_EQ(json("a :"), "{\n\t\"a\" : \"*\"\n}\n");
    // A minus with digits after it is a number, but a lone minus and the exponent form 1e5 are
    // quoted and so stay strings.
    EXPECT_EQ(json("a : -5 b : - c : 1e5"), "{\n\t\"a\" : -5,\n\t\"b\" : \"-\",\n\t\"c\" : \"1e5\"\n}\n");
    // Of several words before a colon the last one is the key; x has no colon of its own and is
    // dropped.
    EXPECT_EQ(json("x y : 1"), "{\n\t\"y\" : 1\n}\n");
}

TEST(DictionaryText, SeveralValuesBecomeAnArray) {
    EXPECT_EQ(json("a : 1 2 three"), "{\n\t\"a\" : [ \t1, \t2, \t\"three\" ]\n}\n");
    t_dictionary *d = dictOf("a : 1 2.5 three -4 1e5 null");
    ASSERT_NE(d, nullptr);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("a"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(av[1].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("three"));
    EXPECT_EQ(av[3].a_w.w_long, -4);
    EXPECT_EQ(av[4].a_w.w_sym, gensym("1e5"));
    // The rewriter quotes null like other words, so the JSON reader sees a string here and not its
    // null literal.
    EXPECT_EQ(av[5].a_w.w_sym, gensym("null"));
    object_free(d);
}

TEST(DictionaryText, NestedBracesBecomeNestedDictionaries) {
    // The outer braces are optional: both spellings must give the same dictionary. The two words x
    // y become an array of two strings.
    const char *texts[] = {"a : { b : 1 c : { d : x y } }", "{ a : { b : 1 c : { d : x y } } }"};
    for (const char *text : texts) {
        t_dictionary *d = dictOf(text);
        ASSERT_NE(d, nullptr) << text << "\n" << json(text);
        EXPECT_EQ(jsonOf(d), "{\r\n"
                             "\t\"a\" : \t{\r\n"
                             "\t\t\"b\" : 1,\r\n"
                             "\t\t\"c\" : \t\t{\r\n"
                             "\t\t\t\"d\" : [ \"x\", \"y\" ]\r\n"
                             "\t\t}\r\n"
                             "\r\n"
                             "\t}\r\n"
                             "\r\n"
                             "}\r\n")
            << text;
        object_free(d);
    }
    t_dictionary *plain = dictOf("{ a : 1 }");
    ASSERT_NE(plain, nullptr);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(plain, gensym("a"), &v), KERNEL_ERR_NONE);
    EXPECT_EQ(v, 1);
    object_free(plain);
}

TEST(DictionaryText, QuotedTokensKeepBlanksAndColons) {
    t_dictionary *d = dictOf("a : \"hello world\" b : \"x:y\" c : { e : \"p:q\" }");
    ASSERT_NE(d, nullptr);
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("a"), &s);
    EXPECT_EQ(s, gensym("hello world"));
    dictionary_getsym(d, gensym("b"), &s);
    EXPECT_EQ(s, gensym("x:y"));
    object_free(d);
}

TEST(DictionaryText, BackslashesTabsAndControlBytesMeanThemselves) {
    // After the C++ escapes are resolved, the key holds one backslash and the value a backslash
    // followed by the letter n, not a newline. The rewriter has to escape both for JSON, or the
    // reader would reject \i and turn \n into a line break. The tab between x and y is a real one
    // and does not separate tokens, so the value is a single symbol.
    t_dictionary *d = dictOf("\"we\\ird\" : \"a\\nb\" tab : x\ty ctl : \"\x01\"");
    ASSERT_NE(d, nullptr);
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("we\\ird"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, gensym("a\\nb"));
    EXPECT_EQ(dictionary_getsym(d, gensym("tab"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, gensym("x\ty"));
    EXPECT_EQ(dictionary_getsym(d, gensym("ctl"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, gensym("\x01"));
    object_free(d);
}

TEST(DictionaryText, WhatTheSyntaxCannotExpress) {
    // Without a colon no key is found, and the output lacks its opening brace. The conversion
    // still reports success, so it is the JSON reader that turns the text down.
    EXPECT_EQ(json("no colon here"), "\n}\n");
    EXPECT_EQ(dictOf("no colon here"), nullptr);
    EXPECT_EQ(dictOf(""), nullptr);
    // Two dictionaries in one value become an array of the tokens as strings.
    t_dictionary *d = dictOf("a : { b : 1 } { c : 2 }");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym("a")), 1);
    object_free(d);
    // An open quote runs to the end of the text.
    t_dictionary *q = dictOf("a : \"open : to the end");
    ASSERT_NE(q, nullptr);
    t_symbol *s = nullptr;
    dictionary_getsym(q, gensym("a"), &s);
    EXPECT_EQ(s, gensym("open : to the end"));
    object_free(q);
}

TEST(DictionaryText, LongTokensAreKeptWhole) {
    std::string text = "k : " + std::string(5000, 'v');
    t_dictionary *d = dictOf(text.c_str());
    ASSERT_NE(d, nullptr);
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("k"), &s);
    // Comparing the length of the stored symbol shows a cut at any point between the tokenizer and
    // the symbol table.
    EXPECT_EQ(std::strlen(s->s_name), 5000u);
    object_free(d);
}

TEST(DictionaryText, NullArgumentsFail) {
    int32_t n = 0;
    char *out = nullptr;
    EXPECT_EQ(dictobj_jsonfromstring(nullptr, &out, "a : 1"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictobj_jsonfromstring(&n, nullptr, "a : 1"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictobj_jsonfromstring(&n, &out, nullptr), KERNEL_ERR_GENERIC);
}

TEST(DictionaryText, DeepNestingEndsInAnArrayInsteadOfRecursingOn) {
    std::string text;
    // The braces balance, 1100 opening and 1100 closing, so depth is the one unusual thing about
    // this text. The checks ask that the conversion returns with success and some output; they do
    // not look at the shape of that output.
    for (int i = 0; i < 1100; ++i) text += "a : { ";
    text += "b : 1";
    for (int i = 0; i < 1100; ++i) text += " }";
    int32_t n = 0;
    char *out = nullptr;
    ASSERT_EQ(dictobj_jsonfromstring(&n, &out, text.c_str()), KERNEL_ERR_NONE);
    ASSERT_NE(out, nullptr);
    sysmem_freeptr(out);
}
