// Time values and time attributes: setting values in any unit, scheduling
// on a kernel clock or a transport clock, quantizing, limited calls, phase,
// following the tempo and time signature, the companion attributes and the
// change of transport. The owners run inside a stand-in plug-in host, so
// their transport is the private scheduler's.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "builtins/time/time_value_record.h"
#include "builtins/time/transport_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "time_support.h"

using tessel::test::TimingFixture;

namespace {

// An object with time attributes, as a plug-in class declares them.
struct Timed {
    // Must stay the first member: the kernel handles a Timed through a t_object pointer to the
    // same address.
    t_object ob;
    t_time *interval; // attribute "interval": tempo-relative or fixed
    t_time *fixedonly;
    double listened; // follows a value in ms
    std::vector<std::string> *log;
    t_atom_long allow; // the answer to "canschedule"
};

// Logs the time since kBase, so entries read as milliseconds from the start of the test.
void *timedFired(Timed *x) {
    x->log->push_back("fired " + std::to_string(tessel_clock_gettime() - TimingFixture::kBase));
    return nullptr;
}
void *timedReschedule(Timed *x, t_time *t) {
    x->log->push_back(std::string("reschedule ") + (t == x->interval ? "interval" : "other"));
    return nullptr;
}
// The answer travels back as the pointer value itself, so a null result means no.
void *timedCanSchedule(Timed *x, t_symbol *name) {
    x->log->push_back(std::string("canschedule ") + name->s_name);
    return reinterpret_cast<void *>(x->allow);
}
// The owner frees its two time objects; one made by time_new_custom is not among them and is left
// to whoever created it.
void timedFree(Timed *x) {
    if (x->interval) freeobject(reinterpret_cast<t_object *>(x->interval));
    if (x->fixedonly) freeobject(reinterpret_cast<t_object *>(x->fixedonly));
}

t_class *timedClass() {
    static t_class *c = [] {
        t_class *k = class_new("time_value_owner", nullptr, reinterpret_cast<method>(timedFree), int32_t(sizeof(Timed)),
                               nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(timedReschedule), "reschedule", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(timedCanSchedule), "canschedule", ATOMTYPE_CANT, 0);
        class_addattr(
            k, attr_offset_new("listened", gensym("float64"), 0, nullptr, nullptr, int32_t(offsetof(Timed, listened))));
        // The attribute shares its storage with allow: the tests look at whether "quantize" is
        // disabled, not at its value. A test that sets allow changes what it reads.
        class_addattr(
            k, attr_offset_new("quantize", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Timed, allow))));
        // The flags make the class grow companion attributes for the interval: "transport",
        // "lookahead", "defer" and "eventlist", which the tests reach by those names.
        class_time_addattr(k, "interval", "Interval",
                           TIME_OPT_TRANSPORT | TIME_OPT_LOOKAHEAD | TIME_OPT_DEFER | TIME_OPT_EVENTLIST);
        class_time_addattr(k, "fixedonly", nullptr, TIME_OPT_FIXEDUNITS);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The plug-in host the owners run in: the private scheduler's owner holds
// an interface whose "plugcontext" is 1.
struct HostInterface {
    t_object ob;
    t_atom_long plugcontext;
};

t_class *hostInterfaceClass() {
    static t_class *c = [] {
        t_class *k = class_new("time_values_host", nullptr, nullptr, int32_t(sizeof(HostInterface)), nullptr, 0);
        class_addattr(k, attr_offset_new("plugcontext", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(HostInterface, plugcontext))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Links the scheduler to the host: its "owner" attribute points to hostOwner, which holds the
// interface in its obex. Objects made by owner() carry the scheduler under "#S", and their time
// values follow a transport of that scheduler.
class TimeValues : public TimingFixture {
  protected:
    void SetUp() override {
        TimingFixture::SetUp();
        host = static_cast<HostInterface *>(object_alloc(hostInterfaceClass()));
        host->plugcontext = 1;
        hostOwner = static_cast<t_object *>(object_alloc(hostInterfaceClass()));
        object_obex_storeflags(hostOwner, gensym("##pluginterface##"), host, 2);
        object_attr_setobj(scheduler, gensym("owner"), hostOwner);
    }
    void TearDown() override {
        // The owners go first, while the scheduler and host they were made under still exist. The
        // scheduler then lets go of hostOwner before that is freed, so it is not left with a
        // dangling pointer.
        for (Timed *o : owners) freeobject(&o->ob);
        owners.clear();
        object_attr_setobj(scheduler, gensym("owner"), nullptr);
        freeobject(hostOwner);
        freeobject(&host->ob);
        TimingFixture::TearDown();
    }
    Timed *owner(int32_t flags, int32_t fixedFlags = TIME_OPT_FIXEDUNITS | TIME_OPT_SCHEDULE) {
        auto *o = static_cast<Timed *>(object_alloc(timedClass()));
        // Stored before time_new so that the new time values can find the private scheduler
        // through their owner. The log is set early too, as the callbacks write through it without
        // a null check.
        object_obex_storeflags(o, gensym("#S"), scheduler, 2);
        o->log = &log;
        o->interval = time_new(&o->ob, gensym("interval"), reinterpret_cast<method>(timedFired), flags);
        o->fixedonly = time_new(&o->ob, gensym("fixedonly"), reinterpret_cast<method>(timedFired), fixedFlags);
        // TearDown frees what is listed here, so a test must not free an owner itself.
        owners.push_back(o);
        return o;
    }
    void set(t_time *t, const std::vector<std::string> &words) {
        std::vector<t_atom> av(words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            char *end = nullptr;
            long v = std::strtol(words[i].c_str(), &end, 10);
            // Whole numbers become longs and the rest symbols, so "2.1.0" and "4n" are passed on
            // as one word. In an empty word the end is reached at once, hence the second check.
            if (*end == 0 && !words[i].empty()) atom_setlong(&av[i], v);
            else atom_setsym(&av[i], gensym(words[i].c_str()));
        }
        time_setvalue(t, nullptr, t_atom_long(av.size()), av.data());
    }
    std::string attrText(t_object *o, const char *name) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(o, gensym(name), &n, &av);
        std::string s;
        for (t_atom_long i = 0; i < n; ++i) {
            if (i) s += " ";
            if (av[i].a_type == ATOMTYPE_SYM) s += av[i].a_w.w_sym->s_name;
            else if (av[i].a_type == ATOMTYPE_LONG) s += std::to_string(av[i].a_w.w_long);
            else s += std::to_string(av[i].a_w.w_float);
        }
        sysmem_freeptr(av);
        return s;
    }

    HostInterface *host = nullptr;
    t_object *hostOwner = nullptr;
    std::vector<Timed *> owners;
    // Shared by the owners of a test unless one is given a list of its own.
    std::vector<std::string> log;
};

TEST_F(TimeValues, AValueInNoteValuesFollowsTheTempoOfItsTransport) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    t_itm *x = time_getitm(o->interval);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->scheduler, scheduler);
    set(o->interval, {"4n"});
    EXPECT_DOUBLE_EQ(time_getticks(o->interval), 480);
    EXPECT_EQ(time_isfixedunit(o->interval), 0);
    EXPECT_DOUBLE_EQ(time_getms(o->interval), 500);
    at(0, [&] {
        itm_resume(x);
        time_schedule(o->interval, nullptr);
    });
    at(600);
    EXPECT_EQ(log, (std::vector<std::string>{"fired 500.000000"}));
    log.clear();
    // The tempo drops after the call is already set: the 480 ticks still to go now take 1000 ms,
    // so it fires at 2000 and not 1500. A musical value waits in ticks, not in ms.
    at(1000, [&] {
        time_schedule(o->interval, nullptr);
        object_attr_setfloat(x, gensym("tempo"), 60);
        EXPECT_DOUBLE_EQ(time_getms(o->interval), 1000);
    });
    at(3000);
    EXPECT_EQ(log, (std::vector<std::string>{"fired 2000.000000"}));
}

TEST_F(TimeValues, AValueInMillisecondsRunsOnAKernelClock) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    set(o->interval, {"250"});
    EXPECT_NE(time_isfixedunit(o->interval), 0);
    EXPECT_DOUBLE_EQ(time_getms(o->interval), 250);
    // Whether or not the transport runs.
    at(0, [&] { time_schedule(o->interval, nullptr); });
    at(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"fired 250.000000"}));
    log.clear();
    at(1000, [&] {
        time_schedule(o->interval, nullptr);
        time_stop(o->interval);
    });
    // Runs past 1250, when the stopped call would have fired.
    at(2000);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimeValues, SamplesFollowTheSampleRate) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    set(o->interval, {"4410", "samples"});
    EXPECT_NE(time_isfixedunit(o->interval), 0);
    EXPECT_DOUBLE_EQ(time_getms(o->interval), 100);
    EXPECT_EQ(attrText(&o->ob, "interval"), "4410.000000 samples");
}

