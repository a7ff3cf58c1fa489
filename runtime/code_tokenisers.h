// Tokenisers of the code editors for JavaScript and Lua: each splits a code
// document into typed tokens and gives each type its default colour. The
// colour table is shared with the expression-code tokeniser.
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
};

// ARGB of a token type; types above 12 are opaque black.
juce::uint32 syntaxColour(int tokenType);

// Which language's function lists a word is looked up in.
enum class SyntaxLanguage { JavaScript, Lua, Expression };
// tokenCoreFunction, tokenUserFunction or -1 when the word is in neither.
int syntaxFunctionType(SyntaxLanguage language, const juce::String &word);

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
