// The parameter hub of a top patcher: its order and automation indices,
// automapping, the value dictionary at single precision with its restore
// bracket and JSON form, and the automation events a host reads, 32 bytes
// each, written while the host's thread drives ramps and the main thread
// gathers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "parameter_support.h"
#include "params/param_hub.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

// A host's plug-in interface: "plugcontext" 1, an automation output that
// keeps the events' bytes, and an audio buffer that gives the time 12.5.
struct Host {
    // Kept first so that the pointer newHost returns and the Host pointer the methods receive are
    // the same address.
    t_object ob;
    t_atom_long plugcontext;
};
// Events in the order they arrived, shared by all tests of the file, so a test clears it before it
// counts. It is filled from the host's thread as well as the main thread and needs hostLock while
// both may run.
std::vector<std::vector<unsigned char>> hostEvents;
std::mutex hostLock;

t_class *hostClass = nullptr;
t_class *deviceClass = nullptr;

// The device of a host that takes gesture marks.
t_object *newDevice() {
    // Another suite of the program may have made the class already.
    if (!deviceClass) deviceClass = class_findbyname(gensym("nobox"), gensym("tfl_device"));
    // Reached with null only if no other suite has registered the name. The class has no methods:
    // the object is there to be found under its class name.
    if (!deviceClass) {
        deviceClass = class_new("tfl_device", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(gensym("nobox"), deviceClass);
    }
    return static_cast<t_object *>(object_alloc(deviceClass));
}

// Answers both "automationoutput" and "audiobuffer" with the host itself, so one object takes the
// write and the time query and no further classes are needed.
void *hostSelf(Host *x) { return x; }
// A fixed time makes the first eight bytes of every event predictable, which the byte-for-byte
// comparisons rely on.
void *hostTime(Host *, double *t) {
    *t = 12.5;
    return nullptr;
}
// Copies the 32 bytes at once, since the caller's buffer need not outlast the call. It takes
// hostLock itself, so a test that holds the lock must not cause an event on the same thread.
void *hostWrite(Host *, void *, void *, const unsigned char *event) {
    std::lock_guard<std::mutex> hold(hostLock);
    hostEvents.emplace_back(event, event + 32);
    return reinterpret_cast<void *>(1);
}

// The methods are registered as ATOMTYPE_CANT because they take raw C pointers, such as the double
// that hostTime fills, and not atoms.
t_object *newHost() {
    if (!hostClass) {
        t_class *c = class_new("ptest_host", nullptr, nullptr, int32_t(sizeof(Host)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(hostSelf), "automationoutput", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(hostSelf), "audiobuffer", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(hostTime), "server_getschedtime", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(hostWrite), "write", ATOMTYPE_CANT, 0);
        class_addattr(c, attr_offset_new("plugcontext", gensym("atom_long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Host, plugcontext))));
        class_register(gensym("nobox"), c);
        hostClass = c;
    }
    auto *h = static_cast<Host *>(object_alloc(hostClass));
    h->plugcontext = 1;
    return &h->ob;
}

// The settings follow a comma, so they must be a non-empty list of JSON members with no comma at
// the end. The speed limit is 0.0 in every dial of this file.
std::string dial(const char *id, const std::string &settings) {
    return dialBox(id, "\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": {\"parameter_speedlim\": 0.0, " +
                           settings + "}}");
}

// The 32 bytes of an automation event as the host receives them: the time,
// the parameter's index and its value, the rest zero.
std::vector<unsigned char> automationEvent(double time, int32_t index, float value) {
    // The buffer starts out zeroed, so bytes 16 to 31 are compared too: stray data in the tail of
    // an event would fail the test. The time fills bytes 0 to 7, the index 8 to 11 and the value
    // 12 to 15, in the machine's own byte order.
    std::vector<unsigned char> bytes(32, 0);
    std::memcpy(bytes.data(), &time, 8);
    std::memcpy(bytes.data() + 8, &index, 4);
    std::memcpy(bytes.data() + 12, &value, 4);
    return bytes;
}

class ParameterHub : public ParameterTest {
protected:
    t_object *hubOf(t_object *patcher) { return jpatcher_get_parameterhub(patcher); }
    int32_t count(t_object *hub) {
        // Starts at -2 because -1 is a real answer of the hub, given when it has no table yet.
        int32_t n = -2;
        object_method(hub, gensym("getparamcount"), &n);
        return n;
    }
    // Both a failure code and a success that leaves the text null come out as "(none)", so a test
    // can compare names without handling null.
    std::string name(t_object *hub, t_atom_long index) {
        const char *text = nullptr;
        if (object_method(hub, gensym("getparamname"), reinterpret_cast<void *>(index), &text) != nullptr || !text)
            return "(none)";
        return text;
    }
    // Builds a new set of parameters and then makes it the current one. Tests that ask by index
    // need this first, as the registrations alone give the hub no index table.
    void refresh(t_object *hub) {
        object_method(hub, gensym("gather"), nullptr);
        object_method(hub, gensym("swap"));
    }
};

} // namespace

TEST_F(ParameterHub, EqualOrdersGoByLongNameInByteOrderAndOnlyAutomatedParametersAreIndexed) {
    // The box order differs from the expected order. "first" leads with order 0; "a" and "B" tie
    // at 1 and go by byte, where 'B' is 0x42 and 'a' is 0x61. The dials with parameter_invisible 1
    // and 2 get no index, which leaves 3 of 5.
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"a\", \"parameter_order\": 1"),
                                  dial("obj-2", "\"parameter_longname\": \"B\", \"parameter_order\": 1"),
                                  dial("obj-3", "\"parameter_longname\": \"first\", \"parameter_order\": 0"),
                                  dial("obj-4", "\"parameter_longname\": \"kept\", \"parameter_invisible\": 1"),
                                  dial("obj-5", "\"parameter_longname\": \"hidden\", \"parameter_invisible\": 2")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    ASSERT_NE(hub, nullptr);
    refresh(hub);
    EXPECT_EQ(count(hub), 3);
    EXPECT_EQ(name(hub, 0), "first");
    EXPECT_EQ(name(hub, 1), "B") << "\"B\" sorts before \"a\"";
    EXPECT_EQ(name(hub, 2), "a");
    // Index 3 equals the count, so it is the first one past the end.
    EXPECT_EQ(name(hub, 3), "(none)");
    EXPECT_EQ(get(box(p, "obj-4"), "parameter_index"), "-1");
    EXPECT_EQ(get(box(p, "obj-5"), "parameter_index"), "-1");
}

TEST_F(ParameterHub, AHubThatNeverIndexedItsParametersAnswersMinusOneForTheirCount) {
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\"")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    // -1 sets "not indexed yet" apart from 0, which would mean an indexed hub without parameters.
    EXPECT_EQ(count(hub), -1) << "the set the registrations made has no table yet";
    refresh(hub);
    EXPECT_EQ(count(hub), 1);
}

TEST_F(ParameterHub, AutomappingIndicesMapToAutomationIndices) {
    std::vector<std::string> boxes;
    // Names p0 to p3 carry the orders 0 to 3, so after the refresh the automation index of "obj-4"
    // is 3.
    for (int i = 0; i < 4; ++i)
        boxes.push_back(dial(("obj-" + std::to_string(i + 1)).c_str(),
                             "\"parameter_longname\": \"p" + std::to_string(i) + "\", \"parameter_order\": " + std::to_string(i)));
    t_object *p = make(patcherOf(boxes));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    refresh(hub);
    set(box(p, "obj-4"), "parameter_mapping_index", "12");
    int32_t values[4] = {0, 0, 0, 0};
    // Asks for four mapping indices from 10 on, so the slots stand for 10, 11, 12 and 13. The
    // parameter at automation index 3 was mapped to 12, so values[2] becomes 3 and the other
    // slots, with nothing mapped, become -1.
    object_method(hub, gensym("getautomappingindices"), reinterpret_cast<void *>(10), reinterpret_cast<void *>(4),
                  reinterpret_cast<void *>(-1), values);
    EXPECT_EQ(std::vector<int32_t>(values, values + 4), (std::vector<int32_t>{-1, -1, 3, -1}));
}

TEST_F(ParameterHub, TheValueDictionaryKeepsSinglePrecisionAndRestoresOntoTheSteps) {
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\", \"parameter_mmax\": 10.0"),
                                  dial("obj-2", "\"parameter_longname\": \"steps\", \"parameter_mmax\": 10.0, "
                                                "\"parameter_steps\": 5")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    t_object *level = box(p, "obj-1");
    turnDial(level, 0.1);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(object_method(hub, gensym("saveparamstodictionary"), d), nullptr);
    double v = 0;
    ASSERT_EQ(dictionary_getfloat(d, gensym("level"), &v), 0);
    // Compared exactly: the dial was set to the double 0.1, but the dictionary holds it after a
    // trip through float, which is a slightly different number.
    EXPECT_EQ(v, double(0.1f)) << "0.1 comes back as 0.10000000149011612";
    dictionary_deleteentry(d, gensym("steps"));
    // Five steps from 0 to 10 lie 2.5 apart, at 0, 2.5, 5, 7.5 and 10. 3.3 is on none of them and
    // the nearest is 2.5.
    dictionary_appendfloat(d, gensym("steps"), 3.3);
    dictionary_deleteentry(d, gensym("level"));
    // Differs from the 0.1 the dial has now, so the check below can't pass unless the restore
    // really ran.
    dictionary_appendfloat(d, gensym("level"), 7.0);
    ASSERT_EQ(object_method(hub, gensym("restoreparamsfromdictionary"), d), nullptr);
    EXPECT_DOUBLE_EQ(dialValue(box(p, "obj-2")), 2.5) << "clamped and quantised before it is stored";
    EXPECT_DOUBLE_EQ(dialValue(level), 7.0);
    object_free(d);
}

TEST_F(ParameterHub, TheJsonFormRoundTripsAndNeverOverwritesAHandle) {
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\", \"parameter_mmax\": 10.0")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    t_object *level = box(p, "obj-1");
    turnDial(level, 4);
    t_handle text = nullptr;
    ASSERT_EQ(object_method(hub, gensym("saveparamstojson"), &text), nullptr);
    ASSERT_NE(text, nullptr);
    // Copied out because the handle is freed before the text is used again for the restore.
    const std::string json = *text;
    EXPECT_NE(json.find("\"level\" : 4.0"), std::string::npos) << json;
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("saveparamstojson"), &text)), -1) << "a handle is there already";
    sysmem_freehandle(text);
    // Moves the dial away from the saved 4, so finding 4 again proves that the JSON was applied.
    turnDial(level, 9);
    ASSERT_EQ(object_method(hub, gensym("restoreparamsfromjson"), json.c_str()), nullptr);
    EXPECT_DOUBLE_EQ(dialValue(level), 4);
    // Valid JSON, but an array at the top holds no names to match with parameters, so it is
    // refused.
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("restoreparamsfromjson"), "[1, 2]")), -1);
}

