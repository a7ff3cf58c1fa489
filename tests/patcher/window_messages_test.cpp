// Window, naming and older-form messages: edit locks reach every patcher
// below and a patch cannot lift them, the older form colours and shapes the
// cord made last, and names and views are answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "patcher/arrangement.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "runtime/font_table.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

class WindowMessages : public PatcherTest {
protected:
    t_object *twoBoxes() {
        return make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 0, 100)}, {}));
    }
    void send(t_object *p, const char *selector, const std::string &text) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // With an empty text nothing is parsed, and the message goes out with no atoms and a null
        // pointer.
        if (!text.empty()) atom_setparse(&ac, &av, text.c_str());
        object_method_typed(p, gensym(selector), ac, av, nullptr);
        sysmem_freeptr(av);
    }
    void fasten(t_object *p, const std::vector<t_atom_long> &coords) {
        // The fixed part is source box, outlet 0, destination box, inlet 0; any coordinates follow
        // from the fifth atom. The patcher must have boxes named "a" and "b", as twoBoxes() gives.
        std::vector<t_atom> av(4);
        atom_setobj(&av[0], jpatcher_getboxbyid(p, gensym("a")));
        atom_setlong(&av[1], 0);
        atom_setobj(&av[2], jpatcher_getboxbyid(p, gensym("b")));
        atom_setlong(&av[3], 0);
        for (t_atom_long c : coords) {
            t_atom a;
            atom_setlong(&a, c);
            av.push_back(a);
        }
        object_method_typed(p, gensym("fasten"), int64_t(av.size()), av.data(), nullptr);
    }
};

} // namespace

TEST_F(WindowMessages, FastenConnectsAndStoresEvenCoordinatePairs) {
    t_object *p = twoBoxes();
    // 10, 20 and 30, 40 become midpoints; the 50 has no partner and is dropped without failing the
    // message.
    fasten(p, {10, 20, 30, 40, 50});
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(cord, gensym("nummidpoints"), &ac, &av);
    EXPECT_EQ(atom_getlong(av), 2) << "five coordinates make two points";
    sysmem_freeptr(av);
}

TEST_F(WindowMessages, LcolorColoursTheCordMadeLast) {
    struct Case {
        t_atom_long n;
        t_jrgba expected;
    };
    t_object *probe = twoBoxes();
    // The expected colour for 0 is read from an untouched patcher, so the test does not depend on
    // what the default happens to be.
    const t_jrgba plain = asPatcher(probe)->default_plcolor;
    // Numbers count from 1 and go round after 16: 5 reads entry 4, and 17 gives 16, which comes
    // back to entry 0. The number 1 is the exception, giving a grey of its own instead of entry 0,
    // and 0 keeps the default.
    const Case cases[] = {{1, {0.6667, 0.6667, 0.6667, 1}}, {0, plain}, {17, BOX_COLOR_RGBA[0]}, {5, BOX_COLOR_RGBA[4]}};
    for (const Case &c : cases) {
        // A new patcher for each number, so that its only cord is the one just made and no earlier
        // colour carries over.
        t_object *p = twoBoxes();
        fasten(p, {});
        t_atom n;
        atom_setlong(&n, c.n);
        object_method_typed(p, gensym("lcolor"), 1, &n, nullptr);
        t_jrgba got{};
        jpatchline_get_color(jpatcher_get_firstline(p), &got);
        // Compared in single precision, which is enough for a written value such as 0.6667.
        EXPECT_FLOAT_EQ(float(got.red), float(c.expected.red)) << c.n;
        EXPECT_FLOAT_EQ(float(got.blue), float(c.expected.blue)) << c.n;
    }
}

