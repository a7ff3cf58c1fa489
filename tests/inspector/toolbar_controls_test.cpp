// The toolbar controls and the small window chrome: the month grid of the
// calendar button for any year, the title's two weights, the transport's
// beat clock, the zoom menu's steps, the clearable text field, the close
// button and its box, the caption, and zoomed bounds placed frontmost
// first. On a display, a patcher window whose toolbar holds the controls:
// the zoom menu sets the view's zoom and follows it, the transport item
// starts and stops the transport, the search field reaches the view's
// owner, and the autosave box follows and sets the owner's state.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/gui_support.h"
#include "graphics/popup_menu.h"
#include "inspector/toolbar/toolbar_audio.h"
#include "inspector/toolbar/toolbar_autosave.h"
#include "inspector/toolbar/toolbar_calendar.h"
#include "inspector/toolbar/toolbar_menus.h"
#include "inspector/toolbar/toolbar_searchbar.h"
#include "inspector/toolbar/toolbar_title.h"
#include "inspector/toolbar/toolbar_transport.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_toolbar.h"
#include "patcherview/patcher_toolbar_item.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/toolbar_caption.h"
#include "runtime/calendar_month.h"
#include "support/patcher_json.h"
#include "support/snapshot.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/builtins/transport.h"
#include "tessel/files/path.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/notify.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "uikit/clearable_text_editor.h"
#include "uikit/close_button.h"
#include "uikit/zoomable_component.h"

