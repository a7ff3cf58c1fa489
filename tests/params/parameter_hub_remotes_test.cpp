// The hub's remote objects and a host's device: remotes numbered by their
// last index (never numbered ones last), found by box path, told to link
// again, saved and restored by box path, a freed one leaving its slot
// empty; a holder's "pupdate" leaving out a new parameter of the top
// patcher; the device asked for its state; a click on a box ending the
// focus; a File parameter's new path told to the device, the device's
// automation states read again after a swap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameter_support.h"
#include "tessel/box/jbox.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/params/hub.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"

using namespace tessel::test;

namespace {

// A stand-in of a host's remote box: it keeps the index it was given as
// its "lastindex" and counts its "relink"s.
struct Remote {
    // Must stay the first member: the tests hold boxes as t_object pointers and cast them straight
    // to Remote, which works only while both share one address.
    t_jbox b;
    // Written by the "index" message and readable as an attribute at this offset. -1 stands for a
    // remote that was never numbered.
    t_atom_long lastindex;
    t_atom_long relinks;
};
t_class *remoteClass = nullptr;

// The order matters: the box part is built first, then the defaults are set, then the attributes
// from the dictionary are applied over them, and jbox_ready comes last. A remote made with
// "lastindex" 5 therefore ends up with 5; setting the default after the dictionary would bring it
// back to -1.
void *remoteNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Remote *>(object_alloc(remoteClass));
    // The test for null comes first, so jbox_new never gets the address of a box inside a failed
    // allocation.
    if (!x || jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) return nullptr;
    x->lastindex = -1;
    x->relinks = 0;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(&x->b);
    return x;
}
void remoteFree(Remote *x) { jbox_free(&x->b); }
// Stores the hub's number in the field that also feeds the attribute, so the number a remote was
// given last is what a later sort finds.
void remoteIndex(Remote *x, t_atom_long i) { x->lastindex = i; }
void remoteRelink(Remote *x) { ++x->relinks; }

// Runs before every test of the fixture but builds the class once per process; the static pointer
// is the guard.
void registerRemoteClass() {
    if (remoteClass) return;
    t_class *c = class_new("loom.remote~", reinterpret_cast<method>(remoteNew), reinterpret_cast<method>(remoteFree),
                           int32_t(sizeof(Remote)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(remoteIndex), "index", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(remoteRelink), "relink", 0);
    // Binds the attribute to the field by its byte offset, which lets attr_dictionary_process in
    // remoteNew fill it from the box's dictionary.
    class_addattr(c, attr_offset_new("lastindex", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Remote, lastindex))));
    // The class goes into the "box" name space under the same name that remoteBox writes as
    // "tesselclass"; the two strings must stay equal for the boxes to load.
    class_register(gensym("box"), c);
    remoteClass = c;
}

// A host's device: it answers its state as a symbol and keeps what it
// was told.
struct Device {
    t_object ob;
    // A pointer to the test's own vector, not a vector: object_alloc knows the class by its size
    // in bytes and runs no C++ constructor. The vector must outlive the device.
    std::vector<std::string> *heard;
};
t_class *deviceClass = nullptr;

// A GIMMEBACK method gives its answer through rv; the null it returns is not the answer. The state
// is the symbol "6", not a number, so the test can see the hub turn text into 6.
void *deviceState(Device *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    atom_setsym(rv, gensym("6"));
    return nullptr;
}
// Every parameter's automation state, as the host keeps it: 5.
void *deviceParameterState(Device *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    atom_setlong(rv, 5);
    return nullptr;
}
// Serves two messages, so the line begins with the message name to tell them apart. The arguments
// follow with a space before each, as in "fileref_changed sample /tmp/kick.wav". They are read as
// symbols, and a number among them would not be written out as a number.
void *deviceHeard(Device *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
    std::string line = s->s_name;
    for (t_atom_long i = 0; i < ac; ++i) line += std::string(" ") + atom_getsym(av + i)->s_name;
    x->heard->push_back(line);
    // rv is checked because a sender may want no answer. The 7 is an arbitrary mark that the click
    // test expects back from the hub.
    if (rv) atom_setlong(rv, 7);
    return nullptr;
}

