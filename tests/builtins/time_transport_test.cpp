// Transports: lookup by name and scheduler, references, the internal
// position at its tempo, start, stop and seek, tempo and time signature
// changes, clock sources and their notifications, and the record kept for
// plug-in hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "builtins/time/transport_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/registry.h"
#include "time_support.h"

using tessel::builtins::time::BarReference;
using tessel::test::ConsoleCapture;
using tessel::test::taskRuns;
using tessel::test::TimingFixture;

namespace {

// What a client attached to a transport was told.
struct TransportWatcher {
    // First member, so a watcher pointer can also be used as a t_object pointer, as object_alloc's
    // result and freeobject's argument are.
    t_object ob;
    // Not owned. A test points it at a local vector before attaching the watcher and detaches the
    // watcher before the vector goes out of scope. Objects of this class that merely serve as
    // plain objects leave it unset and must not be attached to anything that sends notices.
    std::vector<std::string> *heard;
};

// Turns each notice into one line of text, so a test can compare a whole sequence at once. For
// attr_modified, data is the attribute object, and its name is added: a tempo change is heard as
// "attr_modified tempo".
t_max_err watcherNotify(TransportWatcher *w, t_symbol *, t_symbol *msg, void *, void *data) {
    std::string text = msg->s_name;
    if (msg == gensym("attr_modified") && data)
        text += std::string(" ") + static_cast<t_symbol *>(object_method(data, gensym("getname")))->s_name;
    w->heard->push_back(text);
    return 0;
}

// The function-local static registers the class once, on first use, and later calls return the
// same class.
t_class *watcherClass() {
    static t_class *c = [] {
        t_class *k =
            class_new("time_transport_watcher", nullptr, nullptr, int32_t(sizeof(TransportWatcher)), nullptr, 0);
        // ATOMTYPE_CANT because the handler takes raw pointers, not atoms, and so can't be called
        // by an ordinary typed message.
        class_addmethod(k, reinterpret_cast<method>(watcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Transport : public TimingFixture {};

// At the starting tempo of 120 with 480 ticks to the quarter, a transport makes 960 ticks a
// second, or 0.96 in a millisecond. Many times and ticks in these tests follow from that rate.
TEST_F(Transport, AdvancesAtTheTempoWhileRunningAndHoldsWhileStopped) {
    t_itm *x = transport("tr_advance");
    EXPECT_EQ(itm_getstate(x), 0);
    at(0, [&] { itm_resume(x); });
    at(1, [&] { EXPECT_DOUBLE_EQ(itm_getticks(x), 0.96); });
    at(1000, [&] {
        EXPECT_DOUBLE_EQ(itm_getticks(x), 960);
        itm_pause(x);
    });
    // The four seconds spent paused add nothing. After resuming here, 500 ms more give 960 + 480 =
    // 1440.
    at(5000, [&] {
        EXPECT_DOUBLE_EQ(itm_getticks(x), 960);
        EXPECT_EQ(itm_getstate(x), 0);
        itm_resume(x);
    });
    at(5500, [&] { EXPECT_DOUBLE_EQ(itm_getticks(x), 1440); });
}

TEST_F(Transport, NamesAreFoundPerScheduler) {
    EXPECT_EQ(itm_getnamed(gensym(""), nullptr, nullptr, 0), itm_getglobal());
    EXPECT_EQ(itm_getnamed(gensym("<default>"), nullptr, nullptr, 0), itm_getglobal());
    EXPECT_EQ(itm_getname(itm_getglobal()), gensym("internal"));
    EXPECT_EQ(itm_getnamed(gensym("tr_nobody"), scheduler, nullptr, 0), nullptr);

    // The last argument decides what happens when the name is unknown: with 0 the lookup gives
    // null, with 1 it makes the transport. Asking again with 1 gives back the one already made.
    t_itm *made = itm_getnamed(gensym("tr_named"), scheduler, nullptr, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(itm_getnamed(gensym("tr_named"), scheduler, nullptr, 1), made);
    // Another scheduler has a timeline of its own under the same name.
    t_itm *onMain = itm_getnamed(gensym("tr_named"), nullptr, nullptr, 1);
    ASSERT_NE(onMain, nullptr);
    EXPECT_NE(onMain, made);
    // Both transports share one entry for the name, which is why freeing one of them has to leave
    // the other findable.
    EXPECT_EQ(onMain->samename, made->samename);
    EXPECT_EQ(itm_getnamed(gensym("tr_named"), nullptr, nullptr, 0), onMain);

    // Freeing the first of the name hands the name to the other.
    itm_reference(made);
    // The lookups above added no reference, so taking one and dropping it brings the count back to
    // zero and frees the transport. Tests use this pair to get rid of transports that the fixture
    // doesn't hold.
    itm_dereference(made);
    EXPECT_EQ(itm_getnamed(gensym("tr_named"), nullptr, nullptr, 0), onMain);
    EXPECT_EQ(itm_getnamed(gensym("tr_named"), scheduler, nullptr, 0), nullptr);
    itm_reference(onMain);
    itm_dereference(onMain);
    EXPECT_EQ(itm_getnamed(gensym("tr_named"), nullptr, nullptr, 0), nullptr);
}

TEST_F(Transport, TheClassMakesATransportOfTheNameOnTheMainScheduler) {
    // No scheduler can be given this way, so the transport belongs to the main one and is found
    // there with a null scheduler. The fixture doesn't track it, hence the reference and
    // dereference at the end.
    auto *x = static_cast<t_itm *>(object_new(gensym("nobox"), gensym("itm"), gensym("tr_byclass")));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("itm"));
    EXPECT_EQ(itm_getname(x), gensym("tr_byclass"));
    EXPECT_EQ(itm_getnamed(gensym("tr_byclass"), nullptr, nullptr, 0), x);
    EXPECT_EQ(object_attr_getsym(x, gensym("clocksource")), gensym("internal"));
    itm_reference(x);
    itm_dereference(x);
    EXPECT_EQ(itm_getnamed(gensym("tr_byclass"), nullptr, nullptr, 0), nullptr);
}

TEST_F(Transport, TheGlobalTransportIsNeverFreed) {
    t_itm *g = itm_getglobal();
    // These drops have no matching references, so an ordinary transport's count would run out. The
    // global one must keep both its identity and its name.
    for (int i = 0; i < 4; ++i) itm_dereference(g);
    EXPECT_EQ(itm_getglobal(), g);
    EXPECT_EQ(itm_getname(g), gensym("internal"));
}

TEST_F(Transport, ATempoChangeKeepsTheTicksOfPendingTasks) {
    t_itm *x = transport("tr_tempo");
    t_itmclock *c = task(1, x);
    // At 120 the task would be due after 1000 ms. The tempo is halved in the same pass, before any
    // time goes by, so the 960 ticks now take 2000 ms: the task's tick stays and its time moves.
    at(0, [&] {
        itm_resume(x);
        itmclock_delay(c, x, nullptr, 960, 0);
        object_attr_setfloat(x, gensym("tempo"), 60);
    });
    at(1999);
    EXPECT_TRUE(taskRuns().empty());
    at(2000);
    ASSERT_EQ(taskRuns().size(), 1u);
    EXPECT_DOUBLE_EQ(taskRuns()[0].ms, 2000);
    EXPECT_DOUBLE_EQ(taskRuns()[0].ticks, 960);
    EXPECT_DOUBLE_EQ(itm_gettempo(x), 60);
}

TEST_F(Transport, ATempoOfZeroOrLessIsRefused) {
    t_itm *x = transport("tr_badtempo");
    for (double bad : {0.0, -10.0}) {
        // A fresh capture for each value, so the message for 0 can't satisfy the check for -10.
        ConsoleCapture console;
        object_attr_setfloat(x, gensym("tempo"), bad);
        EXPECT_TRUE(console.contains("cannot set master clock tempo negative or zero")) << bad;
        EXPECT_DOUBLE_EQ(itm_gettempo(x), 120) << bad;
    }
}

TEST_F(Transport, TheBarCountGoesOnWhereTheSignatureChanges) {
    t_itm *x = transport("tr_signature");
    at(0, [&] { itm_resume(x); });
    // 4000 ms at 0.96 ticks per ms is 3840 ticks, exactly two 4/4 bars of 1920, so the change
    // falls on the first beat of bar 3.
    at(4000, [&] {
        ASSERT_DOUBLE_EQ(itm_getticks(x), 3840);
        itm_settimesignature(x, 3, 4);
        int32_t bars = 0, beats = 0;
        double units = -1;
        // From the change on, a bar is 3 x 480 = 1440 ticks. The 1920 ticks after it are one whole
        // bar and one beat, which leads from 3.1 to 4.2. Counting from zero in 3/4 would give bar
        // 5 instead.
        itm_tickstobarbeatunits(x, 3840 + 1920, &bars, &beats, &units, 1);
        EXPECT_EQ(bars, 4);
        EXPECT_EQ(beats, 2);
        EXPECT_DOUBLE_EQ(units, 0);
        itm_tickstobarbeatunits(x, 3840, &bars, &beats, &units, 1);
        EXPECT_EQ(bars, 3);
        EXPECT_EQ(beats, 1);
    });
}

// Where the bar reference lands when the signature changes at a position,
// and again on the next seek back, with the bar count reset or going on.
TEST_F(Transport, AResetBarCountStartsANewBarWhereTheSignatureChanges) {
    // Positions are bar, beat and units, with 1920 ticks to a 4/4 bar. 2400 = 1920 + 480 is 2.2.0:
    // without a reset the reference keeps that reading, with one it becomes 3.1.0. A reset within
    // the first half beat (240 ticks) of a bar keeps the bar's number: 2000 is 80 ticks in and
    // stays bar 2, while 2300 is 380 in and starts bar 3. Going back, 1000 = 2 x 480 + 40 reads as
    // 1.3.40, or as 1.1.0 with a reset.
    struct Case {
        int reset;
        double at;
        BarReference changed; // after 4/4 becomes 3/4 at that position
        BarReference back;    // after the following seek back to 1000
    } cases[] = {
        {0, 2400, {2400, 2, 2, 0}, {1000, 1, 3, 40}},
        {1, 2400, {2400, 3, 1, 0}, {1000, 1, 1, 0}},
        {1, 2000, {2000, 2, 1, 0}, {1000, 1, 1, 0}},  // 2.1.80: this bar goes on
        {1, 2300, {2300, 3, 1, 0}, {1000, 1, 1, 0}},  // 2.1.380: past half a beat
        {0, 2300, {2300, 2, 1, 380}, {1000, 1, 3, 40}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.reset) + " at " + std::to_string(c.at));
        // A transport of its own for each case, so neither the 3/4 signature nor the moved
        // reference carries over to the next.
        t_itm *x = transport(("tr_resetbar_" + std::to_string(n++)).c_str());
        object_attr_setlong(x, gensym("resetbarcount"), c.reset);
        EXPECT_EQ(object_attr_getlong(x, gensym("resetbarcount")), c.reset);
        // The seek has to come before the signature change, because the reference is placed at the
        // position the transport has when the signature changes.
        itm_seek(x, 0, c.at, 0);
        itm_settimesignature(x, 3, 4);
        EXPECT_DOUBLE_EQ(x->barref.ticks, c.changed.ticks);
        EXPECT_EQ(x->barref.bar, c.changed.bar);
        EXPECT_EQ(x->barref.beat, c.changed.beat);
        EXPECT_DOUBLE_EQ(x->barref.units, c.changed.units);
        itm_seek(x, c.at, 1000, 0);
        EXPECT_DOUBLE_EQ(x->barref.ticks, c.back.ticks);
        EXPECT_EQ(x->barref.bar, c.back.bar);
        EXPECT_EQ(x->barref.beat, c.back.beat);
        EXPECT_DOUBLE_EQ(x->barref.units, c.back.units);
        // Only the first seek after a change moves the reference.
        itm_seek(x, 1000, 500, 0);
        // The transport is now at 500, but the reference stays at 1000, where the seek before this
        // one put it.
        EXPECT_DOUBLE_EQ(x->barref.ticks, 1000);
    }
}

TEST_F(Transport, ADenominatorOfZeroIsOne) {
    t_itm *x = transport("tr_denominator");
    // The numerator is kept as given; the zero denominator alone is replaced.
    itm_settimesignature(x, 5, 0);
    int32_t n = 0, d = 0;
    itm_gettimesignature(x, &n, &d);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(d, 1);
}

TEST_F(Transport, ClientsHearStartStopTempoAndSignature) {
    t_itm *x = transport("tr_observed");
    std::vector<std::string> heard;
    auto *w = static_cast<TransportWatcher *>(object_alloc(watcherClass()));
    w->heard = &heard;
    ASSERT_EQ(object_attach_byptr(w, x), 0);
    at(0, [&] {
        itm_resume(x);
        object_attr_setfloat(x, gensym("tempo"), 90);
        itm_settimesignature(x, 7, 8);
        itm_settimesignature(x, 7, 8); // no change, no notice
        itm_pause(x);
    });
    // The whole list is compared, so an extra notice fails the test as surely as a missing one.
    // The repeated 7/8 must add nothing between "timesigchanged" and "stop".
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "attr_modified tempo", "timesigchanged", "stop"}));
    // Detached before it is freed, so the transport can't notify a watcher that is gone.
    object_detach_byptr(w, x);
    freeobject(&w->ob);
}

TEST_F(Transport, ANamedClockSourceReportsStandInValuesUntilItsProviderFillsIt) {
    t_itm *x = transport("tr_hosted");
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);
    EXPECT_EQ(itm_clocksource_getnamed(gensym("tr_host_source"), 0), nullptr);
    // Asking with 1 makes the source under that name, and asking again gives the same one. A
    // provider and a transport can therefore meet by name, whichever comes first.
    t_itm_clocksource *src = itm_clocksource_getnamed(gensym("tr_host_source"), 1);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(itm_clocksource_getnamed(gensym("tr_host_source"), 1), src);