TEST_F(WindowMessages, LockedBackgroundFromIntegersOrFloats) {
    t_object *p = twoBoxes();
    // A lone integer is read on the scale of 0 to 255, so 255 becomes a red of 1. The components
    // left out become 0, and the alpha becomes 1.
    send(p, "brgb", "255");
    t_jrgba c = asPatcher(p)->locked_bgcolor;
    EXPECT_DOUBLE_EQ(c.red, 1);
    EXPECT_DOUBLE_EQ(c.green, 0);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
    // Floats are taken as they are, not divided by 255. Even in the form with alpha, a missing
    // alpha means opaque, while the missing blue is 0.
    send(p, "brgba", "0.5 0.25");
    // The colour is held by value, so it has to be read again after the second message.
    c = asPatcher(p)->locked_bgcolor;
    EXPECT_DOUBLE_EQ(c.green, 0.25);
    EXPECT_DOUBLE_EQ(c.blue, 0);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
}

TEST_F(WindowMessages, EditLocksReachEveryPatcherAndOnlyTheApplicationLiftsThem) {
    t_object *p = twoBoxes();
    send(p, "noedit", "");
    EXPECT_EQ(asPatcher(p)->noedit, 1);
    // The message is accepted without an error but leaves the lock in place.
    object_method(p, gensym("allowedit"), gensym("please"));
    EXPECT_EQ(asPatcher(p)->noedit, 1) << "a message cannot unlock the patcher";
    // The direct call is the way to lift the lock, and no message leads to it in this test.
    tessel::patcher::setPatcherEditable(asPatcher(p), true);
    EXPECT_EQ(asPatcher(p)->noedit, 0);
}

TEST_F(WindowMessages, NamesTitlesAndViews) {
    t_object *p = twoBoxes();
    object_method(p, gensym("setname"), gensym("synth.tesselpat"));
    t_symbol *name = nullptr;
    object_method(p, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("synth.tesselpat"));
    object_method(p, gensym("settitle"), gensym("Synth"));
    EXPECT_EQ(asPatcher(p)->title, gensym("Synth"));
    // A null symbol must leave both the name and the title as they were, not clear them.
    object_method(p, gensym("setname"), nullptr);
    object_method(p, gensym("settitle"), nullptr);
    EXPECT_EQ(asPatcher(p)->name, gensym("synth.tesselpat")) << "a missing name changes nothing";
    EXPECT_EQ(asPatcher(p)->title, gensym("Synth"));
    registerTestViewClass();
    t_object *view = makeTestView(p);
    // The index travels through an untyped argument list, so it is widened to the size of a
    // pointer first. There is one view: 0 finds it, and 3 is past the end and gives null.
    EXPECT_EQ(object_method(p, gensym("getnthview"), reinterpret_cast<void *>(intptr_t(0))), view);
    EXPECT_EQ(object_method(p, gensym("getnthview"), reinterpret_cast<void *>(intptr_t(3))), nullptr);
    send(p, "noclick", "");
    send(p, "setbglock", "2");
    // The number is stored without being reduced to 0 or 1.
    EXPECT_EQ(asPatcher(p)->bglocked, 2) << "kept as given";
}

TEST_F(WindowMessages, HiddenMakesTheRestOfTheMessageHidden) {
    t_object *p = twoBoxes();
    send(p, "hidden", "connect 0 0 1 0");
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(cord), 1);
    // The flag lasts only while the wrapped message runs; if it stayed set, the next cord would be
    // hidden as well.
    EXPECT_EQ(asPatcher(p)->createhidden, 0);
    // Goes to another inlet, so this makes a second cord instead of repeating the first. The
    // newest cord is the first in the list, which is how the check below reaches it.
    send(p, "connect", "0 0 1 1");
    EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_firstline(p)), 0) << "later cords are visible again";
}

