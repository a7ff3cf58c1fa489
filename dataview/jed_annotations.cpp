// The gutter, the editor stack and the error annotations of a code editor.
#include "dataview/jed_annotations.h"

#include <algorithm>
#include <cmath>

#include "tessel/kernel/symbol.h"

namespace tessel::dataview {

namespace {

// Draws a line-number gutter and lays error annotations over a code editor, both placed from the
// same count of lines in view. The stack owns the editor, the gutter and the annotations; the
// gutter and the annotations listen to the editor for scrolling, edits and font changes. On such a
// notice the gutter repaints, and an annotation moves or hides its badge and strip. Line numbers
// are 1-based here, while the editor and its document count from zero.
int gutterPixel(double v) { return int(std::lround(v)); }

// Zero counts as one digit; 1234 is divided down to 123, 12 and 1, which gives 4.
int decimalDigits(int n) {
    int d = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++d;
    return d;
}

// The document lines in view, 1-based: first, and last (never past the
// document's end).
struct LinesInView {
    int first, last;
};
LinesInView linesInView(JedCodeEditorComponent &e) {
    const int first = e.getFirstLineOnScreen() + 1;
    // With 10 as the editor's first line and 20 lines on screen this gives 11 to 31, one more than
    // fits, so a partly visible bottom line counts too. In a document of 25 lines it gives 11 to
    // 25.
    return {first, std::min(first + e.getNumLinesOnScreen(), e.getDocument().getNumLines())};
}

// A string entry of the dictionary (strings and symbols), or the default.
juce::String stringEntry(t_dictionary *d, const char *key, const juce::String &otherwise, bool *present = nullptr) {
    const char *s = nullptr;
    t_symbol *sym = nullptr;
    if (present) *present = false;
    // A string entry is tried before a symbol; either is copied, so the result does not depend on
    // the dictionary's life.
    if (dictionary_getstring(d, gensym(key), &s) == KERNEL_ERR_NONE && s) {
        if (present) *present = true;
        return juce::String::fromUTF8(s);
    }
    if (dictionary_getsym(d, gensym(key), &sym) == KERNEL_ERR_NONE && sym) {
        if (present) *present = true;
        return juce::String::fromUTF8(sym->s_name);
    }
    return otherwise;
}

t_atom_long longEntry(t_dictionary *d, const char *key, t_atom_long otherwise) {
    t_atom_long v = otherwise;
    return dictionary_getlong(d, gensym(key), &v) == KERNEL_ERR_NONE ? v : otherwise;
}

} // namespace

juce::String jed_expandtabs(const juce::String &text, int tabWidth) {
    juce::String out;
    // A width of at least 1 keeps the modulo below from dividing by zero.
    const int width = std::max(1, tabWidth);
    for (int i = 0; i < text.length(); ++i) {
        // The output's length is the current column: at width 4, "ab" and a tab add 2 spaces,
        // while a tab at column 4 adds a full 4.
        if (text[i] == '\t') out << juce::String::repeatedString(" ", width - out.length() % width);
        else out << juce::String::charToString(text[i]);
    }
    return out;
}

// ---- the gutter ----

JedLineNumberComponent::JedLineNumberComponent(JedCodeEditorComponent &editor) : editor_(editor) {
    editor_.addViewListener(this);
}

JedLineNumberComponent::~JedLineNumberComponent() { editor_.removeViewListener(this); }

int JedLineNumberComponent::getWidthNeeded() {
    digits_ = std::max(4, decimalDigits(editor_.getFirstLineOnScreen() + editor_.getNumLinesOnScreen() + 2));
    return gutterPixel(digits_ * editor_.getCharWidth() + 8);
}

void JedLineNumberComponent::paint(juce::Graphics &g) {
    g.fillAll(juce::Colour(230, 230, 230));
    g.drawVerticalLine(getWidth(), 0.0f, float(getHeight()));
    g.setFont(editor_.getFont());
    g.setColour(juce::Colour(130, 130, 130));
    const LinesInView lines = linesInView(editor_);
    // An empty document has no lines, yet its first line still gets a number.
    const int last = std::max(lines.last, 1);
    const float width = editor_.getCharWidth();
    int baseline = int(editor_.getFont().getAscent());
    for (int n = lines.first; n <= last; ++n, baseline += editor_.getLineHeight()) {
        const juce::String text(n);
        // Right-aligned: "12" in 4 places at a character width of 7 starts at 2 * 7 + 4 = 18.
        g.drawSingleLineText(text, gutterPixel((digits_ - text.length()) * width + 4), baseline);
    }
}

// ---- one annotation ----

void JedCodeAnnotationButtonComponent::paint(juce::Graphics &g) {
    const juce::Font font = owner_.container().editor().getFont();
    g.setFont(font);
    g.setColour(juce::Colour(255, 35, 35));
    g.fillRect(1, 1, getWidth() - 2, getHeight() - 2);
    g.setColour(juce::Colour(224, 255, 255));
    g.drawSingleLineText("!", gutterPixel(getWidth() / 2.0 - font.getStringWidthFloat("!") / 2.0),
                         int(font.getAscent()) + 1);
}

void JedCodeAnnotationButtonComponent::mouseUp(const juce::MouseEvent &) {
    open_ = !open_;
    // The strip stays a visible component when closed and just paints nothing, so a repaint is
    // enough to open or close it.
    owner_.strip().repaint();
}

void JedCodeAnnotationLineComponent::paint(juce::Graphics &g) {
    if (!owner_.badge().isOpen()) return;
    JedCodeEditorComponent &editor = owner_.container().editor();
    const juce::String line = editor.getDocument().getLine(owner_.line() - 1).trimCharactersAtEnd("\r\n");
    // The message may start two characters after the code's end. With a tab width of 4, a tab and
    // "foo" fill 7 columns, so at a character width of 7 that is (7 + 2) * 7 = 63.
    const int x0 = gutterPixel((jed_expandtabs(line, editor.getTabSize()).length() + 2) * editor.getCharWidth());
    g.setFont(editor.getFont());
    g.setColour(juce::Colour(30, 30, 30));
    g.drawFittedText(owner_.hasDescription() ? owner_.description() : owner_.message(), x0 + 4, 0,
                     getWidth() - x0 - 4, getHeight(), juce::Justification::centredRight, 1, 0.85f);
    // Filled after the text, so the shade tints the message as well. The casts choose the alpha
    // overload that runs from 0 to 255, where 204 is 80 percent.
    juce::ColourGradient shade(juce::Colour(255, 255, 255).withAlpha(uint8_t(204)), 0.0f, 0.0f,
                               juce::Colour(46, 46, 46).withAlpha(uint8_t(25)), 0.0f, float(getHeight()), false);
    // Two stops this close together make a sharp step at mid-height instead of an even fade.
    shade.addColour(0.48, juce::Colour(193, 193, 193).withAlpha(uint8_t(38)));
    shade.addColour(0.52, juce::Colour(46, 46, 46).withAlpha(uint8_t(25)));
    g.setGradientFill(shade);
    g.fillRect(getLocalBounds());
    g.setColour(juce::Colour(229, 229, 229));
    g.drawHorizontalLine(0, 0.0f, float(getWidth()));
    g.setColour(juce::Colour(209, 209, 209));
    g.drawHorizontalLine(getHeight(), 0.0f, float(getWidth()));
}

JedCodeAnnotation::JedCodeAnnotation(JedCodeAnnotationComponent &container, const juce::String &message, int line,
                                     int column)
    : container_(container), message_(message), line_(line), column_(column), badge_(*this), strip_(*this) {
    // Both are added hidden; updateBounds() shows them once the line is known to be in view.
    container_.addChildComponent(badge_);
    container_.addChildComponent(strip_);
    badge_.setAlwaysOnTop(true);
    strip_.setAlwaysOnTop(true);
    container_.editor().addViewListener(this);
}

// The editor holds a plain pointer to this listener, so it must be taken back while the editor
// still exists.
JedCodeAnnotation::~JedCodeAnnotation() { container_.editor().removeViewListener(this); }

void JedCodeAnnotation::setDescription(const juce::String &description) {
    description_ = description;
    // Set even for an empty text, which would then replace the message in the strip. The caller
    // repaints through updateBounds().
    hasDescription_ = true;
}

void JedCodeAnnotation::updateBounds() {
    JedCodeEditorComponent &editor = container_.editor();
    const LinesInView lines = linesInView(editor);
    if (line_ < lines.first || line_ > lines.last) {
        badge_.setVisible(false);
        strip_.setVisible(false);
        return;
    }
    const int height = editor.getLineHeight();
    const int y = (line_ - lines.first) * height;
    badge_.setBounds(4, y, height, height);
    strip_.setBounds(container_.gutter().getWidth(), y, editor.getWidth(), height);
    badge_.setVisible(true);
    strip_.setVisible(true);
    // Unchanged bounds cause no repaint by themselves, but the text under or in the strip may have
    // changed.
    badge_.repaint();
    strip_.repaint();
}

// ---- the stack ----

JedCodeAnnotationComponent::JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser) {
    // The editor comes first because the gutter keeps a reference to it; resized() then needs
    // both.
    editor_ = std::make_unique<JedCodeEditorComponent>(document, tokeniser);
    // The gutter is this stack's own: the toolkit's is hidden.
    editor_->setLineNumbersShown(false);
    addAndMakeVisible(*editor_);
    gutter_ = std::make_unique<JedLineNumberComponent>(*editor_);
    addAndMakeVisible(*gutter_);
    resized();
    // Listeners are told in the order they were added, so on a font change the stack lays itself
    // out before the annotations, which register later, place themselves.
    editor_->addViewListener(this);
}

