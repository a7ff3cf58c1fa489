// A patcher's parameter, snapshot and latency hooks, against a stand-in
// parameter hub and an object that logs the snapshot calls it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/method_object.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/param_hooks.h"

using namespace tessel::test;

namespace {

// Drives a patcher's parameter, snapshot and latency hooks by sending it messages through
// object_method and checking the answers. Two small classes, a hub and an object for boxes, append
// a line to this shared log when a hook reaches them, so a test can compare both which calls came
// and their order. giveHub ties a hub to a patcher through the patcher's obex; a test that skips
// it shows the behaviour without one. SetUp registers the classes and empties the log before each
// test body runs.
std::vector<std::string> calls;

// --- a stand-in parameter hub ---
struct Hub {
    t_object ob;
    // Set by giveHub and handed back unchanged by hubHas, so a test chooses what the patcher
    // learns from its hub.
    t_atom_long hasParameters;
};
t_class *hubClass = nullptr;
// The number travels inside the pointer-sized return value; a caller casts it back to t_atom_long.
void *hubHas(Hub *h) { return reinterpret_cast<void *>(h->hasParameters); }
// Fills the dictionary the caller passes in and returns nothing of its own. The gain of 3 is what
// the payload test later looks for.
void *hubGetValues(Hub *, t_dictionary *d) {
    dictionary_appendlong(d, gensym("gain"), 3);
    return nullptr;
}
// gain starts at 0, so a dictionary without the entry would log "hub:setvaluedictionary 0", while
// a payload with gain 9 logs a 9.
void *hubSetValues(Hub *, t_dictionary *d) {
    t_atom_long gain = 0;
    dictionary_getlong(d, gensym("gain"), &gain);
    calls.push_back("hub:setvaluedictionary " + std::to_string(gain));
    return nullptr;
}
void *hubBack(Hub *) {
    calls.push_back("hub:backtodefault");
    return reinterpret_cast<void *>(7);
}

// --- an object for object boxes that logs snapshot calls ---
struct Kid {
    t_object ob;
    void *obex;
};
t_class *kidClass = nullptr;
void *kidNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(kidClass); }
// Logs the path found in the dictionary it receives, which shows which child snapshot was
// delivered. A dictionary without "boxpath" would log "?".
void kidApply(Kid *, t_dictionary *d) {
    t_symbol *path = nullptr;
    dictionary_getsym(d, gensym("boxpath"), &path);
    calls.push_back(std::string("kid:applysnapshot ") + (path ? path->s_name : "?"));
}
void kidAfter(Kid *) { calls.push_back("kid:aftersnapshotrestore"); }

void registerClasses() {
    // Classes outlast a single test, so hubClass doubles as the mark that both are registered. It
    // is set first and kidClass follows in the same call.
    if (hubClass) return;
    hubClass = class_new("phook_hub", nullptr, nullptr, int32_t(sizeof(Hub)), nullptr, 0);
    class_addmethod(hubClass, reinterpret_cast<method>(hubHas), "hasparameters", ATOMTYPE_CANT, 0);
    class_addmethod(hubClass, reinterpret_cast<method>(hubGetValues), "getvaluedictionary", ATOMTYPE_CANT, 0);
    class_addmethod(hubClass, reinterpret_cast<method>(hubSetValues), "setvaluedictionary", ATOMTYPE_CANT, 0);
    class_addmethod(hubClass, reinterpret_cast<method>(hubBack), "backtodefault", 0);
    // The hub goes into "nobox" because tests allocate it directly. The kid goes into "box", so
    // that a box with the text "phook_kid" can create one.
    class_register(gensym("nobox"), hubClass);
    kidClass = class_new("phook_kid", reinterpret_cast<method>(kidNew), nullptr, int32_t(sizeof(Kid)), nullptr,
                         ATOMTYPE_GIMME, 0);
    // Tells the class where in Kid its obex pointer lies; the offset must follow the field if the
    // struct changes.
    class_obexoffset_set(kidClass, int32_t(offsetof(Kid, obex)));
    class_addmethod(kidClass, reinterpret_cast<method>(kidApply), "applysnapshot", ATOMTYPE_CANT, 0);
    class_addmethod(kidClass, reinterpret_cast<method>(kidAfter), "aftersnapshotrestore", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), kidClass);
}

class ParamHooks : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // Must come before any giveHub, which allocates from hubClass.
        registerClasses();
        calls.clear();
    }
    void TearDown() override {
        // The fixture frees the hubs it handed out, and does so before the base teardown runs.
        for (t_object *h : hubs_) object_free(h);
        PatcherTest::TearDown();
    }
    Hub *giveHub(t_object *p, t_atom_long has) {
        auto *h = static_cast<Hub *>(object_alloc(hubClass));
        h->hasParameters = has;
        // The key is the whole link between patcher and hub: the tests without a hub differ just
        // in lacking this entry.
        object_obex_storeflags(p, gensym("_parameter_hub"), h, 0);
        hubs_.push_back(&h->ob);
        return h;
    }
    std::vector<t_object *> hubs_;
};