TEST_F(WindowMessages, APatcherGoesIntoOneBoxOnly) {
    t_object *outer = twoBoxes();
    t_object *p = makeEmpty();
    object_method(p, gensym("imbed"), jpatcher_getboxbyid(outer, gensym("a")));
    EXPECT_EQ(asPatcher(p)->box, jpatcher_getboxbyid(outer, gensym("a")));
    // The patcher already has a box, so the second request is ignored and the first link stays.
    object_method(p, gensym("imbed"), jpatcher_getboxbyid(outer, gensym("b")));
    EXPECT_EQ(asPatcher(p)->box, jpatcher_getboxbyid(outer, gensym("a")));
    // Cleared so that p does not point at a box of the outer patcher during cleanup.
    asPatcher(p)->box = nullptr;
}

TEST_F(WindowMessages, AWindowMessageBeforeTheFirstViewWaitsUntilShown) {
    t_object *p = twoBoxes();
    // There is no view to size yet, so the message is recorded in a list that did not exist
    // before.
    send(p, "window", "size 10 10 200 200");
    ASSERT_NE(asPatcher(p)->pendingselection, nullptr);
    EXPECT_EQ(linklist_getsize(asPatcher(p)->pendingselection), 1);
    // This setting belongs to the patcher itself and needs no view, so it is carried out directly.
    send(p, "window", "linecount 7");
    EXPECT_EQ(asPatcher(p)->linecount, 7) << "set at once, not recorded";
    // The view class has to be registered before the patcher is shown, since showing it makes the
    // first view. The list is then removed, not merely emptied.
    registerTestViewClass();
    object_method(p, gensym("vis"));
    EXPECT_EQ(asPatcher(p)->pendingselection, nullptr) << "replayed when shown";
}

TEST_F(WindowMessages, DisposeFreesThePatcherLaterUnlessItIsGoneFirst) {
    t_object *p = emptyPatcher();
    object_method(p, gensym("dispose"));
    // The message only queues the freeing, so the patcher stays valid until the queue is serviced;
    // a caller may still use it while handling the same message.
    EXPECT_TRUE(tessel::object::isLiveObject(p)) << "deferred";
    sched_queue_service();
    EXPECT_FALSE(tessel::object::isLiveObject(p));
    t_object *q = emptyPatcher();
    // Leaves a call waiting in the queue for q, which is then freed before the queue runs.
    object_method(q, gensym("front"));
    object_free(q);
    sched_queue_service(); // the dropped call does not touch the freed patcher
}

TEST_F(WindowMessages, WindowExecRunsWithTheViewUpdateBytesSetAndThenRestoresThem) {
    t_object *p = twoBoxes();
    makeTestView(p);
    // Put to 0 so that the 1 seen during exec can only come from the message itself.
    asPatcher(p)->viewupdate[1] = 0;
    clearPatcherLog();
    send(p, "window", "exec");
    send(p, "window", "flags nogrow");
    // The two numbers are the update bytes as the view saw them. Both are 1 while exec runs, and
    // the flags message that follows already sees them back at 0.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"view:window exec 1 1", "view:window flags 0 0"}));
    EXPECT_EQ(asPatcher(p)->viewupdate[0], 0);
    EXPECT_EQ(asPatcher(p)->viewupdate[1], 0);
}