TEST_F(ParameterHub, EndingARestoreThatNeverBeganAppliesNothing) {
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\", \"parameter_mmax\": 10.0")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    turnDial(box(p, "obj-1"), 3);
    // Counting deliveries shows more than comparing values: applying 3 again would leave the value
    // as it is but raise this number.
    const int before = dialDeliveries(box(p, "obj-1"));
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("endrestore"))), -1);
    EXPECT_EQ(dialDeliveries(box(p, "obj-1")), before);
    // A proper pair with no value set in between, as opposed to the lone "endrestore" above, which
    // must answer -1.
    object_method(hub, gensym("beginrestore"));
    object_method(hub, gensym("endrestore"));
    EXPECT_EQ(dialDeliveries(box(p, "obj-1")), before) << "an empty restore table applies nothing";
}

TEST_F(ParameterHub, AutomationEventsReachTheHostByteExactWhileItsThreadDrivesRampsAndTheMainThreadGathers) {
    t_object *host = newHost();
    t_object *device = newDevice();
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\", \"parameter_mmax\": 100.0"),
                                  dial("obj-2", "\"parameter_longname\": \"other\", \"parameter_mmax\": 100.0")}),
                       [&](t_object *patcher) {
                           object_obex_storeflags(patcher, gensym("##pluginterface##"), host, 0);
                           object_obex_storeflags(patcher, gensym("##plugdevice##"), device, 0);
                       });
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    // Gives the parameters their indices before the second thread uses one: "level" is 0 and
    // "other" is 1.
    refresh(hub);
    // Needs no lock, as the second thread has not started yet.
    hostEvents.clear();
    std::atomic<bool> done{false};
    std::thread timing([&] {
        for (int i = 0; i < 2000; ++i) {
            // The values run from 0 to 99 over and over, and the calls get their addresses. They
            // live on this thread's stack for the length of one pass, so nothing may keep the
            // pointers.
            double v = i % 100, t = 0, ramp = 5;
            // Drives parameter 1 while the dial turned later is parameter 0, so the last event
            // can't be mixed up with the ramps.
            object_method(hub, gensym("setautomationvalue"), reinterpret_cast<void *>(1), &v, &t, &ramp, nullptr);
            object_method(hub, gensym("tick"));
            // True for i = 0, 500, 1000 and 1500, which makes the four events expected below. The
            // 2000 automation values themselves send nothing back to the host.
            if (i % 500 == 0) object_method(hub, gensym("begingesture"));
        }
        // Set as the last thing, so the main thread keeps gathering for as long as the ramps run.
        done = true;
    });
    while (!done) object_method(hub, gensym("gather"), nullptr);
    // After the join no other thread of this test writes, so the number of events is final.
    timing.join();
    {
        // The braces end the lock before the dial is turned. Turning it makes hostWrite take
        // hostLock on this very thread, and a std::mutex locked twice by one thread is undefined
        // and would usually hang.
        std::lock_guard<std::mutex> hold(hostLock);
        ASSERT_EQ(hostEvents.size(), 4u) << "the gestures of the host's thread";
        // A gesture start travels in the same layout as a value: index 999999 and value 1.0
        // instead of a parameter's index and value.
        EXPECT_EQ(hostEvents[0], automationEvent(12.5, 999999, 1.0f));
        hostEvents.clear();
    }
    turnDial(box(p, "obj-1"), 42);
    std::lock_guard<std::mutex> hold(hostLock);
    ASSERT_EQ(hostEvents.size(), 1u);
    // The dial's own change carries its automation index 0 and the value as a float, with the same
    // fixed time of 12.5.
    EXPECT_EQ(hostEvents[0], automationEvent(12.5, 0, 42.0f));
}

