// The web control box in a patcher's window on the test display, through
// the recording engine: "tessel:" and "tesselmessage:" addresses are caught
// before anything loads, the history and the page's title come out of the
// box, find and edit reach the engine's view, the page shows only while
// the view is locked and follows the visible canvas when asked; on the none
// road the message stands in the page's place and find and edit are
// disabled.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "browser/web_control.h"
#include "files/path_table.h"
#include "browser/web_control_component.h"
#include "media/web/recording_engine.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::browser::t_webcontrol;
using tessel::browser::WebControlComponent;
using tessel::media::web::RecordingView;
using tessel::media::web::selectBrowserEngine;

// Drives a webcontrol box in a real patcher window and compares two records: webControlHeard, the
// text of what left the box's outlet, and the recording view's log of what the engine was asked to
// do. SetUp picks the engine first, then builds the patcher, the box and a sink on its outlet, and
// shows the window. The tests act through send() or by raising events on the view as a page would.
// The heard list is shared by the tests in the process, so it is cleared before a part that
// counts. A derived fixture swaps only the engine's name and runs the same setup.
bool webControlOnDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// Hears the box's outlet.
struct WebControlSink {
    // The header is the first member, so the pointer from object_alloc serves both as a t_object
    // and as a WebControlSink.
    t_object ob;
};
t_class *webControlSinkClass = nullptr;
// Global because the sink's method is handed only the sink, not the fixture. It grows until SetUp
// or a test clears it.
std::vector<std::string> webControlHeard;

// Puts a space before each atom rather than between them, so the result can be appended straight
// to a selector: the atoms set, 3 and 0.5 give " set 3 0.5", and no atoms give an empty string
// with no trailing space.
std::string webControlAtoms(long n, const t_atom *av) {
    std::string s;
    for (long i = 0; i < n; ++i) {
        s += " ";
        if (atom_gettype(av + i) == ATOMTYPE_LONG) s += std::to_string(atom_getlong(av + i));
        else if (atom_gettype(av + i) == ATOMTYPE_FLOAT) s += juce::String(atom_getfloat(av + i)).toStdString();
        else s += atom_getsym(av + i)->s_name;
    }
    return s;
}

void *webControlSinkNew() { return object_alloc(webControlSinkClass); }
void webControlSinkAnything(WebControlSink *, t_symbol *s, long ac, t_atom *av) {
    webControlHeard.push_back(s->s_name + webControlAtoms(ac, av));
}