namespace {

// Stand-ins for the outside objects the patcher reaches by name: a mixer
// owner that logs what it was made with, and a project with the attribute
// and message a device patcher hands over.
struct Stub {
    t_object ob;
    // Its offset is given to the class below, so that data can be attached to each instance.
    void *obex;
    int32_t pluginvol; // a "long" attribute is four bytes
    t_object *link; // "activewindow" of the application, "assoc" of a window
};
t_class *stubClass(const char *name) {
    // Several tests ask for the same name, and registered classes outlive them, so an existing
    // class is reused instead of being made twice.
    t_class *c = class_findbyname(gensym("nobox"), gensym(name));
    if (c) return c;
    // There is no constructor or free function; the tests allocate instances directly with
    // object_alloc.
    c = class_new(name, nullptr, nullptr, int32_t(sizeof(Stub)), nullptr, 0);
    class_obexoffset_set(c, int32_t(offsetof(Stub, obex)));
    class_addattr(c, attr_offset_new("pluginvol", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Stub, pluginvol))));
    // Both attributes share one field, so setting either changes what the other reads. That works
    // because a stub plays only one part, application or window, at a time.
    for (const char *link : {"activewindow", "assoc"})
        class_addattr(c, attr_offset_new(link, gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(Stub, link))));
    class_addmethod(c, reinterpret_cast<method>(+[](Stub *, void *code) -> void * {
                        // Logs the code in decimal, which lets a test check the exact number
                        // handed over.
                        tessel::test::patcherLog().push_back("setatsdtype " + std::to_string(uintptr_t(code)));
                        return nullptr;
                    }),
                    "setatsdtype", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

TEST_F(WindowMessages, MakeMixerPatcherOwnerWaitsForTheEngineAndTheOwnerClass) {
    t_object *p = twoBoxes();
    object_method(p, gensym("makemixerpatcherowner"));
    sched_queue_service(); // no engine: nothing
    // The deferred call exists from the first message on, even though it found no engine and made
    // nothing.
    ASSERT_NE(asPatcher(p)->mixerqelem, nullptr);

    // Static because the constructor below must be a plain function and so cannot capture a local.
    // For the same reason it keeps its contents between runs and has to be cleared.
    static std::vector<std::pair<void *, void *>> made;
    made.clear();
    t_class *owner = class_new("mixerpatcherowner", reinterpret_cast<method>(+[](void *engine, void *top) -> void * {
                                   made.emplace_back(engine, top);
                                   // The owner only records what it was given; returning null
                                   // means that no object comes of it.
                                   return nullptr;
                               }),
                               nullptr, int32_t(sizeof(t_object)), nullptr, ATOMTYPE_CANT, 0);
    if (!class_findbyname(gensym("nobox"), gensym("mixerpatcherowner"))) class_register(gensym("nobox"), owner);
    t_object *engine = makeEmpty();
    // The engine is looked up through this symbol, so setting its value is all it takes to make
    // one available to the queued call.
    gensym("##mixerengineinstance##")->s_thing = engine;
    object_method(p, gensym("makemixerpatcherowner"));
    sched_queue_service();
    // The symbol is global; leaving it set would let later tests find an engine that no longer
    // exists.
    gensym("##mixerengineinstance##")->s_thing = nullptr;
    // One and not two: the earlier message was used up while there was no engine and is not made
    // good later.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, engine);
    EXPECT_EQ(made[0].second, p) << "made for the top patcher";
}

TEST_F(WindowMessages, EmbedProjectOwnsTheProjectAndHandsOverTheDeviceFolderAndKind) {
    t_object *p = twoBoxes();
    auto *project = static_cast<Stub *>(object_alloc(stubClass("ptest_project")));
    ASSERT_NE(project, nullptr);
    // Both values are stored on the patcher under these keys, where embedding the project picks
    // them up and passes them on.
    object_obex_storelong(p, gensym("###pluginvol###"), -42);
    object_obex_storelong(p, gensym("###atsdtype###"), t_atom_long(0x6969696A)); // "iiij" as stored
    clearPatcherLog();
    object_method(p, gensym("embedproject"), project);
    EXPECT_EQ(asPatcher(p)->project, &project->ob);
    EXPECT_EQ(asPatcher(p)->ownsproject, 1);
    EXPECT_EQ(project->pluginvol, -42);
    // The code is handed over with its bytes reversed on a little-endian machine: 69 69 69 6A
    // becomes 6A 69 69 69. On a big-endian one it stays as stored.
    const uint32_t swapped = std::endian::native == std::endian::little ? 0x6A696969u : 0x6969696Au;
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"setatsdtype " + std::to_string(swapped)}));
    // The patcher owns it: it goes with the patcher.
}