TEST_F(TimeValues, ASelectorComesFirst) {
    Timed *o = owner(0);
    // A selector other than "list" is read as the first atom, so a lone "8n" is a full value.
    time_setvalue(o->interval, gensym("8n"), 0, nullptr);
    EXPECT_DOUBLE_EQ(time_getticks(o->interval), 240);
    time_setvalue(o->interval, gensym("list"), 0, nullptr); // no atoms: unchanged
    EXPECT_DOUBLE_EQ(time_getticks(o->interval), 240);
    // A long list after the selector is read whole: the unit at its end counts.
    std::vector<t_atom> many(70);
    // Together with the selector this makes 71 atoms; 4n is converted to ms because the last of
    // them names that unit, giving 500.
    for (int i = 0; i < 69; ++i) atom_setlong(&many[i], 0);
    atom_setsym(&many[69], gensym("ms"));
    time_setvalue(o->interval, gensym("4n"), 70, many.data());
    EXPECT_DOUBLE_EQ(time_getms(o->interval), 500);
    EXPECT_EQ(attrText(&o->ob, "interval"), "500.000000 ms");
    // What is no time leaves the value alone (a word with an "n" in it would
    // read as a note value).
    set(o->interval, {"bogus"});
    EXPECT_EQ(attrText(&o->ob, "interval"), "500.000000 ms");
}