namespace {

using namespace tessel::inspector;
using tessel::patcherview::PatcherFrameComponent;
using tessel::patcherview::PatcherToolbarItemComponent;

// ---- a client that records what it is told, and answers as an owner ----

struct Client {
    // The object header has to stay the first field: object_alloc hands back the address that the
    // tests use as a t_object pointer and the methods below receive as a Client pointer.
    t_object ob;
};

// One list serves the whole program, so a test clears it before the step it wants to observe;
// otherwise entries from earlier tests would be counted.
std::vector<std::string> &heard() {
    static std::vector<std::string> h;
    return h;
}
std::vector<std::string> &searches() {
    static std::vector<std::string> s;
    return s;
}
// Stands for the owner's state itself. It is global and outlives each client, so a test gives it a
// known value before it makes a client the view's owner.
long autosaveState = 0;

// Keeps just the message name and drops the sender and the data. A null message is recorded as an
// empty string, so the entry still counts.
t_max_err clientNotify(Client *, t_symbol *, t_symbol *msg, void *, void *) {
    heard().push_back(msg ? msg->s_name : "");
    return KERNEL_ERR_NONE;
}
void *clientSearch(Client *, const char *text) {
    searches().push_back(text ? text : "");
    return nullptr;
}
// The state travels in the returned pointer's own bits, not as an address: a state of 1 comes back
// as the pointer value 1. Widening through intptr_t keeps the integer the size of a pointer.
void *clientGetAutosave(Client *) { return reinterpret_cast<void *>(intptr_t(autosaveState)); }
void *clientSetAutosave(Client *, t_atom_long v) {
    autosaveState = long(v);
    return nullptr;
}

// The static initialiser registers the class on the first call, and later calls return the same
// pointer, so several tests can make clients without registering the name twice. The class has no
// constructor; newClient allocates its instances directly.
t_class *clientClass() {
    static t_class *c = [] {
        t_class *k = class_new("tbctest_client", nullptr, nullptr, int32_t(sizeof(Client)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(clientNotify), "notify", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(clientSearch), "performsearch", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(clientGetAutosave), "getautosavesnapshotstate", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(clientSetAutosave), "setautosavesnapshotstate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_object *newClient() { return static_cast<t_object *>(object_alloc(clientClass())); }

// Builds an event for calling a component's mouse handlers directly, without a window or hit
// testing. The position is in the component's own coordinates, and the press position equals it,
// so the event reads as a single click that has not moved. The click method of ToolbarControls
// takes the longer way through the window.
juce::MouseEvent mouseAt(juce::Component &c, juce::Point<float> at, juce::ModifierKeys mods = {}) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, 1, false);
}

// ---- pure rules ----

TEST(CalendarMonth, EveryYearHasItsOwnWeekdaysAndMonthLengths) {
    // Weekdays count from 0 for Sunday: 1 October 2023 was a Sunday. The table pins the century
    // rule from both sides, as February has 28 days in 1900 but 29 in 2000. The row for March 2100
    // checks it through the weekday, since a 29th of February that year would move the 1st of
    // March from Monday to Tuesday.
    struct Case {
        int year, month, weekday, days;
    } cases[] = {
        {1900, 2, 4, 28}, {2000, 2, 2, 29}, {2023, 10, 0, 31}, {2024, 2, 4, 29},
        {2026, 12, 2, 31}, {2031, 8, 5, 31}, {2100, 3, 1, 31},
    };
    for (const Case &c : cases) {
        int32_t weekday = -1, days = -1;
        ASSERT_TRUE(tessel::runtime::calendar_monthinfo(c.year, c.month, &weekday, &days)) << c.year;
        EXPECT_EQ(weekday, c.weekday) << c.year << "-" << c.month;
        EXPECT_EQ(days, c.days) << c.year << "-" << c.month;
    }
    // Month 13 is refused and the output keeps its 7, so a caller may rely on its variable being
    // unchanged after a failure. The call also passes null for the output it does not want.
    int32_t untouched = 7;
    EXPECT_FALSE(tessel::runtime::calendar_monthinfo(2024, 13, &untouched, nullptr));
    EXPECT_EQ(untouched, 7);
}

TEST(CalendarButton, TheMonthsDotsStartInTheWeekdaysColumnOfTheUsersWeek) {
    struct Case {
        // Here firstDayOfWeek is 1 for Sunday and 2 for Monday, while weekday counts from 0 for
        // Sunday. In the first row a Sunday lands in column (0 - 1 + 7) % 7 = 6. The 30th is 29
        // cells further on, at index 35, which is row 5, column 0.
        int weekday, days, firstDayOfWeek, firstColumn, lastRow, lastColumn;
    } cases[] = {
        {0, 30, 2, 6, 5, 0}, // a Sunday 1st in a Monday-first week starts in the last column
        {0, 30, 1, 0, 4, 1},
        {6, 31, 1, 6, 5, 1}, // a 31-day month from a Saturday uses all six rows
        {1, 28, 2, 0, 3, 6},
    };
    for (const Case &c : cases) {
        const auto cells = ToolbarCalendarComponent::monthCells(c.weekday, c.days, c.firstDayOfWeek);
        ASSERT_EQ(cells.size(), c.days);
        EXPECT_EQ(cells.getFirst().row, 0);
        EXPECT_EQ(cells.getFirst().column, c.firstColumn) << c.weekday << "/" << c.firstDayOfWeek;
        EXPECT_EQ(cells.getLast().row, c.lastRow) << c.weekday << "/" << c.firstDayOfWeek;
        EXPECT_EQ(cells.getLast().column, c.lastColumn) << c.weekday << "/" << c.firstDayOfWeek;
    }
}

TEST(ToolbarTitle, TheFirstWordAndItsBlankAreTheBoldHead) {
    struct Case {
        // A title without a blank gives the whole title as both head and rest, so an empty rest is
        // not the sign of a single word. With several blanks the split is at the first: "a b c"
        // keeps "b c" together.
        const char *title, *head, *rest;
    } cases[] = {
        {"Untitled", "Untitled", "Untitled"},
        {"two words", "two ", "words"},
        {"a b c", "a ", "b c"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        juce::String head, rest;
        ToolbarTitleComponent::split(c.title, head, rest);
        EXPECT_EQ(head, juce::String(c.head)) << c.title;
        EXPECT_EQ(rest, juce::String(c.rest)) << c.title;
    }
}

TEST(ToolbarTransport, TheClockReArmsOncePerBeatOfTheSignature) {
    // The delay is one beat of the signature, 60000 / tempo * 4 / denominator milliseconds: at
    // tempo 120 that is 500 for quarters, 250 for eighths and 1000 for halves. The position does
    // not shorten it: at tick 1000, 40 ticks past a beat of 480, it is still 500. A tempo of zero
    // or below gives the delay of tempo 120 in place of a division by zero or a negative time.
    struct Case {
        double ticks;
        int denominator;
        double tempo;
        int ms;
    } cases[] = {
        {0, 4, 120, 500}, {1000, 4, 120, 500}, {0, 8, 120, 250}, {123, 8, 120, 250},
        {0, 4, 60, 1000}, {0, 4, 0, 500}, {0, 4, -3, 500}, {0, 2, 120, 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolbartransport_beatdelay(c.ticks, c.denominator, 480.0, c.tempo), c.ms)
            << c.ticks << " " << c.denominator << " " << c.tempo;
}

TEST(ToolbarControl, ValuesAreKeptWithin0To127) {
    // The control is built with three null arguments, so its value has to work with no object or
    // view behind it. The value starts at 0.
    ToolbarControlComponent c(nullptr, nullptr, nullptr);
    EXPECT_EQ(c.getValue(), 0);
    for (auto [given, kept] : {std::pair{64, 64}, {200, 127}, {-5, 0}, {127, 127}}) {
        c.setValue(given);
        EXPECT_EQ(c.getValue(), kept) << given;
    }
}

TEST(ToolbarZoomMenu, NineStepsFrom25To400PercentWithUnitySelected) {
    // Built without an owner, the menu still fills itself and starts on a step. Selection is by
    // value, not by position, so the factor 2.0 finds the entry labelled "200%".
    ToolbarViewZoomMenuComponent menu(nullptr, nullptr, nullptr);
    std::vector<std::string> labels;
    for (const auto &e : menu.entries()) labels.push_back(e.label.toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"}));
    EXPECT_EQ(menu.getSelectedValue(), 1.0);
    menu.selectValue(2.0);
    EXPECT_EQ(menu.entries()[size_t(menu.selected())].label, "200%");
    menu.selectValue(1.1); // no such step: the label stays
    EXPECT_EQ(menu.getSelectedValue(), 2.0);
    // An emptied menu has no selected entry. The index becomes -1, which must not be used to index
    // entries(), and the value reads as 0.0, which is none of the zoom steps.
    menu.clearItems();
    EXPECT_EQ(menu.selected(), -1);
    EXPECT_EQ(menu.getSelectedValue(), 0.0);
}

TEST(AudioItems, TheKnobsGainLawPutsUnityAt100AndPlus10dBAt127) {
    // The law is gain = (value / 100) ^ exponent. For value 127 to mean +10 dB, a gain of 10 ^
    // 0.5, the exponent must be 0.5 * ln(10) / ln(1.27), about 4.8168.
    EXPECT_NEAR(toolbarGainExponent(), 4.816783015053441, 1e-12);
    // The way back is cut down to a whole value, not rounded: a gain of 0.5 works out at about
    // 86.6 and is expected as 86. Zero and negative gains give 0, and a gain of 10 stops at 127.
    struct Case {
        double gain;
        int value;
    } cases[] = {{1.0, 100}, {0.0, 0}, {-1.0, 0}, {std::pow(10.0, 0.5), 127}, {10.0, 127}, {0.5, 86}};
    for (const Case &c : cases) EXPECT_EQ(toolbarValueOfGain(c.gain), c.value) << c.gain;
    EXPECT_DOUBLE_EQ(toolbarGainOfValue(100), 1.0);
    EXPECT_NEAR(toolbarGainOfValue(127), std::pow(10.0, 0.5), 1e-9);
}

TEST(AudioItems, APeakOf0dBIsLevel100AndAnythingAboveSteps4Up) {
    // The figures agree with the knob's curve. At 0.1 dB the gain is about 1.0116, which gives
    // 100.2, cut to 100, and the step of 4 for a peak above 0 dB makes 104. At -200 dB the curve
    // still gives about 0.8, which is cut to 0, and 20 dB is held at 127.
    struct Case {
        double dB;
        int level;
    } cases[] = {{0.0, 100}, {0.1, 104}, {-200.0, 0}, {20.0, 127}, {-6.0, 86}};
    for (const Case &c : cases) EXPECT_EQ(toolbarLevelOfPeak(c.dB), c.level) << c.dB;
}

// ---- zoomed bounds ----

class Item : public tessel::uikit::ZoomableComponent {
public:
    // The order vector is kept by reference and shared between the items of a test, so it has to
    // outlive them.
    Item(tessel::uikit::PatcherZoom *z, std::vector<Item *> &order, double x) : ZoomableComponent(z), order_(order), x_(x) {}
    // Being asked for its rectangle is how an item shows that it is being placed, so the order of
    // these calls is the order of placement. The rectangle is in unzoomed units, 10 by 10 at the
    // given x.
    void getCanvasRect(double &x, double &y, double &w, double &h) override {
        order_.push_back(this);
        x = x_;
        y = 0;
        w = h = 10;
    }

private:
    std::vector<Item *> &order_;
    double x_;
};

TEST(ZoomedBounds, TheFrontmostChildIsPlacedFirstAndPlainComponentsStayWhereTheyAre) {
    tessel::uikit::PatcherZoom zoom;
    juce::Component world;
    zoom.reference = &world;
    std::vector<Item *> order;
    juce::Component plain;
    plain.setBounds(5, 6, 100, 100);
    // The zoom and the order vector are declared before the items, which hold on to both, and so
    // are destroyed after them.
    Item back(&zoom, order, 10), front(&zoom, order, 20), inner(&zoom, order, 30);
    world.addChildComponent(plain);
    plain.addChildComponent(back);
    // Added after back, front lies above it, since JUCE puts a newly added child on top. The
    // children are added without being made visible, so the placement checked here does not depend
    // on visibility.
    plain.addChildComponent(front);
    front.addChildComponent(inner);
    zoom.setZoom(2.0);
    // Setting the zoom may already ask items for their rectangles. Clearing the list here leaves
    // just the calls of the one walk that is being checked.
    order.clear();
    tessel::uikit::ZoomableComponent::updateZoomedBoundsRecursive(world);
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(5, 6, 100, 100)) << "not zoomable: not moved";
    ASSERT_EQ(order.size(), 3u);
    // The walk goes from front to back and finishes a child's own children before its next
    // sibling: front, then inner inside it, then back.
    EXPECT_EQ(order[0], &front);
    EXPECT_EQ(order[1], &inner);
    EXPECT_EQ(order[2], &back);
    // At zoom 2.0 the canvas width of 10 becomes 20 pixels. The walk therefore passes through the
    // plain parent, even though it leaves the parent's own bounds alone.
    EXPECT_EQ(back.getWidth(), 20) << "a zoomable descendant of a plain component is placed";
}

// ---- components on a display ----

class Chrome : public ::testing::Test {
protected:
    void SetUp() override { TESSEL_REQUIRE_DISPLAY(); }
};

class CountingListener : public juce::TextEditor::Listener {
public:
    int changes = 0;
    void textEditorTextChanged(juce::TextEditor &) override { ++changes; }
};

// Covers both halves of a click. A press on the button that is released elsewhere changes nothing,
// and a press and release inside clears the text with a single change message.
TEST_F(Chrome, TheClearButtonEmptiesTheTextOnceAndOnlyWhenReleasedInsideIt) {
    tessel::uikit::ClearableTextEditor field(true);
    field.setBounds(0, 0, 160, 22);
    field.enableClearButton();
    CountingListener counter;
    field.editor().addListener(&counter);
    field.editor().setText("tempo", true);
    tessel::test::runFor(20); // the editor tells its listeners on the message loop
    ASSERT_TRUE(field.clearButtonShown());
    // Setting the text counted as a change, so the counter starts again from zero before the mouse
    // events.
    counter.changes = 0;
    const juce::Point<float> inside = field.clearButtonSquare().getCentre().toFloat();
    field.mouseDown(mouseAt(field, inside));
    field.mouseUp(mouseAt(field, {2.0f, 2.0f})); // released outside it
    tessel::test::runFor(20);
    EXPECT_EQ(field.editor().getText(), "tempo");
    EXPECT_EQ(counter.changes, 0);
    field.mouseDown(mouseAt(field, inside));
    field.mouseUp(mouseAt(field, inside));
    tessel::test::runFor(20);
    EXPECT_EQ(field.editor().getText(), "");
    EXPECT_EQ(counter.changes, 1) << "the listeners hear the clearing once";
    EXPECT_FALSE(field.clearButtonShown());
    // The counter is declared after the field and so is destroyed first. Removing it here keeps
    // the editor from holding a pointer to a listener that is gone.
    field.editor().removeListener(&counter);
}

TEST_F(Chrome, AnUnfocusedEditorIsPassedOverUntilClickedAndAgainOnceItLosesTheFocus) {
    tessel::uikit::UnfocusedTextEditor editor;
    EXPECT_FALSE(editor.getWantsKeyboardFocus());
    juce::Component window;
    window.setBounds(0, 0, 200, 40);
    window.addAndMakeVisible(editor);
    editor.setBounds(0, 0, 200, 22);
    // An editor can take the keyboard focus only while it is showing, so its parent becomes a real
    // window before the click.
    window.addToDesktop(0);
    window.setVisible(true);
    editor.mouseDown(mouseAt(editor, {5.0f, 5.0f}));
    EXPECT_TRUE(editor.getWantsKeyboardFocus()) << "clicked, it takes the focus";
    // Called directly, so the check does not wait for the window system to move the focus to some
    // other component.
    editor.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(editor.getWantsKeyboardFocus());
    window.removeFromDesktop();
}

TEST_F(Chrome, TheCloseButtonDrawsAWhiteCrossOnItsStateColour) {
    tessel::uikit::CloseButton button;
    button.setBounds(0, 0, 13, 13);
    EXPECT_FALSE(button.getWantsKeyboardFocus());
    juce::Image picture(juce::Image::ARGB, 13, 13, true);
    {
        juce::Graphics g(picture);
        button.paintButton(g, false, false);
    }
    EXPECT_EQ(picture.getPixelAt(6, 6), juce::Colours::white) << "the cross meets at the centre";
    const juce::Colour fill = tessel::uikit::CloseButton::normalColour();
    EXPECT_EQ(picture.getPixelAt(6, 2), fill) << "the circle between the arms";
    // At 13 pixels the cross runs from 30 to 70 percent of the side, 3.9 to 9.1. Pixel 2 covers 2
    // to 3 and lies before its start, pixel 10 lies past its end, and pixel 4 is the first one
    // wholly within the range.
    EXPECT_EQ(picture.getPixelAt(2, 2), fill) << "the cross starts 3.9 pixels from the corner";
    EXPECT_EQ(picture.getPixelAt(10, 10), fill) << "and ends 9.1 pixels from it";
    EXPECT_GT(picture.getPixelAt(4, 4).getBrightness(), fill.getBrightness() + 0.1f) << "the arm inside";
    EXPECT_GT(tessel::uikit::CloseButton::downColour().getBrightness(), tessel::uikit::CloseButton::normalColour().getBrightness());
}

TEST_F(Chrome, ACaptionShownWithoutColoursUsesTheToolbarsTextAndBackground) {
    t_object *caption = static_cast<t_object *>(object_new(gensym("nobox"), gensym("caption")));
    ASSERT_NE(caption, nullptr);
    t_rect anchor{100, 100, 30, 20};
    object_method(caption, gensym("show"), nullptr, &anchor, "Zoom", nullptr, nullptr, reinterpret_cast<void *>(1),
                  nullptr);
    juce::Component *shown = nullptr;
    // The caption is looked for at once, and then again while the message loop runs, for up to two
    // seconds, because it may appear only after a delay. It is found by its type among the
    // desktop's windows, as the caption object does not hand out its component here.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto *c = dynamic_cast<tessel::patcherview::ToolbarCaptionComponent *>(
                juce::Desktop::getInstance().getComponent(i)))
            shown = c;
    tessel::test::runUntil(
        [&] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto *c = dynamic_cast<tessel::patcherview::ToolbarCaptionComponent *>(
                        juce::Desktop::getInstance().getComponent(i)))
                    shown = c;
            return shown != nullptr;
        },
        2000);
    if (shown) {
        juce::Image picture = shown->createComponentSnapshot(shown->getLocalBounds());
        t_jtoolkitcolour background = 0;
        // The expected colour is looked up when the test runs, not written as a number, because
        // loading an interface file in another test can change what the name stands for.
        jcolor_gettoolkitcolour(gensym("toolbar_background_active"), &background);
        EXPECT_EQ(picture.getPixelAt(1, 1).getARGB(), juce::Colour(background).getARGB());
        EXPECT_EQ(static_cast<tessel::patcherview::ToolbarCaptionComponent *>(shown)->text(), "Zoom");
    }
    object_method(caption, gensym("hide"));
    tessel::test::runFor(20);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ(dynamic_cast<tessel::patcherview::ToolbarCaptionComponent *>(juce::Desktop::getInstance().getComponent(i)),
                  nullptr)
            << "hidden";
    object_free(caption);
}


// ---- recording stand-ins of the audio engine's mixer ----

struct MixerOwner {
    // The attributes registered below point into this struct by offset, so a field's type has to
    // match its attribute's type: t_atom_long for atom_long and a symbol pointer for symbol.
    t_object ob;
    t_atom_long started, exclusive;
    t_symbol *uniquename;
};
struct GainControl {
    t_object ob;
    double gain;
};
// count says how many entries of peaks hold a value, from 0 to 4. The peakvalue attribute takes
// its length from it, so a test sets count together with the peaks it writes.
struct AudioMeter {
    t_object ob;
    long count;
    double peaks[4];
};

std::vector<std::string> &mixerCalls() {
    static std::vector<std::string> c;
    return c;
}

// Writes a message as its selector followed by its arguments, with blanks between, so that a whole
// call compares as one string. The arguments are read as symbols, which suits the symbol messages
// recorded here but not numbers.
std::string atomsText(t_symbol *s, long argc, t_atom *argv) {
    std::string t = s ? s->s_name : "";
    for (long i = 0; i < argc; ++i) t += std::string(" ") + atom_getsym(argv + i)->s_name;
    return t;
}

// Records the command and then really changes the state, through the attribute and not the field.
// That lets the power item show itself as on after a click, and makes a second click ask for 0.
void *ownerPower(MixerOwner *x, t_atom_long on) {
    mixerCalls().push_back("audiopower " + std::to_string(on));
    object_attr_setlong(x, gensym("started"), on);
    return nullptr;
}
// Like the two constructors below, this finds its own class by name, so registerMixerStandIns must
// have run before an instance is made.
void *globalNew() { return object_alloc(class_findbyname(gensym("nobox"), gensym("mixer_global"))); }
void *globalPatcher(t_object *, t_symbol *s, long argc, t_atom *argv) {
    mixerCalls().push_back("global " + atomsText(s, argc, argv));
    return nullptr;
}
// The name is recorded because the global object is later told the same one. The gain starts at
// 1.0, which is why the meter slider first reads 100.
void *gainNew(t_symbol *name) {
    mixerCalls().push_back(std::string("gaincontrol ") + (name ? name->s_name : ""));
    auto *x = static_cast<GainControl *>(object_alloc(class_findbyname(gensym("nobox"), gensym("mixer_gaincontrol"))));
    if (x) x->gain = 1.0;
    return x;
}
// Starts with no peak values; a test fills them in later through the object's fields.
void *meterNew() {
    auto *x = static_cast<AudioMeter *>(object_alloc(class_findbyname(gensym("nobox"), gensym("mixer_audiometer"))));
    if (x) x->count = 0;
    return x;
}
void *meterPatcher(t_object *, t_symbol *s, long argc, t_atom *argv) {
    mixerCalls().push_back("meter " + atomsText(s, argc, argv));
    return nullptr;
}

// Classes stay registered for the life of the program, while the fixture calls this before each
// test, so the flag lets just the first call through. The toolbar's audio items find these classes
// by name, so the mixer_ names and their messages must match what those items ask for.
void registerMixerStandIns() {
    static bool done = false;
    if (done) return;
    done = true;
    t_symbol *nobox = gensym("nobox");
    t_class *o = class_new("tbctest_mixerowner", nullptr, nullptr, int32_t(sizeof(MixerOwner)), nullptr, 0);
    class_addattr(o, attr_offset_new("started", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(MixerOwner, started))));
    // The attribute's public name differs from the field's: exclusivepatcher reads and writes
    // exclusive.
    class_addattr(o, attr_offset_new("exclusivepatcher", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(MixerOwner, exclusive))));
    class_addattr(o, attr_offset_new("uniquename", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(MixerOwner, uniquename))));
    class_addcommand(o, reinterpret_cast<method>(ownerPower), nullptr, nullptr, "audiopower");
    class_register(nobox, o);
    t_class *g = class_new("mixer_global", reinterpret_cast<method>(globalNew), nullptr, int32_t(sizeof(t_object)),
                           nullptr, 0);
    class_addmethod(g, reinterpret_cast<method>(globalPatcher), "patcher", ATOMTYPE_GIMME, 0);
    class_register(nobox, g);
    // ATOMTYPE_SYM makes the constructor take one symbol, the name that gainNew records.
    t_class *k = class_new("mixer_gaincontrol", reinterpret_cast<method>(gainNew), nullptr,
                           int32_t(sizeof(GainControl)), nullptr, ATOMTYPE_SYM, 0);
    class_addattr(k, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(GainControl, gain))));
    class_register(nobox, k);
    t_class *m = class_new("mixer_audiometer", reinterpret_cast<method>(meterNew), nullptr,
                           int32_t(sizeof(AudioMeter)), nullptr, 0);
    class_addmethod(m, reinterpret_cast<method>(meterPatcher), "patcher", ATOMTYPE_GIMME, 0);
    // Takes two offsets, first that of the count and then that of the values. The 4 is the
    // capacity and must not exceed the size of the peaks array.
    class_addattr(m, attr_offset_array_new("peakvalue", gensym("float64"), 4, 0, nullptr, nullptr,
                                           int32_t(offsetof(AudioMeter, count)), int32_t(offsetof(AudioMeter, peaks))));
    class_register(nobox, m);
}

