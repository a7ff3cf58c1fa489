// A layout of text tokens for flowing rich text: words, runs of white space
// and line breaks, each with its own font and colour, wrapped to a width,
// justified per line with the baselines of a line's fonts lined up, and
// hit-tested by point. The toolkit's own text layout colours runs but
// neither counts tokens nor answers which one lies under a point. Main
// thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tessel::uikit {

class TokenLayout {
public:
    void clear();
    // Splits the text into tokens in the font and colour, after the ones
    // there are; the layout is not made again until layout() is called.
    void append(const juce::String &text, const juce::Font &font, juce::Colour colour);
    int getNumTokens() const { return int(tokens_.size()); }
    juce::String tokenText(int index) const;
    // The whole text, token after token.
    juce::String text() const;

    // Wraps the tokens to the width: a word moves to the next line when it
    // does not fit after the line's first, and words that touch (no white
    // space between) move together; white space that starts a line takes no
    // room.
    void layout(float width, juce::Justification justification);
    float getHeight() const { return height_; }
    // The token whose line box (edges included) holds the point, or -1.
    int tokenAt(juce::Point<float> p) const;
    juce::Rectangle<float> tokenBounds(int index) const;
    void draw(juce::Graphics &g, juce::Point<float> origin) const;

private:
    enum class Kind { Word, Space, LineBreak };
    struct Token {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        Kind kind;
        juce::Rectangle<float> box; // the token's width by its line's height
        float baseline = 0;
    };
    void placeLine(size_t first, size_t end, float top, float width, juce::Justification justification);

    std::vector<Token> tokens_;
    float height_ = 0;
};

} // namespace tessel::uikit