// A null boxpath gives a dictionary with no "boxpath" entry at all, which is a case of its own
// when a payload is applied.
t_dictionary *child(const char *boxpath) {
    t_dictionary *d = dictionary_new();
    if (boxpath) dictionary_appendsym(d, gensym("boxpath"), gensym(boxpath));
    return d;
}

} // namespace

TEST_F(ParamHooks, LatencyAlwaysReadsZeroAndIsSavedAsZero) {
    t_object *p = makeEmpty();
    EXPECT_EQ(object_attr_getlong(p, gensym("latency")), 0);
    // The write is accepted without effect: after setting 100 the attribute still reads 0.
    object_attr_setlong(p, gensym("latency"), 100);
    EXPECT_EQ(object_attr_getlong(p, gensym("latency")), 0);
    // A count of 0 and a null pointer ask the call to allocate the atoms, which is why the test
    // releases av afterwards.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(p, gensym("latency"), gensym("label"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_STREQ(atom_getsym(av)->s_name, "Defined Latency");
    sysmem_freeptr(av);
    t_dictionary *d = dictionary_new();
    // The dictionary already holds 55, so reading 0 later proves that saveattributes replaced the
    // entry. Starting saved at -1 keeps a failed lookup from passing as 0.
    dictionary_appendlong(d, gensym("latency"), 55);
    object_method(p, gensym("saveattributes"), nullptr, d);
    t_atom_long saved = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym("latency"), &saved), KERNEL_ERR_NONE);
    EXPECT_EQ(saved, 0);
    object_free(d);
}

TEST_F(ParamHooks, DefiningAttributesOnSomethingThatIsNoObjectChangesNothing) {
    t_object *p = makeEmpty();
    t_symbol *notAnObject = gensym("param_hooks_not_an_object");
    // A bare symbol and then null stand where an object is expected; the patcher must survive both
    // and still answer 0 for latency.
    object_method(p, gensym("defineattributes"), notAnObject);
    object_method(p, gensym("defineattributes"), nullptr);
    EXPECT_EQ(object_attr_getlong(p, gensym("latency")), 0);
}

TEST_F(ParamHooks, WithoutAHubNothingIsSnapshotAndOutputsStayUntouched) {
    t_object *p = makeEmpty();
    EXPECT_EQ(object_method(p, gensym("cansnapshot")), nullptr);
    t_symbol *kind = gensym("keep"), *subtype = gensym("keep"), *name = gensym("keep");
    // The payload pointer starts out non-null, so the null found afterwards was written by the
    // hook. The three symbols start as "keep" and must stay so: without a hub only the payload is
    // an output.
    auto *payload = reinterpret_cast<t_dictionary *>(p);
    object_method(p, gensym("createsnapshotpayload"), &kind, &subtype, &name, &payload);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(kind, gensym("keep"));
    EXPECT_EQ(subtype, gensym("keep"));
    EXPECT_EQ(name, gensym("keep"));
    EXPECT_EQ(object_method(p, gensym("backtodefault")), nullptr);
    EXPECT_EQ(object_method(p, gensym("gethub"), 0), nullptr);
}

TEST_F(ParamHooks, WithAHubThePayloadHoldsItsValuesAndBacktodefaultIgnoresItsArgument) {
    t_object *p = makeEmpty();
    giveHub(p, 1);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("cansnapshot"))), 1);
    t_symbol *kind = nullptr, *subtype = nullptr, *name = nullptr;
    t_dictionary *payload = nullptr;
    object_method(p, gensym("createsnapshotpayload"), &kind, &subtype, &name, &payload);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(kind, gensym("patcher"));
    EXPECT_EQ(subtype, gensym("Undefined"));
    EXPECT_EQ(name, tessel::patcher::asPatcher(p)->name);
    t_dictionary *expected = dictionaryFromJson(R"({"valuedictionary": {"gain": 3}})");
    // Comparing the whole JSON text also rules out extra entries, such as child snapshots for a
    // patcher that has no boxes.
    EXPECT_EQ(jsonOf(payload), jsonOf(expected));
    object_free(expected);
    object_free(payload);
    // The hub must be reached exactly once whether or not a symbol comes along, and the log is
    // cleared in each round so that the rounds cannot hide each other.
    for (bool withSymbol : {false, true}) {
        calls.clear();
        t_atom a;
        atom_setsym(&a, gensym("anything"));
        t_atom rv;
        object_method_typed(p, gensym("backtodefault"), withSymbol ? 1 : 0, withSymbol ? &a : nullptr, &rv);
        EXPECT_EQ(calls, std::vector<std::string>{"hub:backtodefault"});
    }
}

