// The editor stack of a code editor: the line-number gutter on the left,
// the code editor beside it, and the error annotations laid over both (a
// red badge over the gutter that opens and closes a message strip over its
// line). The annotations follow the visible lines. Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

#include "dataview/jed_code_editor.h"
#include "tessel/object/dictionary.h"

namespace tessel::dataview {

class JedCodeAnnotationComponent;
class JedCodeAnnotation;

class JedLineNumberComponent : public juce::Component, private CodeEditorViewListener {
public:
    explicit JedLineNumberComponent(JedCodeEditorComponent &editor);
    ~JedLineNumberComponent() override;
    // The gutter's width for the lines in view, at least four digit places.
    int getWidthNeeded();
    int digits() const { return digits_; }
    void paint(juce::Graphics &g) override;

private:
    void visibleLinesChanged() override { repaint(); }
    void fontChanged() override { repaint(); }
    JedCodeEditorComponent &editor_;
    int digits_ = 4;
};

// The badge: a click opens or closes its annotation's strip.
class JedCodeAnnotationButtonComponent : public juce::Component {
public:
    explicit JedCodeAnnotationButtonComponent(JedCodeAnnotation &owner) : owner_(owner) {}
    bool isOpen() const { return open_; }
    void paint(juce::Graphics &g) override;
    void mouseUp(const juce::MouseEvent &) override;

private:
    JedCodeAnnotation &owner_;
    bool open_ = true;
};

// The strip over the annotated line; clicks go through it to the code.
class JedCodeAnnotationLineComponent : public juce::Component {
public:
    explicit JedCodeAnnotationLineComponent(JedCodeAnnotation &owner) : owner_(owner) {}
    bool hitTest(int, int) override { return false; }
    void paint(juce::Graphics &g) override;

private:
    JedCodeAnnotation &owner_;
};

class JedCodeAnnotation : private CodeEditorViewListener {
public:
    JedCodeAnnotation(JedCodeAnnotationComponent &container, const juce::String &message, int line, int column);
    ~JedCodeAnnotation() override;
    void setDescription(const juce::String &description);
    // Shown over its line while that line is in view, hidden otherwise.
    void updateBounds();

    int line() const { return line_; }
    int column() const { return column_; } // kept for the owner; not shown
    const juce::String &message() const { return message_; }
    const juce::String &description() const { return description_; }
    bool hasDescription() const { return hasDescription_; }
    JedCodeAnnotationComponent &container() { return container_; }
    JedCodeAnnotationButtonComponent &badge() { return badge_; }
    JedCodeAnnotationLineComponent &strip() { return strip_; }

private:
    void visibleLinesChanged() override { updateBounds(); }
    void fontChanged() override { updateBounds(); }
    JedCodeAnnotationComponent &container_;
    juce::String message_, description_;
    bool hasDescription_ = false;
    int line_, column_;
    JedCodeAnnotationButtonComponent badge_;
    JedCodeAnnotationLineComponent strip_;
};

class JedCodeAnnotationComponent : public juce::Component, private CodeEditorViewListener {
public:
    JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~JedCodeAnnotationComponent() override;

    JedCodeEditorComponent &editor() { return *editor_; }
    JedLineNumberComponent &gutter() { return *gutter_; }

    // Keys "line" (default 1), "col" (default -1), "msg" and "description".
    void addAnnotationFromDictionary(t_dictionary *d);
    JedCodeAnnotation &addAnnotation(const juce::String &message, int line, int column);
    void removeAllAnnotations();
    void layoutAnnotations();
    int annotationCount() const { return int(annotations_.size()); }
    JedCodeAnnotation &annotation(int i) { return *annotations_[size_t(i)]; }

    void resized() override;

private:
    void visibleLinesChanged() override {}
    void fontChanged() override {
        resized();
        repaint();
    }
    std::unique_ptr<JedCodeEditorComponent> editor_;
    std::unique_ptr<JedLineNumberComponent> gutter_;
    std::vector<std::unique_ptr<JedCodeAnnotation>> annotations_;
};

// Tabs expanded to the next multiple of the tab width, as the editor shows.
juce::String jed_expandtabs(const juce::String &text, int tabWidth);

} // namespace tessel::dataview