    at(0, [&] {
        object_attr_setsym(x, gensym("clocksource"), gensym("tr_host_source"));
        EXPECT_EQ(object_attr_getsym(x, gensym("clocksource")), gensym("tr_host_source"));
        EXPECT_DOUBLE_EQ(itm_gettempo(x), 127.0);
        EXPECT_DOUBLE_EQ(itm_getticks(x), 0);
        EXPECT_EQ(itm_getstate(x), 0);
        EXPECT_DOUBLE_EQ(itm_getsr(x), 44100.0);
        EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 1);
        // Only the internal source is started and stopped from here.
        itm_resume(x);
        EXPECT_EQ(itm_getstate(x), 0);
    });

    int32_t count = 0;
    t_symbol **names = nullptr;
    itm_getclocksources(&count, &names);
    std::vector<std::string> listed;
    for (int32_t i = 0; i < count; ++i) listed.push_back(names[i]->s_name);
    // The array is the caller's to free. The symbols in it are not, and their names were copied
    // into listed beforehand.
    sysmem_freeptr(names);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "internal"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "tr_host_source"), listed.end());

    // "default" leads back to the internal source, so externalsync returns to 0 and the tempo to
    // 120 from the source's 127.
    at(1, [&] { object_attr_setsym(x, gensym("clocksource"), gensym("default")); });
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);
    // The internal source reads the transport's own tempo, which the other
    // source never changed.
    EXPECT_DOUBLE_EQ(itm_gettempo(x), 120.0);
}

