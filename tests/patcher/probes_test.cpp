// Cord probes, watchpoints and animations, with a source object that
// answers the signal probe messages and a stand-in watchpoint class.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "object/liveness.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/cords/probes.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/event_context.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/probes.h"

using namespace tessel::test;
using tessel::patcher::asCord;
using tessel::patcher::asPatcher;

namespace {

// The probe methods below write their names here in the order they are called. The fixture empties
// it before each test, so a test can compare the whole sequence and also see when nothing was
// asked.
std::vector<std::string> probeCalls;

// An object with one signal outlet that takes signals; "probe_quiet"
// answers no value.
struct Source {
    // Shared by all three classes. The outlet is kept in the struct so that tests can connect it
    // to an inlet by hand, and the obex field is where the class is told to keep the object's
    // obex.
    t_object ob;
    void *obex;
    t_outlet *out;
};
// sourceClass doubles as the sign that registration has been done.
t_class *sourceClass = nullptr, *quietClass = nullptr, *muteClass = nullptr;
// One constructor serves the three classes, so it must pick the class from the name it was called
// by; a name that is neither quiet nor mute gives sourceClass. The outlet's type, "signal", is the
// prefix of the probe messages.
void *sourceNew(t_symbol *s, t_atom_long, t_atom *) {
    auto *x = static_cast<Source *>(object_alloc(s == gensym("probe_quiet") ? quietClass
                                                 : s == gensym("probe_mute")  ? muteClass
                                                                              : sourceClass));
    x->out = outlet_new_sym(x, gensym("signal"));
    return x;
}
void *startProbe(Source *) {
    probeCalls.push_back("signal_startprobe");
    return nullptr;
}
void *endProbe(Source *) {
    probeCalls.push_back("signal_endprobe");
    return nullptr;
}
void *signalIn(Source *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
// Hands over one atom, 0.5, in memory it allocates. Whoever asked has to free it, as the fixture's
// probeValue does. The index is logged so that tests can check which one was asked for.
void *probeValue(Source *, t_atom_long, t_atom_long index, t_atom_long *status, t_atom_long *count, t_atom **atoms) {
    probeCalls.push_back("signal_probevalue " + std::to_string(index));
    *atoms = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    atom_setfloat(*atoms, 0.5);
    *count = 1;
    *status = 0;
    return nullptr;
}

void registerProbeClasses() {
    if (sourceClass) return;
    // "probe_mute" answers none of the probe messages.
    for (const char *name : {"probe_src", "probe_quiet", "probe_mute"}) {
        const std::string n = name;
        t_class *c = class_new(name, reinterpret_cast<method>(sourceNew), nullptr, int32_t(sizeof(Source)), nullptr,
                               ATOMTYPE_GIMME, 0);
        // The obex sits in a field of the struct, so the class has to be told its offset.
        class_obexoffset_set(c, int32_t(offsetof(Source, obex)));
        // The three classes differ in what they answer: probe_src takes start, end and value,
        // probe_quiet takes start and end but gives no value, and probe_mute takes none of them.
        // All three take "signal".
        if (n != "probe_mute") {
            class_addmethod(c, reinterpret_cast<method>(startProbe), "signal_startprobe", ATOMTYPE_CANT, 0);
            class_addmethod(c, reinterpret_cast<method>(endProbe), "signal_endprobe", ATOMTYPE_CANT, 0);
        }
        class_addmethod(c, reinterpret_cast<method>(signalIn), "signal", ATOMTYPE_GIMME, 0);
        if (n == "probe_src")
            class_addmethod(c, reinterpret_cast<method>(probeValue), "signal_probevalue", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), c);
        (n == "probe_src" ? sourceClass : n == "probe_quiet" ? quietClass : muteClass) = c;
    }
}

// Direct probeCalls with a floating-point argument go through the method itself.
void showprobe(t_object *cord, double value, char *show) {
    // The method is cast to its real signature so that the double is passed as a double. The call
    // through object_method, used elsewhere in this file, passes pointer-sized arguments.
    auto fn = reinterpret_cast<void *(*)(t_object *, double, char *)>(object_getmethod(cord, gensym("showprobe")));
    fn(cord, value, show);
}
void animate(t_object *cord, void *record, double progress, int32_t done) {
    // done is a flag beside progress, not worked out from it: the retraction test passes 0 to keep
    // the cord and 1 to end it.
    auto fn = reinterpret_cast<void *(*)(t_object *, void *, double, int32_t)>(object_getmethod(cord, gensym("animate")));
    fn(cord, record, progress, done);
}

// A subpatcher whose cord starts at a relay: the relay's outlet forwards
// what reaches the inlet tied to it, as a subpatcher inlet does. The
// feeders are added to the tied inlet by the test; release() unties it.
struct RelayedCord {
    t_object *cord = nullptr;
    t_outlet *relay = nullptr;
    t_inlet *tied = nullptr;
    // Makes the relay pass on what reaches the tied inlet. It is a separate step so that a test
    // can connect the feeders first.
    void forward() {
        relay->flags |= tessel::kernel::kOutletForwarding;
        relay->forwardSource = tied;
    }
    // Undoes forward(). Tests call it before they remove the feeders, so the relay no longer
    // points at the inlet while its connections are taken apart.
    void release() {
        relay->flags &= uint8_t(~tessel::kernel::kOutletForwarding);
        relay->forwardSource = nullptr;
    }
};

// Fixture for probes, watchpoints and animations. Its helpers build small patchers and reach the
// first cord's record directly, because much of what is checked, such as counters and ids, is held
// in that record.
class Probes : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        registerProbeClasses();
        probeCalls.clear();
    }
    t_object *firstCord(t_object *p) { return static_cast<t_object *>(linklist_getindex(asPatcher(p)->lines, 0)); }
    RelayedCord relayedCord() {
        t_object *inner = make(patcherJson({boxJson("in", "ptest_ui", 0, 0), objectBoxJson("b", "probe_quiet", 0, 80)},
                                           {cordJson("in", 0, "b", 0)}));
        RelayedCord r;
        r.cord = firstCord(inner);
        // The cord's own source outlet plays the relay, so a probe of this cord meets the
        // forwarding that forward() sets up. Without an outlet the result comes back with tied
        // still null, which is why callers assert relay before going on.
        r.relay = asCord(r.cord)->outlet;
        if (!r.relay) return r;
        r.tied = inlet_new_sym(jpatcher_getboxbyid(inner, gensym("in")), r.relay, nullptr, nullptr);
        r.tied->flags |= tessel::kernel::kInletForwarding;
        return r;
    }
    // The destination is a probe_quiet object, so in these patchers an answer with a value can
    // only come from the source of class cls.
    t_object *sourceToUi(const char *cls) {
        return make(patcherJson({objectBoxJson("s", cls, 0, 0), objectBoxJson("d", "probe_quiet", 0, 80)},
                                {cordJson("s", 0, "d", 0)}));
    }
    // Returns how many values the cord reported. The count starts at -1, so a reported 0 can be
    // told from no report at all. The atoms belong to the caller and are freed here; their
    // contents are not checked.
    t_atom_long probeValue(t_object *cord) {
        t_atom_long count = -1;
        t_atom *atoms = nullptr;
        object_method(cord, gensym("getprobevalue"), nullptr, &count, &atoms);
        sysmem_freeptr(atoms);
        return count;
    }
};

} // namespace

