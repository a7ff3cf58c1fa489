// Key presses on the canvas: in an unlocked view, walking the selection
// from box to box and along cords, nudging and deleting the selection, the
// one-key commands of the application's key-command table, help, and
// starting text editing; in every view, the view's key delegate and the
// application's global key listeners ("key" and "keyup" objects), which
// hear each held key once.
//
// In an unlocked view Ctrl+arrows walk the boxes, Alt+arrows walk cords,
// arrows nudge (1 pixel or the grid, swapped by "gridsnap"), Delete removes
// the selection, Return starts text editing. A focused box's object gets
// "key" and "keyup" itself. Only the outermost canvas calls the global key
// listeners, so a canvas nested in another's box hears a key once. An Escape
// nothing took closes the view's find bar ("finddoneclicked").
#include <algorithm>
#include <vector>

#include "graphics/keyboard.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patchline_component.h"
#include "tessel/app/trace.h"
#include "tessel/app/keycommand.h"
#include "tessel/app/preferences.h"
#include "tessel/app/startup_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/kernel/memory.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/conversions.h"
#include "tessel/runtime/post.h"
#include "uikit/event_context_scope.h"

namespace tessel::patcherview {

namespace {

// Set in the modifiers sent with "key" when the press is a repeat, so the receiver can tell it
// from the first press. A first press with modifiers 0 sends 0, its repeats send 512.
constexpr long kRepeatBit = 512;

// A key press dispatched to the key listeners and not released yet.
struct HeldKey {
    // The press itself is kept because the release is found by asking it isCurrentlyDown(), and
    // because the key delegate gets it again with "keyup".
    juce::KeyPress press;
    // The numbers sent at key down, kept so that the key up reports the same ones even if
    // modifiers have changed in between.
    int32_t character, keycode, modifiers, keynum;
};

// Shared by every canvas.
std::vector<HeldKey> &pressedKeys() {
    // One list for the whole program, so a key pressed over one canvas can be found released by
    // another. Code called while a loop walks it may change it through any canvas.
    static std::vector<HeldKey> keys;
    return keys;
}

// A repeat: the key was already held when this press came.
bool isRepeat(const juce::KeyPress &key) {
    // Only the key code is compared, not the character or the modifiers: pressing Shift while a
    // key is held does not turn its next repeat into a new press.
    for (const HeldKey &k : pressedKeys())
        if (k.press.getKeyCode() == key.getKeyCode()) return true;
    return false;
}

// The match is exact, so callers list both cases, as in "HZhz". A key with no text character (0)
// never matches, since the loop stops at the terminator.
bool isLetter(const juce::KeyPress &key, const char *letters) {
    const juce::juce_wchar c = key.getTextCharacter();
    for (const char *l = letters; *l; ++l)
        if (c == juce::juce_wchar(*l)) return true;
    return false;
}

// Up 1, Down 2, Left 3, Right 4; 0 for any other key.
int arrowDirection(const juce::KeyPress &key) {
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey) return 1;
    if (code == juce::KeyPress::downKey) return 2;
    if (code == juce::KeyPress::leftKey) return 3;
    if (code == juce::KeyPress::rightKey) return 4;
    return 0;
}

// The cords of the atoms, sorted by the smaller x of their ends.
std::vector<t_object *> sortedCords(t_atom_long ac, t_atom *av) {
    std::vector<t_object *> cords;
    // Sorts the caller's atoms in place before they are copied. The result holds only the object
    // pointers, so the caller may free the atoms afterwards.
    if (ac > 0 && av) jpatcher_cordlist_sortleft(int32_t(ac), av);
    for (t_atom_long i = 0; i < ac; ++i)
        if (auto *c = static_cast<t_object *>(atom_getobj(av + i))) cords.push_back(c);
    return cords;
}

// Null while nothing is bound to the symbol, so callers check the result before sending it a
// message.
t_object *application() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

// The definition of the one-key command of the character, or null.
t_atomarray *keyCommand(juce::juce_wchar c) {
    t_object *app = application();
    // Keys that produce no character, such as the arrows, have no entry to look up.
    if (!app || c == 0) return nullptr;
    const juce::String text = juce::String::charToString(c);
    t_atom av[2], rv;
    atom_setsym(av, gensym("patcher"));
    atom_setsym(av + 1, gensym(text.toRawUTF8()));
    // Starts as a symbol so that a lookup which leaves rv untouched fails the ATOMTYPE_OBJ test
    // below and gives null, instead of reading an uninitialised atom.
    atom_setsym(&rv, gensym(""));
    object_method_typed(app, gensym("lookupcommand"), 2, av, &rv);
    if (rv.a_type != ATOMTYPE_OBJ || !rv.a_w.w_obj) return nullptr;
    return reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
}

} // namespace