// A provider's source: position, state and tempo from these values.
struct HostState {
    double ticks = 0;
    int running = 0;
    double tempo = 100;
};
// Shared by the tests that install the functions below, so each resets it before making its
// transport. The functions read it at each call: changing a field changes what the source reports,
// but tells no transport about it.
HostState host;

void hostTicks(t_itm_clocksource *, t_itm *, double *t) { *t = host.ticks; }
t_atom_long hostState(t_itm_clocksource *, t_itm *) { return host.running; }
void hostTempo(t_itm_clocksource *, t_itm *, double *t) { *t = host.tempo; }

TEST_F(Transport, AClockSourceDrivesItsTransportsByNotificationOnTheirSchedulerOnly) {
    t_itm_clocksource *src = itm_clocksource_getnamed(gensym("tr_provider"), 1);
    src->getticks = hostTicks;
    src->getstate = hostState;
    src->gettempo = hostTempo;
    host = HostState{};
    t_itm *x = transport("tr_provided", gensym("tr_provider"));
    EXPECT_DOUBLE_EQ(itm_gettempo(x), 100);

    // From outside the transport's scheduler the notice is ignored.
    host.running = 1;
    // The watcher is attached after this notice, so the "start" heard below comes from the second
    // one, sent inside a pass.
    object_notify(src, gensym("updatestate"), reinterpret_cast<void *>(1));
    std::vector<std::string> heard;
    auto *w = static_cast<TransportWatcher *>(object_alloc(watcherClass()));
    w->heard = &heard;
    object_attach_byptr(w, x);
    at(0, [&] {
        object_notify(src, gensym("updatestate"), reinterpret_cast<void *>(1));
        double tempo = 150;
        // The data is a pointer to the new tempo. hostTempo goes on returning 100, so the notice
        // alone carries the 150.
        object_notify(src, gensym("tempo"), &tempo);
        // The notice passes a bare pointer, so the order and types of these fields are the
        // contract: numerator, denominator, tick position and bar. They end up in the transport's
        // signature and bar reference, checked below.
        struct {
            int32_t n, d;
            double position;
            int32_t bar;
        } sig{6, 8, 960, 5};
        object_notify(src, gensym("timesigchanged"), &sig);
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "attr_modified tempo", "timesigchanged"}));
    EXPECT_EQ(x->running, 1);
    // Kept by the transport; its source goes on reporting its own signature.
    EXPECT_EQ(x->numerator, 6);
    EXPECT_EQ(x->denominator, 8);
    EXPECT_DOUBLE_EQ(x->barref.ticks, 960);
    EXPECT_EQ(x->barref.bar, 5);
    object_detach_byptr(w, x);
    freeobject(&w->ob);
    // Takes the transport off the provider's source, inside a pass of its own scheduler, before
    // TearDown drops the fixture's reference.
    at(1, [&] { object_attr_setsym(x, gensym("clocksource"), gensym("default")); });
}

