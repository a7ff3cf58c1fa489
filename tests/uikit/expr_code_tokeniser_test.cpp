// The expression tokeniser reads texts into the expected tokens: numbers in
// their forms, operators, comments, keywords by length, named constants and
// the function names plug-ins register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/code_tokenisers.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/syntax.h"
#include "uikit/expr_code_tokeniser.h"

using namespace tessel::runtime;
using tessel::uikit::ExprCodeTokeniser;

namespace expr_code_tokeniser_test {

// A text goes into a juce::CodeDocument, the tokeniser reads it piece by piece through an
// iterator, and each piece becomes a Token of type and exact text. Whole vectors of these are then
// compared with the expected ones, which is why Token needs equality and a stream operator for
// readable failures. Function names come from registrations made through syntax_addtoken, so a
// test must register them before it reads its text.
struct Token {
    int type;
    std::string text;
    bool operator==(const Token &o) const { return type == o.type && text == o.text; }
};

std::ostream &operator<<(std::ostream &os, const Token &t) { return os << t.type << ":" << t.text; }

std::vector<Token> tokens(const char *text) {
    ExprCodeTokeniser tokeniser;
    juce::CodeDocument doc;
    doc.replaceAllContent(juce::String::fromUTF8(text));
    juce::CodeDocument::Iterator it(doc);
    std::vector<Token> out;
    for (;;) {
        // Whitespace goes first, so that start is the token's own first character and trailing
        // blanks end the loop at the EOF check instead of adding an empty token.
        it.skipWhitespace();
        if (it.isEOF()) break;
        const int start = it.getPosition();
        const int type = tokeniser.readNextToken(it);
        // The text is cut from the iterator's positions before and after the call, so a token that
        // reads too far or stops short fails even when its type is right.
        out.push_back({type, doc.getTextBetween(juce::CodeDocument::Position(doc, start),
                                                juce::CodeDocument::Position(doc, it.getPosition()))
                                 .toStdString()});
        // The empty token has already been pushed, so the comparison fails visibly instead of the
        // test hanging.
        if (it.getPosition() == start) break; // never loop on a token that reads nothing
    }
    return out;
}

// One or two letters per type keep each row of expected tokens on a line or two.
constexpr int E = tokenError, C = tokenComment, K = tokenKeyword, I = tokenIdentifier, N = tokenInteger,
              F = tokenFloat, S = tokenString, O = tokenOperator, B = tokenBracket, P = tokenPunctuation,
              X = tokenNamedConstant, CF = tokenCoreFunction, UF = tokenUserFunction;

TEST(ExprCodeTokeniser, TextsReadAsTheirTokens) {
    // The rows pin the edges. A minus joins a number ("-3") but stands alone before a name ("-a");
    // in "12abc" each digit is an error of its own and "abc" still reads as a name; "in7" and
    // "out19" are keywords while "in20" and "out20" are not. A line comment includes its newline,
    // and an unclosed string or block comment runs to the end of the text.
    struct Case {
        const char *text;
        std::vector<Token> expected;
    } cases[] = {
        {"x != y", {{I, "x"}, {O, "!="}, {I, "y"}}},
        {"1.5e-3f 0x1F 017 08", {{F, "1.5e-3f"}, {N, "0x1F"}, {N, "017"}, {N, "08"}}},
        {"12abc", {{E, "1"}, {E, "2"}, {I, "abc"}}},
        {"-3 -a", {{N, "-3"}, {O, "-"}, {I, "a"}}},
        {"in7 in20 out19 out20 E e pi2 PI sqrt1_2", {{K, "in7"}, {I, "in20"}, {K, "out19"}, {I, "out20"}, {X, "E"},
                                                     {X, "e"}, {I, "pi2"}, {X, "PI"}, {X, "sqrt1_2"}}},
        {"if (a) return b; else continue", {{K, "if"}, {B, "("}, {I, "a"}, {B, ")"}, {K, "return"}, {I, "b"},
                                            {P, ";"}, {K, "else"}, {K, "continue"}}},
        {"a<<=b >= c && d ^= g || f", {{I, "a"}, {O, "<<="}, {I, "b"}, {O, ">="}, {I, "c"}, {O, "&&"}, {I, "d"},
                                       {O, "^="}, {I, "g"}, {O, "||"}, {I, "f"}}},
        {"a++ b+=1 c-- .5 . d", {{I, "a"}, {O, "++"}, {I, "b"}, {O, "+="}, {N, "1"}, {I, "c"}, {O, "--"},
                                 {F, ".5"}, {P, "."}, {I, "d"}}},
        {"'q\\'s' \"open", {{S, "'q\\'s'"}, {S, "\"open"}}},
        {"// note\nx /= 2 /* open", {{C, "// note\n"}, {I, "x"}, {O, "/="}, {N, "2"}, {C, "/* open"}}},
        {"0x1Fu 7L # ?", {{N, "0x1Fu"}, {N, "7L"}, {E, "#"}, {O, "?"}}},
    };
    for (const auto &c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(ExprCodeTokeniser, RegisteredFunctionNamesUpToSixteenCharactersAreColoured) {
    // The last argument picks the type: 0 gives a core function, as for "mix", and 1 a user
    // function, as for "myfilter". "jsonly" is registered under ".js", so the expression tokeniser
    // reads it as a plain identifier.
    syntax_addtoken(gensym(".expr"), "mix", 0);
    syntax_addtoken(gensym(".expr"), "myfilter", 1);
    syntax_addtoken(gensym(".expr"), "abcdefghijklmnopq", 0); // 17 letters: never a function
    syntax_addtoken(gensym(".js"), "jsonly", 0);
    const std::vector<Token> expected{{CF, "mix"}, {UF, "myfilter"}, {I, "abcdefghijklmnopq"}, {I, "jsonly"}};
    EXPECT_EQ(tokens("mix myfilter abcdefghijklmnopq jsonly"), expected);
}

TEST(ExprCodeTokeniser, TypesHaveTheirNamesAndColours) {
    ExprCodeTokeniser t;
    const juce::StringArray names = t.getTokenTypes();
    // Thirteen types are numbered 0 to 12, so 12 is the last with a colour of its own and 13, one
    // past the end, falls back to black.
    ASSERT_EQ(names.size(), 13);
    EXPECT_EQ(names[2], "Expr keyword");
    EXPECT_EQ(names[12], "Expr Named Constant");
    EXPECT_EQ(t.getDefaultColour(0), juce::Colour(204, 0, 0));
    EXPECT_EQ(t.getDefaultColour(12), juce::Colour(0, 109, 255));
    EXPECT_EQ(t.getDefaultColour(13), juce::Colours::black);
    EXPECT_EQ(t.getDefaultColourScheme().types.size(), 13);
}

} // namespace expr_code_tokeniser_test