TEST_F(TimeValues, TheAttributeShowsAndSetsTheValue) {
    Timed *o = owner(0);
    t_atom a;
    atom_setsym(&a, gensym("4n"));
    object_attr_setvalueof(&o->ob, gensym("interval"), 1, &a);
    EXPECT_EQ(attrText(&o->ob, "interval"), "4n notevalues");
    EXPECT_EQ(attrText(&o->ob, "fixedonly"), "0.000000 ms");
    t_atom_long n = 0;
    t_atom *av = nullptr;
    class_attr_attr_getvalueof(timedClass(), gensym("fixedonly"), gensym("units"), &n, &av);
    std::string units;
    for (t_atom_long i = 0; i < n; ++i) units += std::string(i ? " " : "") + av[i].a_w.w_sym->s_name;
    sysmem_freeptr(av);
    EXPECT_EQ(units, "ms hh:mm:ss hz samples");
    struct {
        const char *attr, *key, *value;
    } attrs[] = {{"interval", "style", "time"},       {"interval", "label", "Interval"},
                 {"interval", "category", "Timing"},  {"defer", "style", "onoff"},
                 {"transport", "label", "Transport"}, {"eventlist", "label", "Event List"},
                 {"lookahead", "timeobj", "interval"}};
    for (auto &e : attrs) {
        n = 0;
        av = nullptr;
        ASSERT_EQ(class_attr_attr_getvalueof(timedClass(), gensym(e.attr), gensym(e.key), &n, &av), 0) << e.key;
        ASSERT_GE(n, 1);
        EXPECT_STREQ(atom_getsym(av)->s_name, e.value) << e.attr << " " << e.key;
        sysmem_freeptr(av);
    }
}