bool PatcherComponent::sendKeyToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector) {
    if (!object || !object::isLiveObject(object)) {
        error("method %s called on invalid object", selector ? selector->s_name : "");
        return false;
    }
    method m = object_getmethod(object, selector);
    // Both null and method_false mean that the object does not answer the selector. The key then
    // counts as not taken, so the caller can go on with it.
    if (!m || m == reinterpret_cast<method>(method_false)) return false;
    long mods = modifierBitsOf(key.getModifiers());
    // This relies on the press not being in pressedKeys() yet when "key" is sent: handleKeyPress
    // records it only after calling the delegate.
    if (isRepeat(key) && selector == gensym("key")) mods |= kRepeatBit;
    using Key = t_atom_long (*)(t_object *, t_object *, long, long, long);
    return reinterpret_cast<Key>(m)(object, view_, jkeyboard_keycode_to_key(key.getKeyCode()), mods,
                                    jkeyboard_keypress_to_charcode(key)) != 0;
}

// Offers the key in turn to new cords, the editing commands, the key delegate and the global
// listeners. The result says whether the key was taken; the early returns for new cords, Ctrl and
// Alt+arrows end before the delegate and the listeners.
bool PatcherComponent::handleKeyPress(const juce::KeyPress &key) {
    uikit::EventContextScope context(uikit::kKeyEvent, this);
    // Commands, text editing and the delegate run other code that may delete this canvas. After
    // such calls self is tested, and no member may be touched once it is null.
    juce::Component::SafePointer<PatcherComponent> self(this);
    const bool escape = key.getKeyCode() == juce::KeyPress::escapeKey;
    bool consumed = false;
    bool skipToDelegate = false;
    // While new cords are being drawn, keys are swallowed: Escape ends the cords, and only H and Z
    // in either case go on to the code below.
    if (hasNewPatchlines()) {
        if (escape) endNewCords();
        if (escape || !isLetter(key, "HZhz")) return true;
    }
    // A locked view has no editing keys, and during a mouse drag only H and Z keep theirs. Other
    // keys go straight to the delegate and the listeners.
    if (isLocked() || (!isLetter(key, "HZhz") && mouseDownActive_)) skipToDelegate = true;
    if (!skipToDelegate) {
        const juce::ModifierKeys mods = key.getModifiers();
        const int direction = arrowDirection(key);
        // Returns in every case, so a Ctrl key is never recorded as held here and reaches neither
        // the delegate nor the global listeners from this canvas.
        if (mods.isCtrlDown()) {
            // The application's menus take every other Ctrl key.
            return direction != 0 && selectBoxInDirection(direction);
        }
        if (direction != 0 && mods.isAltDown() && !isPresentation() && walkCords(direction)) return true;
        if (key.getKeyCode() == juce::KeyPress::tabKey) {
            deselectAll();
            grabKeyboardFocus();
            consumed = true;
        } else if (direction != 0 && boxSelection.getNumSelected() > 0 && !moving_) {
            const bool snap = object_attr_getlong(view_, gensym("gridsnap")) != 0;
            double sx = 1, sy = 1;
            // Shift inverts the setting: with gridsnap on, a plain arrow moves by the grid and
            // Shift+arrow by 1; with it off, the other way round. For a 15 by 15 grid, Right with
            // gridsnap on gives dx 15, dy 0.
            if (snap != mods.isShiftDown()) jpatcher_get_gridsize(patcher_, &sx, &sy);
            // Indexed by arrowDirection: 1 Up, 2 Down, 3 Left, 4 Right. Entry 0 is a filler, since
            // this branch needs a nonzero direction. Up is negative because y grows downwards.
            const double dx[] = {0, 0, 0, -sx, sx}, dy[] = {0, -sy, sy, 0, 0};
            nudgeSelection(dx[direction], dy[direction]);
            consumed = true;
        } else if ((key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey) &&
                   (boxSelection.getNumSelected() > 0 || cordSelection.getNumSelected() > 0)) {
            // While the trace is held nothing is deleted, but the key still counts as taken, so it
            // does not fall through to the delegate.
            if (!trace_isheld()) deleteSelection();
            if (!self) return true;
            consumed = true;
        } else if (key.getKeyCode() == juce::KeyPress::F1Key) {
            if (boxSelection.getNumSelected() == 1) object_method(view_, gensym("help"));
            else if (t_object *app = application()) typedmess(app, gensym("docintro"), 0, nullptr);
            consumed = true;
        } else if (boxSelection.getNumSelected() == 1 && cordSelection.getNumSelected() == 0 && !escape &&
                   (key.getKeyCode() == juce::KeyPress::returnKey || preferences_getlong("autoboxedit_patching")) &&
                   !mods.isAltDown()) {
            // The press is handed to the box so that, with "autoboxedit_patching" on, typing can
            // begin without Return. If the box declines, the key stays free for the one-key
            // commands below.
            auto *box = dynamic_cast<BoxComponent *>(boxSelection.getSelectedItem(0));
            if (box && box->beginTextEditing(&key)) {
                if (!self) return true;
                boxSelection.deselectAll();
                consumed = true;
            }
        }
        if (!consumed && escape && inspectorButton_) {
            dismissInspectorButton();
            consumed = true;
        }
        // A held key runs its command once, on the first press. Repeats skip this block but can
        // still reach the delegate.
        if (!consumed && !isRepeat(key)) {
            juce::juce_wchar c = key.getTextCharacter();
            // The character as typed wins; the other case is tried only if it has no definition. A
            // typed "n" looks up "n", then "N".
            t_atomarray *definition = keyCommand(c);
            if (!definition && juce::CharacterFunctions::isLetter(c))
                definition = keyCommand(juce::CharacterFunctions::isUpperCase(c) ? juce::CharacterFunctions::toLowerCase(c)
                                                                                : juce::CharacterFunctions::toUpperCase(c));
            int32_t ac = 0;
            t_atom *av = nullptr;
            // In a definition, atom 0 is the argument count, atom 2 the method name and the
            // arguments start at atom 3. Five atoms with 2 in front pass atoms 3 and 4; with just
            // three atoms the argument pointer is null.
            if (definition && atomarray_getatoms(definition, &ac, &av) == KERNEL_ERR_NONE && ac >= 3 &&
                atom_getsym(av + 2) != gensym("nothing") && *atom_getsym(av + 2)->s_name) {
                // The command must be valid for the kind of patcher being edited; one that names
                // no class namespace is checked as "box".
                t_symbol *ns = object_attr_getsym(patcher_, gensym("classnamespace"));
                if (keycommand_validate(definition, ns && *ns->s_name ? ns : gensym("box"))) {
                    const juce::Point<int> mouse = juce::Desktop::getMousePosition();
                    double x = 0, y = 0;
                    // The method receives the mouse position in canvas coordinates, so a command
                    // can act where the pointer is.
                    patcherview_screen_to_canvas(view_, mouse.x, mouse.y, &x, &y);
                    t_pt point{x, y};
                    method m = object_getmethod(view_, atom_getsym(av + 2));
                    const t_atom_long count = atom_getlong(av);
                    if (m)
                        reinterpret_cast<void *(*)(t_object *, t_atom_long, t_atom *, t_pt *)>(m)(
                            view_, count, ac > 3 ? av + 3 : nullptr, &point);
                    consumed = true;
                }
            }
            if (!self) return true;
        }
    }
    if (!consumed)
        if (auto *delegate = static_cast<t_object *>(object_attr_getobj(view_, gensym("keydelegate"))))
            consumed = sendKeyToObject(delegate, key, gensym("key"));
    if (!self) return consumed;
    auto &keys = pressedKeys();
    const bool repeat = isRepeat(key);
    const int32_t character = int32_t(jkeyboard_keypress_to_charcode(key));
    const int32_t keynum = int32_t(jkeyboard_keycode_to_key(key.getKeyCode()));
    const int32_t mods = int32_t(modifierBitsOf(key.getModifiers()));
    for (size_t i = keys.size(); i-- > 0;) {
        if (keys[i].press.getKeyCode() != key.getKeyCode()) continue;
        // A held key stops here: the global listeners get no second key down and the list no
        // second entry, while the delegate above has already had the repeat.
        if (repeat) return consumed;
        tessel_unicodekeyup(character, keys[i].keycode, mods, keynum);
        keys.erase(keys.begin() + std::ptrdiff_t(i));
        break;
    }
    // Recording comes last because isRepeat reads this list: an entry made earlier would mark the
    // first press as a repeat. A nested canvas records nothing, so the outermost one can still
    // treat the key as new.
    if (getOutermostCanvas() == this) {
        tessel_unicodekeydown(character, key.getKeyCode(), mods, keynum);
        keys.push_back({key, character, key.getKeyCode(), mods, keynum});
    }
    if (consumed) {
        if (juce::ComponentPeer *peer = getPeer()) peer->performAnyPendingRepaintsNow();
    } else if (escape && view_) {
        object_method(view_, gensym("finddoneclicked"));
    }
    return consumed;
}

