// The expression tokeniser: the C family's operators, numbers, strings and
// comments as the JavaScript tokeniser reads them (but for the comparisons),
// and the words sorted by length into keywords, named constants and
// function names.
#include "uikit/expr_code_tokeniser.h"

#include <array>

#include "runtime/code_tokenisers.h"

namespace tessel::uikit {

namespace {

using Iterator = juce::CodeDocument::Iterator;
using runtime::errorChar;
using runtime::isWordChar;
using runtime::isWordStart;
using runtime::readCFamilyToken;
using runtime::readDoubledOperator;
using runtime::tokenIdentifier;
using runtime::tokenKeyword;
using runtime::tokenNamedConstant;

constexpr int kExprTypeCount = 13;
const char *const kExprTypeNames[kExprTypeCount] = {
    "Error",          "Comment",  "Expr keyword", "Identifier",  "Integer literal",
    "Float literal",  "String literal", "Operator", "Bracket", "Punctuation",
    "Expr Core Function", "Expr User Function", "Expr Named Constant"};

// A word longer than this is always an identifier; a named constant is at
// most this long.
constexpr int kLongestKeyword = 16;
constexpr int kLongestConstant = 8;

bool isExprKeyword(const juce::String &word) {
    static const juce::StringArray words = [] {
        juce::StringArray w{"if", "do", "or", "in", "for", "xor", "and", "not", "out", "else", "while", "break",
                            "return", "continue"};
        for (int i = 1; i <= 19; ++i) {
            w.add("in" + juce::String(i));
            w.add("out" + juce::String(i));
        }
        return w;
    }();
    return words.contains(word);
}

bool isExprNamedConstant(const juce::String &word) {
    static const juce::StringArray words = [] {
        juce::StringArray w{"pi",  "twopi", "halfpi", "invpi",  "degtorad", "radtodeg", "e",
                            "ln2", "ln10",  "log10e", "log2e",  "sqrt2",    "sqrt1_2"};
        const int n = w.size();
        for (int i = 0; i < n; ++i) w.add(w[i].toUpperCase());
        return w;
    }();
    return words.contains(word);
}

int readExprWord(Iterator &source) {
    juce::String word;
    // Only the first characters can decide: a longer word is an identifier.
    while (isWordChar(source.peekNextChar())) {
        const juce::juce_wchar c = source.nextChar();
        if (word.length() <= kLongestKeyword) word += juce::String::charToString(c);
    }
    return ExprCodeTokeniser::wordType(word);
}

} // namespace

int ExprCodeTokeniser::wordType(const juce::String &word) {
    const int n = word.length();
    if (n == 1) return word == "E" || word == "e" ? tokenNamedConstant : tokenIdentifier;
    if (n < 2 || n > kLongestKeyword) return tokenIdentifier;
    if (isExprKeyword(word)) return tokenKeyword;
    if (n <= kLongestConstant && isExprNamedConstant(word)) return tokenNamedConstant;
    const int f = runtime::syntaxFunctionType(runtime::SyntaxLanguage::Expression, word);
    return f >= 0 ? f : tokenIdentifier;
}

int ExprCodeTokeniser::readNextToken(Iterator &source) {
    source.skipWhitespace();
    const juce::juce_wchar c = source.peekNextChar();
    // Either comparison takes "<" after it, as a shift does.
    if (c == '<' || c == '>') return readDoubledOperator(source, '<');
    const int type = readCFamilyToken(source);
    if (type >= 0) return type;
    return isWordStart(c) ? readExprWord(source) : errorChar(source);
}

juce::StringArray ExprCodeTokeniser::getTokenTypes() { return juce::StringArray(kExprTypeNames, kExprTypeCount); }

juce::Colour ExprCodeTokeniser::getDefaultColour(int tokenType) {
    return juce::Colour(runtime::syntaxColour(tokenType));
}

juce::CodeEditorComponent::ColourScheme ExprCodeTokeniser::getDefaultColourScheme() {
    juce::CodeEditorComponent::ColourScheme scheme;
    for (int i = 0; i < kExprTypeCount; ++i) scheme.set(kExprTypeNames[i], getDefaultColour(i));
    return scheme;
}

} // namespace tessel::uikit