// Makes the class on the first call and a new object on each call. The vector is attached right
// after the allocation, before the device is handed out, since deviceHeard uses it unchecked.
t_object *newDevice(std::vector<std::string> *heard) {
    if (!deviceClass) {
        t_class *c = class_new("ptest_device", nullptr, nullptr, int32_t(sizeof(Device)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(deviceState), "getdevicestate", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(c, reinterpret_cast<method>(deviceParameterState), "getparameterstate", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(c, reinterpret_cast<method>(deviceHeard), "deviceselected", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(c, reinterpret_cast<method>(deviceHeard), "fileref_changed", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), c);
        deviceClass = c;
    }
    auto *d = static_cast<Device *>(object_alloc(deviceClass));
    d->heard = heard;
    return &d->ob;
}

// A host's plug-in interface in a plug-in context.
struct Interface {
    t_object ob;
    // Read by name through the attribute registered at this offset; newInterface sets it to 1 on
    // each object.
    t_atom_long plugcontext;
};
t_class *interfaceClass = nullptr;

t_object *newInterface() {
    if (!interfaceClass) {
        t_class *c = class_new("ptest_interface", nullptr, nullptr, int32_t(sizeof(Interface)), nullptr, 0);
        class_addattr(c, attr_offset_new("plugcontext", gensym("atom_long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Interface, plugcontext))));
        class_register(gensym("nobox"), c);
        interfaceClass = c;
    }
    auto *i = static_cast<Interface *>(object_alloc(interfaceClass));
    i->plugcontext = 1;
    return &i->ob;
}

// Builds the JSON of one remote box. The id doubles as the key under which enterRemotes files the
// box, and it goes in unescaped, so it must hold no quotes or backslashes.
std::string remoteBox(const char *id, int lastindex) {
    return "{\"box\": {\"id\": \"" + std::string(id) +
           "\", \"tesselclass\": \"loom.remote~\", \"patching_rect\": [10.0, 60.0, 40.0, 20.0], \"lastindex\": " +
           std::to_string(lastindex) + "}}";
}

// Builds a dial that is a parameter from the start. The name goes in unescaped, and the two
// closing braces at the end belong to "valueof" and "saved_attribute_attributes"; dialBox adds
// what surrounds them.
std::string dial(const char *id, const char *name) {
    return dialBox(id, std::string("\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": "
                                   "{\"parameter_speedlim\": 0.0, \"parameter_longname\": \"") +
                           name + "\"}}");
}

class HubRemotes : public ParameterTest {
protected:
    void SetUp() override {
        ParameterTest::SetUp();
        registerRemoteClass();
    }
    // The base class tears down first and the table goes after it. The patcher keeps a bare
    // reference to the table under "_remote_hash", so anything that still looks there during the
    // base teardown finds it alive.
    void TearDown() override {
        ParameterTest::TearDown();
        if (table_) object_free(table_);
        table_ = nullptr;
    }
    // The remotes enter the holder's remote table, as a host's remotes do.
    void enterRemotes(t_object *patcher, const std::vector<const char *> &ids) {
        // Only the first call makes the table and stores it, so only that call's patcher gets the
        // "_remote_hash" entry. Later calls add boxes to the same table; a test should keep to one
        // patcher.
        if (!table_) {
            table_ = hashtab_new(0);
            // The boxes belong to their patcher, so the table holds them as references and must
            // not free them with itself.
            hashtab_flags(table_, COLLFLAG_REF);
            object_obex_storeflags(patcher, gensym("_remote_hash"), reinterpret_cast<t_object *>(table_), COLLFLAG_REF);
        }
        for (const char *id : ids) hashtab_store(table_, gensym(id), box(patcher, id));
    }
    t_object *hub(t_object *patcher) { return jpatcher_get_parameterhub(patcher); }
    // "gather" collects the parameters and "swap" puts the collected set in place. Index and count
    // queries answer from the set in place, so a gather alone would not change them.
    void refresh(t_object *h) {
        object_method(h, gensym("gather"), nullptr);
        object_method(h, gensym("swap"));
    }
    int32_t remoteCount(t_object *h) {
        // -2 is neither a count nor the -1 of a failed query, so it shows up if the hub never
        // writes the answer.
        int32_t n = -2;
        object_method(h, gensym("getremotecount"), &n);
        return n;
    }
    // Asks by box path, not by pointer, because the path is the key the hub uses for remotes.
    int32_t remoteIndex(t_object *h, t_object *remoteBoxObject) {
        int32_t i = -2;
        object_method(h, gensym("getremoteindex"), jbox_get_boxpath(remoteBoxObject), &i);
        return i;
    }
    static Remote *remote(t_object *b) { return reinterpret_cast<Remote *>(b); }
    t_hashtab *table_ = nullptr;
};

} // namespace

TEST_F(HubRemotes, RemotesAreNumberedByLastIndexFoundByPathRelinkedSavedAndRestored) {
    // The last indices 5, -1 and 2 differ from the order of the boxes. Sorted they run 2, 5, then
    // -1, so r-c becomes 0, r-a 1 and r-b 2. Had the hub taken box order, r-a would be 0.
    t_object *p = make(patcherOf({dial("obj-1", "gain"), remoteBox("r-a", 5), remoteBox("r-b", -1), remoteBox("r-c", 2)}));
    ASSERT_NE(p, nullptr);
    // The remotes have to be in the table before the refresh below, which is what numbers them.
    enterRemotes(p, {"r-a", "r-b", "r-c"});
    t_object *h = hub(p);
    refresh(h);
    t_object *a = box(p, "r-a"), *b = box(p, "r-b"), *c = box(p, "r-c");
    EXPECT_EQ(remoteCount(h), 3);
    EXPECT_EQ(remote(c)->lastindex, 0) << "the lowest last index first";
    EXPECT_EQ(remote(a)->lastindex, 1);
    EXPECT_EQ(remote(b)->lastindex, 2) << "a remote never numbered sorts last";
    EXPECT_EQ(remoteIndex(h, a), 1);
    EXPECT_EQ(remoteIndex(h, b), 2);
    object_method(h, gensym("resendremotes"));
    EXPECT_EQ(remote(a)->relinks + remote(b)->relinks + remote(c)->relinks, 3);

    t_dictionary *saved = dictionary_new();
    // The hub's methods answer null for success and a non-null value for failure, so the check
    // against nullptr is a check for success.
    ASSERT_EQ(object_method(h, gensym("saveremotestodictionary"), saved), nullptr);
    // Starts at a value no remote can have, so an untouched output is told from an index of 0.
    t_atom_long v = -9;
    EXPECT_EQ(dictionary_getlong(saved, jbox_get_boxpath(a), &v), KERNEL_ERR_NONE);
    EXPECT_EQ(v, 1);
    // Restored the other way round: b first, then c, then a.
    dictionary_appendlong(saved, jbox_get_boxpath(b), 0);
    dictionary_appendlong(saved, jbox_get_boxpath(c), 1);
    dictionary_appendlong(saved, jbox_get_boxpath(a), 2);
    // The saved numbers were c 0, a 1, b 2; the edited ones are b 0, c 1, a 2. Every remote
    // changes its index, so none of the three checks below can pass on the old numbering.
    ASSERT_EQ(object_method(h, gensym("restoreremotesfromdictionary"), saved), nullptr);
    object_free(saved);
    EXPECT_EQ(remoteIndex(h, b), 0);
    EXPECT_EQ(remoteIndex(h, c), 1);
    EXPECT_EQ(remoteIndex(h, a), 2);

    // The handle has to be null going in: the hub allocates it and the caller frees it with
    // sysmem_freehandle.
    t_handle text = nullptr;
    ASSERT_EQ(object_method(h, gensym("saveremotestojson"), &text), nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(*text).find("\"r-a\""), std::string::npos) << *text;
    // A copy of the handle goes into the second call, so text still names the block that has to be
    // freed, whatever happens to the copy.
    t_handle taken = text;
    EXPECT_NE(object_method(h, gensym("saveremotestojson"), &taken), nullptr) << "a handle is never overwritten";
    sysmem_freehandle(text);
    EXPECT_NE(object_method(h, gensym("restoreremotesfromjson"), "[1, 2]"), nullptr) << "not a JSON object";
}

TEST_F(HubRemotes, AFreedRemoteLeavesItsSlotEmpty) {
    t_object *p = make(patcherOf({dial("obj-1", "gain"), remoteBox("r-a", 0), remoteBox("r-b", 1)}));
    ASSERT_NE(p, nullptr);
    enterRemotes(p, {"r-a", "r-b"});
    t_object *h = hub(p);
    // The test sends no gather or swap of its own before this: entering the remotes and asking the
    // hub is enough for both to be counted.
    ASSERT_EQ(remoteCount(h), 2);
    t_object *b = box(p, "r-b");
    // The table holds a bare reference, so the key is taken out before the box is deleted;
    // otherwise the table would be left with a pointer to a freed box.
    hashtab_chuckkey(table_, gensym("r-a"));
    jpatcher_deleteobj(p, box(p, "r-a"));
    EXPECT_EQ(remoteCount(h), 2) << "the slot stays";
    object_method(h, gensym("resendremotes"));
    EXPECT_EQ(remote(b)->relinks, 1) << "the empty slot is skipped";
    // The later remote keeps index 1 and doesn't move down to 0, so numbers already handed out
    // stay valid.
    EXPECT_EQ(remoteIndex(h, b), 1);
}

TEST_F(HubRemotes, PupdateLeavesOutANewParameterOfTheTopPatcher) {
    t_object *p = make(patcherOf({dial("obj-1", "gain")}));
    ASSERT_NE(p, nullptr);
    t_object *h = hub(p);
    refresh(h);
    t_dictionary *d = nullptr;
    t_dictionary *entry = dictionary_new();
    // The box is written as attribute text and not as JSON. It carries parameter_enable 1, so it
    // becomes a parameter while it is being made.
    d = dictionary_sprintf("@tesselclass ptest_dial @patching_rect 80. 10. 40. 40. @parameter_enable 1");
    // Appending hands d over to entry, so the single object_free of entry below releases both
    // dictionaries.
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(d));
    t_object *made = newobject_fromdictionary(p, entry);
    object_free(entry);
    ASSERT_NE(made, nullptr);
    settle();
    // Shows that the new dial really is a parameter. Without this, the count of 1 below could
    // simply mean that nothing had been added.
    ASSERT_NE(object_parameter_lookup(made), nullptr);
    object_notify(p, gensym("pupdate"), nullptr);
    int32_t n = -2;
    object_method(h, gensym("getparamcount"), &n);
    EXPECT_EQ(n, 1) << "a new parameter of the top patcher waits for the host's own gather";
    refresh(h);
    object_method(h, gensym("getparamcount"), &n);
    EXPECT_EQ(n, 2);
}

TEST_F(HubRemotes, AHostsDeviceIsAskedForItsStateAndHearsOfClicksAndFiles) {
    // Declared before the device that points at it, so it is still alive when the device is freed
    // at the end.
    std::vector<std::string> heard;
    t_object *device = newDevice(&heard), *iface = newInterface();
    t_object *p = make(patcherOf({dial("obj-1", "gain"),
                                  dialBox("obj-2", "\"parameter_enable\": 1, \"saved_attribute_attributes\": "
                                                   "{\"valueof\": {\"parameter_longname\": \"sample\", "
                                                   "\"parameter_type\": 4}}")}),
                       [&](t_object *patcher) {
                           // Stored from make's callback, which runs before the dials make the
                           // hub, so the hub finds both the interface and the device from the
                           // start.
                           object_obex_storeflags(patcher, gensym("##pluginterface##"), iface, 0);
                           object_obex_storeflags(patcher, gensym("##plugdevice##"), device, 0);
                       });
    ASSERT_NE(p, nullptr);
    t_object *h = hub(p);
    refresh(h);
    EXPECT_EQ(t_atom_long(reinterpret_cast<intptr_t>(object_method(h, gensym("getdevicestate")))), 6)
        << "the device's answer, a number as text";
    settle();
    EXPECT_EQ(object_attr_getlong(object_parameter_lookup(box(p, "obj-1")), gensym("parameter_automation_state")), 5)
        << "after the swap the device's automation states are read again";
    // "wantsfocus" takes the parameter object, while "boxclicked" further down takes the box
    // itself.
    object_method(h, gensym("wantsfocus"), object_parameter_lookup(box(p, "obj-1")));
    EXPECT_EQ(object_attr_getlong(object_parameter_lookup(box(p, "obj-1")), gensym("parameter_focus")), 1);
    // Drops what the device heard while loading and focusing, so the entry read after the click
    // must come from the click.
    heard.clear();
    // The 7 is what deviceHeard puts into rv, so the hub passes the device's own answer back to
    // whoever sent "boxclicked".
    EXPECT_EQ(t_atom_long(reinterpret_cast<intptr_t>(object_method(h, gensym("boxclicked"), box(p, "obj-1")))), 7);
    EXPECT_EQ(object_attr_getlong(object_parameter_lookup(box(p, "obj-1")), gensym("parameter_focus")), 0)
        << "a box that takes no focus ends the focus";
    // Asserted and not just expected, since back() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "deviceselected");
    t_object *sample = object_parameter_lookup(box(p, "obj-2"));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(object_attr_getlong(sample, gensym("parameter_type")), 4);
    // Setting the attribute is all it takes to reach the device. The message carries the
    // parameter's long name, "sample", and then the new path.
    object_attr_setsym(sample, gensym("parameter_fileref_path"), gensym("/tmp/kick.wav"));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "fileref_changed sample /tmp/kick.wav");
    object_free(device);
    object_free(iface);
}

TEST_F(HubRemotes, ASubpatchersOwnHubGoesOnceItSitsBelowAHubHolder) {
    // A "p sub" box with an empty patcher inside. It holds no parameters, so it can add nothing to
    // the count at the end.
    const std::string sub = "{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-9\", \"text\": \"p sub\", "
                            "\"patching_rect\": [100, 100, 60, 22], \"patcher\": {\"boxes\": [], \"lines\": []}}}";
    t_object *inner = nullptr;
    // A hub the subpatcher made while it loaded on its own, before the top
    // patcher's parameters made the top's hub.
    t_object *p = make(patcherOf({dial("obj-1", "gain"), sub}), [&](t_object *patcher) {
        inner = jbox_get_object(jpatcher_getboxbyid(patcher, gensym("obj-9")));
        // The second argument 1 makes the hub if there is none; the calls with 0 below only look,
        // so they can tell that a hub is gone without making a new one.
        if (inner) param_hub_get(inner, 1);
    });
    ASSERT_NE(p, nullptr);
    ASSERT_NE(inner, nullptr);
    t_object *h = hub(p);
    ASSERT_NE(h, nullptr);
    // The check for the removed hub comes after settle(), as the removal need not be finished when
    // make returns.
    settle();
    EXPECT_EQ(param_hub_get(inner, 0), nullptr) << "the subpatcher's own hub is gone";
    EXPECT_EQ(param_hub_get(p, 0), h) << "the top patcher's stays";
    refresh(h);
    int32_t n = -2;
    object_method(h, gensym("getparamcount"), &n);
    // The dial of the top patcher is the one parameter there is, so the merge neither lost it nor
    // counted it twice.
    EXPECT_EQ(n, 1);
}
