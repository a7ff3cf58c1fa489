// The code editor of the text editor windows and the code boxes: the
// toolkit's code editor with the runtime's habits. Return indents after the
// braces of the line it ends, a double click selects a number or an
// identifier whole, Ctrl+V goes through the owner object's "paste", and
// Ctrl+Return asks the listeners to run the code. It also holds a read-only
// flag, marked ranges painted over the text, and tells its view listeners
// when the visible lines or the font change. Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

// What the gutter and the annotations follow: the first visible line moved
// or the document changed, and the font changed.
class CodeEditorViewListener {
public:
    virtual ~CodeEditorViewListener() = default;
    virtual void visibleLinesChanged() = 0;
    virtual void fontChanged() = 0;
};

class JedCodeEditorComponent : public juce::CodeEditorComponent,
                               public juce::ChangeBroadcaster,
                               private juce::CodeDocument::Listener {
public:
    class JedListener {
    public:
        virtual ~JedListener() = default;
        virtual void runRequested() = 0;
    };

    // One marked range: lines and indices zero-based as the document counts.
    struct HighlightRange {
        int startLine, startIndex, endLine, endIndex;
    };

    JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~JedCodeEditorComponent() override;

    void setOwnerObject(t_object *owner) { owner_ = owner; }
    t_object *ownerObject() const { return owner_; }
    bool hasTokeniser() const { return tokeniser_ != nullptr; }

    void addJedListener(JedListener *l);
    void removeJedListener(JedListener *l);
    void addViewListener(CodeEditorViewListener *l);
    void removeViewListener(CodeEditorViewListener *l);

    // The font, told to the view listeners.
    void setEditorFont(const juce::Font &font);

    void addHighlightedRange(const HighlightRange &range);
    void clearHighlightedRanges() { highlights_.clear(); }
    const std::vector<HighlightRange> &highlightedRanges() const { return highlights_; }

    // Return's insertion: the new-line text, then the indent it earns.
    virtual void insertNewLine(const juce::String &newLine);
    // The word a double click at [start, end) selects, both given at the
    // clicked position.
    virtual void findWordAt(juce::CodeDocument::Position &start, juce::CodeDocument::Position &end) const;
    // The clipboard's text (compressed patcher text expanded) at the caret.
    bool pasteFromClipboard() override;

    bool keyPressed(const juce::KeyPress &key) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paintOverChildren(juce::Graphics &g) override;

protected:
    void handleReturnKey() override;
    void editorViewportPositionChanged() override;

private:
    void codeDocumentTextInserted(const juce::String &, int) override;
    void codeDocumentTextDeleted(int, int) override;
    void tellVisibleLines();

    t_object *owner_ = nullptr;
    juce::CodeTokeniser *tokeniser_;
    std::vector<JedListener *> listeners_;
    std::vector<CodeEditorViewListener *> viewListeners_;
    std::vector<HighlightRange> highlights_;
};

} // namespace tessel::dataview
