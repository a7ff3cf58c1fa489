// Patcher lookups: the parameter hub holder by device markers, obtrusive
// errors from messages, and subpatchers found by file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>

#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "patcher_support.h"
#include "patcherview/window_list.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "support/console_capture.h"
#include "tessel/object/attribute_access.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/qelem.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// Checks lookups that depend on how patchers relate to one another and to windows. Most tests
// start from empty patchers and set the relation by hand in the patcher record, such as the
// parent, the enclosing box, the file name or the associated object, then ask the lookup for its
// answer. For errors, what matters is which patcher has a view: the tests post a message and then
// count what each patcher has listed. Several relations are taken back before a test ends, because
// they point at things that go away with it.
class Lookups : public PatcherTest {
protected:
    // T (top), P1, P2, P3, each made in the one before.
    void chain(t_object *out[4]) {
        for (int i = 0; i < 4; ++i) {
            out[i] = makeEmpty();
            // The link is set straight in the record; the first patcher keeps no parent and so is
            // the top.
            if (i > 0) asPatcher(out[i])->parentpatcher = out[i - 1];
        }
    }
};

} // namespace

TEST_F(Lookups, TheHubHolderIsTheTopOfTheRunSharingTheNearestMarker) {
    t_object *c[4];
    chain(c);
    EXPECT_EQ(jpatcher_get_hubholder(c[3]), c[0]) << "no marker anywhere: the top patcher";
    // One static address serves as the marker in both patchers, which makes c[1] and c[2] carry
    // the same device.
    static int device = 0;
    object_obex_store(c[1], gensym("##plugdevice##"), reinterpret_cast<t_object *>(&device));
    object_obex_store(c[2], gensym("##plugdevice##"), reinterpret_cast<t_object *>(&device));
    // From c[3] the nearest marker is on c[2]. c[1] has the same one and c[0] has none, so the run
    // ends at c[1]. Asked from c[0], the search finds no marker and gives c[0] itself.
    EXPECT_EQ(jpatcher_get_hubholder(c[3]), c[1]);
    EXPECT_EQ(jpatcher_get_hubholder(c[2]), c[1]);
    EXPECT_EQ(jpatcher_get_hubholder(c[0]), c[0]);
    EXPECT_EQ(jpatcher_get_hubholder(nullptr), nullptr);
}

TEST_F(Lookups, ErrorMessagesListTheirTextOnce) {
    struct Case {
        const char *text;
        const char *selector;
        int32_t listed;
    };
    // The cases share one patcher and run in order, so the last column is a running total. The
    // repeated text leaves it at 1, the linked message makes it 2, and the single atom adds
    // nothing.
    const Case cases[] = {
        {"something failed", "error", 1},
        {"something failed", "error", 1}, // the same text again
        {"needs a link", "errorwithlink", 2},
        {"alone", "errorwithlink", 2}, // a single atom: the message would be empty
    };
    t_object *p = makeEmpty();
    // Errors are listed only where a window can show them, so the patcher needs a view.
    makeTestView(p);
    for (const Case &c : cases) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Splits the text into atoms and allocates the array, because it is given a null pointer;
        // the loop frees it after the message is sent.
        atom_setparse(&ac, &av, c.text);
        object_method_typed(p, gensym(c.selector), ac, av, nullptr);
        sysmem_freeptr(av);
        EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), c.listed) << c.selector << " " << c.text;
    }
    tessel::patcher::dismissObtrusiveErrors(p);
}

TEST_F(Lookups, ASubpatcherIsFoundByItsFileName) {
    t_object *p = makeEmpty();
    // Both calls are misses: a patcher with nothing inside it, and no patcher at all. Each gives
    // null.
    EXPECT_EQ(jpatcher_findsubpatcherbyfilename(p, gensym("none.tesselpat")), nullptr);
    EXPECT_EQ(jpatcher_findsubpatcherbyfilename(nullptr, gensym("x")), nullptr);
}

TEST_F(Lookups, AnObtrusiveErrorIsListedWhereAWindowCanShowIt) {
    struct Case {
        bool parentWindow, childWindow, framed;
        int32_t inParent, inChild;
        bool onConsole;
    };
    const Case cases[] = {
        {true, false, true, 1, 0, false},  // the nearest ancestor with a window
        {true, true, true, 0, 1, false},   // its own window first
        {false, false, true, 0, 0, true},  // no window anywhere: the console
        {true, false, false, 0, 0, true},  // a view without a frame cannot show it
    };
    for (const Case &c : cases) {
        t_object *parent = makeEmpty();
        t_object *child = makeEmpty();
        asPatcher(child)->parentpatcher = parent;
        // The frame flag is applied to the parent's view only. The child's view keeps its default,
        // which counts as framed, as the second case shows.
        if (c.parentWindow) object_attr_setlong(makeTestView(parent), gensym("framed"), c.framed);
        if (c.childWindow) makeTestView(child);
        // A new capture and an empty log for each case, so text or a "view:vis" entry from an
        // earlier one cannot satisfy the checks.
        ConsoleCapture console;
        clearPatcherLog();
        jpatcher_postobtrusiveerror(child, nullptr, "it broke", nullptr, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(parent), c.inParent);
        EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(child), c.inChild);
        EXPECT_EQ(console.contains("it broke"), c.onConsole);
        bool shown = std::find(patcherLog().begin(), patcherLog().end(), "view:vis") != patcherLog().end();
        EXPECT_EQ(shown, !c.onConsole) << "the view that shows it comes to the front";
        // Unlinked before both patchers are cleaned up, so the child does not keep a pointer to
        // its parent.
        asPatcher(child)->parentpatcher = nullptr;
    }
}