TEST_F(ParameterHub, GestureMarksNeedAHostThatTakesThem) {
    t_object *host = newHost();
    // Same setup as in the ramp test except that "##plugdevice##" is not stored, so the device
    // alone decides whether a gesture is written.
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\"")}),
                       [&](t_object *patcher) { object_obex_storeflags(patcher, gensym("##pluginterface##"), host, 0); });
    ASSERT_NE(p, nullptr);
    hostEvents.clear();
    object_method(hubOf(p), gensym("begingesture"));
    std::lock_guard<std::mutex> hold(hostLock);
    EXPECT_TRUE(hostEvents.empty()) << "no device of an audio host";
}

TEST_F(ParameterHub, StoredValuesMakeATripThroughTheBlob) {
    // parameter_invisible 1 makes both dials stored but not automated, so they belong in the blob
    // although they have no automation index.
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"kept\", \"parameter_invisible\": 1"),
                                  dial("obj-2", "\"parameter_longname\": \"count\", \"parameter_invisible\": 1, "
                                                "\"parameter_type\": 1, \"parameter_mmin\": -10.0, \"parameter_mmax\": 10.0")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    refresh(hub);
    t_object *kept = box(p, "obj-1");
    turnDial(kept, 0.25);
    // The value is the same before and after the round trip, so a rise in deliveries is the sign
    // that it was applied again.
    const int before = dialDeliveries(kept);
    object_method(hub, gensym("blobtest"));
    EXPECT_GT(dialDeliveries(kept), before) << "the value was applied again";
    EXPECT_DOUBLE_EQ(dialValue(kept), 0.25);
    char *data = nullptr;
    t_atom_long length = 0;
    ASSERT_EQ(object_method(hub, gensym("getblob"), &data, &length), nullptr);
    ASSERT_NE(data, nullptr);
    // Built from pointer and length, so the check doesn't depend on a terminating zero.
    EXPECT_NE(std::string(data, size_t(length)).find("kept"), std::string::npos);
    // data still points to the first block here. The hub owns the blocks, so a caller must copy
    // what it needs before asking again and never free them.
    ASSERT_EQ(object_method(hub, gensym("getblob"), &data, &length), nullptr) << "the first block goes with the second call";
    // The integer parameter rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    // Testing both signs rules out truncation, which gives 2 and -2, and adding a half and
    // rounding down, which gives 3 but -2.
    for (const auto &[text, expected] : {std::pair<const char *, double>{"{\"count\": 2.5}", 3}, {"{\"count\": -2.5}", -3}}) {
        const std::string blob = text;
        // The length travels as a pointer-sized integer in the argument list, next to the bytes.
        object_method(hub, gensym("setblob"), blob.data(), reinterpret_cast<void *>(t_atom_long(blob.size())));
        EXPECT_DOUBLE_EQ(dialValue(box(p, "obj-2")), expected) << text;
    }
}

