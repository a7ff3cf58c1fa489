// The box's text on the canvas and its in-place editor.
#include "kernel/toolkit_text.h"
#include "patcherview/textfield_component.h"

#include <cmath>
#include <cstring>

#include "editing/patcher_controller.h"
#include "graphics/font.h"
#include "graphics/keyboard.h"
#include "graphics/toolkit.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcherview/patcherview.h"

namespace tessel::patcherview {

namespace {

// Draws a box's text through its text field object while it is not edited, and lays a toolkit text
// editor over the same area while it is. beginEditing builds and loads the editor and makes the
// box the canvas's editing box; keys then pass through keyPressed into the editor, and changes
// come back through textEditorTextChanged to the box. endEditing enters the result, abandonEditing
// drops it. An existing editor_ is what marks editing, while textChanged_ and givenText_ record
// what the box has already been told. Calls out to the box may close the editor, so safe pointers
// or editor_ are tested again after several of them.
constexpr int kReturnKey = 13, kTabKey = 9;

// A null field reads as every flag off, so callers need no check of their own.
bool flag(t_object *field, const char *name) { return field && object_attr_getlong(field, gensym(name)) != 0; }

// The order is left, top, right, bottom. A missing field, a failed read or fewer than four atoms
// leaves all four at zero.
void margins(t_object *field, double out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (field && object_attr_getvalueof(field, gensym("textmargins"), &ac, &av) == KERNEL_ERR_NONE && ac >= 4 && av)
        for (int i = 0; i < 4; ++i) out[i] = atom_getfloat(av + i);
    // The array is this function's to release, whether or not its values were used.
    sysmem_freeptr(av);
}

// Gives null for a null or no longer live object and for a selector it lacks. A missing method is
// reported as method_false, which is turned into null here so that callers can use a plain if.
method answering(t_object *o, const char *selector) {
    if (!o || !object::isLiveObject(o)) return nullptr;
    method m = object_getmethod(o, gensym(selector));
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

} // namespace

MouseHider &MouseHider::instance() {
    static MouseHider hider;
    return hider;
}

// The instance is static and dies at program exit, when the message manager may already be gone;
// asking without creating keeps it from being made anew just to show the cursor.
MouseHider::~MouseHider() {
    if (hidden_ && juce::MessageManager::getInstanceWithoutCreating()) show();
}

// Runs on every typed change, so a repeated call returns at once: the listener is added only once,
// and at_ stays where the pointer was when it vanished.
void MouseHider::hide() {
    if (hidden_ || !juce::MessageManager::getInstanceWithoutCreating()) return;
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    at_ = juce::Desktop::getMousePosition();
    juce::Desktop::getInstance().getMainMouseSource().hideCursor();
    hidden_ = true;
}

void MouseHider::show() {
    if (!hidden_) return;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    juce::Desktop::getInstance().getMainMouseSource().revealCursor();
    hidden_ = false;
}

void MouseHider::mouseMove(const juce::MouseEvent &e) {
    // The distance is cut to whole pixels: from (100, 100) a move to (103, 102) is about 3.6,
    // counts as 3 and keeps the cursor hidden, while (104, 100) gives 4 and shows it.
    if (hidden_ && int(e.getScreenPosition().getDistanceFrom(at_)) >= 4) show();
}

TextfieldTextEditor::TextfieldTextEditor(BoxComponent &box, TextfieldComponent &field)
    : juce::TextEditor({}, 0), box_(box), field_(field) {}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e) {
    // The toolkit editor goes first, because the code below reads the caret position this click
    // has set.
    juce::TextEditor::mouseDown(e);
    // The caret moved: what it is in now may have changed.
    if (dataview::AutoCompletionComponent *popup = field_.completion()) popup->textChanged(false);
    const juce::String text = getText();
    if (text.isEmpty()) return;
    if (method m = answering(box_.box(), "mousedownonchar")) {
        int index = getCaretPosition();
        // A caret after the last character counts as on that character. In "cat dog" a click at
        // the end gives index 7 but at 6, and the loops widen it to 4 and 7, the word "dog". On
        // the space, at 3, the word is "cat", the one before it.
        const int at = index >= text.length() ? text.length() - 1 : index;
        int start = at, end = at;
        while (start > 0 && !juce::CharacterFunctions::isWhitespace(text[start - 1])) --start;
        while (end < text.length() && !juce::CharacterFunctions::isWhitespace(text[end])) ++end;
        const juce::String word = text.substring(start, end);
        // The method gets the unclamped caret index beside the clamped character. The text pointer
        // is good only while word lives, that is, during this call.
        reinterpret_cast<void (*)(t_object *, t_atom_long, t_atom_long, const char *)>(m)(
            box_.box(), index, t_atom_long(text[at]), word.toRawUTF8());
    }
}

// The pointer on the text being typed is no longer on the box's edge.
void TextfieldTextEditor::mouseEnter(const juce::MouseEvent &e) {
    juce::TextEditor::mouseEnter(e);
    box_.canvas().removeInspectorButton();
}

// A key passes four stations: the box's key filter, the completion popup, the return and tab rules
// that end editing, and last the toolkit editor. Returning true means the key is used up.
bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key) {
    // The filter and the toolkit editor can both run code that closes this editor. Once self is
    // null no member may be touched.
    juce::Component::SafePointer<TextfieldTextEditor> self(this);
    juce::KeyPress press = key;
    t_object *box = box_.box();
    if (method filter = answering(box, "keyfilter")) {
        long code = jkeyboard_keycode_to_key(key.getKeyCode());
        long mods = modifierBitsOf(key.getModifiers());
        long character = long(key.getTextCharacter());
        // The result is read as a number, and zero swallows the key. The filter may write to all
        // three values, but only the character is taken over; the key code and modifiers below
        // still come from the original press.
        const auto kept = reinterpret_cast<intptr_t>(
            reinterpret_cast<void *(*)(t_object *, t_object *, long *, long *, long *)>(filter)(
                box, box_.view(), &code, &mods, &character));
        if (!self) return true;
        if (kept == 0) return true;
        // For these values the press goes on with character 0, so that the editor cannot take them
        // for typed text. Tab (9) and return (13) are not among them and keep their character.
        const bool noCharacter = character == 1 || character == 4 || character == 11 || character == 12 ||
                                 character == 16 || (character >= 28 && character <= 31) || character == 127;
        press = juce::KeyPress(key.getKeyCode(), key.getModifiers(),
                               noCharacter ? juce::juce_wchar(0) : juce::juce_wchar(character));
    }
    // While the completion popup lists, the arrows and tab move in its list
    // rather than in the text; a space may first accept the completion.
    dataview::AutoCompletionComponent *popup = field_.completion();
    const int code = press.getKeyCode();
    if (popup && popup->listBox() &&
        (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::tabKey))
        return popup->handleKey(press);
    if (popup && popup->isShown() && press.getTextCharacter() == ' ') popup->acceptInlineCompletion();
    t_object *field = field_.textfield();
    const bool objectBox = jbox_get_tesselclass(box) == gensym("newobj");
    bool wantsReturn = flag(field, "wantsreturn");
    const bool wantsTab = flag(field, "wantstab");
    const bool isReturn = press.getKeyCode() == juce::KeyPress::returnKey;
    // Shift turns the field's return setting round for this one press: with wantsreturn off,
    // shift-return starts a new line. In a "newobj" box shift changes nothing.
    if (isReturn && press.getModifiers().isShiftDown() && !objectBox) wantsReturn = !wantsReturn;
    const bool isTab = press.getKeyCode() == juce::KeyPress::tabKey;
    if ((isReturn && !wantsReturn) || (isTab && !wantsTab)) {
        // The canvas is fetched first because endTextEditing can destroy this editor, after which
        // box_ could not be read.
        PatcherComponent &canvas = box_.canvas();
        box_.endTextEditing();
        // The canvas takes the focus only if one of its children holds it. Focus that has gone
        // elsewhere is left there, and a locked canvas does not take it.
        if (!canvas.isLocked() && !canvas.hasKeyboardFocus(false) && canvas.hasKeyboardFocus(true))
            canvas.grabKeyboardFocus();
        return true;
    }
    const bool used = juce::TextEditor::keyPressed(press);
    if (!self) return true;
    // The popup is asked for again, since handling the key may have replaced or closed the one
    // found above.
    if (dataview::AutoCompletionComponent *after = field_.completion()) after->handleKey(press);
    return used;
}

