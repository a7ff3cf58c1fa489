// The runtime's code editor over the toolkit's: its Return, double click,
// paste and run keys, its marked ranges and its view notifications.
#include "dataview/jed_code_editor.h"

#include <algorithm>
#include <string>

#include "object/compressed_text.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// Adds key handling, word selection, pasting and marked ranges to the toolkit's code editor, and
// passes on what others need to follow. Paste keys and Escape are sent as messages to the owner
// object, which is checked for life at that moment; Ctrl+Return goes to the run listeners.
// Scrolling and document edits both end in one notice to the view listeners, and a font change in
// another. A caret moved by a key is announced as a change message. Owner and listeners are held
// as plain pointers and are not owned.
constexpr t_atom_long kClipboardText = 1;

// ASCII only: an accented letter ends a word.
bool isLetter(juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// One step of the word rule: whether the character belongs to the word,
// given what the scan has seen so far (shared by both directions, so a
// period joins only digits: 12.5 is one word, obj.method two).
struct WordScan {
    bool seenLetter = false, seenUnderscore = false;
    // The flags outlast a single call, so what one direction saw decides for the other. From "m"
    // in "obj.method" the forward scan sees letters, and the backward scan then refuses the
    // period.
    bool takes(juce::juce_wchar c) {
        if (isLetter(c)) return seenLetter = true;
        if (isDigit(c)) return true;
        if (c == '_') return seenUnderscore = true;
        return c == '.' && !seenLetter && !seenUnderscore;
    }
};

// Tabs the new line after this one starts with: the line's own leading
// tabs and one more for each opening brace in it.
int indentAfter(const juce::String &line) {
    // A line with one leading tab and "if (x) {" gives 1 + 1 = 2. Closing braces do not lower the
    // count.
    int tabs = 0;
    while (tabs < line.length() && line[tabs] == '\t') ++tabs;
    for (int i = 0; i < line.length(); ++i)
        if (line[i] == '{') ++tabs;
    return tabs;
}

// The owner hears the message, through the typed interface with this
// editor as its one object atom when one is given; a missing or freed
// owner is told about, one that does not answer is not.
void tellOwner(t_object *owner, const char *message, juce::Component *editor) {
    if (!owner || !object::isLiveObject(owner)) {
        object_warn(nullptr, "method %s called on invalid object", message);
        return;
    }
    // Not every owner answers every message, so this ends without a warning.
    if (!object_getmethod(owner, gensym(message))) return;
    if (!editor) {
        object_method(owner, gensym(message));
        return;
    }
    t_atom arg, result;
    // What travels is the address as a juce::Component, so the receiver has to read it back as
    // that type.
    atom_setobj(&arg, editor);
    atom_setlong(&result, 0);
    object_method_typed(owner, gensym(message), 1, &arg, &result);
}

} // namespace

JedCodeEditorComponent::JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser)
    : juce::CodeEditorComponent(document, tokeniser), tokeniser_(tokeniser) {
    // The document must outlive the editor, whose destructor unregisters from it.
    document.addListener(this);
}

JedCodeEditorComponent::~JedCodeEditorComponent() { getDocument().removeListener(this); }

