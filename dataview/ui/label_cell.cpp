// The label cell: its label and optional button, laid out by its flags; the
// text read from the client and committed back; number dragging; the value
// menu of units and enumerations; the file choice and the modal editor of
// its button.
#include "dataview/ui/label_cell.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/menu_cell.h"
#include "graphics/look_and_feel.h"
#include "graphics/surface.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/translation.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "uikit/modal_editor_window.h"

namespace tessel::dataview {

namespace {

constexpr int kLabelInset = 2;
constexpr int kIconShift = 20;
// An enumeration's label moves right to clear the marker painted at kEnumerationMarkerX. In a cell
// 20 pixels high the marker spans x 6 to 11.2, and the label starts at 2 + 10 = 12.
constexpr int kNumberShift = 10;
constexpr int kNumberMaxWidth = 60;
constexpr int kSmallButtonWidth = 35, kWideButtonWidth = 60;
constexpr int kHoldMs = 200;
constexpr int kMenuAfterModalMs = 50;
constexpr int kEnumerationMarkerX = 6;
constexpr int kScreenMargin = 10;
constexpr int kLabelTextSize = 2048;
constexpr uint32_t kFolderChoiceType = 0x666f6c64; // 'fold'

bool unitFlags(int64_t f) { return f & (kCellUnitDrag | kCellUnits); }

// The atoms of a text, as a cell's edited text is read.
struct ParsedText {
    // A zero count and a null pointer make atom_setparse allocate the array itself, so both must
    // be initialised before the call. The destructor frees that array, and copying is disabled
    // because two owners would free it twice.
    t_atom_long count = 0;
    t_atom *atoms = nullptr;
    explicit ParsedText(const juce::String &text) { atom_setparse(&count, &atoms, text.toRawUTF8()); }
    ~ParsedText() { sysmem_freeptr(atoms); }
    ParsedText(const ParsedText &) = delete;
    ParsedText &operator=(const ParsedText &) = delete;
};

juce::String atomsText(int64_t count, const t_atom *atoms) {
    // refresh passes the atom count less one, so a value without atoms arrives here as -1 and
    // gives an empty text.
    if (count <= 0) return {};
    t_atom_long size = 0;
    char *text = nullptr;
    if (atom_gettext(count, atoms, &size, &text, 0) != 0 || !text) return {};
    juce::String out = kernel::toolkitText(text);
    sysmem_freeptr(text);
    return out;
}

// A text button whose label is bold in the interface font, sized by its
// height.
class BoxyTextButton : public juce::TextButton {
public:
    using juce::TextButton::TextButton;
    void paintButton(juce::Graphics &g, bool over, bool down) override {
        getLookAndFeel().drawButtonBackground(g, *this, findColour(juce::TextButton::buttonColourId), over, down);
        // The label grows with the button and stops at 15: a height of 20 gives 12, and from 25
        // upwards it stays at 15.
        g.setFont(graphics::interfaceFont(std::min(0.6f * float(getHeight()), 15.0f), juce::Font::bold));
        g.setColour(findColour(juce::TextButton::textColourOffId));
        g.drawFittedText(getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
    }
};

} // namespace

// The label: selects its row on a press, edits only when the cell may,
// starts number drags, and tells its cell of a press held for 200 ms.
class LabelCustomComponent::BoxyLabel : public juce::Label, private juce::Timer {
public:
    explicit BoxyLabel(LabelCustomComponent &cell) : cell_(cell) {}

    void mouseDown(const juce::MouseEvent &e) override {
        released_ = false;
        startTimer(kHoldMs);
        // Selecting the row may delete this label, and cell_ with it. The timer and released_ are
        // therefore set before the call, and no member is touched after it until self has been
        // checked.
        juce::Component::SafePointer<juce::Component> self(this);
        cell_.selectRow();
        if (!self) return;
        if (isEnabled() && editable()) {
            if (cell_.dragsNumbers()) cell_.beginDrag(e);
            if (e.mods.isPopupMenu()) cell_.contextClick();
        }
        // self is tested again because the context click above may also remove the label, and it
        // must come first as cell_ is read next. A press that began a number drag is kept from the
        // base label, as are its moves and release.
        if (self && !cell_.dragging_) juce::Label::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent &e) override {
        if (cell_.dragging_) cell_.drag(e);
        else juce::Label::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent &e) override {
        released_ = true;
        // beginDrag sets dragging_ on the press itself, so a click without movement also comes
        // through endDrag, which closes the change that beginDrag opened.
        if (cell_.dragging_) cell_.endDrag(e);
        else juce::Label::mouseUp(e);
    }
    // A press that lands here while something modal is up stamps the time. The cell's mouseDown
    // compares against it, so the click that dismisses a menu does not open the menu again at
    // once.
    void inputAttemptWhenModal() override { cell_.creationTime = juce::Time::getMillisecondCounter(); }