TEST_F(Transport, AClockSourcesSeekMovesThePendingClocksOfItsTransports) {
    t_itm_clocksource *src = itm_clocksource_getnamed(gensym("tr_seeker"), 1);
    src->getticks = hostTicks;
    src->getstate = hostState;
    src->gettempo = hostTempo;
    host = HostState{};
    host.ticks = 1000;
    t_itm *x = transport("tr_sought", gensym("tr_seeker"));
    t_itmclock *plain = task(1, x);
    t_itmclock *quantized = task(2, x);
    // The source reports position 1000 throughout, so the move comes from the pair in the notice:
    // 5000 - 1000 = 4000 ticks. The plain clock goes from 1200 to 5200. The quantized one must
    // land on a multiple of 480, and 5280 = 11 x 480 is the first one after 5200.
    at(0, [&] {
        itmclock_set(plain, x, nullptr, 1200);
        itmclock_delay(quantized, x, nullptr, 200, 480);
        double fromTo[2] = {1000, 5000};
        object_notify(src, gensym("seek"), fromTo);
    });
    EXPECT_DOUBLE_EQ(plain->target, 5200);
    EXPECT_DOUBLE_EQ(quantized->target, 5280);
    // Off the transport's scheduler the notice is ignored.
    double back[2] = {5000, 1000};
    // Had this been accepted, the plain clock would have gone back to 1200.
    object_notify(src, gensym("seek"), back);
    EXPECT_DOUBLE_EQ(plain->target, 5200);
    at(1, [&] { object_attr_setsym(x, gensym("clocksource"), gensym("default")); });
}

