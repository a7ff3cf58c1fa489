#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/regex.h"

#include "support/atom_text.h"
#include "support/console_capture.h"

using tessel::test::ConsoleCapture;

namespace {

// One regular-expression object, made by name as plug-ins make it.
class Regex {
public:
    explicit Regex(const char *pattern, const char *tmpl = nullptr)
        : x_(object_new(gensym("nobox"), gensym("tesselpcre"), pattern, tmpl)) {}
    ~Regex() { object_free(x_); }
    Regex(const Regex &) = delete;
    Regex &operator=(const Regex &) = delete;

    struct Result {
        t_atom_long code = 0;
        std::string matches;  // the atoms as text, group arrays in brackets
        std::string types;    // one letter per whole-match atom: l, f, s
        std::string offsets;
        std::string substituted;
    };
    Result run(const char *text) {
        t_atomarray *matches = nullptr, *offsets = nullptr;
        t_string *out = nullptr;
        Result r;
        r.code = t_atom_long(object_method(x_, gensym("execute"), text, &matches, &out, &offsets));
        if (matches) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(matches, &ac, &av);
            for (int32_t i = 0; i < ac; ++i) {
                if (!r.matches.empty()) r.matches += ", ";
                if (atomisatomarray(av + i)) {
                    int32_t gc = 0;
                    t_atom *gv = nullptr;
                    atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(av + i)), &gc, &gv);
                    r.matches += "[" + groupText(gc, gv) + "]";
                } else {
                    r.matches += atomText(av + i);
                    r.types += av[i].a_type == ATOMTYPE_LONG ? 'l' : av[i].a_type == ATOMTYPE_FLOAT ? 'f' : 's';
                }
            }
            object_free(matches);
        }
        if (offsets) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(offsets, &ac, &av);
            r.offsets = tessel::test::textOf(ac, av);
            object_free(offsets);
        }
        if (out) {
            r.substituted = string_getptr(out);
            object_free(out);
        }
        return r;
    }
    void *object() { return x_; }

private:
    // Symbols as they are ("<empty>" for the empty one), numbers as text.
    static std::string atomText(const t_atom *a) {
        if (a->a_type != ATOMTYPE_SYM) return tessel::test::textOf(1, a);
        return *a->a_w.w_sym->s_name ? a->a_w.w_sym->s_name : "<empty>";
    }
    static std::string groupText(int32_t n, t_atom *av) {
        std::string s;
        for (int32_t i = 0; i < n; ++i) s += (i ? " " : "") + atomText(av + i);
        return s;
    }
    void *x_;
};

} // namespace

TEST(RegexObject, EveryMatchAndItsGroupsComeBackAsAtoms) {
    struct Case {
        const char *pattern, *text;
        const char *matches, *types, *offsets;
    };
    const Case cases[] = {
        {"a(b)?", "ab a", "ab, [b], a, [<empty>]", "ss", "0 2 3 4"},
        {"x*", "ab", "<empty>, <empty>", "ss", "0 0 1 1"}, // the empty match at the end is not kept
        {"(\\d+)", "a12b", "12, [12]", "l", "1 3"},
        {"[\\d.]+", "x 1.5 y 7", "1.5, 7", "fl", "2 5 8 9"},
        {"\\w+ \\w+", "two words", "two words", "s", "0 9"}, // two atoms of text: one symbol
        {"\"\\w+\"", "say \"hi\"", "\"hi\"", "s", "4 8"}, // a quoted word stays its own text
    };
    for (const Case &c : cases) {
        Regex re(c.pattern);
        Regex::Result r = re.run(c.text);
        EXPECT_EQ(r.code, 0) << c.pattern;
        EXPECT_EQ(r.matches, c.matches) << c.pattern;
        EXPECT_EQ(r.types, c.types) << c.pattern;
        EXPECT_EQ(r.offsets, c.offsets) << c.pattern;
    }
}

TEST(RegexObject, EmptyMatchesStepOverWholeCharactersAndLineBreaks) {
    Regex re("(*ANYCRLF)x*");
    Regex::Result r = re.run("\xc3\xa9\r\nz");
    EXPECT_EQ(r.code, 0);
    // Empty matches before é, before CR LF (stepped as one) and before z.
    EXPECT_EQ(r.offsets, "0 0 2 2 4 4");

    Regex plain("x*");
    EXPECT_EQ(plain.run("\r\n").offsets, "0 0 1 1"); // LF alone is the newline: CR is a character
}

TEST(RegexObject, NoMatchIsMinusOneAndBadInputGivesPcresCodes) {
    Regex re("z");
    Regex::Result r = re.run("abc");
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.matches, "");
    Regex utf("a");
    EXPECT_EQ(utf.run("a\xff").code, -10 /* PCRE_ERROR_BADUTF8 */);
}