TEST_F(ParamHooks, ApplyingAPayloadReachesTheHubTheNamedChildrenAndEveryBox) {
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "phook_kid", 10, 10)},
                                   {}));
    giveHub(p, 1);
    // A gain of 9 differs from the 3 the hub reports, so the logged number can only have come from
    // this payload.
    t_dictionary *payload = dictionaryFromJson(R"({"valuedictionary": {"gain": 9}})");
    t_dictionary *children = dictionary_new();
    // Four kinds of entry: a plain number, a dictionary without a path, a path that names no box,
    // and a path to a real box. Only the last may reach the kid, and the earlier ones must not
    // stop the walk.
    dictionary_appendlong(children, gensym("a_number"), 4);
    dictionary_appenddictionary(children, gensym("b_nopath"), reinterpret_cast<t_object *>(child(nullptr)));
    dictionary_appenddictionary(children, gensym("c_missing"), reinterpret_cast<t_object *>(child("nobody")));
    dictionary_appenddictionary(children, gensym("d_kid"), reinterpret_cast<t_object *>(child("obj-1")));
    dictionary_appenddictionary(payload, gensym("childsnapshots"), reinterpret_cast<t_object *>(children));
    // Has to exist before the message is sent, or the complaint about the invalid object would go
    // unseen.
    ConsoleCapture console;
    object_method(p, gensym("applysnapshotpayload"), payload);
    // The order matters: hub values first, then the child's own snapshot, and the after-restore
    // message last.
    EXPECT_EQ(calls, (std::vector<std::string>{"hub:setvaluedictionary 9", "kid:applysnapshot obj-1",
                                               "kid:aftersnapshotrestore"}));
    EXPECT_TRUE(console.contains("method applysnapshot called on invalid object"));
    object_free(payload);

    calls.clear();
    // With null there are no values and no children to hand out, so the hub and applysnapshot stay
    // silent.
    object_method(p, gensym("applysnapshotpayload"), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"kid:aftersnapshotrestore"}) << "a null payload still restores";
}

TEST_F(ParamHooks, TheBpatcherTransformNamesASavedPatcherAndEmbedsAnUnsavedOne) {
    t_method_object *mo = class_getmethod_object(class_findbyname(gensym("nobox"), gensym("jpatcher")),
                                                 gensym("transform_tobpatcher"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Patcher to Bpatcher"));
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "phook_kid", 10, 10)}, {}));
    t_dictionary *out = nullptr;
    object_method(p, gensym("transform_tobpatcher"), nullptr, &out);
    ASSERT_NE(out, nullptr);
    t_atom_long embed = 0;
    EXPECT_EQ(dictionary_getlong(out, gensym("embed"), &embed), KERNEL_ERR_NONE);
    EXPECT_EQ(embed, 1);
    // More than two entries means that something besides "embed" and one other entry was written.
    EXPECT_GT(dictionary_getentrycount(out), 2) << "the contents are embedded";
    object_free(out);

    auto *x = tessel::patcher::asPatcher(p);
    // A non-zero vol together with a name makes the patcher count as saved, though no file was
    // written. The vol is put back to 0 before teardown.
    x->vol = 3;
    // Spaces, an at sign, a semicolon and quotes would split or change the name if it passed
    // through text parsing; it must arrive as one symbol.
    x->name = gensym("odd @name; \"quoted\"");
    // The earlier dictionary has been freed, so the pointer is cleared to keep the next check from
    // passing on the old value.
    out = nullptr;
    object_method(p, gensym("transform_tobpatcher"), nullptr, &out);
    ASSERT_NE(out, nullptr);
    t_symbol *name = nullptr;
    EXPECT_EQ(dictionary_getsym(out, gensym("name"), &name), KERNEL_ERR_NONE);
    EXPECT_EQ(name, gensym("odd @name; \"quoted\""));
    EXPECT_FALSE(dictionary_hasentry(out, gensym("embed")));
    object_free(out);
    x->vol = 0;
}

TEST_F(ParamHooks, ATopLevelPatcherKeepsItsSnapshotsThroughASave) {
    t_object *p = make(R"({"patcher": {"fileversion": 1, "boxes": [], "lines": [], "autosave": 1,
                           "snapshot": {"filetype": "H31Snapshot", "version": 2, "name": "snapshotlist",
                                        "type": "list", "snapshotlist": {"current_snapshot": -1, "entries": [
                                        {"filetype": "H31Snapshot", "version": 2, "name": "take", "type": "patcher",
                                         "embed": 1, "snapshot": {"valuedictionary": {}}}]}}}})");
    EXPECT_NE(object_method(p, gensym("getsnapshotlist")), nullptr);
    std::string written = writtenJson(p);
    EXPECT_NE(written.find("\"autosave\" : 1"), std::string::npos) << written;
    EXPECT_NE(written.find("\"name\" : \"take\""), std::string::npos) << written;
    // Reading the written text and writing it again must give identical text, so a save neither
    // loses nor adds anything on the second pass.
    EXPECT_EQ(writtenJson(make(written)), written) << "written again unchanged";
    t_object *plain = makeEmpty();
    EXPECT_EQ(writtenJson(plain).find("\"snapshot\""), std::string::npos) << "no snapshots added to a patcher without them";
}