// ---- the controls in a patcher window ----

const char *kInterface = R"({"interface": {
  "colors": [
    {"id": "toolbar_background_active", "oncolor": [51, 51, 51]},
    {"id": "toolbar_background_inactive", "oncolor": [74, 74, 74]},
    {"id": "toolbar_enabled_on", "oncolor": [70, 198, 236]},
    {"id": "toolbar_enabled_off", "oncolor": [206, 206, 206]},
    {"id": "toolbar_disabled_active", "oncolor": [110, 110, 110]},
    {"id": "toolbar_disabled_inactive", "oncolor": [92, 92, 92]},
    {"id": "audiocolor", "oncolor": [124, 208, 96]},
    {"id": "local_audiocolor", "oncolor": [240, 168, 64]}
  ],
  "controls": [
    {"id": "tbc_title", "label": "Title", "classname": "toolbartitle", "length": 140, "minlength": 80},
    {"id": "tbc_zoom", "label": "Zoom", "classname": "viewzoommenu", "length": 64, "minlength": 64},
    {"id": "tbc_transport", "label": "Transport", "classname": "toolbartransport", "length": 30, "minlength": 30},
    {"id": "tbc_search", "label": "Search", "classname": "toolbarsearchbar", "length": 140, "minlength": 100},
    {"id": "tbc_autosave", "label": "Autosave", "classname": "toolbarautosavesnapshot", "length": 140,
     "minlength": 140},
    {"id": "tbc_calendar", "label": "Calendar", "classname": "toolbarcalendar", "length": 30, "minlength": 30},
    {"id": "tbc_power", "label": "Audio", "classname": "toolbaraudiopower", "length": 30, "minlength": 30},
    {"id": "tbc_meter", "label": "Output", "classname": "toolbarmeterslider", "length": 30, "minlength": 30}
  ],
  "toolbars": [
    {"id": "tbc_bar", "commands": ["tbc_title", "tbc_zoom", "tbc_transport", "tbc_search", "tbc_autosave",
                                   "tbc_calendar", "tbc_power", "tbc_meter"]}
  ],
  "toolbargroups": [{"id": "tbc_group", "toolbar": "tbc_bar"}]
}})";