TEST_F(Lookups, AnErrorWithAnOwnerAndNoWindowStaysToTellTheOwnerOfItsDismissal) {
    t_object *p = makeEmpty();
    t_object *owner = makeEmpty(); // any object: it is only told "errordismissed"
    // There is no view here, and without an owner this message would go to the console. The owner,
    // passed with the number 3, keeps it listed.
    jpatcher_postobtrusiveerror(p, nullptr, "waits", owner, 3, nullptr, nullptr, nullptr);
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 1);
    // Returns how many entries were dismissed. Afterwards the list itself is gone, not just empty.
    EXPECT_EQ(tessel::patcher::dismissObtrusiveErrors(p), 1);
    EXPECT_EQ(asPatcher(p)->errorlist, nullptr);
}

namespace {

// The window object of a top-level window: only its "assoc" view matters.
struct StubWindow {
    t_object ob;
    // The view through which an open window leads to its patcher.
    t_object *assoc;
};
t_class *stubWindowClass() {
    // The lambda runs once, on the first call, so the class is registered a single time. It has no
    // constructor because the test allocates the window directly.
    static t_class *c = [] {
        t_class *k = class_new("ptest_wind", nullptr, nullptr, int32_t(sizeof(StubWindow)), nullptr, 0);
        class_addattr(k, attr_offset_new("assoc", gensym("object"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StubWindow, assoc))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(Lookups, AnOpenPatcherIsFoundByItsFileNameOnlyWhenItIsTopLevel) {
    t_object *p = makeEmpty();
    asPatcher(p)->filename = gensym("song.tesselpat");
    // The folder that the cases below compare with.
    asPatcher(p)->vol = -5;
    auto *wind = static_cast<StubWindow *>(object_alloc(stubWindowClass()));
    wind->assoc = makeTestView(p);
    {
        // Lists the window for the length of the inner block only. The destructor takes it off
        // again before the window is freed below, so the list never holds a freed window.
        struct Listed {
            t_object *w;
            explicit Listed(t_object *x) : w(x) { tessel::patcherview::listWindowObject(x); }
            ~Listed() { tessel::patcherview::unlistWindowObject(w); }
        } window(&wind->ob);
        struct Case {
            const char *name;
            t_pathid folder;
            bool found;
        };
        // Folder 0 accepts the name in any folder, while another number must match exactly: -5
        // finds the patcher and -6 does not.
        const Case cases[] = {{"song.tesselpat", 0, true}, {"song.tesselpat", -5, true},
                              {"song.tesselpat", -6, false}, {"other.tesselpat", 0, false}};
        for (const Case &c : cases)
            EXPECT_EQ(jpatcher_findopenbyname(c.name, c.folder), c.found ? p : nullptr) << c.name << " " << c.folder;
        // With a box set, the patcher is no longer top-level, so the call that succeeded before
        // now finds nothing.
        asPatcher(p)->box = p; // shown inside a box
        EXPECT_EQ(jpatcher_findopenbyname("song.tesselpat", 0), nullptr);
        // Reset before clean-up, because the patcher is not really inside a box.
        asPatcher(p)->box = nullptr;
    }
    object_free(wind);
}

TEST_F(Lookups, AnObtrusiveErrorFromAnotherThreadIsListedLaterOnTheMainThread) {
    t_object *p = makeEmpty();
    makeTestView(p);
    // Joined at once, so the worker has finished posting when the count is read. The 0 below thus
    // means that the error is waiting, not that it is still being sent.
    std::thread([p] {
        jpatcher_postobtrusiveerror(p, nullptr, "from a worker", nullptr, 4, "see", nullptr, nullptr);
    }).join();
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 0) << "not touched off the main thread";
    // The main thread turns the pump, and this is when the waiting error is listed.
    sched_queue_service();
    // ASSERT, because the next line reads entry 0 of the list.
    ASSERT_EQ(tessel::patcher::pendingObtrusiveErrors(p), 1);
    auto *entry = static_cast<t_dictionary *>(linklist_getindex(asPatcher(p)->errorlist, 0));
    const char *link = nullptr;
    ASSERT_EQ(dictionary_getstring(entry, gensym("linktext"), &link), KERNEL_ERR_NONE);
    EXPECT_STREQ(link, "see");
    t_atom_long param = 0;
    dictionary_getlong(entry, gensym("param"), &param);
    EXPECT_EQ(param, 4);
    EXPECT_FALSE(dictionary_hasentry(entry, gensym("hyperlink"))) << "what was not given is not written";
}

TEST_F(Lookups, AGoneAssociatedObjectIsReportedAndLeadsNowhere) {
    t_object *p = makeEmpty();
    t_object gone{}; // never a live object: the registry answers for it without reading it
    asPatcher(p)->assoc = &gone;
    ConsoleCapture console;
    // The stale association is not followed, so the search ends at the patcher itself.
    EXPECT_EQ(jpatcher_get_hubholder(p), p);
    EXPECT_TRUE(console.contains("zgetfn (parentpatcher): corrupt object"));
    // Cleared because the object lives on this function's stack and is gone before the fixture
    // cleans up.
    asPatcher(p)->assoc = nullptr;
}