TEST(RegexObject, ABadPatternPostsPcresTextAndKeepsThePreviousOne) {
    ConsoleCapture console;
    Regex re("b+");
    object_method(re.object(), gensym("set"), "(unclosed");
    EXPECT_TRUE(console.mentions("PCRE compile error missing )")) << ::testing::PrintToString(console.texts());
    EXPECT_EQ(re.run("abbc").matches, "bb");

    ConsoleCapture none;
    Regex empty("(");
    EXPECT_EQ(empty.run("anything").code, -1); // no pattern: nothing matches
    EXPECT_TRUE(none.mentions("PCRE compile error"));
}

TEST(RegexObject, TheTemplateReplacesEachMatchWithItsGroups) {
    struct Case {
        const char *pattern, *tmpl, *text, *result;
    };
    const Case cases[] = {
        {"(\\w+)", "[%1]", "hi there", "[hi] [there]"},
        {"(\\w+)", "100%%", "hi there", "100% 100%"},
        {"(\\d+)\\.(\\d+)", "%2,%1", "pi 3.14 e 2.71", "pi 14,3 e 71,2"},
        {"(\\d+)", "<%1>", "a 007 b 1.50", "a <007> b <1>.<50>"}, // the group's own text, not a number's
        {"(a)", "%0x1", "bab", "bab"},                           // 0x1: group 1 in hexadecimal
        {"(a)", "%0-", "bab", "b-b"},                            // %0 stands for nothing
        {"(a)", "50% off%", "bab", "b50% off%b"},                // other percent signs stay
        {"x*", "-", "ab", "-a-b"},
    };
    for (const Case &c : cases) {
        Regex re(c.pattern, c.tmpl);
        EXPECT_EQ(re.run(c.text).substituted, c.result) << c.pattern << " " << c.tmpl;
    }
}

TEST(RegexObject, ABackReferenceBeyondTheGroupsIsReportedAndLeftAsWritten) {
    ConsoleCapture console;
    Regex re("(\\w+)", "<%2>");
    EXPECT_EQ(re.run("ab").substituted, "<%2>");
    EXPECT_TRUE(console.mentions("only 1 backreferences in result"));
    // A new template replaces the old one.
    auto *s = static_cast<t_string *>(object_method(re.object(), gensym("set_substitution_string"), "(%1)"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(re.run("ab").substituted, "(ab)");
}

// \K in an assertion moves a match's start: back before the end of the
// match before (lookbehind) or past its own end (lookahead). The search
// must still end, and the copy must not run backwards over the text. Run in
// a child with an alarm, so a search that never ends fails the test.
TEST(RegexObject, MatchStartsMovedByAssertionsNeverStallTheSearch) {
    struct Case {
        const char *pattern, *text;
        t_atom_long code;
        const char *offsets, *substituted;
    };
    const Case cases[] = {
        {"(?<=\\K.).", "abc", 0, "0 2 1 3", "XX"}, // overlapping matches
        {"(?<=\\Ka)", "ab", 0, "0 1", "Xb"},       // ends where the next search begins
        {"(?=ab\\K)", "ab", -1, "", ""},           // starts after its end: abandoned
    };
    auto check = [&cases] {
        alarm(10);
        int wrong = 0;
        for (const Case &c : cases) {
            Regex re(c.pattern, "X");
            Regex::Result r = re.run(c.text);
            if (r.code != c.code || r.offsets != c.offsets || r.substituted != c.substituted) {
                std::fprintf(stderr, "%s: %lld [%s] [%s]\n", c.pattern, (long long)r.code, r.offsets.c_str(),
                             r.substituted.c_str());
                ++wrong;
            }
        }
        return wrong;
    };
    EXPECT_EXIT(std::_Exit(check()), ::testing::ExitedWithCode(0), "");
}

TEST(RegexObject, TheRuntimesOwnPatternsWork) {
    Regex snapshot("\\[(\\d.*)\\]$");
    EXPECT_EQ(snapshot.run("preset [12]").matches, "[12], [12]");
    Regex note("([0-9]*[A-G,a-g]?#?) *([\\+|-]?\\d|)");
    Regex::Result r = note.run("C#3");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.matches.substr(0, 13), "C#3, [C# 3]");
}

TEST(RegexObject, LongTextsAreMatchedWhole) {
    std::string text(100000, 'a');
    text += "END";
    Regex re("a+(END)", "%1");
    Regex::Result r = re.run(text.c_str());
    EXPECT_EQ(r.offsets, "0 100003");
    EXPECT_EQ(r.substituted, "END");
}