// Opens a fresh patcher window for each test, with the toolbar described above and a recording
// mixer behind it. The pointers stay null until SetUp reaches them, and TearDown checks most of
// them, since it also runs when SetUp stops early.
class ToolbarControls : public ::testing::Test {
protected:
    // Loads the interface once for all the tests, before any patcher is built. The patcher names
    // tbc_group, which leads to tbc_bar and from there to the controls, so these definitions have
    // to exist first. The folder is static and so stays in place after this function returns.
    static void SetUpTestSuite() {
        static tessel::test::TempFolder folder("toolbar_controls_test");
        folder.write("tesselinterface.json", kInterface);
        t_pathentry e;
        ASSERT_EQ(pathentry_fromfolder(&e, folder.path().string().c_str()), 0);
        jmenu_interface_fromfile("tesselinterface.json", path_id_ensure(&e));
    }
    void SetUp() override {
        TESSEL_REQUIRE_DISPLAY();
        patcher_ = tessel::test::patcherOfJsonText(
            R"({"patcher": {"fileversion": 1, "rect": [80.0, 80.0, 700.0, 300.0], "toolbarid": "tbc_group",
                "title": "two words", "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        // Must come before the allocation below, which finds the mixer owner's class by name.
        registerMixerStandIns();
        mixerCalls().clear();
        mixer_ = static_cast<t_object *>(object_alloc(class_findbyname(gensym("nobox"), gensym("tbctest_mixerowner"))));
        // The audio items build their names from this one, which gives "main.OutputGain" in the
        // calls the last test expects.
        reinterpret_cast<MixerOwner *>(mixer_)->uniquename = gensym("main");
        // Stored before the window is shown, so that the mixer owner can already be found in the
        // patcher when the toolbar and its audio items are built.
        object_obex_store(patcher_, gensym("##mixerpatcherowner##"), mixer_);
        object_method(patcher_, gensym("vis"));
        // The window, its view and its toolbar come up on the message loop, so it has to run
        // before the first view is asked for.
        tessel::test::runFor(80);
        view_ = jpatcher_get_firstview(patcher_);
        ASSERT_NE(view_, nullptr);
        auto *v = tessel::patcherview::asView(view_);
        frame_ = v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr;
        ASSERT_NE(frame_, nullptr);
        tessel::test::runFor(40);
    }
    // The order matters. The owner is taken off the view before it is freed, so the view never
    // points at a dead object. The patcher goes before the mixer owner, and the loop runs in
    // between, so that toolbar items still closing down find the mixer owner alive.
    void TearDown() override {
        tessel::graphics::setPopupMenuTracker(nullptr);
        if (owner_) {
            if (view_) object_attr_setobj(view_, gensym("owner"), nullptr);
            object_free(owner_);
        }
        if (patcher_) object_free(patcher_);
        tessel::test::runFor(20);
        if (mixer_) object_free(mixer_);
    }
    PatcherToolbarItemComponent *item(const char *name) {
        return frame_->toolbar(PatcherFrameComponent::kBottom)->findItem(gensym(name));
    }
    // Gives null both when the toolbar has no such item and when the item hosts a component of
    // another class, so a test for non-null checks the class as well.
    template <class C> C *control(const char *name) {
        PatcherToolbarItemComponent *i = item(name);
        return i ? dynamic_cast<C *>(i->hostedComponent()) : nullptr;
    }
    // Sends a move, a press and a release through the window's peer, so JUCE itself decides which
    // component is hit, as with a real mouse. The point is the component's centre, turned from
    // screen to window coordinates.
    void click(juce::Component &c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
        juce::ComponentPeer *peer = c.getPeer();
        ASSERT_NE(peer, nullptr);
        const juce::Point<float> at = peer->globalToLocal(c.getScreenBounds().getCentre().toFloat());
        // Event times are made up and shared by all tests. Each click starts a second after the
        // last, so two clicks in a row are not joined into a double click, and the press lasts 50
        // ms.
        static juce::int64 clock = juce::Time::currentTimeMillis();
        clock += 1000;
        // The move and the release carry the keys without a mouse button; the press alone carries
        // the button. The global modifiers are set to match while the events are handled and put
        // back afterwards.
        const juce::ModifierKeys keys = mods.withoutMouseButtons();
        const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = keys;
        using Source = juce::MouseInputSource::InputSourceType;
        const float p = juce::MouseInputSource::defaultPressure, o = juce::MouseInputSource::defaultOrientation;
        peer->handleMouseEvent(Source::mouse, at, keys, p, o, clock);
        peer->handleMouseEvent(Source::mouse, at, mods, p, o, clock + 10);
        peer->handleMouseEvent(Source::mouse, at, keys, p, o, clock + 60);
        juce::ModifierKeys::currentModifiers = before;
        tessel::test::runFor(20);
    }
    t_object *patcher_ = nullptr, *view_ = nullptr, *owner_ = nullptr, *mixer_ = nullptr;
    PatcherFrameComponent *frame_ = nullptr;
};

// The answer the next popup gives, as an item number counted from 1. With 0 the menu is dismissed.
int chosenItem = 0;
juce::Rectangle<int> popupArea;
std::vector<std::string> offered;

// Takes the place of the real popup while it is installed as the tracker, so no menu waits for a
// user. It notes the labels offered, which lets a test tell whether a menu was opened at all, and
// returns the prepared choice at once.
int answerPopup(t_jpopupmenu *menu, juce::Rectangle<int> area) {
    popupArea = area;
    offered.clear();
    for (juce::PopupMenu::MenuItemIterator it(menu->menu); it.next();) offered.push_back(it.getItem().text.toStdString());
    return chosenItem;
}

TEST_F(ToolbarControls, EveryControlOfTheToolbarShowsItsComponent) {
    EXPECT_NE(control<ToolbarTitleComponent>("tbc_title"), nullptr);
    EXPECT_NE(control<ToolbarViewZoomMenuComponent>("tbc_zoom"), nullptr);
    EXPECT_NE(control<ToolbarTransportComponent>("tbc_transport"), nullptr);
    EXPECT_NE(control<ToolbarSearchBarComponent>("tbc_search"), nullptr);
    EXPECT_NE(control<ToolbarAutosavesnapshotComponent>("tbc_autosave"), nullptr);
    EXPECT_NE(control<ToolbarCalendarComponent>("tbc_calendar"), nullptr);
    tessel::test::saveSnapshot(*frame_->toolbar(PatcherFrameComponent::kBottom), "controls");
}

TEST_F(ToolbarControls, TheZoomMenuSetsTheViewsZoomAndFollowsIt) {
    auto *zoom = control<ToolbarViewZoomMenuComponent>("tbc_zoom");
    ASSERT_NE(zoom, nullptr);
    tessel::graphics::setPopupMenuTracker(answerPopup);
    chosenItem = 6; // "150%"
    click(*zoom);
    EXPECT_EQ(offered.size(), 9u);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(view_, gensym("zoomfactor")), 1.5);
    EXPECT_EQ(zoom->entries()[size_t(zoom->selected())].label, "150%");
    tessel::test::saveSnapshot(*frame_, "zoomed");