// SetUp calls this for each test, but the class outlives them all; the stored pointer keeps it
// from being registered twice.
void registerWebControlSink() {
    if (webControlSinkClass) return;
    t_class *c = class_new("webcontroltest_sink", reinterpret_cast<method>(webControlSinkNew), nullptr,
                           int32_t(sizeof(WebControlSink)), nullptr, 0);
    // ATOMTYPE_GIMME matches the method's signature of selector, count and atoms, so one method
    // can log messages of differing shapes.
    class_addmethod(c, reinterpret_cast<method>(webControlSinkAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    webControlSinkClass = c;
}

class WebControl : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns from SetUp and the test body is not run, but TearDown still is. That
        // is why the object pointers start out null and are tested before they are freed.
        if (!webControlOnDisplay()) GTEST_SKIP() << "no display to show the patcher on";
        // A virtual call works here because SetUp runs after construction, so a derived fixture's
        // engine name is the one used. The choice is made before the box exists.
        ASSERT_TRUE(selectBrowserEngine(engine()));
        registerWebControlSink();
        webControlHeard.clear();
        ASSERT_TRUE(folder_.made());
        folder_.write("page.html", "<title>t</title>");
        ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, folder_.path().c_str(), 0), 0);
        // The id is kept so that TearDown can take the folder off the search path again.
        path_ = tessel::files::pathTableAdd(folder_.path().string());
        // A page inside the folder just put on the search path; the scheme test uses its address
        // as the trusted page.
        trusted_ = "file://" + folder_.file("page.html");
        patcher_ = tessel::test::patcherWithSettings("@defrect 40 40 500 400 @title web");
        ASSERT_NE(patcher_, nullptr);
        box_ = newobject_sprintf(patcher_, "@tesselclass webcontrol @patching_rect 10 10 300 200");
        ASSERT_NE(box_, nullptr);
        sink_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("webcontroltest_sink")));
        // The sink is joined directly to the box's outlet and is not a box in the patcher, so no
        // cord shows it and the patcher does not own it.
        outlet_add(static_cast<t_outlet *>(reinterpret_cast<t_webcontrol *>(box_)->outlet), sink_);
        object_method(patcher_, gensym("vis"));
        // Showing the window leaves work on the queue; it is run before the view and its component
        // are looked up.
        tessel::test::drainQueue();
        view_ = jpatcher_get_firstview(patcher_);
        ASSERT_NE(view_, nullptr);
        const auto &shown = reinterpret_cast<t_webcontrol *>(box_)->parts->components;
        ASSERT_EQ(shown.size(), 1u) << "one component for the one view";
        component_ = shown.front();
        ASSERT_EQ(component_->view(), view_);
    }
    // The patcher goes first, while the sink is still alive, because the box's outlet points to
    // the sink for as long as the box exists. The engine choice is not held by the fixture, so it
    // is put back to "none" for whatever test runs next.
    void TearDown() override {
        if (patcher_) object_free(patcher_);
        if (sink_) object_free(sink_);
        path_removepath(path_);
        selectBrowserEngine("none");
    }
    virtual const char *engine() const { return "recording"; }

    // Sends the text as a single symbol atom, whatever spaces or digits it has, or no atoms at all
    // when text is null. The selector's result is not looked at.
    void send(const char *selector, const char *text = nullptr) {
        t_atom a;
        if (text) atom_setsym(&a, gensym(text));
        object_method_typed(box_, gensym(selector), text ? 1 : 0, text ? &a : nullptr, nullptr);
    }
    // The latest view in the engine's list, or null while there is none, as before the first page
    // has loaded. Callers that go on to use it check for null or load a page first.
    RecordingView *view() { return RecordingView::views().empty() ? nullptr : RecordingView::views().back(); }
    std::vector<std::string> loads() {
        std::vector<std::string> out;
        if (RecordingView *v = view())
            for (const std::string &line : v->log())
                if (line.rfind("load ", 0) == 0) out.push_back(line.substr(5));
        return out;
    }
    // The box answers by writing through the pointer. The starting value 2 is neither yes nor no,
    // so a selector that writes nothing reads as disabled instead of passing on stray memory.
    bool enabled(const char *selector) {
        char answer = 2;
        object_method(box_, gensym(selector), &answer);
        return answer == 1;
    }
    // The flag travels as a pointer-sized argument because object_method takes untyped arguments.
    // The queue is drained so that the component's visibility can be checked as soon as this
    // returns.
    void lock(bool locked) {
        object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(locked ? 1 : 0)));
        tessel::test::drainQueue();
    }

    tessel::test::TempFolder folder_{"webcontrol"};
    t_pathid path_ = 0;
    std::string trusted_;
    t_object *patcher_ = nullptr, *box_ = nullptr, *sink_ = nullptr, *view_ = nullptr;
    // Borrowed from the box's parts; the fixture never deletes it.
    WebControlComponent *component_ = nullptr;
};