    void showEditorIfAllowed() {
        if (!isEnabled() || !editable()) return;
        // The table is told which cell is being edited before the editor exists;
        // editorAboutToBeHidden withdraws that again.
        cell_.owner().setEditingCell(cell_.section(), cell_.columnId(), cell_.position());
        juce::Label::showEditor();
    }

    void paint(juce::Graphics &g) override {
        // A custom painted cell is drawn entirely by the cell's own paint. The label stays in
        // place to take the mouse and to hold the editor.
        if (cell_.hasCustomPaint()) return;
        juce::Label::paint(g);
    }

protected:
    juce::TextEditor *createEditorComponent() override {
        juce::TextEditor *editor = juce::Label::createEditorComponent();
        editor->setFont(getFont());
        const graphics::ColourPair back = graphics::interfaceColours("inspector_texteditor_background");
        const graphics::ColourPair highlight = graphics::interfaceColours("inspector_selection");
        editor->setColour(juce::TextEditor::backgroundColourId, back.first);
        // A fully transparent selection colour falls back to the editor's background colour.
        editor->setColour(juce::TextEditor::highlightColourId,
                          highlight.first.isTransparent() ? back.first : highlight.first);
        editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
        editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
        editor->setColour(juce::TextEditor::textColourId, findColour(juce::Label::textWhenEditingColourId));
        editor->setColour(juce::TextEditor::highlightedTextColourId, findColour(juce::TextEditor::highlightedTextColourId));
        editor->setColour(juce::CaretComponent::caretColourId, findColour(juce::CaretComponent::caretColourId));
        editor->setColour(juce::TextEditor::shadowColourId, findColour(juce::TextEditor::shadowColourId));
        if (cell_.flags() & kCellFiltered) {
            DataViewComponent &t = cell_.owner();
            t_jcolumn *c = t.columnOf(cell_.columnId());
            // The filter is a set of permitted characters, asked for anew whenever an editor opens
            // because it can differ by row. The 0 below means no limit on length, and without a
            // filter symbol anything can be typed.
            t_symbol *allowed = c ? cellFilterValue(t.dataView(), c->name, t.rowIdAt(cell_.section(), cell_.position()))
                                  : nullptr;
            if (allowed) editor->setInputRestrictions(0, kernel::toolkitText(allowed->s_name));
        }
        return editor;
    }
    void editorAboutToBeHidden(juce::TextEditor *) override { cell_.owner().clearEditingCell(); }

private:
    bool editable() {
        return cell_.owner().cellIsEditable(cell_.section(), cell_.position(), cell_.columnId());
    }
    void timerCallback() override {
        // Stopping first makes this a single shot for each press. A button pressed elsewhere does
        // not count, since released_ is true unless the last press on this label is still down.
        stopTimer();
        if (!isBeingEdited() && !released_ && juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            cell_.mouseHeld();
    }

    LabelCustomComponent &cell_;
    bool released_ = true;
};

LabelCustomComponent::LabelCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
    : DataTableComponent(owner, flags, option), label_(std::make_unique<BoxyLabel>(*this)) {
    // One click never edits, a double click does unless the flag forbids it, and losing the focus
    // keeps the typed text instead of discarding it.
    label_->setEditable(false, !(flags & kCellNoDoubleClick), false);
    label_->setFont(owner.cellFont());
    label_->setMinimumHorizontalScale(1.0f);
    label_->addListener(this);
    addAndMakeVisible(*label_);
    if (flags & kCellButton) {
        button_ = std::make_unique<BoxyTextButton>(buttonText());
        button_->addListener(this);
        addAndMakeVisible(*button_);
    }
}

LabelCustomComponent::~LabelCustomComponent() {
    // The cell is registered as a listener on its own children, so it takes itself off before the
    // members are destroyed.
    label_->removeListener(this);
    if (button_) button_->removeListener(this);
}

juce::Label &LabelCustomComponent::label() { return *label_; }

juce::String LabelCustomComponent::buttonText() const {
    if (flags_ & kCellChoose) return translatedText("choose");
    // The word depends on the label's present text, so refresh sets the button's text again after
    // changing the label. In the constructor the label is still empty, which gives "set".
    if (flags_ & kCellSetClear) return translatedText(label_ && label_->getText().isNotEmpty() ? "clear" : "set");
    return translatedText(flags_ & kCellView ? "view" : "edit");
}

bool LabelCustomComponent::dragsNumbers() const {
    return flags_ & (kCellIntegerDrag | kCellFractionalDrag | kCellUnitDrag);
}

bool LabelCustomComponent::hasUnit() const { return unitFlags(flags_); }

bool LabelCustomComponent::hasCustomPaint() const {
    t_jcolumn *c = owner_.columnOf(columnId_);
    return c && c->custompaintmsg;
}

bool LabelCustomComponent::isEditing() const { return label_->isBeingEdited(); }

juce::TextEditor *LabelCustomComponent::activeEditor() const { return label_->getCurrentTextEditor(); }

void LabelCustomComponent::showEditor() { label_->showEditorIfAllowed(); }

bool LabelCustomComponent::startEditing() {
    label_->showEditorIfAllowed();
    return true;
}

void LabelCustomComponent::resized() {
    // The branches exclude each other, in this order: room for an icon, then a button, then the
    // narrowed label of a unit or enumeration cell. Otherwise the label fills the inset cell.
    juce::Rectangle<int> r = getLocalBounds().reduced(kLabelInset);
    if (flags_ & kCellIconOrPlain) {
        r.removeFromLeft(kIconShift);
    } else if (button_) {
        const bool small = !(flags_ & (kCellChoose | kCellSetClear));
        button_->setBounds(r.removeFromLeft(small ? kSmallButtonWidth : kWideButtonWidth));
    } else if (flags_ & (kCellUnitDrag | kCellEnumeration | kCellUnits)) {
        if (flags_ & kCellEnumeration) r.removeFromLeft(kNumberShift);
        // The width left over holds the marker and the unit that paint draws. A cell 80 wide gives
        // a label of 48, and one of 100 or more gives 60. paint repeats this 0.6 rule with 12
        // added, so the two must change together.
        r.setWidth(std::min(int(std::lround(0.6 * getWidth())), kNumberMaxWidth));
    }
    label_->setBounds(r);
}

void LabelCustomComponent::refresh() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    t_rowref row = owner_.rowIdAt(section_, position_);
    t_jdataview *dv = owner_.dataView();
    juce::String text;
    if (hasUnit()) {
        t_atom value[kMenuValueAtoms];
        const int64_t n = c ? cellValue(dv, c->name, row, kMenuValueAtoms, value) : 0;
        // The last atom of such a value is its unit, which paint draws beside the label. A value
        // of 440 and Hz has n = 2, so the label shows only "440".
        text = atomsText(n - 1, value);
    } else if (c) {
        const int64_t length = cellTextLength(dv, c->name, row);
        if (length != 0) {
            // The extra byte is for the terminating zero: a length of 5 asks for 6. A negative
            // length takes the fixed 2048 bytes instead, and the cap keeps the cast to 32 bits in
            // range.
            const int32_t size = length > 0 ? int32_t(std::min<int64_t>(length + 1, INT32_MAX)) : kLabelTextSize;
            std::vector<char> buffer(size_t(size), 0);
            cellText(dv, c->name, row, buffer.data(), size);
            text = kernel::toolkitText(buffer.data());
        }
    }
    // No notification is sent, because labelTextChanged would write the text just read straight
    // back to the client.
    label_->setText(text, juce::dontSendNotification);
    if ((flags_ & kCellSetClear) && button_) button_->setButtonText(buttonText());
}

// Typed edits arrive here, and so do the texts that the button's actions set with a synchronous
// notification. That makes commit the one way from the label's text to the client.
void LabelCustomComponent::labelTextChanged(juce::Label *) { commit(label_->getText()); }

void LabelCustomComponent::commit(const juce::String &text) {
    // Writing runs client code that may delete the table, so the change is closed at the end only
    // if the table is still there.
    juce::Component::SafePointer<juce::Component> table(&owner_);
    owner_.beginCellChange(section_, position_, columnId_);
    if (hasUnit()) {
        ParsedText parsed(text);
        t_atom current[kMenuValueAtoms];
        t_jcolumn *c = owner_.columnOf(columnId_);
        const int64_t n = c ? cellValue(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_),
                                         kMenuValueAtoms, current)
                            : 0;
        std::vector<t_atom> value(parsed.atoms, parsed.atoms + parsed.count);
        // The label never shows the unit, so it is taken from the current value and put back.
        // Typing "880" over 440 Hz writes the two atoms 880 and Hz. When the client gives no
        // value, the typed atoms are written alone.
        if (n > 0) value.push_back(current[n - 1]);
        owner_.writeCellAtoms(section_, position_, columnId_, int64_t(value.size()), value.data());
    } else if (flags_ & kCellString) {
        t_atom a;
        atom_setobj(&a, string_new(text.toRawUTF8()));
        owner_.writeCellAtoms(section_, position_, columnId_, 1, &a);
        // The string object is created for this write, and this function releases it afterwards.
        object_free(atom_getobj(&a));
    } else if (flags_ & kCellSymbol) {
        t_atom a;
        atom_setsym(&a, gensym(text.toRawUTF8()));
        owner_.writeCellAtoms(section_, position_, columnId_, 1, &a);
    } else {
        ParsedText parsed(text);
        owner_.writeCellAtoms(section_, position_, columnId_, parsed.count, parsed.atoms);
    }
    if (table) owner_.endCellChange(section_, position_, columnId_);
}

// ---- the button ----

void LabelCustomComponent::buttonClicked(juce::Button *) {
    if (flags_ & kCellChoose) return chooseFile();
    if (flags_ & kCellSetClear) {
        // Clearing sets an empty text with a notification, so the client is written through commit
        // before this returns. An empty label asks for a file instead.
        if (label_->getText().isNotEmpty()) return label_->setText({}, juce::sendNotificationSync);
        return chooseFile();
    }
    if ((flags_ & kCellModalEditor) && !(flags_ & kCellView)) editInModalWindow();
}

void LabelCustomComponent::chooseFile() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    if (!c) return;
    uint32_t *types = nullptr;
    char mustfree = 0;
    const int64_t count = cellFileTypes(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_), &types,
                                        &mustfree);
    // The types are copied before they are released, and mustfree says whether releasing them
    // falls to this function. A null array gives an empty list, which the dialog below receives as
    // a null pointer.
    std::vector<t_fourcc> list(types, types + (types ? count : 0));
    if (mustfree) sysmem_freeptr(types);
    char name[MAX_PATH_CHARS] = {}, full[MAX_PATH_CHARS] = {};
    t_pathid path = 0;
    juce::String chosen;
    // The folder dialog is used only when the folder code is the sole type. Mixed with other
    // types, it goes to the file dialog with them.
    if (list.size() == 1 && list[0] == kFolderChoiceType) {
        // A non-zero result covers a cancelled dialog too, and leaving here keeps the cell's value
        // as it was.
        if (getfolder(&path) != 0) return;
        if (path_toabsolutesystempath(path, "", full) != 0) return;
        chosen = kernel::toolkitText(full);
    } else {
        t_fourcc type = 0;
        if (open_dialog(name, &path, &type, list.empty() ? nullptr : list.data(), int16_t(list.size())) != 0) return;
        // The bare name when it finds the same file again.
        char again[MAX_PATH_CHARS];
        // The search may rewrite the name it is given, so it works on a copy, and name stays as
        // the dialog returned it.
        std::snprintf(again, sizeof again, "%s", name);
        t_pathid foundAt = 0;
        t_fourcc foundType = 0;
        // Finding some file by that name is not enough: a namesake in another folder may come
        // first in the search. The bare name is stored only when the folder matches too, and
        // otherwise the absolute path is.
        const bool byName = locatefile_extended(again, &foundAt, &foundType, nullptr, 0) == 0 && foundAt == path;
        if (byName) chosen = kernel::toolkitText(name);
        else if (path_toabsolutesystempath(path, name, full) == 0) chosen = kernel::toolkitText(full);
        else return;
    }
    label_->setText(chosen, juce::sendNotificationSync);
}

