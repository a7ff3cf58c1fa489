/*
 * Drives patcher windows from tests and lets them see what reached a box. Patchers are built from
 * JSON text that can hold a pad box, whose handlers log the mouse and key messages they get in one
 * shared list. Synthetic input goes straight to the window's peer with made-up times, passes
 * through the normal dispatch and ends up in that list. The pad class, the list and the pad's
 * switches live for the whole process, so WindowTest registers the class and resets the list and
 * switches before a test, then frees the patchers afterwards.
 */
#include "patcherview_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "support/json_text.h"
#include "support/patcher_json.h"
#include "tessel/app/usergesture.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/json.h"
#include "uikit/component_window.h"

namespace tessel::test {

namespace {

// The box header has to stay the first member: the kernel allocates and passes the pad as a plain
// object, and the handlers take that same address as a TestPad.
struct TestPad {
    t_jbox b;
    t_outlet *out;
    char pressed;
};

// Null until registerPadClass has finished, which makes it both the class that padNew allocates
// from and the mark that registration is done.
t_class *padClass = nullptr;
// These three switches belong to the process and not to one pad, so setting one changes the answer
// of all pads in all open patchers.
bool contextMenuArmed = false;
bool wantsUnlocked = false;
bool reactsToDragover = false;

// Reads the gesture and event context while the handler is still running, since both describe the
// current event. Without a gesture the kind is logged as 0; without a context its kind is -1, its
// variant 0 and its object null.
void record(const char *selector, t_pt pt, long modifiers) {
    t_usergesture *g = usergesture_current();
    t_eventcontext *ec = eventcontext_get();
    padCalls().push_back({selector, pt, modifiers, g ? usergesture_kind(g) : 0, ec ? ec->kind : -1,
                          ec ? ec->variant : 0, ec ? ec->object : nullptr});
}

void *padNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<TestPad *>(object_alloc(padClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The outlet and the saved attributes are in place before jbox_ready announces the box, so
    // nobody meets a half-built pad.
    x->out = outlet_new(x, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void padFree(TestPad *x) { jbox_free(&x->b); }

// Counts paints of all pads together and is not reset between tests, so a test should compare two
// readings and not expect a fixed total.
int padPaints = 0;

// Dark green at rest, red while pressed.
void padPaint(TestPad *x, t_object *view) {
    ++padPaints;
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    // The view's rectangle is used for its size alone. Drawing starts at 0, 0 because the paint
    // context has its origin at the box's own corner.
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    if (x->pressed) jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    else jgraphics_set_source_rgba(g, 0, 0.5, 0, 1);
    jgraphics_fill(g);
}

t_atom_long padMousedown(TestPad *x, t_object *, t_pt pt, long modifiers) {
    record("mousedown", pt, modifiers);
    x->pressed = 1;
    // The pad does not paint here; it asks its patcher for a redraw, and the new colour shows when
    // padPaint next runs.
    jpatcher_boxnotify(x->b.b_patcher, &x->b.b_ob, gensym("redraw"));
    return 0;
}
t_atom_long padMouseup(TestPad *x, t_object *, t_pt pt, long modifiers) {
    record("mouseup", pt, modifiers);
    x->pressed = 0;
    jpatcher_boxnotify(x->b.b_patcher, &x->b.b_ob, gensym("redraw"));
    // The bang goes out last, so whatever it triggers already finds the pad released and the
    // mouseup logged.
    outlet_bang(x->out);
    return 0;
}
t_atom_long padMousedrag(TestPad *, t_object *, t_pt pt, long modifiers) {
    record("mousedrag", pt, modifiers);
    return 0;
}
// The question is logged whatever the answer is, so a test can tell a pad that declined the menu
// from one that was never asked.
t_atom_long padContextmenu(TestPad *, t_object *, t_pt pt, long modifiers) {
    record("boxcontextmenu", pt, modifiers);
    return contextMenuArmed ? 1 : 0;
}
// This query lands in the same list as the real mouse messages, so a test that counts or indexes
// calls has to allow for it.
t_atom_long padWantsUnlocked(TestPad *, t_object *, t_pt pt, long modifiers) {
    record("wantsunlockedinteraction", pt, modifiers);
    return wantsUnlocked ? 1 : 0;
}

// Whether a box moved over the pad is something it would take.
void *padTestdragoverfeedback(TestPad *, t_object *) { return reinterpret_cast<void *>(intptr_t(reactsToDragover)); }

// A key for the pad: the point carries the key code and the character.
t_atom_long padKey(TestPad *, t_object *, t_atom_long keycode, t_atom_long modifiers, t_atom_long character) {
    record("key", t_pt{double(keycode), double(character)}, long(modifiers));
    return 1;
}
t_atom_long padKeyup(TestPad *, t_object *, t_atom_long keycode, t_atom_long modifiers, t_atom_long character) {
    record("keyup", t_pt{double(keycode), double(character)}, long(modifiers));
    return 1;
}

// Far apart for every gesture: never a double click across tests.
juce::int64 nextEventTime() {
    // Starts from the real time at the first call and then ignores it: if that was T, the calls
    // return T + 2000, T + 4000 and so on, however quickly the tests run.
    static juce::int64 clock = juce::Time::currentTimeMillis();
    clock += 2000;
    return clock;
}

} // namespace

int padPaintCount() { return padPaints; }

// Returns the live list, not a copy: clearing it through the reference empties it for everyone,
// and a later pad message may move its elements.
std::vector<PadCall> &padCalls() {
    static std::vector<PadCall> calls;
    return calls;
}

void registerPadClass() {
    // The class is registered once per process, so later fixtures can call this freely.
    if (padClass) return;
    t_class *c = class_new("pvtest_pad", reinterpret_cast<method>(padNew), reinterpret_cast<method>(padFree),
                           int32_t(sizeof(TestPad)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // ATOMTYPE_CANT handlers are called with raw C arguments and no type check, so each signature
    // must match exactly what the sender passes.
    class_addmethod(c, reinterpret_cast<method>(padPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padMouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padMousedrag), "mousedrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padContextmenu), "boxcontextmenu", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padWantsUnlocked), "wantsunlockedinteraction", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padKey), "key", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padTestdragoverfeedback), "testdragoverfeedback", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(padKeyup), "keyup", ATOMTYPE_CANT, 0);
    // Registered among the boxes, the class is found by the name that padBoxJson writes as
    // tesselclass; the two strings must stay equal.
    class_register(gensym("box"), c);
    padClass = c;
}

void armPadContextMenu(bool on) { contextMenuArmed = on; }
void setPadWantsUnlockedInteraction(bool on) { wantsUnlocked = on; }
void setPadReactsToDragover(bool on) { reactsToDragover = on; }

bool displayAvailable() { return uikit::ComponentWindow::displayAvailable(); }

t_object *patcherFromJson(const std::string &json) { return patcherOfJsonText(json); }

// The dictionary travels as one object atom, the sole argument given to the jpatcher constructor.
t_object *patcherFromDictionary(t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
}

// The boxes, cords and rect are pasted in as raw JSON, so each must already be valid text, with
// rect written as an array. Empty lists give empty arrays.
std::string patcherJson(const std::vector<std::string> &boxes, const std::vector<std::string> &cords, bool locked,
                        const char *rect) {
    std::string s = std::string("{\"patcher\": {\"fileversion\": 1, \"rect\": ") + rect +
                    ", \"locked\": " + (locked ? "1" : "0") +
                    ", \"boxes\": [";
    // Items after the first bring their own comma, so boxes A and B become {"box": A}, {"box": B}.
    for (size_t i = 0; i < boxes.size(); ++i) s += (i ? ", " : "") + std::string("{\"box\": ") + boxes[i] + "}";
    s += "], \"lines\": [";
    for (size_t i = 0; i < cords.size(); ++i) s += (i ? ", " : "") + std::string("{\"patchline\": ") + cords[i] + "}";
    return s + "]}}";
}

// The extra text follows the outlet count directly, so it must be empty or begin with a comma.
// Coordinates are written with six decimals, 10 as 10.000000.
std::string padBoxJson(const char *id, double x, double y, double w, double h, const char *extra) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"pvtest_pad\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h) +
           "], \"numinlets\": 0, \"numoutlets\": 1" + extra + "}";
}

// The id and text are not escaped here, so a quote or backslash inside them must arrive already
// escaped for JSON.
std::string newobjBoxJson(const char *id, const char *text, double x, double y, int inlets, int outlets) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) +
           ", 60.0, 22.0], \"numinlets\": " + std::to_string(inlets) + ", \"numoutlets\": " + std::to_string(outlets) +
           "}";
}

// A failed read gives an empty vector, just like an attribute with no values, so the size alone
// does not tell the two apart.
std::vector<double> numbersOf(t_object *object, const char *attribute) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(object, gensym(attribute), &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    // The count and pointer went in as zero and null, which asks the getter to allocate the array;
    // it is then ours to free once the numbers are copied.
    sysmem_freeptr(av);
    return out;
}

t_object *firstView(t_object *patcher) { return jpatcher_get_firstview(patcher); }

patcherview::PatcherComponent *canvasOf(t_object *patcher) {
    auto *v = patcherview::asView(firstView(patcher));
    return v ? v->component : nullptr;
}

t_object *boxOf(t_object *patcher, const char *id) { return jpatcher_getboxbyid(patcher, gensym(id)); }

// Gives null when the patcher has no canvas, so callers should check the result before using it.
patcherview::BoxComponent *boxComponentOf(t_object *patcher, const char *id) {
    patcherview::PatcherComponent *c = canvasOf(patcher);
    return c ? c->getBoxComponent(boxOf(patcher, id)) : nullptr;
}

void clickAt(juce::Component &inWindow, juce::Point<int> screen, juce::ModifierKeys buttonAndKeys) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    // A failed ASSERT only returns from this helper, which is why it must be void; the calling
    // test carries on unless it checks for the failure.
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at = peer->globalToLocal(screen.toFloat());
    const juce::ModifierKeys keysOnly = buttonAndKeys.withoutMouseButtons();
    const juce::int64 clock = nextEventTime();
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    // The keys held, as the system's key events would have told the toolkit.
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = keysOnly;
    // The toolkit works out presses and releases from changes in the button flags. The first event
    // brings the pointer there with no button, the second presses 10 ms later, and the third
    // releases 50 ms after that.
    peer->handleMouseEvent(Source::mouse, at, keysOnly, pressure, orientation, clock);
    peer->handleMouseEvent(Source::mouse, at, buttonAndKeys, pressure, orientation, clock + 10);
    peer->handleMouseEvent(Source::mouse, at, keysOnly, pressure, orientation, clock + 60);
    // currentModifiers is global to the toolkit, so keys left in it would leak into later events.
    juce::ModifierKeys::currentModifiers = before;
}

void settleAnimations() {
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // Gives up after 300 rounds of 10 ms, so an animation that never ends cannot hang the test.
    for (int waited = 0; animator.isAnimating() && waited < 3000; waited += 10) runFor(10);
    runFor(30);
}

// The timer still fires while a modal menu holds the message loop, so it can close a menu that
// would otherwise block the test. Any modal component sets the flag, and nothing here clears it
// again.
void MenuWatch::timerCallback() {
    if (juce::Component::getCurrentlyModalComponent()) {
        opened = true;
        juce::PopupMenu::dismissAllActiveMenus();
        jpopupmenu_closeall();
    }
}

// Leaves the button down, so a releaseAt should follow. Unlike clickAt, it does not touch the
// global modifiers; the keys travel in the events alone.
void pressAt(juce::Component &inWindow, juce::Point<int> screen, juce::ModifierKeys buttonAndKeys) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at = peer->globalToLocal(screen.toFloat());
    const juce::int64 clock = nextEventTime();
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    peer->handleMouseEvent(Source::mouse, at, buttonAndKeys.withoutMouseButtons(), pressure, orientation, clock);
    peer->handleMouseEvent(Source::mouse, at, buttonAndKeys, pressure, orientation, clock + 10);
}

// Takes a fresh time from the clock: the press went out at 10 ms past its start and this comes
// 2000 ms past it, a hold of 1990 ms. No keys are reported as held.
void releaseAt(juce::Component &inWindow, juce::Point<int> screen) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(screen.toFloat()),
                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, nextEventTime());
}