TextfieldComponent::TextfieldComponent(BoxComponent &owner)
    : ZoomableComponent(owner.getZoom()), owner_(owner), textfield_(jbox_get_textfield(owner.box())) {
    // Read once for the life of the component; the other flags are read from the field whenever
    // they are needed.
    editWhenUnlocked = flag(textfield_, "editwhenunlocked");
    updateInterceptsMouse();
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextfieldComponent::~TextfieldComponent() {
    // The editor outlives this body as a member, so it must stop calling a listener that is being
    // destroyed.
    if (editor_) editor_->removeListener(this);
}

// The text area is the box's rectangle less its margins: a box 100 wide and 22 high with margins
// 3, 2, 3, 2 gives 94 by 18, moved by 3 and 2. A box not on a canvas gives an empty area.
void TextfieldComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    if (!owner_.getParentComponent()) {
        x = y = width = height = 0;
        return;
    }
    double m[4];
    margins(textfield_, m);
    const t_rect r = owner_.currentRect();
    x = r.x + m[0];
    y = r.y + m[1];
    width = r.width - (m[0] + m[2]);
    height = r.height - (m[1] + m[3]);
}

void TextfieldComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    // An open editor draws the text itself; painting here too would show it twice.
    if (editor_ || !textfield_ || !object_attr_getlong(textfield_, gensym("visible"))) return;
    const t_jmatrix matrix = graphics::matrixFromToolkit(t);
    // Guards the divisions below against a zero zoom. The context is sized in canvas units: 200
    // pixels at zoom 2 are 100 units.
    const double zoom = getZoom()->zoom > 0 ? getZoom()->zoom : 1.0;
    t_jgraphics *context = jgraphics_create_for_paint(&g, &matrix, getWidth() / zoom, getHeight() / zoom);
    if (!context) return;
    t_object *view = owner_.view();
    // The view holds the context only during the paint call and is cleared before the context is
    // destroyed, so it is never left pointing at a dead one.
    patcherview_set_jgraphics(view, context);
    object_method(textfield_, gensym("paint"), view);
    patcherview_set_jgraphics(view, nullptr);
    jgraphics_destroy(context);
}