TEST_F(TimeValues, CompanionAttributesReachTheirValue) {
    Timed *o = owner(0);
    // The owner has no field for these settings: writing its attribute changes the time value, and
    // reading it fetches the number back from there.
    object_attr_setfloat(&o->ob, gensym("lookahead"), 12.5);
    EXPECT_DOUBLE_EQ(o->interval->lookahead, 12.5);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(&o->ob, gensym("lookahead")), 12.5);
    object_attr_setlong(&o->ob, gensym("defer"), 1);
    EXPECT_EQ(o->interval->defer, 1);
    EXPECT_EQ(object_attr_getlong(&o->ob, gensym("defer")), 1);
    object_attr_setsym(&o->ob, gensym("eventlist"), gensym("verse"));
    EXPECT_EQ(object_attr_getsym(&o->ob, gensym("eventlist")), gensym("verse"));
    t_atom number;
    atom_setlong(&number, 3);
    object_attr_setvalueof(&o->ob, gensym("eventlist"), 1, &number);
    EXPECT_EQ(object_attr_getsym(&o->ob, gensym("eventlist")), gensym(""));
}

TEST_F(TimeValues, QuantizingLandsOnTheQuantumsGrid) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    Timed *q = owner(0);
    set(q->interval, {"4n"});
    t_itm *x = time_getitm(o->interval);
    struct Case {
        double at;
        const char *value;
        double delay;
    } cases[] = {{100, "0", 380}, {470, "0", 10}, {100, "240", 380}, {0, "0", 0}, {480, "480", 480}};
    // The value is added to the position and the sum goes up to the next multiple of 480; the
    // result is the distance to it. From 100 with 240 the sum 340 goes up to 480, so 380. From 480
    // with 480 the sum 960 is on the grid already, so 480, and 0 with 0 needs no wait.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " " + c.value);
        set(o->interval, {c.value, "ticks"});
        at(0, [&] {
            itm_seek(x, 0, c.at, 0);
            EXPECT_DOUBLE_EQ(time_calcquantize(o->interval, x, q->interval), c.delay);
        });
    }
    // Without a quantum the value itself.
    set(o->interval, {"100", "ticks"});
    EXPECT_DOUBLE_EQ(time_calcquantize(o->interval, x, nullptr), 100);
}

TEST_F(TimeValues, NowWithAQuantumWaitsForTheNextGridLine) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    Timed *q = owner(0);
    set(q->interval, {"4n"});
    set(o->interval, {"2n"});
    t_itm *x = time_getitm(o->interval);
    at(0, [&] {
        itm_resume(x);
        itm_seek(x, 0, 100, 0);
        // The half note set above plays no part: the call goes off at the next quarter line, tick
        // 480, which is 380 ticks or about 395.8 ms away from 100.
        time_now(o->interval, q->interval);
    });
    at(1000);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "fired " + std::to_string(380 / 0.96));
}

TEST_F(TimeValues, ALimitedCallRunsAtMostOncePerInterval) {
    Timed *o = owner(TIME_OPT_SCHEDULE | TIME_OPT_DEFER);
    set(o->interval, {"480", "ticks"});
    t_itm *x = time_getitm(o->interval);
    at(0, [&] {
        itm_resume(x);
        time_schedule_limit(o->interval, nullptr);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"fired 0.000000"}));
    // at() takes ms, so ticks are divided by 0.96. This call and the next fall inside the interval
    // opened at tick 0 and are merged into one, which fires when it ends at tick 480, or 500 ms.
    at(100 / 0.96, [&] { time_schedule_limit(o->interval, nullptr); });
    at(200 / 0.96, [&] { time_schedule_limit(o->interval, nullptr); });
    at(499);
    EXPECT_EQ(log.size(), 1u);
    at(600);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "fired 500.000000");
    EXPECT_EQ(o->interval->pending, 0);
    // The late call fired at tick 480 and opened an interval of its own, so the next may run from
    // 960.
    EXPECT_DOUBLE_EQ(o->interval->nextallowed, 960);
}