TEST_F(WindowMessages, EmbeddingASecondProjectFreesTheOneThePatcherOwned) {
    t_object *p = twoBoxes();
    t_object *first = static_cast<t_object *>(object_alloc(stubClass("ptest_project")));
    t_object *second = static_cast<t_object *>(object_alloc(stubClass("ptest_project")));
    object_method(p, gensym("embedproject"), first);
    // Embedding the current project again must not free it first, or the patcher would be left
    // holding a freed object.
    object_method(p, gensym("embedproject"), first); // the same one again stays
    EXPECT_TRUE(tessel::object::isLiveObject(first));
    object_method(p, gensym("embedproject"), second);
    EXPECT_FALSE(tessel::object::isLiveObject(first));
    EXPECT_EQ(asPatcher(p)->project, second);
    EXPECT_TRUE(tessel::object::isLiveObject(second)); // held until the patcher goes
}

// A project set straight through the attribute is not the patcher's to
// free: only the embedded one is.
TEST_F(WindowMessages, AProjectSetThroughTheAttributeIsNotOwned) {
    t_object *p = twoBoxes();
    t_object *embedded = static_cast<t_object *>(object_alloc(stubClass("ptest_project")));
    t_object *shared = static_cast<t_object *>(object_alloc(stubClass("ptest_project")));
    object_method(p, gensym("embedproject"), embedded);
    // The new project replaces the owned one, which is freed at this point, and the ownership flag
    // drops to 0, so the patcher no longer frees what it holds.
    object_attr_setobj(p, gensym("project"), shared);
    EXPECT_FALSE(tessel::object::isLiveObject(embedded)); // it was the patcher's
    EXPECT_EQ(asPatcher(p)->ownsproject, 0);
    // Freed here instead of at cleanup, to show that the shared project survives its patcher; the
    // test then frees that project itself.
    object_free(p);
    EXPECT_TRUE(tessel::object::isLiveObject(shared));
    object_free(shared);
}

TEST_F(WindowMessages, OwnerVisGivesTheViewItsOwnerOrMakesOne) {
    t_object *p = twoBoxes();
    registerTestViewClass();
    // Any object will do as the owner, since only its address is handed over.
    t_object owner{};
    clearPatcherLog();
    object_method(p, gensym("ownervis"), &owner);
    // Stops the test when no view was made, because front() may not be called on an empty list.
    ASSERT_FALSE(testViews().empty());
    EXPECT_EQ(object_attr_getobj(testViews().front(), gensym("patcher")), p);
    // Searched for instead of compared with the whole log, since making a view may log other lines
    // around it.
    EXPECT_NE(std::find(patcherLog().begin(), patcherLog().end(), "view:patchernotify vis"), patcherLog().end());
}

TEST_F(WindowMessages, SelectReachesTheViewOfTheActiveWindowOnlyWhenItShowsThePatcher) {
    t_object *p = twoBoxes();
    t_object *q = twoBoxes();
    t_object *view = makeTestView(p);
    // The application object and its active window, as attributes.
    auto *app = static_cast<Stub *>(object_alloc(stubClass("ptest_app")));
    auto *window = static_cast<Stub *>(object_alloc(stubClass("ptest_window")));
    // The view is reached in steps: the global symbol gives the application, its "activewindow"
    // the window, and the window's "assoc" the view.
    object_attr_setobj(app, gensym("activewindow"), window);
    object_attr_setobj(window, gensym("assoc"), view);
    t_object *saved = static_cast<t_object *>(gensym("tessel")->s_thing);
    gensym("tessel")->s_thing = &app->ob;
    clearPatcherLog();
    // Both patchers ask, but the active window's view shows p, so q's request has to be dropped
    // when the queue runs. One log line is left, not two.
    object_method(q, gensym("select"));
    object_method(p, gensym("select"));
    EXPECT_TRUE(patcherLog().empty()) << "deferred";
    sched_queue_service();
    gensym("tessel")->s_thing = saved;
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"view:select"}));
    object_free(window);
    object_free(app);
}