// The editor's bounds follow the component's size and its font size includes the zoom, so both are
// set again here.
void TextfieldComponent::resized() {
    if (editor_) {
        updateMargins();
        updateFont();
    }
}

// Without an editor, clicks are taken only on a locked canvas and for a field that edits on click;
// otherwise they fall through to what lies beneath. It must run again whenever editor_ is made or
// dropped.
void TextfieldComponent::updateInterceptsMouse() {
    const bool takes = editor_ || (flag(textfield_, "editonclick") && owner_.canvas().isLocked());
    setInterceptsMouseClicks(takes, takes);
}

void TextfieldComponent::mouseDown(const juce::MouseEvent &e) {
    if (!editor_ && flag(textfield_, "editonclick")) {
        beginEditing(nullptr);
        pressOpenedEditor_ = true;
    }
    // The press that opened the editor is passed on to it as well, so the caret lands where the
    // user clicked.
    if (editor_) editor_->mouseDown(e.getEventRelativeTo(editor_.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e) {
    if (editor_) editor_->mouseDrag(e.getEventRelativeTo(editor_.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e) {
    if (editor_) {
        editor_->mouseUp(e.getEventRelativeTo(editor_.get()));
        // Selecting all waits for the release, because the forwarded press places the caret and
        // would drop a selection made earlier. If the user dragged, the dragged selection stays.
        if (pressOpenedEditor_ && flag(textfield_, "selectallonedit") && !e.mouseWasDraggedSinceMouseDown()) {
            editor_->moveCaretToEnd();
            editor_->selectAll();
        }
    }
    pressOpenedEditor_ = false;
}

// The key, which may be null, is the one that started the editing. If an editor is already open it
// only gets the focus and the key is not used.
void TextfieldComponent::beginEditing(const juce::KeyPress *key) {
    if (editor_) {
        editor_->grabKeyboardFocus();
        return;
    }
    const bool selectAll = flag(textfield_, "selectallonedit");
    textChanged_ = false;
    editor_ = std::make_unique<TextfieldTextEditor>(owner_, *this);
    editor_->setIndents(0, 0);
    editor_->setBorder({});
    addAndMakeVisible(*editor_);
    editor_->addListener(this);
    updateSettings();
    updateMargins();
    updateFont();
    updateText(owner_.view());
    if (selectAll) editor_->selectAll();
    editor_->setCaretVisible(true);
    updateInterceptsMouse();
    editor_->grabKeyboardFocus();
    // Cleared once more after the setup, so that loading the text does not count as typing.
    textChanged_ = false;
    // Read back from the editor because endEditing compares it with the editor's own text.
    givenText_ = editor_->getText();
    startCompletion();
    // The opening key becomes the first one typed, except return, which just opens the editor. The
    // key may also close the editor again, hence the test that follows.
    if (key && key->getKeyCode() != juce::KeyPress::returnKey) editor_->keyPressed(*key);
    if (!editor_) return;
    object_method(textfield_, gensym("seteditview"), owner_.view());
    PatcherComponent &canvas = owner_.canvas();
    // The other box is looked up before setEditingBox replaces it, so that one editor at most
    // stays open on the canvas.
    if (BoxComponent *other = canvas.editingBox(); other && other != &owner_) other->endTextEditing();
    canvas.setEditingBox(&owner_);
}

// No popup is made when the box lacks the method or leaves the provider null.
void TextfieldComponent::startCompletion() {
    t_object *box = owner_.box();
    method m = answering(box, "autocompletion");
    if (!m) return;
    void *provider = nullptr;
    reinterpret_cast<void *(*)(t_object *, void **)>(m)(box, &provider);
    if (!provider) return;
    double m4[4];
    margins(textfield_, m4);
    completion_ = std::make_unique<dataview::AutoCompletionComponent>(owner_, *editor_, static_cast<t_object *>(provider),
                                                                      m4[3]);
}

void TextfieldComponent::endCompletion() {
    if (!completion_) return;
    const juce::String completed = completion_->getInlineCompletionText();
    // Written without telling listeners; endEditing finds the change by comparing with givenText_,
    // which is why it calls this first.
    if (completed.isNotEmpty() && editor_) editor_->setText(completed, false);
    completion_.reset();
}

void TextfieldComponent::endEditing() {
    if (!editor_) return;
    juce::Component::SafePointer<TextfieldComponent> self(this);
    endCompletion();
    // A change the editor has not told yet (a completion just written) is
    // the box's before its text is entered.
    if (editor_->getText() != givenText_) {
        textEditorTextChanged(*editor_);
        if (!self || !editor_) return;
    }
    editor_->removeListener(this);
    // The editor is gone before the box enters its text, so code called from there already finds
    // editing() false.
    editor_.reset();
    PatcherComponent &canvas = owner_.canvas();
    if (canvas.editingBox() == &owner_) canvas.setEditingBox(nullptr);
    object_method(textfield_, gensym("seteditview"), nullptr);
    updateInterceptsMouse();
    t_object *box = owner_.box();
    // With nothing typed the box hears at most "entertext": no gesture is made and "enter" is not
    // sent.
    if (!textChanged_) {
        if (method m = answering(box, "entertext")) reinterpret_cast<void (*)(t_object *)>(m)(box);
        return;
    }
    textChanged_ = false;
    if (editWhenUnlocked) {
        t_object *controller = jpatcher_get_controller(canvas.patcher());
        // Typing let the box grow to the visible edge; fitting it to its
        // text again is the application's choice and the field's, which Alt
        // turns round.
        t_atom_long fit = 0;
        if (!canvas.isLocked()) {
            fit = preferences_getlong("autofixwidth") && object_attr_getlong(textfield_, gensym("autofixwidth")) ? 1 : 0;
            // With both settings on, fit is 1 and Alt makes it 0; with either off, Alt makes it 1.
            // On a locked canvas it stays 0.
            if (juce::ModifierKeys::currentModifiers.isAltDown()) fit = !fit;
        }
        if (controller) {
            t_atom boxAtom;
            atom_setobj(&boxAtom, box);
            // The controller knows the view only for the length of the gesture and is cleared
            // straight after.
            jpatchercontroller_setpatcherview(controller, owner_.view());
            jpatchercontroller_entertextgesture(controller, &boxAtom, fit);
            jpatchercontroller_setpatcherview(controller, nullptr);
        } else if (method m = answering(box, "entertext")) {
            reinterpret_cast<void (*)(t_object *)>(m)(box);
        }
    } else if (method m = answering(box, "enter")) {
        reinterpret_cast<void (*)(t_object *)>(m)(box);
    }
    // Entering the text can destroy this component, and owner_ may not be read then.
    if (!self) return;
    if (t_object *view = owner_.view()) object_method(view, gensym("updatefind"));
}

void TextfieldComponent::abandonEditing() {
    if (!editor_) return;
    // The popup listens to the editor and must go before it. Its inline completion is dropped, not
    // written as in endCompletion.
    completion_.reset();
    editor_->removeListener(this);
    editor_.reset();
    textChanged_ = false;
    PatcherComponent &canvas = owner_.canvas();
    if (canvas.editingBox() == &owner_) canvas.setEditingBox(nullptr);
    object_method(textfield_, gensym("seteditview"), nullptr);
    updateInterceptsMouse();
}

void TextfieldComponent::refresh() {
    if (!editor_) return;
    updateSettings();
    updateMargins();
    updateFont();
    updateText(nullptr);
}

void TextfieldComponent::updateSettings() {
    if (!editor_) return;
    editor_->setPopupMenuEnabled(false);
    editor_->setReadOnly(flag(textfield_, "readonly"));
    editor_->setMultiLine(true, flag(textfield_, "wordwrap"));
    // Return and tab are both allowed here because TextfieldTextEditor::keyPressed has already
    // held back those the field does not want.
    editor_->setReturnKeyStartsNewLine(true);
    editor_->setTabKeyUsedAsCharacter(true);
    editor_->setScrollbarsShown(false);
    editor_->setScrollToShowCursor(flag(textfield_, "autoscroll"));
    editor_->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00FFFFFF));
    const t_atom_long j = object_attr_getlong(textfield_, gensym("justification"));
    // Horizontal and vertical placement are read from the same number: 34 is 2 + 32, giving right
    // and vertically centred. Left and top are the defaults.
    int flags = (j & 2) ? juce::Justification::right : j == 4 ? juce::Justification::horizontallyCentred
                                                              : juce::Justification::left;
    flags |= (j & 16) ? juce::Justification::bottom : (j & 32) ? juce::Justification::verticallyCentred
                                                               : juce::Justification::top;
    editor_->setJustification(juce::Justification(flags));
}

void TextfieldComponent::updateMargins() {
    if (editor_) editor_->setBounds(getLocalBounds());
}

void TextfieldComponent::updateFont() {
    if (!editor_) return;
    t_object *box = owner_.box();
    t_symbol *name = jbox_get_fontname(box);
    // A 12 point font at zoom 1.5 and font scale 1 comes to 18.
    const double size = jbox_get_fontsize(box) * getZoom()->zoom * jgraphics_getfontscale();
    const t_atom_long face = object_attr_getlong(box, gensym("fontface"));
    int style = juce::Font::plain;
    // Face 1 is bold, 2 italic and 3 both.
    if (face == 1 || face == 3) style |= juce::Font::bold;
    if (face == 2 || face == 3) style |= juce::Font::italic;
    // The family the box's text is painted in (Arial maps to the installed
    // family): a name the toolkit does not know itself gets a stand-in whose
    // metrics put the text lower than the editor's lines.
    const juce::Font font = tessel::graphics::toolkitFont(name && *name->s_name ? name->s_name : "Courier", float(size), style);
    const int caret = editor_->getCaretPosition();
    const juce::Range<int> selection = editor_->getHighlightedRegion();
    editor_->applyFontToAllText(font);
    updateColours();
    // The caret goes back before the selection, since placing the caret clears any selection.
    editor_->setCaretPosition(caret);
    editor_->setHighlightedRegion(selection);
}

void TextfieldComponent::updateColours() {
    if (!editor_) return;
    t_jrgba c{0, 0, 0, 1};
    object_attr_getcolor(owner_.box(), gensym("textcolor"), &c);
    const juce::Colour text = graphics::toolkitColour(c);
    t_jrgba h{0.6, 0.8, 1.0, 1.0}, off = h;
    // The highlight depends on how bright the text is: white text (1.0) takes the first colour,
    // black text (0) the second.
    jcolor_getcolor(gensym(text.getBrightness() > 0.6f ? "patcher_box_selection" : "text_editingcolor"), &h, &off);
    editor_->setColour(juce::TextEditor::textColourId, text);
    editor_->setColour(juce::TextEditor::highlightedTextColourId, text);
    editor_->setColour(juce::CaretComponent::caretColourId, text);
    // Alpha zero lets the box's own drawing show through behind the text.
    editor_->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00FFFFFF));
    editor_->setColour(juce::TextEditor::highlightColourId, graphics::toolkitColour(h));
    editor_->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    editor_->setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000));
    // Setting the text colour alone affects only text added later; this recolours what is already
    // there.
    editor_->applyColourToAllText(text, true);
}