JedCodeAnnotationComponent::~JedCodeAnnotationComponent() {
    // Annotations and gutter unregister from the editor in their destructors, so the editor has to
    // go last.
    annotations_.clear();
    editor_->removeViewListener(this);
    gutter_.reset();
    editor_.reset();
}

void JedCodeAnnotationComponent::addAnnotationFromDictionary(t_dictionary *d) {
    if (!d) return;
    JedCodeAnnotation &a = addAnnotation(stringEntry(d, "msg", {}), int(longEntry(d, "line", 1)),
                                         int(longEntry(d, "col", -1)));
    bool present = false;
    const juce::String description = stringEntry(d, "description", {}, &present);
    // A missing or empty description leaves the strip showing the message.
    if (present && description.isNotEmpty()) {
        a.setDescription(description);
        a.updateBounds();
    }
}

JedCodeAnnotation &JedCodeAnnotationComponent::addAnnotation(const juce::String &message, int line, int column) {
    // Held by pointer so that an annotation keeps its address when the vector grows: the editor's
    // listener list and the badge and strip refer to it.
    annotations_.push_back(std::make_unique<JedCodeAnnotation>(*this, message, line, column));
    JedCodeAnnotation &a = *annotations_.back();
    a.updateBounds();
    return a;
}

// Ends the life of references handed out by addAnnotation() and annotation().
void JedCodeAnnotationComponent::removeAllAnnotations() { annotations_.clear(); }

void JedCodeAnnotationComponent::layoutAnnotations() {
    for (auto &a : annotations_) a->updateBounds();
}

void JedCodeAnnotationComponent::resized() {
    const int gutter = gutter_->getWidthNeeded();
    gutter_->setBounds(0, 0, gutter, getHeight());
    // The constructor lays out at width 0, where the subtraction would go negative.
    editor_->setBounds(gutter, 0, std::max(0, getWidth() - gutter), getHeight());
    // Comes last because the strips start at the gutter's new width.
    layoutAnnotations();
}

} // namespace tessel::dataview