void dragAt(juce::Component &inWindow, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys buttonAndKeys,
            int steps) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::ModifierKeys keysOnly = buttonAndKeys.withoutMouseButtons();
    // The drag takes 30 ms plus 20 per step, and the next gesture starts 2000 ms on. So 98 steps
    // end at 1990 ms, while more would run past the next gesture's start.
    juce::int64 clock = nextEventTime();
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = keysOnly;
    auto local = [peer](juce::Point<float> screen) { return peer->globalToLocal(screen); };
    peer->handleMouseEvent(Source::mouse, local(from.toFloat()), keysOnly, pressure, orientation, clock);
    peer->handleMouseEvent(Source::mouse, local(from.toFloat()), buttonAndKeys, pressure, orientation, clock += 10);
    for (int i = 1; i <= steps; ++i) {
        // From 0, 0 to 100, 40 in 4 steps the pointer visits 25, 10, then 50, 20, then 75, 30 and
        // lands on the target. With zero steps the loop is skipped, nothing is divided, and the
        // release alone reaches the target.
        const juce::Point<float> at = from.toFloat() + (to - from).toFloat() * (float(i) / float(steps));
        peer->handleMouseEvent(Source::mouse, local(at), buttonAndKeys, pressure, orientation, clock += 20);
    }
    peer->handleMouseEvent(Source::mouse, local(to.toFloat()), keysOnly, pressure, orientation, clock += 20);
    juce::ModifierKeys::currentModifiers = before;
}

