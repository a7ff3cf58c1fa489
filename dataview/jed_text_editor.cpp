// The document of one code editor and its ties to the owner object.
#include "dataview/jed_text_editor.h"

#include "object/liveness.h"
#include "runtime/code_tokenisers.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "uikit/expr_code_tokeniser.h"

namespace tessel::dataview {

// Ties one code document to its owner object. Edits come back through the document's listener
// calls to documentChanged(), which writes the owner's "dirty" from the save point, while
// setText() and normaliseLineEndings() replace the content and send the caret to the start. The
// annotation component works on the document and a raw tokeniser pointer, so both must outlive it.
JedTextEditor::JedTextEditor(t_object *owner) : owner_(owner) {
    tokeniser_ = createTokeniser(owner);
    annotations_ = std::make_unique<JedCodeAnnotationComponent>(document_, tokeniser_.get());
    codeEditor().setOwnerObject(owner);
    document_.addListener(this);
}

// The annotations go before the tokeniser because they hold its raw pointer.
JedTextEditor::~JedTextEditor() {
    document_.removeListener(this);
    annotations_.reset();
    tokeniser_.reset();
}

std::unique_ptr<juce::CodeTokeniser> JedTextEditor::createTokeniser(t_object *owner) {
    t_symbol *syntax = owner ? object_attr_getsym(owner, gensym("syntax")) : nullptr;
    if (!syntax) return nullptr;
    const std::string s = syntax->s_name;
    if (s == ".cpp") return std::make_unique<juce::CPlusPlusCodeTokeniser>();
    if (s == ".js") return std::make_unique<runtime::JSCodeTokeniser>();
    if (s == ".kytexpr") return std::make_unique<uikit::ExprCodeTokeniser>();
    if (s == ".lua") return std::make_unique<runtime::LuaCodeTokeniser>();
    return nullptr;
}

void JedTextEditor::documentChanged() {
    // With a null or no longer live owner the text stays editable and no attribute is written.
    if (!owner_ || !object::isLiveObject(owner_)) return;
    object_attr_setlong(owner_, gensym("dirty"), document_.hasChangedSinceSavePoint() ? 1 : 0);
}

void JedTextEditor::setText(const juce::String &text, bool reset) {
    document_.replaceAllContent(text);
    if (reset) {
        document_.clearUndoHistory();
        document_.setSavePoint();
        // setSavePoint() calls no listener, so the 1 that replacing the text may have written is
        // cleared here.
        if (owner_ && object::isLiveObject(owner_)) object_attr_setlong(owner_, gensym("dirty"), 0);
    }
    codeEditor().moveCaretTo(juce::CodeDocument::Position(document_, 0), false);
}

void JedTextEditor::normaliseLineEndings() {
    const juce::String text = document_.getAllContent();
    // CR LF must go first: "a\r\nb" becomes "a\nb", while replacing lone CRs first would give
    // "a\n\nb".
    const juce::String normal = text.replace("\r\n", "\n").replace("\r", "\n");
    if (normal != text) document_.replaceAllContent(normal);
    codeEditor().moveCaretTo(juce::CodeDocument::Position(document_, 0), false);
}

} // namespace tessel::dataview