TEST_F(Probes, ProbeMessagesAreNamedAfterTheOutletTypeAndFallBackWithoutAnAnswer) {
    t_object *cord = firstCord(sourceToUi("probe_src"));
    // 5 is neither of the two answers, 0 and -1, so a method that leaves the result alone would be
    // noticed.
    int32_t result = 5;
    object_method(cord, gensym("startprobe"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(probeValue(cord), 1);
    object_method(cord, gensym("endprobe"));
    object_method(cord, gensym("endprobe"));
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"signal_startprobe", "signal_probevalue 0", "signal_endprobe"}))
        << "a second endprobe does nothing";
    EXPECT_TRUE(jpatchline_carriestype(cord, gensym("signal")));
    EXPECT_FALSE(jpatchline_carriestype(cord, gensym("int")));

    t_object *quiet = firstCord(sourceToUi("probe_quiet"));
    EXPECT_EQ(probeValue(quiet), 0) << "no signal_probevalue: count 0";
    t_object *untyped = firstCord(make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 80)},
                                                   {cordJson("a", 0, "b", 0)})));
    result = 5;
    object_method(untyped, gensym("startprobe"), &result);
    // A ptest_ui source gives no answer to the probe, which the cord reports as -1.
    EXPECT_EQ(result, -1);
}