TEST_F(Transport, TheSyncRecordIsFilledFromTheTransport) {
    // The record is published through the symbol's s_thing, so whoever knows the name can find it
    // without a call into the transport code.
    auto *info = reinterpret_cast<t_itm_syncinfo *>(gensym("##plugsync_host##")->s_thing);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->transport, itm_getglobal());
    EXPECT_EQ(info->numerator, 4);
    EXPECT_FLOAT_EQ(info->beatlength, 1.0f);

    t_itm *x = transport("tr_sync");
    at(0, [&] {
        itm_resume(x);
        // 2520 = 1920 + 480 + 120 ticks, which is bar 2, beat 2 and 120 units. The record gives
        // lengths in quarters, not ticks, so the position reads 5.25 and the units 0.25. At 120 a
        // quarter lasts half a second, or 22050 samples at 44100.
        itm_seek(x, 0, 2400 + 120, 0);
        t_itm_syncinfo record{};
        // The transport is fill's input and has to be set before the call; the fields checked
        // below are its output. Filling a local record leaves the published one, which belongs to
        // the global transport, as it was.
        record.transport = x;
        // Nonzero beforehand, so the zero found afterwards must have been written by fill.
        record.reserved[1] = record.reserved[2] = 7;
        info->fill(&record);
        EXPECT_EQ(record.flags, 0x1E);
        EXPECT_EQ(record.reserved[1], 0);
        EXPECT_EQ(record.running, 1);
        EXPECT_DOUBLE_EQ(record.position, 2520.0 / 480.0);
        EXPECT_EQ(record.bar, 2);
        EXPECT_EQ(record.beat, 2);
        EXPECT_DOUBLE_EQ(record.units, 120.0 / 480.0);
        EXPECT_DOUBLE_EQ(record.tempo, 120);
        EXPECT_DOUBLE_EQ(record.samplesperquarter, 44100.0 * 60.0 / 120.0);
    });
}