TEST_F(WindowMessages, AContainersFrontWindowTakesItsSettingsAndOpensLocked) {
    t_object *p = twoBoxes();
    makeTestView(p);
    clearPatcherLog();
    object_method(p, gensym("frontcoll"), nullptr, reinterpret_cast<void *>(1));
    // The window settings have to reach the view before exec applies them, so the order of the two
    // lines matters. Using at() makes a log that is too short fail the test instead of reading
    // past its end.
    EXPECT_EQ(patcherLog().at(0), "view:window flags 0 0");
    EXPECT_EQ(patcherLog().at(1), "view:window exec 1 1");
    EXPECT_EQ(asPatcher(p)->noedit, 1);
    t_atom wrong;
    // The attribute expects an object, so a plain number has to be turned down with an error.
    atom_setlong(&wrong, 3);
    EXPECT_NE(object_attr_setvalueof(p, gensym("collective"), 1, &wrong), KERNEL_ERR_NONE) << "not a container";
}

TEST_F(WindowMessages, SetfontPicksTheFontAndItsNumberAsTheOlderFormDid) {
    // Sets up the substitution that the second case relies on; the name on the left is the one a
    // patcher asks for.
    tessel::runtime::fontmapSet(gensym("Old Face"), gensym("Liberation Sans"), false);
    t_object *p = twoBoxes();
    auto *font = static_cast<LegacyFont *>(asPatcher(p)->legacyfont);
    ASSERT_NE(font, nullptr);
    // 65535 is the answer for a font without a number; the first case then expects -100, the value
    // used for unknown fonts.
    const int32_t arial = fontinfo_getnumber(gensym("Arial"));
    struct Case {
        const char *args;
        const char *name;
        int32_t number;
        double size;
    };
    // The cases share one patcher and run in order. The last gives no size, so it keeps the 9 left
    // by the case before it; a new order would change the expected sizes.
    const Case cases[] = {
        {"setfont \"Sans Serif\" 10", "Arial", arial == 65535 ? -100 : arial, 10}, // the patcher's own font
        {"setfont \"Old Face\" 9.", "Liberation Sans", -200, 9},                   // substituted by the font map
        {"setfont NoSuchFont", "NoSuchFont", -100, 9},                             // unknown: no number
    };
    for (const Case &c : cases) {
        send(p, "window", c.args);
        EXPECT_STREQ(font->name->s_name, c.name) << c.args;
        EXPECT_EQ(font->number, c.number) << c.args;
        EXPECT_DOUBLE_EQ(font->size, c.size) << c.args;
    }
}

TEST_F(WindowMessages, TheBoxMadeLastIsForgottenWhenItIsFreed) {
    t_object *p = twoBoxes();
    t_object *last = asPatcher(p)->lastbox;
    ASSERT_NE(last, nullptr);
    // The box is freed directly while its patcher lives on, so the patcher has to drop its own
    // pointer to it.
    object_free(last);
    EXPECT_EQ(asPatcher(p)->lastbox, nullptr);
    send(p, "noclick", ""); // reaches no freed box
}

// A kept message owns the objects its atoms name; a window message names
// none of its own, so one naming an object is not kept.
TEST_F(WindowMessages, AWindowMessageNamingAnObjectIsNotKeptForTheFirstView) {
    t_object *p = emptyPatcher();
    t_object *other = makeEmpty();
    t_atom av[2];
    // Built atom by atom, because a message parsed from text cannot name an object.
    atom_setsym(av, gensym("title"));
    atom_setobj(av + 1, other);
    object_method_typed(p, gensym("window"), 2, av, nullptr);
    // No view was ever made, so a kept message would still be waiting now and would take the named
    // object with it.
    object_free(p);
    EXPECT_TRUE(tessel::object::isLiveObject(other)) << "not freed with the patcher's kept messages";
}