void LabelCustomComponent::editInModalWindow() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    if (!c) return;
    std::vector<char> description(kLabelTextSize, 0);
    cellDescription(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_), description.data());
    juce::Component::SafePointer<juce::Component> self(this);
    setClientModal(owner_.dataView(), true);
    uikit::ModalEditorWindow window(this, label_->getText(), kernel::toolkitText(description.data()), false);
    const int confirmed = window.runModalLoop();
    const juce::String text = window.getText();
    setClientModal(owner_.dataView(), false);
    // The modal loop dispatches messages, so the cell can be deleted while the window is open, and
    // the label is touched only if the cell survives. Setting the text notifies, which commits it.
    if (self && confirmed) label_->setText(text, juce::sendNotificationSync);
}

// ---- number dragging ----

double LabelCustomComponent::dragStepAt(int x) const {
    // The step depends on the character under the pointer, so dragging different digits changes
    // the value at different rates. Whole number cells move by 1 wherever they are pressed.
    if (flags_ & kCellIntegerDrag) return 1;
    const juce::String text = label_->getText();
    const juce::Font font = label_->getFont();
    const int border = label_->getBorderSize().getLeft();
    if (x < border) return 1;
    const int point = text.indexOfChar('.');
    // The character under x.
    int index = -1;
    float edge = float(border);
    for (int i = 0; i < text.length(); ++i) {
        // The edge is the running sum of the character widths, starting at the label's left
        // border. The first character whose right edge lies beyond x is the one pressed.
        edge += font.getStringWidthFloat(text.substring(i, i + 1));
        if (float(x) < edge) {
            index = i;
            break;
        }
    }
    // index stays -1 when the press is to the right of the text. That case, and a text without a
    // point, take the fine step. In "12.5" a press on 1 or 2 gives 1, and one on the point or the
    // 5 gives 0.1.
    if (point < 0 || index < 0) return 0.01;
    if (index < point) return 1;
    if (index <= point + 1) return 0.1;
    return 1.0 / (10.0 * (index - point));
}