bool PatcherComponent::selectBoxInDirection(int direction) {
    t_object *target = nullptr;
    auto *first = boxSelection.getNumSelected() > 0 ? dynamic_cast<BoxComponent *>(boxSelection.getSelectedItem(0))
                                                    : nullptr;
    // The search starts from the first selected box; with no box selected the walk begins at the
    // patcher's first object. If no target is found, the selection stays as it was.
    if (first) jpatcher_boxindirection(patcher_, view_, first->box(), direction, nullptr, nullptr, &target);
    else target = jpatcher_get_firstobject(patcher_);
    BoxComponent *c = target ? getBoxComponent(target) : nullptr;
    if (!c) return false;
    cordSelection.deselectAll();
    boxSelection.selectOnly(c);
    revealBox(*c);
    return true;
}

void PatcherComponent::revealBox(BoxComponent &box) {
    // The box's bounds are relative to its parent, so the position of world_ is added to compare
    // them with the viewport's visible area.
    const juce::Rectangle<int> r = box.getBoundsInParent() + world_->getPosition();
    const juce::Rectangle<int> visible = viewport_->getViewArea();
    if (visible.contains(r)) return;
    int x = visible.getX(), y = visible.getY();
    // Scrolls as little as needed. With 100 to 500 visible, a box from 480 to 560 gives x = 560 -
    // 400 = 160. The left and top edges are tested first, so they win for a box larger than the
    // view.
    if (r.getX() < x) x = r.getX();
    else if (r.getRight() > visible.getRight()) x = r.getRight() - visible.getWidth();
    if (r.getY() < y) y = r.getY();
    else if (r.getBottom() > visible.getBottom()) y = r.getBottom() - visible.getHeight();
    viewport_->scrollToAnimated(x, y, kFadeMs);
}