TEST_F(WebControl, SchemeAddressesAreCaughtBeforeLoading) {
    // A null heard means that the outlet must stay silent. The rows differ in two independent
    // results, what comes out and whether the engine loads, and the last row is the one where both
    // happen.
    struct Case {
        const char *address, *heard;
        bool loaded;
    } const cases[] = {
        {"tesselmessage:play", "tesselmessage play", false},
        {"tesselmessage:set/3/0.5", "tesselmessage set 3 0.5", false},
        {"tesselmessage:a", nullptr, false}, // one byte after the colon sends nothing
        {"tessel:/quit", nullptr, false},    // to `tessel`, which a page may not ask to quit
        {"file:///tmp/page.html", "url file:///tmp/page.html", true},
    };
    for (const Case &c : cases) {
        webControlHeard.clear();
        // The view's log keeps growing, so each row is judged by the difference. The four caught
        // addresses add 0 loads, and the file address adds 1.
        const size_t before = loads().size();
        // Made before the send, so that it captures what the box posts while handling the address.
        tessel::test::ConsoleCapture console;
        send("read", c.address);
        EXPECT_EQ(webControlHeard, c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{})
            << c.address;
        EXPECT_EQ(loads().size() - before, c.loaded ? 1u : 0u) << c.address;
        if (std::string(c.address) == "tessel:/quit") {
            EXPECT_TRUE(console.mentions("a page may not send \"quit\" to tessel"));
        }
    }
    // A link clicked in a trusted page is caught the same way; an untrusted
    // page reaches nothing.
    ASSERT_NE(view(), nullptr);
    webControlHeard.clear();
    // The first argument is the page that asks and the second is the address it asks for. Both
    // requests are made before the check, so the single expected line shows that the first got
    // through and the second added nothing.
    view()->events().schemeRequested(trusted_, "tesselmessage:stop/1");
    view()->events().schemeRequested("https://example.com/", "tesselmessage:evil");
    EXPECT_EQ(webControlHeard, std::vector<std::string>{"tesselmessage stop 1"});
}

// The two reads make a history of a and b. Back loads a again and the first forward loads b again;
// the second forward is already at the end and must add neither a load nor an outlet message,
// which leaves four of each besides the title.
TEST_F(WebControl, TheHistoryAndTheTitleComeOutOfTheBox) {
    send("read", "file:///a.html");
    send("read", "file:///b.html");
    ASSERT_NE(view(), nullptr);
    // Raised between the second read and the step back, which fixes the title's place as third in
    // the expected output.
    view()->events().titleChanged("Page B");
    send("back");
    send("forward");
    send("forward"); // past the end: nothing
    EXPECT_EQ(loads(), (std::vector<std::string>{"file:///a.html", "file:///b.html", "file:///a.html", "file:///b.html"}));
    EXPECT_EQ(webControlHeard, (std::vector<std::string>{"url file:///a.html", "url file:///b.html", "title Page B",
                                                         "url file:///a.html", "url file:///b.html"}));
    // The attribute follows the moves through the history and ends on the page that is current.
    EXPECT_EQ(object_attr_getsym(box_, gensym("url")), gensym("file:///b.html"));
}

TEST_F(WebControl, FindAndEditReachTheEnginesView) {
    EXPECT_FALSE(enabled("cancopy")) << "no view before the first page";
    send("read", "file:///a.html");
    for (const char *selector : {"canselectall", "cancut", "cancopy", "canpaste"}) EXPECT_TRUE(enabled(selector)) << selector;
    // A find with a word starts a new search. Without one it repeats the last word as "next", and
    // findprevious keeps that word but turns the direction, as the expected lines show.
    send("findnext", "word");
    send("findnext");
    send("findprevious");
    send("copy");
    send("selectall");
    // Called directly rather than through send(), because this selector takes the view as its
    // argument and not a symbol atom.
    object_method(box_, gensym("bpaste"), view_);
    std::vector<std::string> asked;
    // The same log also holds the load of the page, so only the find and edit lines are kept for
    // the comparison.
    for (const std::string &line : view()->log())
        if (line.rfind("find ", 0) == 0 || line.rfind("edit ", 0) == 0) asked.push_back(line);
    EXPECT_EQ(asked, (std::vector<std::string>{"find word forward new", "find word forward next",
                                               "find word backward next", "edit copy", "edit selectall",
                                               "edit paste"}));
}

