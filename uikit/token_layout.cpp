// The token layout: splitting runs into tokens, wrapping them into lines,
// and drawing and hit-testing the lines.
#include "uikit/token_layout.h"

#include <algorithm>

namespace tessel::uikit {

namespace {

// Only the plain space and the tab count; a no-break space, for one, stays part of its word.
bool isLayoutSpace(juce::juce_wchar c) { return c == ' ' || c == '\t'; }

} // namespace

void TokenLayout::clear() {
    tokens_.clear();
    height_ = 0;
}

// Tokens are not merged across calls: "foo" then "bar" stay two touching words, which layout()
// keeps on one line. "a  b\r\nc" gives five tokens: "a", two spaces, "b", a break and "c".
void TokenLayout::append(const juce::String &text, const juce::Font &font, juce::Colour colour) {
    auto p = text.getCharPointer();
    while (!p.isEmpty()) {
        const juce::juce_wchar c = *p;
        Token t{{}, font, colour, Kind::Word, {}, 0};
        if (c == '\n' || c == '\r') {
            t.kind = Kind::LineBreak;
            // CR and CR LF are stored as a plain LF too, so text() can differ from what was
            // appended.
            t.text = "\n";
            ++p;
            // A CR LF pair is one break.
            if (c == '\r' && *p == '\n') ++p;
        } else {
            const bool space = isLayoutSpace(c);
            t.kind = space ? Kind::Space : Kind::Word;
            auto start = p;
            while (!p.isEmpty() && *p != '\n' && *p != '\r' && isLayoutSpace(*p) == space) ++p;
            t.text = juce::String(start, p);
        }
        tokens_.push_back(std::move(t));
    }
}

juce::String TokenLayout::tokenText(int index) const {
    return index >= 0 && index < getNumTokens() ? tokens_[size_t(index)].text : juce::String();
}

juce::String TokenLayout::text() const {
    juce::String s;
    for (const Token &t : tokens_) s += t.text;
    return s;
}

// Places tokens first up to, not including, end as one line. It reads only the box widths, which
// layout() must have set before. The first pass finds the line's height and used width, the second
// assigns the final boxes.
void TokenLayout::placeLine(size_t first, size_t end, float top, float width, juce::Justification justification) {
    float ascent = 0, descent = 0, used = 0, x = 0;
    for (size_t i = first; i < end; ++i) {
        const Token &t = tokens_[i];
        ascent = std::max(ascent, t.font.getAscent());
        descent = std::max(descent, t.font.getDescent());
        // Trailing white space does not count for the justification.
        x += t.box.getWidth();
        // Widths 30, 5 (space), 40 and 5 (space) leave used at 75, so in a width of 100 a
        // right-justified line starts at 25.
        if (t.kind == Kind::Word) used = x;
    }
    const float height = ascent + descent;
    float left = 0;
    if (justification.testFlags(juce::Justification::horizontallyCentred)) left = (width - used) / 2;
    else if (justification.testFlags(juce::Justification::right)) left = width - used;
    // A line wider than the layout would get a negative start; it begins at 0 and overflows to the
    // right instead.
    left = std::max(0.0f, left);
    for (size_t i = first; i < end; ++i) {
        Token &t = tokens_[i];
        t.box = {left, top, t.box.getWidth(), height};
        // One baseline for the whole line: ascents of 12 and 20 both sit at top + 20.
        t.baseline = top + ascent;
        left += t.box.getWidth();
    }
}

void TokenLayout::layout(float width, juce::Justification justification) {
    float top = 0;
    size_t lineStart = 0;
    float x = 0;
    bool lineHasWord = false;
    const size_t n = tokens_.size();
    for (size_t i = 0; i < n;) {
        Token &t = tokens_[i];
        if (t.kind == Kind::LineBreak) {
            t.box = {0, 0, 0, 0};
            // The range takes in the break itself, so its font counts towards the line's height
            // and its box gives the next top.
            placeLine(lineStart, i + 1, top, width, justification);
            top = t.box.getBottom();
            // A break alone on its line still takes the line's height.
            if (t.box.getHeight() <= 0) top += t.font.getHeight();
            lineStart = ++i;
            x = 0;
            lineHasWord = false;
            continue;
        }
        if (t.kind == Kind::Space) {
            t.box = {0, 0, lineHasWord ? t.font.getStringWidthFloat(t.text) : 0.0f, 0};
            x += t.box.getWidth();
            ++i;
            continue;
        }
        // Words that touch move to a new line together.
        size_t groupEnd = i;
        float groupWidth = 0;
        while (groupEnd < n && tokens_[groupEnd].kind == Kind::Word) {
            Token &w = tokens_[groupEnd];
            w.box = {0, 0, w.font.getStringWidthFloat(w.text), 0};
            groupWidth += w.box.getWidth();
            ++groupEnd;
        }
        // With x at 60 and a width of 100, a group of 50 wraps. A group wider than the whole width
        // stays put if it is the line's first, since wrapping could not help.
        if (lineHasWord && x + groupWidth > width) {
            placeLine(lineStart, i, top, width, justification);
            // lineHasWord guarantees a token before i on this line, so i - 1 is valid and already
            // placed.
            top = tokens_[i - 1].box.getBottom();
            lineStart = i;
            x = 0;
        }
        x += groupWidth;
        lineHasWord = true;
        i = groupEnd;
    }
    // False when there are no tokens or the last one is a break, so a final break adds no empty
    // line below it.
    if (lineStart < n) {
        placeLine(lineStart, n, top, width, justification);
        top = tokens_[n - 1].box.getBottom();
    }
    height_ = top;
}

int TokenLayout::tokenAt(juce::Point<float> p) const {
    for (size_t i = 0; i < tokens_.size(); ++i) {
        const juce::Rectangle<float> &b = tokens_[i].box;
        // Skips breaks, white space that starts a line, and tokens not laid out yet.
        if (b.getWidth() <= 0) continue;
        // On an edge shared by two tokens the earlier one wins.
        if (p.x >= b.getX() && p.x <= b.getRight() && p.y >= b.getY() && p.y <= b.getBottom()) return int(i);
    }
    return -1;
}

juce::Rectangle<float> TokenLayout::tokenBounds(int index) const {
    return index >= 0 && index < getNumTokens() ? tokens_[size_t(index)].box : juce::Rectangle<float>();
}

void TokenLayout::draw(juce::Graphics &g, juce::Point<float> origin) const {
    for (const Token &t : tokens_) {
        if (t.kind != Kind::Word) continue;
        g.setFont(t.font);
        g.setColour(t.colour);
        g.drawSingleLineText(t.text, juce::roundToInt(origin.x + t.box.getX()),
                             juce::roundToInt(origin.y + t.baseline));
    }
}

} // namespace tessel::uikit