TEST_F(Probes, ASourceWithoutTheProbeMessagesAnswersNone) {
    t_object *cord = firstCord(sourceToUi("probe_mute"));
    int32_t result = 5;
    object_method(cord, gensym("startprobe"), &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(probeValue(cord), 0);
    object_method(cord, gensym("endprobe"));
    // No probe was started, so ending one sends nothing to the source.
    EXPECT_TRUE(probeCalls.empty());
    // The type comes from the outlet, not from the source's methods, so a cord can carry signals
    // without being open to probes.
    EXPECT_TRUE(jpatchline_carriestype(cord, gensym("signal")));
}

TEST_F(Probes, AProbeThroughASubpatcherInletAsksTheFirstFeederThatAnswers) {
    // Two objects feed the inlet the relay is tied to; only the second
    // answers the probe messages.
    t_object *outer = make(patcherJson({objectBoxJson("m", "probe_mute", 0, 0), objectBoxJson("s", "probe_src", 100, 0)}, {}));
    auto *mute = reinterpret_cast<Source *>(jbox_get_object(jpatcher_getboxbyid(outer, gensym("m"))));
    auto *src = reinterpret_cast<Source *>(jbox_get_object(jpatcher_getboxbyid(outer, gensym("s"))));
    RelayedCord r = relayedCord();
    ASSERT_NE(r.relay, nullptr);
    t_object *cord = r.cord;
    t_inlet *tied = r.tied;
    // The inlet lists its feeders newest first: the mute one comes first.
    ASSERT_EQ(outlet_add(src->out, tied), 0);
    // Added second, so it stands first in the inlet's list. The mute feeder is thus met before the
    // one that can answer, and the search has to go past it.
    ASSERT_EQ(outlet_add(mute->out, tied), 0);
    r.forward();

    int32_t result = 5;
    object_method(cord, gensym("startprobe"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(probeValue(cord), 1);
    object_method(cord, gensym("endprobe"));
    // All three messages reached the same feeder. The mute one has no method that could log, so
    // the values returned above are what show that it did not stop the search.
    EXPECT_EQ(probeCalls, (std::vector<std::string>{"signal_startprobe", "signal_probevalue 0", "signal_endprobe"}));

    r.release();
    outlet_rm(mute->out, tied);
    outlet_rm(src->out, tied);
}

TEST_F(Probes, AProbeThroughASubpatcherInletAsksTheObjectFeedingIt) {
    // The cord starts at a relay whose outlet forwards what reaches the
    // inlet it is tied to; the source object outside feeds that inlet.
    t_object *outer = sourceToUi("probe_src");
    auto *src = reinterpret_cast<Source *>(jbox_get_object(jpatcher_getboxbyid(outer, gensym("s"))));
    RelayedCord r = relayedCord();
    ASSERT_NE(r.relay, nullptr);
    t_object *cord = r.cord;
    t_inlet *tied = r.tied;
    // The source is connected across patchers by hand: its outlet feeds the inlet tied to the
    // relay inside the other patcher.
    ASSERT_EQ(outlet_add(src->out, tied), 0);
    r.forward();

    // A value can be asked for without starting a probe first; the log below has that one message
    // and no start.
    EXPECT_EQ(probeValue(cord), 1);
    EXPECT_EQ(probeCalls, std::vector<std::string>{"signal_probevalue 0"});
    EXPECT_TRUE(jpatchline_carriestype(cord, gensym("signal")));

    r.release();
    outlet_rm(src->out, tied);
}

TEST_F(Probes, ShowprobeMarchesOnlyOnSignalPaintedCords) {
    t_object *signal = firstCord(sourceToUi("probe_src"));
    t_object *message = firstCord(make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 80)},
                                                   {cordJson("a", 0, "b", 0)})));
    char show = 0;
    // The cord between two ptest_ui boxes is not drawn as a signal cord, so show keeps the 0 it
    // came with even for a value of 1.0.
    showprobe(message, 1.0, &show);
    EXPECT_EQ(show, 0);
    // The counter goes up by one per call: 31 calls leave it at 31, and the 32nd brings it back to
    // 0.
    for (int i = 0; i < 31; ++i) showprobe(signal, 1.0, &show);
    EXPECT_EQ(asCord(signal)->probecounter, 31);
    showprobe(signal, 1.0, &show);
    EXPECT_EQ(asCord(signal)->probecounter, 0) << "wraps at 32";
    show = 0;
    // Moves the counter off 0 first, since at 0 a zero value would show as well and the next check
    // would prove nothing.
    showprobe(signal, 1.0, &show);
    show = 0;
    showprobe(signal, 0.0, &show);
    EXPECT_EQ(show, 0) << "a zero value shows only while the counter is 0";
    object_method(signal, gensym("exitprobe"), &show);
    // Leaving the probe asks for the cord to be shown and resets the counter, so the next probe
    // starts from the beginning.
    EXPECT_EQ(show, 1);
    EXPECT_EQ(asCord(signal)->probecounter, 0);
}