// Up and Down step between a box and its cords, Left and Right between neighbouring cords. False
// means that neither one box nor one cord was selected, and the arrow is then free to nudge.
bool PatcherComponent::walkCords(int direction) {
    // Selects all the cords, or just the one at index "only". Boxes are deselected first, so a
    // walk never leaves boxes and cords selected together.
    auto selectCords = [this](const std::vector<t_object *> &cords, size_t only, bool all) {
        boxSelection.deselectAll();
        juce::Array<SelectableComponent *> items;
        for (size_t i = 0; i < cords.size(); ++i)
            if (all || i == only)
                if (PatchlineComponent *c = getPatchlineComponent(cords[i])) items.add(c);
        cordSelection.setSelection(items);
    };
    if (boxSelection.getNumSelected() == 1) {
        auto *box = dynamic_cast<BoxComponent *>(boxSelection.getSelectedItem(0));
        if (box && (direction == 1 || direction == 2)) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (direction == 1) jpatcher_linesto(patcher_, box->box(), &ac, &av);
            else jpatcher_linesfrom(patcher_, box->box(), &ac, &av);
            const std::vector<t_object *> cords = sortedCords(ac, av);
            // The atom array belongs to the caller. It can go now because sortedCords has copied
            // the object pointers out.
            sysmem_freeptr(av);
            selectCords(cords, 0, true);
        }
        return true;
    }
    if (cordSelection.getNumSelected() != 1) return false;
    auto *cord = dynamic_cast<PatchlineComponent *>(cordSelection.getSelectedItem(0));
    if (!cord) return true;
    // Up goes to the box the cord comes from, Down to the box it leads to.
    t_object *source = jpatchline_get_box1(cord->cord()), *destination = jpatchline_get_box2(cord->cord());
    if (direction == 1 || direction == 2) {
        BoxComponent *c = getBoxComponent(direction == 1 ? source : destination);
        if (c) {
            cordSelection.deselectAll();
            boxSelection.selectOnly(c);
        }
        return true;
    }
    // The neighbours are the cords leaving the same source plus those entering the same
    // destination. The selected cord is in both lists, so duplicates are dropped; otherwise a step
    // could land on the same cord again.
    std::vector<t_atom> atoms;
    auto collect = [&](t_atom_long ac, t_atom *av) {
        for (t_atom_long i = 0; i < ac; ++i) {
            bool seen = false;
            for (const t_atom &a : atoms)
                if (atom_getobj(&a) == atom_getobj(av + i)) seen = true;
            if (!seen) atoms.push_back(av[i]);
        }
        sysmem_freeptr(av);
    };
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (source && jpatcher_linesfrom(patcher_, source, &ac, &av) == KERNEL_ERR_NONE) collect(ac, av);
    ac = 0;
    av = nullptr;
    if (destination && jpatcher_linesto(patcher_, destination, &ac, &av) == KERNEL_ERR_NONE) collect(ac, av);
    const std::vector<t_object *> cords = sortedCords(t_atom_long(atoms.size()), atoms.data());
    const auto at = std::find(cords.begin(), cords.end(), cord->cord());
    if (cords.empty() || at == cords.end()) return true;
    size_t i = size_t(at - cords.begin());
    // Stops at both ends instead of wrapping: with three cords, Right goes from index 1 to 2 and
    // then stays at 2.
    if (direction == 3 && i > 0) --i;
    if (direction == 4 && i + 1 < cords.size()) ++i;
    selectCords(cords, i, false);
    return true;
}

// Compares the held keys with the keyboard's present state, since the callback does not say which
// key changed. It returns false so that the change is not marked as handled.
bool PatcherComponent::handleKeyStateChanged(bool) {
    auto &keys = pressedKeys();
    for (size_t i = keys.size(); i-- > 0;) {
        // The size is tested again on each pass because the listeners called below may have
        // shortened the shared list.
        if (i >= keys.size() || keys[i].press.isCurrentlyDown()) continue;
        // Copied and erased before anyone is told: the erase ends the entry's life, and code that
        // gets back here from a listener must not find the key and report its release twice.
        const HeldKey released = keys[i];
        keys.erase(keys.begin() + std::ptrdiff_t(i));
        tessel_unicodekeyup(released.character, released.keycode, released.modifiers, released.keynum);
        if (view_)
            if (auto *delegate = static_cast<t_object *>(object_attr_getobj(view_, gensym("keydelegate"))))
                sendKeyToObject(delegate, released.press, gensym("keyup"));
    }
    return false;
}

} // namespace tessel::patcherview
