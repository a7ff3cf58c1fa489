// The syntax colouring of the code-generation expression language in the
// text editor windows (syntax ".kytexpr"): keywords, the inlets and outlets
// ("in1" ... "in19", "out1" ... "out19"), named constants, and the core and
// user function names plug-ins register with syntax_addtoken for ".expr".
// Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace tessel::uikit {

class ExprCodeTokeniser : public juce::CodeTokeniser {
public:
    int readNextToken(juce::CodeDocument::Iterator &source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    juce::StringArray getTokenTypes();
    juce::Colour getDefaultColour(int tokenType);

    // The type of a word as the tokeniser reads it.
    static int wordType(const juce::String &word);
};

} // namespace tessel::uikit