TEST_F(Transport, ContextTimeIsTheRunningTasksOwnTime) {
    t_itm *x = transport("tr_context");
    double context = -1;
    // The task reads the context time while it runs, and the value is kept for checking after the
    // pass.
    t_itmclock *c = task(1, x, false, [&] { context = itm_getcontexttime(x); });
    at(0, [&] {
        itm_resume(x);
        itmclock_set(c, x, nullptr, 482);
        EXPECT_DOUBLE_EQ(itm_getcontexttime(x), 0);
    });
    // The task is due at 482 / 0.96, about 502.08 ms, well before this pass at 600 ms. Both
    // readings must still be 482, the task's own tick, not the 576 of the pass.
    at(600);
    ASSERT_EQ(taskRuns().size(), 1u);
    EXPECT_DOUBLE_EQ(context, 482);
    EXPECT_DOUBLE_EQ(taskRuns()[0].ticks, 482);
    EXPECT_NEAR(taskRuns()[0].ms, 482 / 0.96, 1e-9);
}

// Objects inside a plug-in host: their scheduler's owner holds an interface
// whose "plugcontext" is 1.
struct PlugInterface {
    t_object ob;
    // Read by name through the attribute that the class binds to this field, so writing the field
    // directly changes what a lookup of "plugcontext" sees.
    t_atom_long plugcontext;
};

t_class *plugInterfaceClass() {
    static t_class *c = [] {
        t_class *k = class_new("time_plug_interface", nullptr, nullptr, int32_t(sizeof(PlugInterface)), nullptr, 0);
        // The attribute is a "long" at the field's offset, so the field must remain a t_atom_long.
        class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(PlugInterface, plugcontext))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Transport, AHostedObjectUsesItsOwnSchedulerAndItsHostsSource) {
    auto *iface = static_cast<PlugInterface *>(object_alloc(plugInterfaceClass()));
    iface->plugcontext = 1;
    auto *hostOwner = static_cast<t_object *>(object_alloc(watcherClass()));
    // The objects are linked by hand as in a host: o leads to the scheduler, the scheduler to its
    // owner, and the owner to the interface whose plugcontext is 1. The entries own nothing, as
    // the test frees the interface and the patcher itself.
    object_obex_storeflags(hostOwner, gensym("##pluginterface##"), iface, 2);
    object_attr_setobj(scheduler, gensym("owner"), hostOwner);
    auto *patcher = static_cast<t_object *>(object_alloc(watcherClass()));
    object_obex_storeflags(patcher, gensym("##defaultclocksourcename##"), gensym("tr_hostclock"), 2);
    auto *o = static_cast<t_object *>(object_alloc(watcherClass()));
    object_obex_storeflags(o, gensym("#S"), scheduler, 2);
    object_obex_storeflags(o, gensym("#P"), patcher, 2);

    // The empty name, which otherwise means the global transport, gives here a transport named
    // after the patcher's default clock source, running on the object's own scheduler and
    // following that source.
    t_itm *t = itm_getfromarg(o, gensym(""));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(itm_getname(t), gensym("tr_hostclock"));
    EXPECT_EQ(t->scheduler, scheduler);
    EXPECT_EQ(object_attr_getsym(t, gensym("clocksource")), gensym("tr_hostclock"));
    // Outside a host the same object takes the main scheduler's transport.
    iface->plugcontext = 0;
    // With plugcontext now 0, the "#S" entry still names the private scheduler, yet the transport
    // is made on the main one.
    t_itm *plain = itm_getfromarg(o, gensym("tr_plain"));
    EXPECT_EQ(plain->scheduler, scheduler_fromobject(nullptr));

    // The fixture doesn't know these two transports, so they are freed here, the first while its
    // private scheduler still exists.
    itm_reference(t);
    itm_dereference(t);
    itm_reference(plain);
    itm_dereference(plain);
    freeobject(o);
    freeobject(patcher);
    // Cleared before the owner is freed, or the scheduler would keep a pointer to a freed object
    // until TearDown.
    object_attr_setobj(scheduler, gensym("owner"), nullptr);
    freeobject(hostOwner);
    freeobject(&iface->ob);
}

TEST_F(Transport, TheSampleRateIsTheEnginesOr44100) {
    t_itm *x = transport("tr_rate");
    EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("sr")), 44100.0);
    // The attribute can be read but not set: the call must return an error, and the rate must stay
    // as it was.
    EXPECT_NE(object_attr_setfloat(x, gensym("sr"), 48000), 0);
    EXPECT_DOUBLE_EQ(itm_getsr(x), 44100.0);
}

} // namespace