TEST_F(WebControl, ThePageShowsWhileTheViewIsLockedAndFillsTheVisibleCanvas) {
    lock(false);
    EXPECT_FALSE(component_->isVisible());
    lock(true);
    EXPECT_TRUE(component_->isVisible());
    lock(false);
    EXPECT_FALSE(component_->isVisible());

    // Filling: the box reaches the visible canvas's right and bottom edges
    // less the insets, but never below 80 by 60.
    t_atom inset[2];
    // The horizontal inset comes first and the vertical one second; the two differ so that a swap
    // would show in the sizes below.
    atom_setfloat(inset, 10);
    atom_setfloat(inset + 1, 20);
    object_attr_setvalueof(box_, gensym("inset"), 2, inset);
    t_rect visible{};
    object_method(view_, gensym("getvisiblecanvasrect"), &visible);
    // Starts 20 short of the right edge and 10 short of the bottom. Less the insets that leaves 20
    // - 10 = 10 across and 10 - 20 = -10 down, both under the minimum, so 80 by 60 is expected.
    t_rect far{visible.x + visible.width - 20, visible.y + visible.height - 10, 50, 50};
    jbox_set_patching_rect(box_, &far);
    object_attr_setlong(box_, gensym("fillview"), 1);
    tessel::browser::webcontrol_place(reinterpret_cast<t_webcontrol *>(box_));
    t_rect r{};
    jbox_get_patching_rect(box_, &r);
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(r.height, 60);
    // From 10, 10 there is room to fill. The size is the canvas edge less the box's own position
    // and the inset: a visible canvas of 500 by 400 at the origin would give 480 by 370.
    t_rect near{10, 10, 50, 50};
    jbox_set_patching_rect(box_, &near);
    tessel::browser::webcontrol_place(reinterpret_cast<t_webcontrol *>(box_));
    jbox_get_patching_rect(box_, &r);
    EXPECT_EQ(r.width, visible.x + visible.width - 10 - 10);
    EXPECT_EQ(r.height, visible.y + visible.height - 10 - 20);
}

// The none road: no engine view is made; the component shows the message
// and every find and edit command is disabled.
class WebControlWithoutEngine : public WebControl {
    // SetUp asks for this name, so the override is all it takes to run the whole setup without an
    // engine.
    const char *engine() const override { return "none"; }
};

TEST_F(WebControlWithoutEngine, TheMessageStandsInThePagesPlaceAndFindAndEditAreDisabled) {
    lock(true);
    send("read", "file:///a.html");
    EXPECT_FALSE(component_->hasControl());
    EXPECT_EQ(component_->address(), "file:///a.html") << "the message names the address";
    for (const char *selector : {"canselectall", "cancut", "cancopy", "canpaste"}) EXPECT_FALSE(enabled(selector)) << selector;
    // Starts at 2 so that the check for 0 passes only if the box really wrote an answer; enabled()
    // would take silence for a no.
    int32_t showFind = 2;
    object_method(box_, gensym("showfind"), &showFind);
    EXPECT_EQ(showFind, 0) << "Edit > Find opens no find bar for the page";
    send("findnext", "word"); // nothing to search, and no harm
    send("copy");
    // The component is painted into an image of its own, so the check does not depend on what the
    // screen shows. A transparent pixel at 5, 5 would mean that nothing was painted there.
    juce::Image shown = component_->createComponentSnapshot(component_->getLocalBounds());
    EXPECT_NE(shown.getPixelAt(5, 5), juce::Colours::transparentBlack) << "the message's background is drawn";
    // A caught address still reaches the patch.
    webControlHeard.clear();
    // Catching an address needs no engine view, so the message must come out here just as it does
    // with the recording engine.
    send("read", "tesselmessage:play");
    EXPECT_EQ(webControlHeard, std::vector<std::string>{"tesselmessage play"});
}

} // namespace