TEST_F(Probes, AWatchpointIsMadeSavedAndMadeAgainWithItsId) {
    registerTestViewClass();
    t_object *p = sourceToUi("probe_src");
    t_object *cord = firstCord(p);
    makeTestView(p);
    clearPatcherLog();
    // The first number is the id asked for, the second the flags. They are cast to pointers
    // because object_method passes its arguments pointer-sized.
    object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(7), reinterpret_cast<void *>(2));
    ASSERT_NE(asCord(cord)->wiretap, nullptr);
    EXPECT_EQ(asCord(cord)->watchid, 7);
    EXPECT_EQ(patcherLog(), std::vector<std::string>{"view:linenotify addwiretap"});
    // The same id with other flags changes the existing watchpoint, which is why the flags read
    // below are 1 and the saved file holds 1 too.
    object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(7), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_attr_getlong(asCord(cord)->wiretap, gensym("flags")), 1) << "an update, not a second watchpoint";

    // The watchpoint's news of a message reaches the views.
    clearPatcherLog();
    t_object *lastmessage = attribute_new("lastmessage", gensym("long"), 0, nullptr, nullptr);
    object_method(cord, gensym("notify"), gensym("nobox"), gensym("attr_modified"), asCord(cord)->wiretap, lastmessage);
    // The same news, but sent by the cord itself instead of its watchpoint. It is not passed on,
    // so two calls leave one line in the log.
    object_method(cord, gensym("notify"), gensym("nobox"), gensym("attr_modified"), cord, lastmessage);
    EXPECT_EQ(patcherLog(), std::vector<std::string>{"view:linenotify watchpoint_gotmessage"});
    object_free(lastmessage);

    std::string saved = writtenJson(p);
    EXPECT_NE(saved.find("\"watchpoint_id\" : 7"), std::string::npos) << saved;

    object_method(cord, gensym("removewiretap"));
    EXPECT_EQ(asCord(cord)->wiretap, nullptr);
    EXPECT_EQ(asCord(cord)->watchflags, 0);
    clearPatcherLog();
    object_method(cord, gensym("removewiretap"));
    // The log was cleared after the first removal, so this line comes from the second one, made
    // when there was nothing left to remove.
    EXPECT_EQ(patcherLog(), std::vector<std::string>{"view:linenotify removewiretap"}) << "told even without one";

    // Read again, the cord asks for its number, free once more.
    t_object *again = make(saved);
    // The first cord gave up its watchpoint above, which freed number 7. Had it kept it, the cord
    // read from the file could not have taken the same number.
    ASSERT_NE(asCord(firstCord(again))->wiretap, nullptr);
    EXPECT_EQ(asCord(firstCord(again))->watchid, 7);
    EXPECT_EQ(object_attr_getlong(asCord(firstCord(again))->wiretap, gensym("flags")), 1);

    object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(7), reinterpret_cast<void *>(2));
    // Asking for an id is a wish and not a promise: 7 is in use, so the cord must record the id it
    // was really given, which is 1.
    EXPECT_EQ(asCord(cord)->watchid, 1) << "the id the watchpoint took: 7 is the other cord's";
    object_method(cord, gensym("removewiretap"));
}