void JedCodeEditorComponent::addJedListener(JedListener *l) {
    // Null and duplicates are dropped, so a listener is told once per event and one removal is
    // enough.
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void JedCodeEditorComponent::removeJedListener(JedListener *l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void JedCodeEditorComponent::addViewListener(CodeEditorViewListener *l) {
    if (l && std::find(viewListeners_.begin(), viewListeners_.end(), l) == viewListeners_.end())
        viewListeners_.push_back(l);
}

void JedCodeEditorComponent::removeViewListener(CodeEditorViewListener *l) {
    viewListeners_.erase(std::remove(viewListeners_.begin(), viewListeners_.end(), l), viewListeners_.end());
}

void JedCodeEditorComponent::setEditorFont(const juce::Font &font) {
    // The font is set first because the listeners measure with the editor's new character width
    // and line height.
    setFont(font);
    // A copy: a listener may remove itself while it is told.
    for (CodeEditorViewListener *l : std::vector<CodeEditorViewListener *>(viewListeners_)) l->fontChanged();
}

void JedCodeEditorComponent::tellVisibleLines() {
    // Walks a copy, as for the font; a listener added during the round is first told in the next
    // one.
    for (CodeEditorViewListener *l : std::vector<CodeEditorViewListener *>(viewListeners_)) l->visibleLinesChanged();
}

void JedCodeEditorComponent::editorViewportPositionChanged() {
    juce::CodeEditorComponent::editorViewportPositionChanged();
    tellVisibleLines();
}

// An edit can change the number of lines without any scrolling, so the gutter and the annotations
// must hear of it too.
void JedCodeEditorComponent::codeDocumentTextInserted(const juce::String &, int) { tellVisibleLines(); }
void JedCodeEditorComponent::codeDocumentTextDeleted(int, int) { tellVisibleLines(); }

// Only stores the range; it shows at the next paint.
void JedCodeEditorComponent::addHighlightedRange(const HighlightRange &range) { highlights_.push_back(range); }

void JedCodeEditorComponent::insertNewLine(const juce::String &newLine) {
    // Without a tokeniser the text counts as plain and earns no indent.
    if (!tokeniser_) {
        insertTextAtCaret(newLine);
        return;
    }
    const juce::CodeDocument::Position caret = getCaretPos();
    // Copied before the insertion, which splits or extends this line in the document.
    const juce::String line = getDocument().getLine(caret.getLineNumber());
    const int n = line.length();
    const juce::juce_wchar here = caret.getIndexInLine() < n ? line[caret.getIndexInLine()] : 0;
    // In "abc" with a line break, index 3 finds the break itself. A last line has none, so there
    // the length decides: index 3 passes 3 >= 2.
    const bool atEnd = here == '\r' || here == '\n' || caret.getIndexInLine() >= n - 1;
    insertTextAtCaret(newLine);
    // Return in the middle of a line only splits it.
    if (!atEnd) return;
    for (int i = indentAfter(line); i > 0; --i) insertTextAtCaret("\t");
}

void JedCodeEditorComponent::findWordAt(juce::CodeDocument::Position &start,
                                        juce::CodeDocument::Position &end) const {
    WordScan scan;
    // The toolkit offers the document only to non-const callers; the scan just reads it.
    juce::CodeDocument &doc = const_cast<JedCodeEditorComponent *>(this)->getDocument();
    const int total = doc.getNumCharacters();
    int e = end.getPosition();
    while (e < total && scan.takes(juce::CodeDocument::Position(doc, e).getCharacter())) ++e;
    // The backward scan starts from the clicked position with what the
    // forward scan has seen.
    int s = end.getPosition();
    while (s > 0 && scan.takes(juce::CodeDocument::Position(doc, s - 1).getCharacter())) --s;
    // In "a 12.5 b" a click at position 3 scans forward to 6 and back to 2, which selects "12.5".
    // With no word character on either side both stay put and the selection is empty.
    start.setPosition(s);
    end.setPosition(e);
}

void JedCodeEditorComponent::mouseDoubleClick(const juce::MouseEvent &e) {
    // A third click and beyond keep the toolkit's own selection.
    if (e.getNumberOfClicks() > 2) {
        juce::CodeEditorComponent::mouseDoubleClick(e);
        return;
    }
    juce::CodeDocument::Position start = getPositionAt(e.x, e.y), end = start;
    findWordAt(start, end);
    selectRegion(start, end);
}

bool JedCodeEditorComponent::pasteFromClipboard() {
    t_symbol *nobox = gensym("nobox"), *name = gensym("clipboard");
    if (!class_findbyname(nobox, name)) return false;
    auto *clipboard = static_cast<t_object *>(object_new(nobox, name));
    if (!clipboard) return false;
    t_handle h = sysmem_newhandle(0);
    std::string text;
    if (h) {
        // The untyped call takes pointer-sized arguments, hence the number cast to a pointer.
        object_method(clipboard, gensym("getdata"), h, reinterpret_cast<void *>(intptr_t(kClipboardText)));
        const t_atom_long size = sysmem_handlesize(h);
        // The text ends at the first zero byte, or at the handle's size if there is none.
        if (size > 0 && *h) text.assign(*h, std::find(*h, *h + size, '\0'));
    }
    if (h && !text.empty() && object::compression_hasbeginmarker(text.c_str(), t_atom_long(text.size()))) {
        t_handle expanded = sysmem_newhandle(0);
        // If expanding fails, text keeps the marked original and that is what gets pasted.
        if (expanded &&
            object::compression_decompresstext(text.c_str(), t_atom_long(text.size()), expanded) == KERNEL_ERR_NONE &&
            *expanded) {
            const t_atom_long size = sysmem_handlesize(expanded);
            text.assign(*expanded, std::find(*expanded, *expanded + size, '\0'));
        }
        if (expanded) sysmem_freehandle(expanded);
    }
    // The text is a copy by now, so handle and clipboard object are released ahead of the early
    // return below.
    if (h) sysmem_freehandle(h);
    object_free(clipboard);
    if (text.empty() || isReadOnly()) return false;
    insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
    return true;
}

void JedCodeEditorComponent::handleReturnKey() { insertNewLine(getDocument().getNewLineCharacters()); }

bool JedCodeEditorComponent::keyPressed(const juce::KeyPress &key) {
    const juce::ModifierKeys mods = key.getModifiers();
    const bool pasteKey = (mods.isCommandDown() && !mods.isShiftDown() && (key.getKeyCode() == 'V' || key.getKeyCode() == 'v')) ||
                          (mods.isShiftDown() && key.getKeyCode() == juce::KeyPress::insertKey);
    if (pasteKey) {
        tellOwner(owner_, "paste", this);
        // Consumed even when the owner does not answer; otherwise the toolkit would handle the
        // paste key itself.
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && mods.isCtrlDown()) {
        // The listener added last is asked first, and the key is used up even with no listener.
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->runRequested();
        return true;
    }
    // Key handling or the owner's answer to Escape may delete this editor; the pointer then turns
    // null and no member may be touched.
    juce::Component::SafePointer<JedCodeEditorComponent> self(this);
    const int before = getCaretPos().getPosition();
    const bool used = juce::CodeEditorComponent::keyPressed(key);
    if (!self) return used;
    if (key.getKeyCode() == juce::KeyPress::escapeKey) {
        tellOwner(owner_, "finddoneclicked", nullptr);
        if (!self) return used;
    }
    // Sent only when the caret really moved; the frame's status line is registered for this
    // message.
    if (getCaretPos().getPosition() != before) sendChangeMessage();
    return used;
}

void JedCodeEditorComponent::paintOverChildren(juce::Graphics &g) {
    juce::CodeEditorComponent::paintOverChildren(g);
    if (highlights_.empty()) return;
    g.setColour(findColour(juce::CodeEditorComponent::highlightColourId).withMultipliedAlpha(0.6f));
    juce::CodeDocument &doc = getDocument();
    for (const HighlightRange &r : highlights_) {
        juce::CodeDocument::Position from(doc, r.startLine, r.startIndex), to(doc, r.endLine, r.endIndex);
        // Going character by character lets a range follow the text over several lines. The end is
        // exclusive: indices 2 to 5 mark characters 2, 3 and 4.
        for (juce::CodeDocument::Position p = from; p.getPosition() < to.getPosition(); p.moveBy(1)) {
            if (p.getCharacter() == '\n' || p.getCharacter() == '\r') continue;
            g.fillRect(getCharacterBounds(p));
        }
    }
}

} // namespace tessel::dataview