// Sends the same event as releaseAt, so it is a plain hover only while no button is down; after
// pressAt it would end the press.
void moveAt(juce::Component &inWindow, juce::Point<int> screen) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(screen.toFloat()),
                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, nextEventTime());
}

// Takes one start time for the whole gesture, and each post adds 20 ms to it. The window is held
// by reference and must outlive the gesture.
MouseGesture::MouseGesture(juce::Component &inWindow, juce::ModifierKeys buttonAndKeys)
    : window_(inWindow), buttons_(buttonAndKeys), clock_(nextEventTime()) {}

void MouseGesture::post(juce::Point<int> screen, juce::ModifierKeys mods) {
    juce::ComponentPeer *peer = window_.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    // The global state gets just the keys, while the event itself carries the buttons in mods.
    juce::ModifierKeys::currentModifiers = buttons_.withoutMouseButtons();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(screen.toFloat()), mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           clock_ += 20);
    juce::ModifierKeys::currentModifiers = before;
}

void MouseGesture::press(juce::Point<int> screen) {
    // An event without buttons comes first, so the next one counts as a press at this spot and not
    // as a drag from the old position.
    post(screen, buttons_.withoutMouseButtons());
    post(screen, buttons_);
}

void MouseGesture::moveTo(juce::Point<int> screen) { post(screen, buttons_); }