    // Set on the patcher and not through the menu, so the label can only change if the menu
    // listens to the zoom.
    object_attr_setfloat(patcher_, gensym("zoomfactor"), 2.0);
    tessel::test::runFor(20);
    EXPECT_EQ(zoom->entries()[size_t(zoom->selected())].label, "200%") << "the menu follows the view";
    object_attr_setfloat(patcher_, gensym("zoomfactor"), 1.1);
    tessel::test::runFor(20);
    EXPECT_EQ(zoom->entries()[size_t(zoom->selected())].label, "200%") << "no step of 110%: the label stays";

    offered.clear();
    // The press itself: a right click on the toolbar also offers its own
    // customise menu.
    zoom->mouseDown(mouseAt(*zoom, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(offered.empty()) << "a right click opens nothing";
    chosenItem = 0; // dismissed
    click(*zoom);
    // The label still says 200% while the view is at 1.1. Dismissing the menu must leave the real
    // zoom alone and not apply the step the label shows.
    EXPECT_DOUBLE_EQ(object_attr_getfloat(view_, gensym("zoomfactor")), 1.1);
}

TEST_F(ToolbarControls, TheTransportItemStartsAndStopsThePatchersTransport) {
    auto *transport = control<ToolbarTransportComponent>("tbc_transport");
    ASSERT_NE(transport, nullptr);
    t_itm *itm = itm_getfromarg(patcher_, gensym(""));
    ASSERT_NE(itm, nullptr);
    // The transport may already be running, so it is stopped first. Each click switches it over,
    // and the checks below depend on starting from a stop.
    itm_pause(itm);
    tessel::test::runFor(20);
    click(*transport, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ(itm_getstate(itm), 0) << "an Alt-click is not the item's";
    click(*transport);
    EXPECT_NE(itm_getstate(itm), 0) << "a click starts the transport";
    tessel::test::runFor(60);
    tessel::test::saveSnapshot(*transport, "running");
    click(*transport);
    EXPECT_EQ(itm_getstate(itm), 0) << "a second click stops it";
}

TEST_F(ToolbarControls, TheSearchFieldSearchesLiveOnlyWithAnOwnerThatSearches) {
    auto *search = control<ToolbarSearchBarComponent>("tbc_search");
    ASSERT_NE(search, nullptr);
    // The list is shared with the other tests, and the next check needs it empty.
    searches().clear();
    juce::TextEditor &editor = search->field().editor();
    editor.setText("no owner", true);
    tessel::test::runFor(20);
    EXPECT_TRUE(searches().empty()) << "without an owner typing does not search";

    owner_ = newClient();
    object_attr_setobj(view_, gensym("owner"), owner_);
    editor.setText("metro", true);
    tessel::test::runFor(20);
    EXPECT_EQ(searches(), std::vector<std::string>{"metro"}) << "each change searches";
    // The change to an empty text is announced, while the one to "line" is not. Other searches may
    // therefore come before the one from Return, so the check looks at the last entry and not at
    // the whole list.
    editor.setText("", true);
    editor.setText("line", false);
    tessel::test::runFor(20);
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_FALSE(searches().empty());
    EXPECT_EQ(searches().back(), "line") << "Return searches";
}

TEST_F(ToolbarControls, TheAutosaveBoxShowsAndSetsItsOwnersState) {
    owner_ = newClient();
    // Registered under a unique name before it becomes the view's owner, so that the box can
    // follow it and the notification further down has a registered sender. It is unregistered at
    // the end, before TearDown frees it.
    object_register(gensym("nobox"), symbol_unique(), owner_);
    // Set before the owner is attached, because the box reads the state when it gets a new owner.
    autosaveState = 1;
    object_attr_setobj(view_, gensym("owner"), owner_);
    tessel::test::runFor(20);
    auto *box = control<ToolbarAutosavesnapshotComponent>("tbc_autosave");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->button().getToggleState()) << "the new owner's state";
    click(box->button());
    EXPECT_EQ(autosaveState, 0) << "a click sets the owner's state";
    autosaveState = 1;
    object_notify(owner_, gensym("updateautosavesnapshotstate"), nullptr);
    // The message loop does not run between the notification and this check, so the box has to
    // update within the call itself.
    EXPECT_TRUE(box->button().getToggleState()) << "the owner's change is shown";
    object_unregister(owner_);
}

TEST_F(ToolbarControls, TheCloseButtonBoxTellsItsClientsOfEveryClick) {
    t_object *box = static_cast<t_object *>(
        newobject_sprintf(patcher_, "@tesselclass closebutton @patching_rect 20 20 13 13"));
    ASSERT_NE(box, nullptr);
    tessel::test::runFor(40);
    t_object *client = newClient();
    // Attaching makes the client hear the box's notifications. It is detached again before it is
    // freed, so the box does not notify a dead object.
    ASSERT_EQ(object_attach_byptr_register(client, box, gensym("box")), KERNEL_ERR_NONE);
    heard().clear();
    tessel::uikit::CloseButton *button = nullptr;
    // A std::function, because a lambda has to be able to call itself to walk down the component
    // tree.
    std::function<void(juce::Component &)> find = [&](juce::Component &c) {
        if (auto *b = dynamic_cast<tessel::uikit::CloseButton *>(&c)) button = b;
        for (auto *child : c.getChildren()) find(*child);
    };
    find(*frame_);
    ASSERT_NE(button, nullptr) << "the view shows the box's button";
    // JUCE delivers a triggered click through the message loop, so nothing is heard until the loop
    // has run. Just the "mousedown" entries are counted, as the box may send other messages too.
    button->triggerClick();
    tessel::test::runFor(20);
    EXPECT_EQ(std::count(heard().begin(), heard().end(), std::string("mousedown")), 1);
    object_detach_byptr(client, box);
    object_free(client);
}

TEST_F(ToolbarControls, TheAudioItemsMakeTheMixerObjectsAndSwitchAndMeterTheOutput) {
    auto *power = control<ToolbarAudioPowerComponent>("tbc_power");
    auto *meter = control<ToolbarMeterSliderComponent>("tbc_meter");
    ASSERT_NE(power, nullptr);
    ASSERT_NE(meter, nullptr);
    meter->refreshFromGain();
    EXPECT_EQ(meter->getValue(), 100) << "unity gain";
    // The order is part of what is checked: the gain control is made first, because the global
    // object is then told its name. The meter is connected last.
    const std::vector<std::string> made{"gaincontrol main.OutputGain",
                                        "global patcher main audiooutput Output gaincontrol main.OutputGain",
                                        "meter patcher main audiooutput Output"};
    // The toolbar may have been built more than once on the way: the last
    // build's item made these.
    ASSERT_GE(mixerCalls().size(), made.size());
    EXPECT_EQ(std::vector<std::string>(mixerCalls().end() - long(made.size()), mixerCalls().end()), made);

    auto *x = reinterpret_cast<t_toolbarmeterslider *>(meter->object());
    ASSERT_NE(x->meter, nullptr);
    auto *peaks = reinterpret_cast<AudioMeter *>(x->meter);
    // The peaks are in dB and written straight into the recording object, with count set to match.
    // A peak of 0.1 dB is above 0 dB, so the level is 104 and not 100.
    peaks->count = 1;
    peaks->peaks[0] = 0.1;
    meter->readMeter();
    EXPECT_EQ(meter->level(0), 104);
    EXPECT_EQ(meter->level(1), 0) << "one value: the second channel is silent";

    // Changed on the gain control and read from the slider with no message loop in between, so the
    // slider has to follow at once. The Alt-click then checks the other direction, from the slider
    // back to the gain control.
    object_attr_setfloat(x->gaincontrol, gensym("gain"), 0.0);
    EXPECT_EQ(meter->getValue(), 0) << "the knob follows the gain control";
    meter->mouseDown(mouseAt(*meter, {5.0f, 5.0f}, juce::ModifierKeys::altModifier));
    EXPECT_EQ(meter->getValue(), 100) << "Alt-click sets unity";
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x->gaincontrol, gensym("gain")), 1.0);

    mixerCalls().clear();
    power->mouseDown(mouseAt(*power, {5.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(mixerCalls().empty()) << "a right click is not the item's";
    // Starts as true so that the false expected below can only have been written by stateColour.
    bool on = true;
    power->stateColour(on);
    EXPECT_FALSE(on);
    click(*power);
    EXPECT_EQ(mixerCalls(), std::vector<std::string>{"audiopower 1"});
    EXPECT_EQ(power->stateColour(on), tessel::inspector::toolbarNamedColour("audiocolor"));
    EXPECT_TRUE(on);
    // Isolating the patcher changes the colour alone; the power stays on, so the next click still
    // switches it off.
    object_attr_setlong(patcher_, gensym("isolateaudio"), 1);
    EXPECT_EQ(power->stateColour(on), tessel::inspector::toolbarNamedColour("local_audiocolor"))
        << "an isolated patcher's audio in its own colour";
    tessel::test::saveSnapshot(*frame_->toolbar(PatcherFrameComponent::kBottom), "audio");
    click(*power);
    EXPECT_EQ(mixerCalls().back(), "audiopower 0");
}

} // namespace