TEST_F(ParameterHub, AHubWithoutStoredParametersHasNoBlob) {
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"level\"")}));
    ASSERT_NE(p, nullptr);
    // Both outputs start out non-zero, so the checks show that a failed "getblob" clears them. The
    // range and default queries behave otherwise and leave theirs alone.
    char *data = reinterpret_cast<char *>(1);
    t_atom_long length = 7;
    EXPECT_EQ(t_atom_long(object_method(hubOf(p), gensym("getblob"), &data, &length)), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(ParameterHub, AHostReadsEachParametersModulationRangeDefaultAndInfo) {
    // Orders 0 and 1 fix the indices: "gain" is 0 and "wave" is 1, so 2 is the first index past
    // the table.
    t_object *p = make(patcherOf({dial("obj-1", "\"parameter_longname\": \"gain\", \"parameter_order\": 0, \"parameter_mmin\": -70.0, "
                                                "\"parameter_mmax\": 6.0, \"parameter_modmin\": -2.0, \"parameter_modmax\": 3.0, "
                                                "\"parameter_unitstyle\": 9, \"parameter_units\": \"clicks\""),
                                  dial("obj-2", "\"parameter_longname\": \"wave\", \"parameter_order\": 1, \"parameter_type\": 2, "
                                                "\"parameter_enum\": [\"a\", \"b\", \"c\"]")}));
    ASSERT_NE(p, nullptr);
    t_object *hub = hubOf(p);
    refresh(hub);
    turnDial(box(p, "obj-1"), -12);
    float lo = 0, hi = 0;
    ASSERT_EQ(object_method(hub, gensym("getparammodrange"), reinterpret_cast<void *>(0), &lo, &hi), nullptr);
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 3.0f);
    float fallback = 0;
    int32_t has = 0;
    ASSERT_EQ(object_method(hub, gensym("getparamdefault"), reinterpret_cast<void *>(0), &fallback, &has), nullptr);
    EXPECT_EQ(has, 1);
    double current = 0;
    object_method(hub, gensym("getparamcurrentvalue"), reinterpret_cast<void *>(0), &current);
    // The default comes as a float and the current value as a double, so the double is narrowed
    // before the exact comparison.
    EXPECT_EQ(fallback, float(current));
    // An index past the table fails and leaves the outputs alone.
    lo = hi = 99;
    has = 7;
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("getparammodrange"), reinterpret_cast<void *>(2), &lo, &hi)), -1);
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("getparamdefault"), reinterpret_cast<void *>(-1), &fallback, &has)), -1);
    EXPECT_EQ(lo, 99.0f);
    EXPECT_EQ(has, 7);
    // The enum has no range of its own in the settings: the entries a, b and c give 0 to 2. Its
    // units are empty, which is why the expected text ends in a space.
    struct Case {
        const char *name, *info;
    } const cases[] = {
        {"gain", "min -70 max 6 units clicks"},
        {"wave", "min 0 max 2 units "},
    };
    for (const Case &c : cases) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_method(hub, gensym("getparaminfobyname"), gensym(c.name), &ac, &av), nullptr) << c.name;
        EXPECT_EQ(textOf(ac, av), c.info) << c.name;
        // The atoms are allocated by the hub for each query and freed by the caller.
        sysmem_freeptr(av);
    }
    // Fresh variables, so a null afterwards shows that a failed lookup allocated nothing and there
    // is nothing to free.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(t_atom_long(object_method(hub, gensym("getparaminfobyname"), gensym("nothing"), &ac, &av)), -1);
    EXPECT_EQ(av, nullptr);
}
