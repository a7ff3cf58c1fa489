// The JavaScript and Lua tokenisers read texts into the expected tokens and
// colour the function names added at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/code_tokenisers.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/syntax.h"

using namespace tessel::runtime;

namespace {

// The tables compare whole vectors of these, so a token must match in both its number and its
// exact source text.
struct Token {
    int type;
    std::string text;
    bool operator==(const Token &o) const { return type == o.type && text == o.text; }
};

// Declared beside Token in the same namespace so that gtest finds it by argument-dependent lookup
// and prints a failing token as 2:function, say, instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Token &t) { return os << t.type << ":" << t.text; }

// Runs a tokeniser over a whole text the way an editor would, through a document iterator. A
// token's text is not reported by the tokeniser: it is cut from the document between the
// iterator's position before and after readNextToken.
std::vector<Token> tokens(juce::CodeTokeniser &tokeniser, const char *text) {
    juce::CodeDocument doc;
    doc.replaceAllContent(juce::String::fromUTF8(text));
    juce::CodeDocument::Iterator it(doc);
    std::vector<Token> out;
    for (;;) {
        it.skipWhitespace();
        // Tested after the skip, so blanks at the end of a text do not produce one more token.
        if (it.isEOF()) break;
        // Taken after the whitespace is skipped, so leading blanks never show up in a token's
        // text.
        int start = it.getPosition();
        int type = tokeniser.readNextToken(it);
        out.push_back({type, doc.getTextBetween(juce::CodeDocument::Position(doc, start),
                                                juce::CodeDocument::Position(doc, it.getPosition()))
                                 .toStdString()});
        // The empty token is already in the list at this point, so a tokeniser that stops
        // advancing fails the comparison instead of hanging the test.
        if (it.getPosition() == start) break; // never loop on a token that reads nothing
    }
    return out;
}

struct Case {
    const char *text;
    std::vector<Token> expected;
};

constexpr int E = tokenError, C = tokenComment, K = tokenKeyword, I = tokenIdentifier, N = tokenInteger,
              F = tokenFloat, S = tokenString, O = tokenOperator, B = tokenBracket, P = tokenPunctuation;

} // namespace

TEST(CodeTokenisers, JavaScriptTokens) {
    // Operators do not always take the longest run: === is read as == and then =, while <<= is one
    // token. A minus directly before a digit joins the number, as in x=-3. A line comment includes
    // its newline, and an unclosed string runs to the end of the text. Keywords are
    // case-sensitive, so If is an identifier. Digits that run into letters are no number: 12ab
    // gives an error for each digit, then the identifier ab.
    const Case cases[] = {
        {"a===b", {{I, "a"}, {O, "=="}, {O, "="}, {I, "b"}}},
        {"0x1Fu 017 09 3.5f 2e10 .5", {{N, "0x1Fu"}, {N, "017"}, {N, "09"}, {F, "3.5f"}, {F, "2e10"}, {F, ".5"}}},
        {"x=-3", {{I, "x"}, {O, "="}, {N, "-3"}}},
        {"a-- b-=1 c<<=2 d&&e", {{I, "a"}, {O, "--"}, {I, "b"}, {O, "-="}, {N, "1"}, {I, "c"}, {O, "<<="},
                                 {N, "2"}, {I, "d"}, {O, "&&"}, {I, "e"}}},
        {"'it\\'s' \"x", {{S, "'it\\'s'"}, {S, "\"x"}}},
        {"// line\n/* block */ a/=b/c", {{C, "// line\n"}, {C, "/* block */"}, {I, "a"}, {O, "/="}, {I, "b"},
                                          {O, "/"}, {I, "c"}}},
        {"function f(x) { return typeof x; }", {{K, "function"}, {I, "f"}, {B, "("}, {I, "x"}, {B, ")"},
                                                 {B, "{"}, {K, "return"}, {K, "typeof"}, {I, "x"}, {P, ";"},
                                                 {B, "}"}}},
        {"If @tag_1 # 12ab", {{I, "If"}, {I, "@tag_1"}, {E, "#"}, {E, "1"}, {E, "2"}, {I, "ab"}}},
    };
    JSCodeTokeniser js;
    for (const Case &c : cases) EXPECT_EQ(tokens(js, c.text), c.expected) << c.text;
    // 1.5e is no float: the integer 1, then a point.
    auto t = tokens(js, "1.5e");
    // An assertion that stops the test, because the lines below index the first two tokens and
    // read the last.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0], (Token{N, "1"}));
    EXPECT_EQ(t[1], (Token{P, "."}));
    // Only the last token is checked here; what is read between the point and the e is left open.
    EXPECT_EQ(t.back(), (Token{I, "e"}));
}

