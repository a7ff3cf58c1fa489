// Break mode on a real cord with trace mode on (set through the trace state
// the outlet path reads): the message waits in the nested loop of the
// application object, undelivered, while the Watchpoints window refuses to
// remove a watchpoint, the step commands are enabled and a quit is refused;
// a task of that loop ends the stop and the message is then delivered once.
// Freeing the last watchpoint while stopped ends the stop, lets the message
// complete and then ends trace mode, giving back its overdrive lock.
#include <gtest/gtest.h>

#include <string>

#include "app/app_commands.h"
#include "app/application_object.h"
#include "app/quit.h"
#include "app/state_messages.h"
#include "app/tessel_object.h"
#include "app/trace_mode.h"
#include "graphics/gui_support.h"
#include "patcher/cords/patchline_record.h"
#include "support/console_capture.h"
#include "support/patcher_json.h"
#include "tessel/app/main.h"
#include "tessel/app/trace.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::app::traceState;

// What the task run inside the stop saw.
struct SeenWhileStopped {
    bool ran = false;
    int paused = -1, held = -1;
    bool delivered = true;
    bool inStack = false;
    t_atom_long breakpoint = -1; // of the newest node of the stack
    t_symbol *selector = nullptr;
    std::string removeEnabled;
    bool quitRefused = false;
    bool pulsing = false;
    std::string stepCommands; // "tracestep", "tracecontinue", "traceabort" enabled
};

class BreakMode : public ::testing::Test {
protected:
    void SetUp() override {
        TESSEL_REQUIRE_DISPLAY();
        main_createappobject();
        ASSERT_NE(gensym("tesselapplication")->s_thing, nullptr);
        // a -> print, in break mode (number 1), and c -> d watched (number 2)
        // unless the test asks for the break alone.
        const std::string box = R"(", "tesselclass": "newobj", "patching_rect": [20.0, 20.0, 60.0, 22.0], )";
        patcher_ = tessel::test::patcherOfJsonText(
            R"({"patcher": {"rect": [0, 0, 400, 300], "boxes": [)"
            R"({"box": {"id": "a)" + box + R"("text": "t b", "numinlets": 1, "numoutlets": 1}},)"
            R"({"box": {"id": "p)" + box + R"("text": "print tap", "numinlets": 1, "numoutlets": 0}},)"
            R"({"box": {"id": "c)" + box + R"("text": "t b", "numinlets": 1, "numoutlets": 1}},)"
            R"({"box": {"id": "d)" + box + R"("text": "t b", "numinlets": 1, "numoutlets": 1}}],)"
            R"( "lines": [{"patchline": {"source": ["a", 0], "destination": ["p", 0], "watchpoint_id": 1, "watchpoint_flags": 2}},)"
            R"( {"patchline": {"source": ["c", 0], "destination": ["d", 0], "watchpoint_id": 2, "watchpoint_flags": 1}}]}})");
        ASSERT_NE(patcher_, nullptr);
        window_ = tessel::test::patcherOfJsonText(R"({"patcher": {"rect": [0, 0, 380, 400], "boxes": [], "lines": []}})");
        ASSERT_NE(window_, nullptr);
        t_dictionary *d = dictionary_sprintf("@tesselclass tapviewer @patching_rect 0. 0. 380. 400. @rowheight 21.");
        t_dictionary *entry = dictionary_new();
        dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(d));
        listbox_ = newobject_fromdictionary(window_, entry);
        object_free(entry);
        ASSERT_NE(listbox_, nullptr);
        task_ = qelem_new(this, reinterpret_cast<method>(+[](BreakMode *x) { x->whileStopped(); }));
        seen_ = {};
    }
    void TearDown() override {
        if (task_) qelem_free(task_);
        if (window_) object_free(window_);
        if (patcher_) object_free(patcher_);
        traceState() = {};
        while (tessel::app::overdriveLockCount() > 0) tessel::app::tessel_unlockoverdrive(tessel::app::tesselObject(), 0);
        tessel::app::freeApplicationObject();
    }

    t_object *object(const char *id) { return jbox_get_object(jpatcher_getboxbyid(patcher_, gensym(id))); }
    t_object *cordFrom(const char *id) {
        for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == jpatcher_getboxbyid(patcher_, gensym(id))) return l;
        return nullptr;
    }
    static bool pulsing(t_object *cord) {
        const t_cord *c = tessel::patcher::asCord(cord);
        return c && c->pulsate;
    }
    // The row menu's enabled items of the break watchpoint's row (the
    // first: number 1); item 0 is "Remove Watchpoint".
    std::string rowMenu() {
        auto *dv = static_cast<t_jdataview *>(object_attr_getobj(listbox_, gensym("dv")));
        t_jdataview_section *s = dv ? jdataview_getnthsection(dv, 0) : nullptr;
        if (!s || jdataview_section_getnumrows(s) == 0) return "";
        t_atom items[16];
        t_atom_long count = 16, current = -1;
        char *on = nullptr;
        object_method(listbox_, gensym("getcellmenu"), gensym("number"), jdataview_section_getnthrow(s, 0), &count,
                      items, &on, &current);
        std::string flags;
        for (t_atom_long i = 0; on && i < count; ++i) flags += on[i] ? '1' : '0';
        sysmem_freeptr(on);
        return flags;
    }

    void whileStopped() {
        seen_.ran = true;
        seen_.paused = traceState().paused;
        seen_.held = trace_isheld();
        seen_.delivered = deliveries() > 0;
        seen_.inStack = msg_stack_contains(object("p")) != 0;
        if (auto *top = static_cast<t_object *>(object_method(msg_stack_current(), gensym("getstacktop")))) {
            seen_.breakpoint = object_attr_getlong(top, gensym("breakpoint"));
            seen_.selector = object_attr_getsym(top, gensym("messagesym"));
        }
        seen_.removeEnabled = rowMenu().substr(0, 1);
        seen_.pulsing = pulsing(cordFrom("a"));
        for (const char *command : {"tracestep", "tracecontinue", "traceabort"})
            seen_.stepCommands += tessel::app::tessel_updatecommand(tessel::app::tesselObject(), gensym(command)) ? '1' : '0';
        application_tryquit();
        seen_.quitRefused = console_->mentions("Quitting is not possible now") &&
                            object_attr_getlong(tessel::app::tesselObject(), gensym("quitting")) == 0;
        if (endByFreeing_) {
            object_method(cordFrom("c"), gensym("removewiretap"));
            object_method(cordFrom("a"), gensym("removewiretap"));
        } else {
            // What a continue command does: it ends the nested loop.
            object_method(gensym("tesselapplication")->s_thing, gensym("quit"), reinterpret_cast<void *>(0));
        }
    }
    // Sends 7 from a, the task set to run inside the stop.
    void sendThroughTheBreak() {
        qelem_set(task_);
        outlet_int(outlet_nth(object("a"), 0), 7);
    }
    int deliveries() const {
        int n = 0;
        for (const std::string &t : console_->texts()) n += t == "7"; // what the print box posts
        return n;
    }

    t_object *patcher_ = nullptr, *window_ = nullptr, *listbox_ = nullptr;
    t_qelem *task_ = nullptr;
    SeenWhileStopped seen_;
    bool endByFreeing_ = false;
    std::unique_ptr<tessel::test::ConsoleCapture> console_ = std::make_unique<tessel::test::ConsoleCapture>();
};