void LabelCustomComponent::beginDrag(const juce::MouseEvent &e) {
    // The change stays open until endDrag, so all the writes of one drag fall between a single
    // begin and end.
    owner_.beginCellChange(section_, position_, columnId_);
    dragging_ = true;
    lastY_ = e.getScreenY();
    // The pointer is hidden while dragging and may be moved by drag, so its place is kept for
    // endDrag to put it back where the user pressed.
    pressedAt_ = e.getScreenPosition();
    savedCursor_ = label_->getMouseCursor();
    label_->setMouseCursor(juce::MouseCursor::NoCursor);
    if (flags_ & kCellIntegerDrag) {
        dragStep_ = 1;
        dragValue_ = double(owner_.cellValueAsInt(section_, position_, columnId_));
    } else {
        dragStep_ = dragStepAt(e.getEventRelativeTo(label_.get()).x);
        dragValue_ = owner_.cellValueAsFloat(section_, position_, columnId_);
    }
}

void LabelCustomComponent::drag(const juce::MouseEvent &e) {
    const int y = e.getScreenY();
    // Screen y grows downwards, so moving up raises the value: from y 300 to 290 with a step of
    // 0.1 adds 1. The sum runs on in dragValue_ and is not read back from the client, whatever
    // value the client shows after refresh.
    dragValue_ += double(lastY_ - y) * dragStep_;
    lastY_ = y;
    if (flags_ & kCellIntegerDrag) owner_.writeCellInt(section_, position_, columnId_, t_atom_long(dragValue_));
    else owner_.writeCellFloat(section_, position_, columnId_, dragValue_);
    refresh();
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(e.getScreenPosition())) {
        const juce::Rectangle<int> area = d->userArea.reduced(kScreenMargin);
        if (!area.contains(e.getScreenPosition())) {
            // Near the edge of the screen the hidden pointer jumps to the middle, so a drag can go
            // on without limit. lastY_ must take the new position as well, or the next move would
            // count the jump as dragging.
            juce::Desktop::setMousePosition(area.getCentre());
            lastY_ = area.getCentreY();
        }
    }
}