// The buttons go up but the gesture's keys stay held, so a drag with a modifier also ends with it.
void MouseGesture::release(juce::Point<int> screen) { post(screen, buttons_.withoutMouseButtons()); }

void doubleClickAt(juce::Component &inWindow, juce::Point<int> screen) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at = peer->globalToLocal(screen.toFloat());
    juce::int64 clock = nextEventTime();
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    const juce::ModifierKeys none, left(juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent(Source::mouse, at, none, pressure, orientation, clock);
    // Presses fall at 50 and 130 ms and releases at 80 and 160 ms. The presses are 80 ms apart at
    // one spot, close enough to count as a double click.
    for (int i = 0; i < 2; ++i) {
        peer->handleMouseEvent(Source::mouse, at, left, pressure, orientation, clock += 50);
        peer->handleMouseEvent(Source::mouse, at, none, pressure, orientation, clock += 30);
    }
}

// The window only chooses the peer; the key goes on to whichever component has the focus. The
// short run afterwards lets the messages it caused be handled.
void pressKey(juce::Component &inWindow, const juce::KeyPress &key) {
    juce::ComponentPeer *peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(key);
    peer->handleKeyUpOrDown(false);
    runFor(20);
}

void typeText(juce::Component &inWindow, const std::string &text) {
    // Sends one key press per byte, so the text should be plain ASCII; a UTF-8 character of two
    // bytes would arrive as two keys.
    for (char ch : text) pressKey(inWindow, juce::KeyPress(ch, juce::ModifierKeys(), juce::juce_wchar(ch)));
}

t_object *typeNewObjectBox(patcherview::PatcherComponent &canvas, juce::Point<int> screen, const std::string &text) {
    std::vector<t_object *> before;
    t_object *patcher = canvas.patcher();
    // Remembers the boxes already there, since the new one can only be recognised by its absence
    // from this list.
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) before.push_back(b);
    doubleClickAt(canvas, screen);
    runFor(20);
    // No box in editing means the double click did not open one, and typing would go elsewhere.
    if (!canvas.editingBox()) return nullptr;
    typeText(canvas, text);
    pressKey(canvas, juce::KeyPress(juce::KeyPress::returnKey));
    runFor(30);
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (std::find(before.begin(), before.end(), b) == before.end() && jbox_get_object(b)) return b;
    return nullptr;
}

// Gives the JSON of one array of the saved patcher, still under its key, or an empty string when
// the patcher part or that array is missing.
std::string savedPart(t_object *patcher, const char *key) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    t_object *inner = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), &inner);
    std::string out;
    t_object *array = nullptr;
    if (inner &&
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(inner), gensym(key), &array) == KERNEL_ERR_NONE) {
        t_dictionary *only = dictionary_new();
        // The array belongs to the saved dictionary and a dictionary frees what it holds, so a
        // clone goes into the second one; sharing it would free it twice.
        dictionary_appendatomarray(only, gensym(key), object_clone(array));
        out = jsonOf(only);
        object_free(only);
    }
    // The inner dictionary is part of this one and goes with it, so it must not be freed
    // separately.
    object_free(d);
    return out;
}

void WindowTest::SetUp() {
    // Skipping returns from SetUp at once and the test body does not run; TearDown still does,
    // with nothing to free.
    if (!displayAvailable()) GTEST_SKIP() << "no display";
    registerPadClass();
    padCalls().clear();
    armPadContextMenu(false);
    setPadWantsUnlockedInteraction(false);
    setPadReactsToDragover(false);
}

void WindowTest::TearDown() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        if (object::isLiveObject(*it)) object_free(*it);
    made_.clear();
    runFor(20);
}

t_object *WindowTest::make(const std::string &json) {
    t_object *p = patcherFromJson(json);
    // A patcher that could not be made is not stored, and the test gets the null. The fixture owns
    // the others until TearDown.
    if (p) made_.push_back(p);
    return p;
}

} // namespace tessel::test