TEST_F(BreakMode, AMessageWaitsInTheNestedLoopUntilItIsQuitThenIsDeliveredOnce) {
    traceState().on = 1;
    EXPECT_EQ(rowMenu().substr(0, 1), "1") << "removable while nothing is held";
    sendThroughTheBreak();
    ASSERT_TRUE(seen_.ran) << "the stop runs the main thread's tasks";
    EXPECT_EQ(seen_.paused, 1);
    EXPECT_EQ(seen_.held, 1);
    EXPECT_FALSE(seen_.delivered) << "not delivered while stopped";
    EXPECT_TRUE(seen_.inStack) << "the stopped message stands in the message stack";
    EXPECT_EQ(seen_.breakpoint, 1) << "with its watchpoint's number";
    EXPECT_EQ(seen_.selector, gensym("int"));
    EXPECT_EQ(seen_.removeEnabled, "0") << "\"Remove Watchpoint\" is disabled while held";
    EXPECT_TRUE(seen_.quitRefused);
    EXPECT_EQ(seen_.stepCommands, "111") << "the step commands are enabled while held";
    EXPECT_EQ(tessel::app::tessel_updatecommand(tessel::app::tesselObject(), gensym("tracecontinue")), 0);
    EXPECT_EQ(deliveries(), 1);
    EXPECT_EQ(traceState().paused, 0);
    EXPECT_EQ(traceState().on, 1) << "a continue leaves trace mode on";
    EXPECT_EQ(msg_stack_contains(object("p")), 0) << "the stack is empty once the message returned";
    EXPECT_TRUE(seen_.pulsing) << "the stopped cord pulses";
    EXPECT_FALSE(pulsing(cordFrom("a"))) << "and stops once the message passed";
}

TEST_F(BreakMode, WithTraceModeOffABreakStopsNothing) {
    qelem_set(task_);
    outlet_int(outlet_nth(object("a"), 0), 7);
    EXPECT_FALSE(seen_.ran);
    EXPECT_EQ(deliveries(), 1);

}

TEST_F(BreakMode, FreeingTheLastWatchpointWhileStoppedEndsTraceModeOnceTheMessageIsDone) {
    // Trace mode as it starts: on, holding overdrive through one lock.
    object_attr_setlong(tessel::app::tesselObject(), gensym("overdrive"), 0);
    tessel::app::tessel_lockoverdrive(tessel::app::tesselObject(), 1);
    traceState().on = 1;
    endByFreeing_ = true;
    sendThroughTheBreak();
    ASSERT_TRUE(seen_.ran);
    EXPECT_FALSE(seen_.delivered);
    EXPECT_EQ(deliveries(), 1) << "the stopped message completes";
    EXPECT_EQ(traceState().on, 0);
    EXPECT_EQ(traceState().endPending, 0);
    EXPECT_EQ(traceState().paused, 0);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 0);
    EXPECT_EQ(object_attr_getlong(tessel::app::tesselObject(), gensym("overdrive")), 0) << "restored";
}

} // namespace
