// Tokenisers of the code editors for JavaScript and Lua: each splits a code
// document into typed tokens and gives each type its default colour. The
// colour table, the function lists and the readers of numbers, strings,
// comments and words are shared with the expression-code tokeniser.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace tessel::runtime {

enum TokenType {
    tokenError = 0,
    tokenComment,
    tokenKeyword,
    tokenIdentifier,
    tokenInteger,
    tokenFloat,
    tokenString,
    tokenOperator,
    tokenBracket,
    tokenPunctuation,
    tokenCoreFunction,
    tokenUserFunction,
    tokenNamedConstant,
};

// ARGB of a token type; types above 12 are opaque black.
juce::uint32 syntaxColour(int tokenType);

// Which language's function lists a word is looked up in.
enum class SyntaxLanguage { JavaScript, Lua, Expression };
// tokenCoreFunction, tokenUserFunction or -1 when the word is in neither.
int syntaxFunctionType(SyntaxLanguage language, const juce::String &word);

// The readers every tokeniser shares; each moves the iterator past what it
// read and answers its token type.
bool isWordStart(juce::juce_wchar c); // a letter, '_' or '@'
bool isWordChar(juce::juce_wchar c);  // those or a digit
// A float (digits with a point, an exponent or an f suffix), a hexadecimal,
// octal or decimal integer (an optional l or u suffix, no letter or digit
// after it), tried in that order; -1 (unmoved) for none.
int readNumber(juce::CodeDocument::Iterator &source);
// At a sign or a point: a number directly after it, taken with it; -1
// (unmoved) for none.
int readNumberAfter(juce::CodeDocument::Iterator &source);
// At a quote: up to the same quote or the end, a backslash escaping.
int readString(juce::CodeDocument::Iterator &source);
// At '/': "/=", a line comment, a block comment up to "*/" or the end, or
// the operator.
int readSlash(juce::CodeDocument::Iterator &source);
// One character as an error token.
int errorChar(juce::CodeDocument::Iterator &source);
// At an operator character: it with "=" after it, or doubled and then
// perhaps "=" (as "&&", "<<=").
int readDoubledOperator(juce::CodeDocument::Iterator &source, juce::juce_wchar doubled);
// The tokens the C family (JavaScript, expressions) spells alike: every
// operator but '<' and '>' (which the languages double differently), the
// brackets, punctuation, strings, comments and numbers, and the error of a
// document's end; -1 (unmoved) at '<', '>', a word or any other character.
int readCFamilyToken(juce::CodeDocument::Iterator &source);

class JSCodeTokeniser : public juce::CodeTokeniser {
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    juce::StringArray getTokenTypes();
    juce::Colour getDefaultColour(int tokenType);
};

class LuaCodeTokeniser : public juce::CodeTokeniser {
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    juce::StringArray getTokenTypes();
    juce::Colour getDefaultColour(int tokenType);
};

} // namespace tessel::runtime