TEST(CodeTokenisers, LuaTokens) {
    // A long bracket closes only with the same number of equals signs, so the ]] inside --[==[
    // does not end that comment. [=x opens no string and falls apart into an error, an operator
    // and a name. A lone ~ is an error but ~= an operator, and .. is an operator while ... is
    // punctuation. The # that is an error in JavaScript is an operator here, and var and new are
    // plain names.
    const Case cases[] = {
        {"--[==[ a ]] b ]==] x", {{C, "--[==[ a ]] b ]==]"}, {I, "x"}}},
        {"-- to the end\ny", {{C, "-- to the end\n"}, {I, "y"}}},
        {"[[x]] [=[y]=] [1] [=x", {{S, "[[x]]"}, {S, "[=[y]=]"}, {B, "["}, {N, "1"}, {B, "]"}, {E, "["},
                                   {O, "="}, {I, "x"}}},
        {"~ ~= a..b ... .", {{E, "~"}, {O, "~="}, {I, "a"}, {O, ".."}, {I, "b"}, {P, "..."}, {P, "."}}},
        {"local t = #s <= 2", {{K, "local"}, {I, "t"}, {O, "="}, {O, "#"}, {I, "s"}, {O, "<="}, {N, "2"}}},
        {"elseif x then end", {{K, "elseif"}, {I, "x"}, {K, "then"}, {K, "end"}}},
        {"var new", {{I, "var"}, {I, "new"}}},
    };
    LuaCodeTokeniser lua;
    for (const Case &c : cases) EXPECT_EQ(tokens(lua, c.text), c.expected) << c.text;
}

TEST(CodeTokenisers, AddedFunctionNamesColourTheirLanguageOnly) {
    // The names go into state shared by all tokenisers, since no tokeniser is passed, and nothing
    // here takes them out again. The last argument picks the kind: 0 gives a core function, as
    // with print, and 1 a user function, as with outlet.
    syntax_addtoken(gensym(".lua"), "print", 0);
    syntax_addtoken(gensym(".js"), "outlet", 1);
    syntax_addtoken(gensym(".js"), "abcdefghijklmnopq", 0); // 17 letters: never a function
    syntax_addtoken(gensym(".py"), "len", 0);
    LuaCodeTokeniser lua;
    JSCodeTokeniser js;
    EXPECT_EQ(tokens(lua, "print")[0].type, tokenCoreFunction);
    EXPECT_EQ(lua.getDefaultColour(tokenCoreFunction).getARGB(), 0xff00009cu);
    EXPECT_EQ(tokens(js, "print")[0].type, tokenIdentifier);
    EXPECT_EQ(tokens(js, "outlet")[0].type, tokenUserFunction);
    EXPECT_EQ(tokens(js, "abcdefghijklmnopq")[0].type, tokenIdentifier);
    // The name added for .py does not reach the expression language, where -1 means that the name
    // is no function.
    EXPECT_EQ(syntaxFunctionType(SyntaxLanguage::Expression, "len"), -1);
}

TEST(CodeTokenisers, TypeNamesAndColours) {
    JSCodeTokeniser js;
    LuaCodeTokeniser lua;
    // Indexing before the size check is fine here, as juce::StringArray returns an empty string
    // for an index out of range.
    EXPECT_EQ(js.getTokenTypes()[2], "C++ keyword");
    EXPECT_EQ(lua.getTokenTypes()[11], "Lua User Function");
    EXPECT_EQ(js.getTokenTypes().size(), 12);
    // Fourteen colours are listed although the tokenisers name only twelve types, so the last two
    // entries can be reached through syntaxColour but not through a tokeniser's type list.
    const juce::uint32 expected[] = {0xffcc0000, 0xff0c7f3d, 0xffbe230d, 0xff000000, 0xff1b39f5,
                                     0xff1b39f5, 0xff9a32d2, 0xff000000, 0xff000000, 0xff000000,
                                     0xff00009c, 0xfff2059f, 0xff006dff, 0xff000000};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(syntaxColour(i), expected[i]) << i;
    auto scheme = js.getDefaultColourScheme();
    // Must stop the test on a mismatch, because the next lines read element 11.
    ASSERT_EQ(scheme.types.size(), 12);
    EXPECT_EQ(scheme.types[11].name, "Tessel JS Object Function");
    EXPECT_EQ(scheme.types[11].colour.getARGB(), 0xfff2059fu);
}