void LabelCustomComponent::endDrag(const juce::MouseEvent &) {
    dragging_ = false;
    juce::Desktop::setMousePosition(pressedAt_);
    label_->setMouseCursor(savedCursor_);
    owner_.endCellChange(section_, position_, columnId_);
}

// ---- the value menu ----

bool LabelCustomComponent::valueMenuAllowed() const {
    return (flags_ & (kCellUnits | kCellUnitDrag | kCellEnumeration)) && isEnabled();
}

void LabelCustomComponent::mouseDown(const juce::MouseEvent &) {
    // A press on the cell beside the label opens the value menu.
    if (!valueMenuAllowed() || owner_.menuShowing()) return;
    // The subtraction is unsigned, so it still gives the true distance when the millisecond
    // counter wraps round to zero.
    if (juce::Time::getMillisecondCounter() - creationTime < uint32_t(kMenuAfterModalMs)) return;
    openValueMenu();
}

void LabelCustomComponent::mouseHeld() {
    // Only enumerations open their menu from a held press on the label. The menu of a unit cell
    // opens from a press beside the label.
    if ((flags_ & kCellEnumeration) && !owner_.menuShowing()) openValueMenu();
}

void LabelCustomComponent::openValueMenu() {
    if (!valueMenuAllowed()) return;
    // Selecting the row and running the menu can each delete the cell or the whole table, so both
    // are watched and tested again after each of these steps.
    juce::Component::SafePointer<juce::Component> self(this), table(&owner_);
    selectRow();
    if (!self || !table) return;
    t_jcolumn *c = owner_.columnOf(columnId_);
    if (!c) return;
    t_jdataview *dv = owner_.dataView();
    t_rowref row = owner_.rowIdAt(section_, position_);
    t_atom current[kMenuValueAtoms];
    const int64_t n = cellValue(dv, c->name, row, kMenuValueAtoms, current);
    std::vector<t_atom> items;
    int ticked = -1;
    bool other = false;
    if (hasUnit()) {
        t_atom *units = nullptr;
        const int64_t count = cellUnitSymbols(dv, c->name, row, &units);
        for (int64_t i = 0; i < count; ++i) {
            items.push_back(units[i]);
            // The tick goes to the unit equal to the last atom of the current value. With no
            // value, or a unit that is not in the list, ticked stays -1.
            if (n > 0 && atom_getsym(units + i) == atom_getsym(current + n - 1)) ticked = int(i);
        }
        sysmem_freeptr(units);
    } else {
        std::vector<t_atom> buffer(kMenuValueAtoms);
        const CellMenu m = cellMenu(dv, c->name, row, buffer.data());
        items.assign(buffer.begin(), buffer.begin() + m.count);
        // The client's enabled array is released without being read, as the loop below adds every
        // item as enabled.
        sysmem_freeptr(m.enabled);
        ticked = int(m.current);
        other = true;
    }
    juce::PopupMenu menu;
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem(int(i) + 1, kernel::toolkitText(atom_string(&items[i])), true, int(i) == ticked);
    // Ids start at 1 because a popup menu returns 0 when it is dismissed. With three items the ids
    // are 1 to 3 and "Other..." is 4.
    const int otherId = int(items.size()) + 1;
    if (other) menu.addItem(otherId, translatedText("Other..."), true, ticked < 0);
    // The last argument is an index from zero, not an id, hence otherId - 1 when "Other..."
    // carries the tick.
    const int chosen = showCellMenu(owner_, *this, menu, ticked < 0 && other ? otherId - 1 : ticked);
    if (!self || !table || chosen <= 0) return;
    // Nothing is written on this path; the text typed into the editor comes back through
    // labelTextChanged.
    if (other && chosen == otherId) return label_->showEditorIfAllowed();
    if (n <= 0) return; // no value whose last atom the choice replaces
    std::vector<t_atom> value(current, current + n);
    // Only the last atom changes. Choosing kHz for 440 Hz writes 440 kHz, with the number not
    // converted, while a value of a single atom is replaced whole.
    value.back() = items[size_t(chosen - 1)];
    owner_.beginCellChange(section_, position_, columnId_);
    owner_.writeCellAtoms(section_, position_, columnId_, int64_t(value.size()), value.data());
    if (table) owner_.endCellChange(section_, position_, columnId_);
    if (!self) return;
    refresh();
    repaint();
}