TEST_F(Probes, ARetractionReplacesAWiggleAndFreesTheCordWhenDone) {
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0)}, {}));
    t_dictionary *d = dictionaryFromJson(R"({"patchline": {"source": ["a", 0], "destination": ["nobody", 0]}})");
    t_atom da;
    atom_setobj(&da, d);
    t_atom rv;
    // No box is called "nobody", so the cord stays pending with one loose end. Its dictionary is
    // freed by the test once the cord is made.
    jpatcher_newpatchline(p, gensym("newpatchline"), 1, &da, &rv);
    object_free(d);
    t_object *cord = firstCord(p);
    ASSERT_NE(cord, nullptr);
    object_method_typed(cord, gensym("insertsegment"), 0, nullptr, nullptr);
    jpatchline_startanimation(cord, 300);
    ASSERT_NE(asCord(cord)->animation, nullptr);
    // The record is fetched again after this call, since the retraction takes the place of the
    // animation started just before.
    jpatchline_retract(cord, 200);
    auto *record = static_cast<tessel::patcher::CordAnimation *>(asCord(cord)->animation);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->retract, 1);
    EXPECT_EQ(record->endmoved, 1);
    EXPECT_DOUBLE_EQ(record->split, 1.0);
    // Halfway with done at 0 the cord must survive. The next call with done at 1 frees it.
    animate(cord, record, 0.5, 0);
    EXPECT_TRUE(tessel::object::isLiveObject(cord));
    animate(cord, record, 1.0, 1);
    // The cord is gone at this point, so its address may be looked up but not read through. The
    // patcher's list must have let go of it too, or it would hold a dangling entry.
    EXPECT_FALSE(tessel::object::isLiveObject(cord)) << "a finished retraction frees the cord";
    EXPECT_EQ(linklist_getsize(asPatcher(p)->lines), 0);
}

TEST_F(Probes, SwitchingCurvedCordsMorphsThemExceptDuringStartUp) {
    // Within a start-up event context the preference is stored but no morph begins. The context is
    // ended again before the same preference is changed a second time.
    eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr);
    preferences_setlong("patchline_curved", 1);
    eventcontext_end();
    EXPECT_EQ(preferences_getlong("patchline_curved"), 1);
    EXPECT_FALSE(tessel::patcher::cordAnimatorRunning(nullptr));
    preferences_setlong("patchline_curved", 0);
    EXPECT_EQ(preferences_getlong("patchline_curved"), 0);
    // -1 cannot be real progress, so the 0.0 read below must have been written by the call. It is
    // 0 because the morph has only just begun.
    double progress = -1;
    EXPECT_TRUE(tessel::patcher::cordAnimatorRunning(&progress));
    EXPECT_EQ(progress, 0.0);
    // The morph runs on for half a second of real time, and while it runs
    // every cord draws as a curve: the tests after expect straight cords.
    // Nothing pumps the scheduler here: the passes the pump would run.
    for (int i = 0; i < 500 && tessel::patcher::cordAnimatorRunning(nullptr); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Runs the scheduler's due work by hand with the current time. Sleeping alone would let
        // time pass without moving the morph on.
        tessel::kernel::schedPoll(true, tessel::kernel::systimerSchedulerTime());
    }
    EXPECT_FALSE(tessel::patcher::cordAnimatorRunning(nullptr)) << "the morph ends";
}