void TextfieldComponent::updateText(t_object *view) {
    if (!editor_ || !textfield_) return;
    const char *text = static_cast<const char *>(object_method(textfield_, gensym("getptr_forview"), view));
    const juce::String now = tessel::kernel::toolkitText(text ? text : "");
    // Equal text is left alone so that a refresh while typing does not disturb the caret.
    // Listeners are not told, as the text came from the box.
    if (now != editor_->getText()) editor_->setText(now, false);
    givenText_ = now;
}

void TextfieldComponent::textEditorTextChanged(juce::TextEditor &editor) {
    MouseHider::instance().hide();
    // Holds for the first change of each editing only, so one saved state covers all the typing up
    // to the end.
    if (!textChanged_) {
        // The box as it was before the first change: what undoing the
        // typing brings back.
        if (editWhenUnlocked)
            if (t_object *controller = jpatcher_get_controller(owner_.canvas().patcher())) {
                t_atom box;
                atom_setobj(&box, owner_.box());
                jpatchercontroller_saveboxstate(controller, &box);
            }
        textChanged_ = true;
    }
    // Recorded before the box is told, because that call may destroy this component.
    givenText_ = editor.getText();
    juce::Component::SafePointer<TextfieldComponent> self(this);
    owner_.textChanged(givenText_);
    if (self && completion_) completion_->followEditor();
}

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &) { owner_.endTextEditing(); }

} // namespace tessel::patcherview
