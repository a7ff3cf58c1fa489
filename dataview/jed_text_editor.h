// One editable text of a text editor window or a code box view: the
// document, its code editor stack and the syntax colouring chosen from the
// owner's "syntax". It keeps the owner's "dirty" attribute in step with the
// document's save point. Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "dataview/jed_annotations.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

class JedTextEditor : private juce::CodeDocument::Listener {
public:
    explicit JedTextEditor(t_object *owner);
    ~JedTextEditor() override;

    // The tokeniser of the owner's "syntax": ".cpp", ".js", ".kytexpr" or
    // ".lua"; none (plain text, no auto-indent) for anything else.
    static std::unique_ptr<juce::CodeTokeniser> createTokeniser(t_object *owner);

    juce::String getText() const { return document_.getAllContent(); }
    // Replaces the whole text; with reset the undo history is cleared, the
    // save point set and the owner's "dirty" cleared. The caret goes to the
    // start either way.
    void setText(const juce::String &text, bool reset);
    // CR LF and lone CR become LF, as one ordinary edit.
    void normaliseLineEndings();

    juce::CodeDocument &document() { return document_; }
    JedCodeAnnotationComponent &annotations() { return *annotations_; }
    JedCodeEditorComponent &codeEditor() { return annotations_->editor(); }
    t_object *owner() const { return owner_; }

private:
    void codeDocumentTextInserted(const juce::String &, int) override { documentChanged(); }
    void codeDocumentTextDeleted(int, int) override { documentChanged(); }
    void documentChanged();

    t_object *owner_;
    juce::CodeDocument document_;
    std::unique_ptr<juce::CodeTokeniser> tokeniser_;
    std::unique_ptr<JedCodeAnnotationComponent> annotations_;
};

} // namespace tessel::dataview