// ---- painting ----

void LabelCustomComponent::drawUpDownMarker(juce::Graphics &g, float x, float h, juce::Colour colour) {
    const float mid = h / 2, w = 0.26f * h;
    juce::Path p;
    // Two triangles lie above and below the middle, point outwards. At h = 20 the upper has its
    // base at y 8 and its tip at y 4, the lower runs from 12 to 16, and both are 5.2 wide.
    p.addTriangle(x, mid - 0.1f * h, x + w, mid - 0.1f * h, x + 0.13f * h, mid - 0.3f * h);
    p.addTriangle(x, mid + 0.1f * h, x + w, mid + 0.1f * h, x + 0.13f * h, mid + 0.3f * h);
    g.setColour(colour);
    g.fillPath(p);
}

void LabelCustomComponent::paint(juce::Graphics &g) {
    const bool selected = owner_.rowIsSelected(section_, position_);
    if (hasCustomPaint()) {
        owner_.customPaint(g, section_, position_, columnId_, getWidth(), getHeight(), selected);
        return;
    }
    const bool enabled = isEnabled();
    const juce::Colour text = owner_.cellTextColour(section_, position_, columnId_, enabled);
    // The label is a child and is painted after this method, so the colour and style set here
    // already apply in the same pass.
    label_->setColour(juce::Label::textColourId, text);
    const int style = owner_.cellTextStyle(section_, position_, columnId_);
    // Setting a font makes the label repaint, so it is set only when the style differs; doing it
    // on each paint would keep asking for another.
    if (style != label_->getFont().getStyleFlags()) {
        juce::Font f = label_->getFont();
        f.setStyleFlags(style);
        label_->setFont(f);
    }
    if (flags_ & kCellIconOrPlain)
        if (t_jsurface *icon = owner_.cellIcon(section_, position_, columnId_)) {
            const float z = float(owner_.zoom());
            g.drawImage(icon->image, juce::Rectangle<float>(0, 0, float(icon->image.getWidth()) * z,
                                                            float(icon->image.getHeight()) * z),
                        juce::RectanglePlacement::stretchToFit);
        }
    const juce::Colour marker = juce::Colours::white.withMultipliedAlpha(enabled ? 1.0f : 0.5f);
    if (hasUnit()) {
        t_jcolumn *c = owner_.columnOf(columnId_);
        t_atom value[kMenuValueAtoms];
        const int64_t n = c ? cellValue(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_),
                                         kMenuValueAtoms, value)
                            : 0;
        // The marker starts 12 past the label's width and the unit's text 14 further on. A cell 80
        // wide puts them at 60 and 74, and from a width of 100 they stay at 72 and 86.
        const int m = std::min(int(std::lround(0.6 * getWidth())) + 12, 72);
        if (n > 0) {
            g.setColour(text.withMultipliedAlpha(enabled ? 1.0f : 0.5f));
            g.setFont(label_->getFont());
            g.drawText(kernel::toolkitText(atom_string(value + n - 1)), m + 14, 0, getWidth() - m - 14, getHeight(),
                       juce::Justification::centredLeft, true);
        }
        drawUpDownMarker(g, float(m), float(getHeight()), marker);
    } else if (flags_ & kCellEnumeration) {
        drawUpDownMarker(g, float(kEnumerationMarkerX), float(getHeight()), marker);
    }
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    DataTableComponent::paint(g);
}

} // namespace tessel::dataview
