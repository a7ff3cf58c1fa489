/*
 * Checks the calls that join the program's windows, keyboard, mouse and monitors to those of the
 * toolkit. The key, modifier and cursor-number tests are plain tables of inputs and expected
 * results, while tests that begin with TESSEL_REQUIRE_DISPLAY depend on a screen. The window tests
 * share a fixture that makes an Owner object and a window for it. They feed events straight into
 * the window's toolkit component, and the window answers by calling the owner's methods, which
 * count or store what they were given. Pointer moves and fades take time, so their results are
 * read after runFor or runUntil.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/desktop_window.h"
#include "graphics/keyboard.h"
#include "graphics/mouse.h"
#include "gui_support.h"
#include "stand_ins_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"

using juce::KeyPress;
using juce::ModifierKeys;
using tessel::test::runFor;

namespace {

// Pairs a toolkit key code with the code a program receives. In the table, printable keys give
// characters and the others give negative numbers.
struct KeyCase {
    int toolkit;
    long program;
};

// Letters come back in lower case, so 'A' gives 'a'. Function keys count downwards from F1 at -17,
// so F13 is -17 - 12 = -29 and F16 is -32. Number pad digits do the same, from -33 for 0 to -42
// for 9.
TEST(Keyboard, KeyCodesTranslateToTheProgramsCodes) {
    const KeyCase cases[] = {
        {'A', 'a'},                            {'Z', 'z'},
        {'q', 'q'},                            {'7', '7'},
        {KeyPress::spaceKey, -2},              {KeyPress::escapeKey, -3},
        {KeyPress::returnKey, -4},             {KeyPress::tabKey, -5},
        {KeyPress::deleteKey, -6},             {KeyPress::backspaceKey, -7},
        {KeyPress::insertKey, -8},             {KeyPress::upKey, -9},
        {KeyPress::downKey, -10},              {KeyPress::leftKey, -11},
        {KeyPress::rightKey, -12},             {KeyPress::pageUpKey, -13},
        {KeyPress::pageDownKey, -14},          {KeyPress::homeKey, -15},
        {KeyPress::endKey, -16},               {KeyPress::F1Key, -17},
        {KeyPress::F13Key, -29},               {KeyPress::F16Key, -32},
        {KeyPress::numberPad0, -33},           {KeyPress::numberPad9, -42},
        {KeyPress::numberPadAdd, -43},         {KeyPress::numberPadSubtract, -44},
        {KeyPress::numberPadMultiply, -45},    {KeyPress::numberPadDivide, -46},
        {KeyPress::numberPadSeparator, -47},   {KeyPress::numberPadDecimalPoint, -48},
        {KeyPress::numberPadEquals, -49},      {KeyPress::playKey, -51},
        {KeyPress::stopKey, -52},              {KeyPress::fastForwardKey, -53},
        {KeyPress::rewindKey, -54},
    };
    for (const auto &c : cases) EXPECT_EQ(jkeyboard_keycode_to_key(c.toolkit), c.program) << c.toolkit;
}

// Holds a whole KeyPress, since the result depends on the modifiers and the typed character as
// well as on the key code.
struct CharCase {
    KeyPress key;
    long code;
};

// With control held, a character is reduced to its low five bits: 'a' is 97 and gives 1, 'z' gives
// 26, and '[' is 91 and gives 27. Control together with alt leaves 'a' as it is. F1 and F12 share
// the code 16, while the F13 press carries the text character 'x' and gives that instead.
TEST(Keyboard, KeyPressesGiveCharacterCodes) {
    const ModifierKeys none, ctrl(ModifierKeys::ctrlModifier), ctrlAlt(ModifierKeys::ctrlModifier | ModifierKeys::altModifier);
    const CharCase cases[] = {
        {KeyPress(KeyPress::pageUpKey), 11},     {KeyPress(KeyPress::pageDownKey), 12},
        {KeyPress(KeyPress::endKey), 4},         {KeyPress(KeyPress::homeKey), 1},
        {KeyPress(KeyPress::leftKey), 28},       {KeyPress(KeyPress::upKey), 30},
        {KeyPress(KeyPress::rightKey), 29},      {KeyPress(KeyPress::downKey), 31},
        {KeyPress(KeyPress::deleteKey), 127},    {KeyPress(KeyPress::F1Key), 16},
        {KeyPress(KeyPress::F12Key), 16},        {KeyPress(KeyPress::F13Key, none, 'x'), 'x'},
        {KeyPress('a', none, 'a'), 'a'},         {KeyPress('a', ctrl, 'a'), 1},
        {KeyPress('A', ctrl, 'a'), 1},           {KeyPress('z', ctrl, 'z'), 26},
        {KeyPress('a', ctrlAlt, 'a'), 'a'},      {KeyPress('[', ctrl, '['), 27},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jkeyboard_keypress_to_charcode(c.key), c.code) << c.key.getTextDescription();
}

TEST(Keyboard, ModifierFlagsBecomeProgramBits) {
    const struct {
        int flags;
        long bits;
    } cases[] = {
        {0, 0},
        {ModifierKeys::shiftModifier, eShiftKey},
        {ModifierKeys::ctrlModifier, eCommandKey | eControlKey},
        {ModifierKeys::altModifier, eAltKey},
        {ModifierKeys::leftButtonModifier, eLeftButton},
        {ModifierKeys::rightButtonModifier, eRightButton | ePopupMenu}, // 160
        {ModifierKeys::middleButtonModifier, eMiddleButton},
        {0x80, eCapsLock},
        {ModifierKeys::shiftModifier | ModifierKeys::altModifier, eShiftKey | eAltKey},
    };
    // The comparison is exact, so a stray extra bit fails a row just as a missing one does.
    for (const auto &c : cases) EXPECT_EQ(jkeyboard_translate_modifiers(c.flags), c.bits) << c.flags;
    // Control and A: character 1 with command and control (5).
    EXPECT_EQ(jkeyboard_translate_modifiers(ModifierKeys::ctrlModifier), 5);
}

// 0, 2, 3 and 18 pass through unchanged. 1 lies inside that range and still falls back to 2, as do
// -1, 19 and 1000 outside it.
TEST(Mouse, UnknownCursorTypesShowTheArrow) {
    const struct {
        long type;
        int toolkit;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {18, 18}, {1, 2}, {19, 2}, {-1, 2}, {1000, 2}};
    for (const auto &c : cases) EXPECT_EQ(jmouse_toolkitcursortype(c.type), c.toolkit) << c.type;
}

TEST(Mouse, CursorsGoToTheBoxComponentOrTheCanvas) {
    TESSEL_REQUIRE_DISPLAY();
    auto *view = tessel::test::newStandInView();
    auto *box = tessel::test::newStandInBox();
    juce::Component boxComponent, canvas;
    // The view is given plain pointers to components on the stack, so both objects are freed at
    // the end of the test while the components still exist.
    view->boxComponent = &boxComponent;
    view->canvas = &canvas;
    jmouse_setcursor(&view->ob, &box->ob, 3);
    EXPECT_EQ(boxComponent.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::WaitCursor));
    // With a box given, its component gets the cursor and the canvas keeps the default one.
    // Without a box, as in the next call, the canvas gets it.
    EXPECT_EQ(canvas.getMouseCursor(), juce::MouseCursor());
    jmouse_setcursor(&view->ob, nullptr, 4);
    EXPECT_EQ(canvas.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::IBeamCursor));
    jmouse_setcursor(nullptr, nullptr, 4); // nothing to set it on
    object_free(box);
    object_free(view);
}

TEST(Mouse, ThePointerMovesToPointsOfBoxesAndViews) {
    TESSEL_REQUIRE_DISPLAY();
    auto *view = tessel::test::newStandInView();
    auto *box = tessel::test::newStandInBox();
    view->screenX = 100;
    view->screenY = 50;
    const double patching[4] = {10, 20, 30, 40}, presentation[4] = {200, 100, 30, 40};
    std::copy(patching, patching + 4, box->patching_rect);
    std::copy(presentation, presentation + 4, box->presentation_rect);
    int x = 0, y = 0;
    // The target is the view's screen origin plus the box's corner plus the offset: 100 + 10 + 5 =
    // 115 across and 50 + 20 + 6 = 76 down.
    jmouse_setposition_box(&view->ob, &box->ob, 5, 6);
    runFor(20);
    jmouse_getposition_global(&x, &y);
    EXPECT_EQ(x, 115);
    EXPECT_EQ(y, 76);
    // In presentation mode the corner comes from the other rectangle: 100 + 200 + 5 = 305 and 50 +
    // 100 + 6 = 156.
    view->presentation = 1;
    jmouse_setposition_box(&view->ob, &box->ob, 5, 6);
    runFor(20);
    jmouse_getposition_global(&x, &y);
    EXPECT_EQ(x, 305);
    EXPECT_EQ(y, 156);
    jmouse_setposition_view(&view->ob, 1, 2);
    runFor(20);
    // Either out pointer may be null when one coordinate is enough.
    jmouse_getposition_global(&x, nullptr);
    EXPECT_EQ(x, 101);
    jmouse_setposition_global(40, 30);
    runFor(20);
    jmouse_getposition_global(nullptr, &y);
    EXPECT_EQ(y, 30);
    object_free(box);
    object_free(view);
}

TEST(Monitors, AreasCoverTheScreen) {
    TESSEL_REQUIRE_DISPLAY();
    const auto *display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // A copy: asking for the monitor under a point refreshes the list.
    const juce::Displays::Display primaryCopy = *display, *primary = &primaryCopy;
    t_rect r{};
    jmonitor_getdisplayrect(0, 0, &r);
    EXPECT_EQ(r.width, primary->totalArea.getWidth());
    EXPECT_EQ(r.height, primary->totalArea.getHeight());
    t_rect all{};
    jmonitor_getdisplayrect_foralldisplays(0, &all);
    EXPECT_GE(all.width, r.width);
    // The first argument picks the area: 0 gave the total area above, 1 gives the user area. The
    // expected width holds as long as (10, 10) lies on the primary display.
    jmonitor_getdisplayrect_forpoint(1, {10, 10}, &r);
    EXPECT_EQ(r.width, primary->userArea.getWidth());
    EXPECT_EQ(jmonitor_getnumdisplays(), juce::Desktop::getInstance().getDisplays().displays.size());
    // r still holds the user area here, so the zeros show that an index without a monitor clears
    // the rectangle instead of leaving it alone.
    jmonitor_getdisplayrect(0, 99, &r);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}

// An owner that paints, records its calls and answers hit tests.
struct Owner {
    // Must stay the first member: the object system handles an Owner through a pointer to its
    // t_object.
    t_object ob;
    long paints;
    // Counts the paints that found a context, so it equals paints when none went without.
    long contextDuringPaint;
    long mouseDowns;
    long lastModifiers;
    double wheelY;
};

void ownerPaint(Owner *o, t_jdesktopui *w) {
    ++o->paints;
    t_jgraphics *g = jdesktopui_get_jgraphics(w);
    if (g) ++o->contextDuringPaint;
}
// Claims the columns left of x = 10 at any height, which lets a test hit and miss on the same row.
long ownerHitTest(Owner *, t_jdesktopui *, int x, int) { return x < 10; }
void ownerMouseDown(Owner *o, t_jdesktopui *, t_pt, long modifiers) {
    ++o->mouseDowns;
    o->lastModifiers = modifiers;
}

void ownerWheel(Owner *o, t_jdesktopui *, t_pt, long, double, double dy) { o->wheelY = dy; }

// The static local runs its initialiser once, so the class is registered a single time although
// the fixture asks for it before each test.
t_class *ownerClass() {
    static t_class *c = [] {
        t_class *k = class_new("graphics_test_owner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        // The methods take raw C arguments, and the cast hides their signatures from the compiler.
        // Each must therefore match by hand what the window passes for that name.
        class_addmethod(k, reinterpret_cast<method>(ownerPaint), "paint", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerHitTest), "hittest", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerMouseDown), "mousedown", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerWheel), "mousewheel", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct DesktopWindow : ::testing::Test {
    void SetUp() override {
        TESSEL_REQUIRE_DISPLAY();
        owner = static_cast<Owner *>(object_alloc(ownerClass()));
        // The counters are set by hand, so the tests don't depend on what object_alloc leaves in
        // the memory.
        owner->paints = owner->contextDuringPaint = owner->mouseDowns = owner->lastModifiers = 0;
        owner->wheelY = 0;
        t_rect r{10.5, 20.4, 100, 50};
        w = jdesktopui_new(&owner->ob, 0, &r);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, with both pointers possibly still null: the
        // destroy call accepts null and the owner is tested first. The window goes before the
        // owner because it calls into it.
        jdesktopui_destroy(w);
        if (owner) object_free(owner);
    }
    Owner *owner = nullptr;
    t_jdesktopui *w = nullptr;
};

TEST_F(DesktopWindow, BoundsAreRoundedHalvesUp) {
    t_rect r{};
    jdesktopui_getrect(w, &r);
    EXPECT_EQ(r.x, 11);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 100);
    jdesktopui_setposition(w, {2.5, 3.49});
    jdesktopui_getrect(w, &r);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 3);
    t_rect out{1, 2, 3, 4};
    // A null window still writes the rectangle: the 1, 2, 3, 4 set beforehand must be replaced by
    // zeros.
    jdesktopui_getrect(nullptr, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.height, 0);
}

TEST_F(DesktopWindow, TheOwnerPaintsWithAContextThatExistsOnlyThen) {
    auto *component = reinterpret_cast<juce::Component *>(w);
    juce::Image image(juce::Image::ARGB, 100, 50, true);
    juce::Graphics g(image);
    // Paints into a memory image at once, so the counts can be checked without waiting for the
    // screen to repaint.
    component->paintEntireComponent(g, false);
    EXPECT_EQ(owner->paints, 1);
    EXPECT_EQ(owner->contextDuringPaint, 1);
    EXPECT_EQ(jdesktopui_get_jgraphics(w), nullptr);
    EXPECT_TRUE(component->hitTest(5, 5));
    // The component passes the question to the owner's "hittest", where 5 is below 10 and 50 is
    // not.
    EXPECT_FALSE(component->hitTest(50, 5));
}

TEST_F(DesktopWindow, MouseEventsReachTheOwnerWithProgramModifiers) {
    auto *component = reinterpret_cast<juce::Component *>(w);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The event is built by hand: the right button at (3, 4), one click, no drag. The five zeros
    // are pressure, orientation, rotation and the two tilts.
    juce::MouseEvent e(source, {3, 4}, ModifierKeys(ModifierKeys::rightButtonModifier), 0, 0, 0, 0, 0, component,
                       component, juce::Time::getCurrentTime(), {3, 4}, juce::Time::getCurrentTime(), 1, false);
    component->mouseDown(e);
    component->mouseUp(e); // the owner has no "mouseup": skipped
    EXPECT_EQ(owner->mouseDowns, 1);
    // Masked to the two bits a right click must give, which leaves other modifier bits open.
    EXPECT_EQ(owner->lastModifiers & (eRightButton | ePopupMenu), eRightButton | ePopupMenu);
    juce::MouseWheelDetails wheel{0.0f, 0.25f, false, false, false};
    component->mouseWheelMove(e, wheel);
    EXPECT_FLOAT_EQ(float(owner->wheelY), 0.25f);
}

TEST_F(DesktopWindow, FadesInToFullOpacityAndOutToHidden) {
    auto *component = reinterpret_cast<juce::Component *>(w);
    jdesktopui_setfadetimes(w, 200, 300);
    jdesktopui_setvisible(w, 1);
    EXPECT_TRUE(component->isVisible());
    EXPECT_LT(jdesktopui_opacity(w), 1.0f);
    // Read after the fade has begun, so a little of the 200 ms may be gone already. The lower
    // bound of 180 allows for that.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(tessel::test::runUntil([&] { return jdesktopui_opacity(w) == 1.0f; }, 3000));
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 180u) << "the fade takes its time";
    EXPECT_TRUE(jdesktopui_fading(w)) << "after a fade-in the timer keeps repainting";

    jdesktopui_setvisible(w, 0);
    runFor(100);
    // 100 ms into a fade-out of 300 the component must still be visible: it is hidden when the
    // fade ends, not when hiding is asked for.
    EXPECT_TRUE(component->isVisible());
    EXPECT_GT(jdesktopui_opacity(w), 0.0f);
    EXPECT_TRUE(tessel::test::runUntil([&] { return !component->isVisible(); }, 3000));
    EXPECT_FALSE(jdesktopui_fading(w));
    EXPECT_EQ(jdesktopui_opacity(w), 0.0f);

    // Shown again without a fade, it is shown fully.
    jdesktopui_setfadetimes(w, 0, 0);
    jdesktopui_setvisible(w, 1);
    EXPECT_TRUE(component->isVisible());
    // The fade-out left the opacity at 0, so showing without a fade has to set it back to 1 or the
    // window would be visible but transparent.
    EXPECT_FLOAT_EQ(jdesktopui_opacity(w), 1.0f);
}

// No fade times are set here, so this also pins down that a new window does not fade.
TEST_F(DesktopWindow, WithoutFadeTimesShowingAndHidingAreImmediate) {
    auto *component = reinterpret_cast<juce::Component *>(w);
    jdesktopui_setvisible(w, 1);
    EXPECT_TRUE(component->isVisible());
    jdesktopui_setvisible(w, 0);
    EXPECT_FALSE(component->isVisible());
    EXPECT_FALSE(jdesktopui_fading(w));
}

// The first four calls pass by returning at all. A plain TEST is enough, as no window or display
// is needed.
TEST(DesktopWindowNull, NullWindowsAreIgnored) {
    jdesktopui_setvisible(nullptr, 1);
    jdesktopui_setrect(nullptr, nullptr);
    jdesktopui_redraw(nullptr);
    jdesktopui_destroy(nullptr);
    EXPECT_EQ(jdesktopui_get_jgraphics(nullptr), nullptr);
}

} // namespace