TEST_F(TimeValues, ALimitedFixedCallRunsAtMostOncePerInterval) {
    Timed *o = owner(TIME_OPT_SCHEDULE | TIME_OPT_DEFER);
    set(o->interval, {"100", "ms"});
    at(0, [&] { time_schedule_limit(o->interval, nullptr); });
    at(30, [&] { time_schedule_limit(o->interval, nullptr); });
    at(60, [&] { time_schedule_limit(o->interval, nullptr); });
    at(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"fired 0.000000", "fired 100.000000"}));
    // For a fixed value the limit is kept in kernel time, not in ticks: the call at 100 ms plus
    // the 100 ms interval, counted from kBase.
    EXPECT_DOUBLE_EQ(o->interval->nextallowed, TimingFixture::kBase + 200);
}

TEST_F(TimeValues, ThePhaseIsThePositionWithinTheValue) {
    Timed *o = owner(0);
    set(o->interval, {"480", "ticks"});
    t_itm *x = time_getitm(o->interval);
    at(0, [&] { itm_resume(x); });
    at(250, [&] {
        double phase = -1, slope = -1, ticks = -1;
        // 250 ms are 240 ticks, half of 480. The slope is the phase gained per sample: the value
        // lasts 500 ms, or 22050 samples.
        time_getphase(o->interval, &phase, &slope, &ticks);
        EXPECT_DOUBLE_EQ(ticks, 240);
        EXPECT_DOUBLE_EQ(phase, 0.5);
        EXPECT_DOUBLE_EQ(slope, 1.0 / 22050.0);
    });
    set(o->interval, {"10", "ms"});
    double phase = -1;
    // A fixed value has no place on the transport's grid, so its phase is 0. Unwanted results may
    // be null.
    time_getphase(o->interval, &phase, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(phase, 0);
}

TEST_F(TimeValues, AListenerAttributeFollowsTheTempo) {
    Timed *o = owner(0);
    set(o->interval, {"4n"});
    // Writes the current length straight away, then again when the tempo or the value changes; the
    // attribute is given by name and found on the owner.
    time_listen(o->interval, gensym("listened"), 0);
    EXPECT_DOUBLE_EQ(o->listened, 500);
    object_attr_setfloat(time_getitm(o->interval), gensym("tempo"), 60);
    EXPECT_DOUBLE_EQ(o->listened, 1000);
    set(o->interval, {"8n"});
    EXPECT_DOUBLE_EQ(o->listened, 500);
    // Ticks only: a fixed value does not listen.
    set(o->fixedonly, {"100"});
    time_listen(o->fixedonly, gensym("listened"), TIME_OPT_LISTENTICKSONLY);
    EXPECT_EQ(o->fixedonly->listening, 0);
}

TEST_F(TimeValues, APermanentPositionFollowsATimeSignatureChange) {
    Timed *o = owner(TIME_OPT_SCHEDULE | TIME_OPT_PERMANENT | TIME_OPT_POSITION);
    // A permanent value goes onto the transport when it is set, so this test has no time_schedule
    // call and still sees it fire.
    t_itm *x = time_getitm(o->interval);
    set(o->interval, {"2.1.0"}); // placed at bar 2 in 4/4
    EXPECT_DOUBLE_EQ(time_getticks(o->interval), 1920);
    // Bar 2 now starts after one 3/4 bar, 3 * 480 = 1440 ticks, which the running transport
    // reaches at 1500 ms.
    at(0, [&] { itm_settimesignature(x, 3, 4); });
    EXPECT_DOUBLE_EQ(time_getticks(o->interval), 1440);
    at(0, [&] { itm_resume(x); });
    at(2000);
    EXPECT_EQ(log, (std::vector<std::string>{"fired 1500.000000"}));
}

TEST_F(TimeValues, AskingTheOwnerMayKeepAPermanentValueUnscheduled) {
    Timed *o = owner(TIME_OPT_SCHEDULE | TIME_OPT_PERMANENT | TIME_OPT_POSITION | TIME_OPT_ASKSCHEDULE);
    // The question is asked when the value is set, so allow has to be chosen first. With 0 the
    // transport's permanent list stays empty; setting the same value again asks again.
    o->allow = 0;
    set(o->interval, {"1.2.0"});
    EXPECT_EQ(log, (std::vector<std::string>{"canschedule interval"}));
    EXPECT_EQ(time_getitm(o->interval)->permanent.head, nullptr);
    o->allow = 1;
    set(o->interval, {"1.2.0"});
    EXPECT_NE(time_getitm(o->interval)->permanent.head, nullptr);
}

TEST_F(TimeValues, ChangingTheTransportAsksTheOwnerToReschedule) {
    Timed *o = owner(TIME_OPT_SCHEDULE);
    EXPECT_EQ(attrText(&o->ob, "transport"), "internal");
    set(o->interval, {"4n"});
    t_itm *before = time_getitm(o->interval);
    at(0, [&] {
        itm_resume(before);
        time_schedule(o->interval, nullptr);
    });
    object_attr_setsym(&o->ob, gensym("transport"), gensym("tv_other"));
    EXPECT_EQ(attrText(&o->ob, "transport"), "tv_other");
    t_itm *after = time_getitm(o->interval);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->scheduler, scheduler);
    // The owner is asked once per time value, the fixed one included: "other" is fixedonly.
    EXPECT_EQ(log, (std::vector<std::string>{"reschedule interval", "reschedule other"}));
    // Long enough for the 500 ms call set on the old transport to have fired if it were still
    // pending.
    at(1000);
    EXPECT_EQ(log.size(), 2u); // unset on the old timeline
    // The same name again changes nothing.
    object_attr_setsym(&o->ob, gensym("transport"), gensym("tv_other"));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TimeValues, ACustomTargetReceivesTheCallback) {
    Timed *o = owner(0);
    Timed *other = owner(0);
    std::vector<std::string> otherLog;
    other->log = &otherLog;
    // The time belongs to o, where it can be found by name, but its callback gets other as its
    // object and so writes to otherLog.
    t_time *t = time_new_custom(&o->ob, gensym("custom"), reinterpret_cast<method>(timedFired),
                                TIME_OPT_SCHEDULE | TIME_OPT_DEFER, &other->ob);
    EXPECT_EQ(time_getnamed(&o->ob, gensym("custom")), t);
    time_tick(t);
    EXPECT_EQ(otherLog.size(), 1u);
    EXPECT_TRUE(log.empty());
    // No field of o holds it, so timedFree would not free it and the test has to. Freeing also
    // takes its name off the owner.
    freeobject(reinterpret_cast<t_object *>(t));
    EXPECT_EQ(time_getnamed(&o->ob, gensym("custom")), nullptr);
}

TEST_F(TimeValues, FixedUnitsDisableQuantizeAndTransport) {
    Timed *o = owner(0);
    set(o->interval, {"100", "ms"});
    time_enable_attributes(o->interval);
    EXPECT_EQ(object_attr_getdisabled(&o->ob, gensym("quantize")), 1);
    EXPECT_EQ(object_attr_getdisabled(&o->ob, gensym("transport")), 1);
    set(o->interval, {"4n"});
    // The call sets the state both ways: with a note value it enables "quantize" again.
    time_enable_attributes(o->interval);
    EXPECT_EQ(object_attr_getdisabled(&o->ob, gensym("quantize")), 0);
}

} // namespace
