// Patcher kinds: the plug-device queries through the hub holder, the device
// marker with a project, owner kinds, and the device follow-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/kinds.h"
#include "tessel/patcher/save.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// Checks how a patcher answers questions about its kind from what is attached to it: a device in
// the obex of its top patcher, a marker with a project, or an owner in assoc. Plain objects whose
// class name is the only thing that matters play those parts, and they log the one message they
// understand here. The fixture owns them, so tests detach them from the patcher before they are
// freed.
std::vector<std::string> told;

// Stand-ins for the objects of the audio host and owners, by class name.
struct Thing {
    t_object ob;
};
void *thingChanged(Thing *, t_object *p) {
    // The log records whether the argument was accepted by asPatcher, not just that the message
    // came.
    told.push_back(std::string("parentpatcher_changed ") + (asPatcher(p) ? "patcher" : "?"));
    return nullptr;
}
t_object *thing(const char *cls) {
    t_class *c = class_findbyname(gensym("nobox"), gensym(cls));
    // A class is made the first time its name is asked for and found again later, as with
    // "kinds_project", which two tests use.
    if (!c) {
        c = class_new(cls, nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(thingChanged), "parentpatcher_changed", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// The hooks return their number in the pointer-sized result, so it is cast back here.
t_atom_long ask(t_object *p, const char *msg) { return reinterpret_cast<t_atom_long>(object_method(p, gensym(msg))); }

class PatcherKinds : public PatcherTest {
protected:
    void TearDown() override {
        // These objects go before the base teardown, so a patcher must not still point at one of
        // them by then.
        for (t_object *t : things_) object_free(t);
        PatcherTest::TearDown();
    }
    t_object *keep(t_object *t) {
        things_.push_back(t);
        return t;
    }
    std::vector<t_object *> things_;
};

} // namespace

TEST_F(PatcherKinds, PlugDeviceQueriesReadTheHubHoldersDeviceClass) {
    struct Case {
        const char *device; // null: none
        t_atom_long tesseltilde, loom;
    } const cases[] = {{nullptr, 0, 0},
                       {"tesseltilde_plugdevice", 1, 0},
                       {"loomowner", 0, 1},
                       {"tfl_device", 0, 1},
                       {"kinds_otherdevice", 0, 0}};
    for (const Case &c : cases) {
        t_object *top = makeEmpty(), *sub = makeEmpty();
        // The device is stored on top while the questions go to sub, so a right answer requires
        // climbing through parentpatcher.
        asPatcher(sub)->parentpatcher = top;
        t_object *device = c.device ? keep(thing(c.device)) : nullptr;
        if (device) object_obex_store(top, gensym("##plugdevice##"), device);
        EXPECT_EQ(ask(sub, "isintesseltilde"), c.tesseltilde) << (c.device ? c.device : "none");
        EXPECT_EQ(ask(sub, "isinloom"), c.loom) << (c.device ? c.device : "none");
        // Starts as a non-null pointer, so in the case without a device the null must have been
        // written by getplugdevice.
        auto *out = reinterpret_cast<t_object *>(sub);
        object_method(sub, gensym("getplugdevice"), &out);
        EXPECT_EQ(out, device);
        // Takes the entry out while the device is still alive; the fixture frees the device later.
        if (device) object_obex_chuck(top, gensym("##plugdevice##"));
    }
}

TEST_F(PatcherKinds, HoldsatsdNeedsAProjectAndTheMarker) {
    t_object *p = makeEmpty();
    EXPECT_EQ(ask(p, "holdsatsd"), 0);
    // The value stored is null on purpose: it is the presence of the key that counts.
    object_obex_store(p, gensym("##atsd##"), nullptr);
    EXPECT_EQ(ask(p, "holdsatsd"), 0) << "a marker without a project";
    asPatcher(p)->project = keep(thing("kinds_project"));
    EXPECT_EQ(ask(p, "holdsatsd"), 1) << "a stored null marker counts";
    EXPECT_EQ(jpatcher_savefiletype(p), gensym("atsd")) << "a device saves as a device file";
    // The project is still set here, so the answer falling back to 0 is due to the marker alone.
    object_obex_chuck(p, gensym("##atsd##"));
    EXPECT_EQ(ask(p, "holdsatsd"), 0);
    asPatcher(p)->project = nullptr;
}

TEST_F(PatcherKinds, OwnerKindsAndTheDeviceFollowUp) {
    t_object *p = makeEmpty();
    EXPECT_FALSE(jpatcher_isvexopatcher(p));
    asPatcher(p)->assoc = keep(thing("vexopatcher"));
    EXPECT_TRUE(jpatcher_isvexopatcher(p));
    EXPECT_FALSE(jpatcher_iskytpatcher(p));
    // Replacing the owner changes the kind at once, as the answer follows the class of the current
    // assoc.
    asPatcher(p)->assoc = keep(thing("kyt.patcher"));
    EXPECT_TRUE(jpatcher_iskytpatcher(p));
    asPatcher(p)->assoc = nullptr;

    told.clear();
    jpatcher_deviceready(p);
    EXPECT_TRUE(told.empty()) << "no container and no project: nothing";

    // An arbitrary number that can be recognised: the notification must copy it from the record
    // into the patcher's obex under "vol", where 12 is read back.
    asPatcher(p)->vol = 12;
    t_object *project = keep(thing("kinds_project"));
    jpatcher_notifyparentpatcher(p, project);
    EXPECT_EQ(told, std::vector<std::string>{"parentpatcher_changed patcher"});
    void *vol = nullptr;
    ASSERT_EQ(object_obex_lookup(p, gensym("vol"), &vol), KERNEL_ERR_NONE);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(vol), 12);
    asPatcher(p)->vol = 0;
}
