// A patcher's reactions to its views: a selection in one view tinges the
// views in the other mode that are not locked, and a box move keeps the
// tinge until it ends with "fadetinge".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patcher/patcher_internal.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// A view with a mode, a lock and one selected box, which logs its tinges.
struct TingeView {
    // The header is the first member, so a TingeView pointer and a t_object pointer hold the same
    // address; the casts in view() and the patcher's list of views depend on that.
    t_object ob;
    char presentation, locked;
    t_object *selected;
    const char *label;
};
t_class *tingeViewClass = nullptr;
std::vector<std::string> tinges;

void *tingeViewNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(tingeViewClass); }
// With no selection the count is 0 and the array pointer is left as it came. Otherwise a new
// one-atom array is allocated on each call, and the view keeps no pointer to it.
t_max_err getSelected(TingeView *v, t_object *, t_atom_long *ac, t_atom **av) {
    if (!v->selected) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    atom_setobj(*av, v->selected);
    *ac = 1;
    return KERNEL_ERR_NONE;
}
// The return value 7 is a recognisable token, not a real address. fadetinge logs what it is
// handed, so "fade 7" shows that the patcher kept this result and gave it back when the tinge
// ended.
void *tinge(TingeView *v, t_atom_long count, t_atom *, void *, void *, void *, t_atom_long persist) {
    tinges.push_back(std::string(v->label) + ":tinge " + std::to_string(count) + " " + std::to_string(persist));
    return reinterpret_cast<void *>(intptr_t(7));
}
void *fadetinge(TingeView *v, void *value) {
    tinges.push_back(std::string(v->label) + ":fade " + std::to_string(intptr_t(value)));
    return nullptr;
}

class PatcherNotify : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // SetUp runs before each test, but the class is registered once per process; the pointer
        // is set last and later runs skip the block.
        if (!tingeViewClass) {
            t_class *c = class_new("ptest_tingeview", reinterpret_cast<method>(tingeViewNew), nullptr,
                                   int32_t(sizeof(TingeView)), nullptr, ATOMTYPE_GIMME, 0);
            class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                             int32_t(offsetof(TingeView, presentation))));
            class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr,
                                             int32_t(offsetof(TingeView, locked))));
            class_addattr(c, attribute_new("selectedboxes", gensym("object"), 0, reinterpret_cast<method>(getSelected), nullptr));
            class_addmethod(c, reinterpret_cast<method>(tinge), "tinge", ATOMTYPE_CANT, 0);
            class_addmethod(c, reinterpret_cast<method>(fadetinge), "fadetinge", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), c);
            tingeViewClass = c;
        }
        tinges.clear();
    }
    // Puts a view straight into the patcher's list without going through "vis". Its selection is
    // the patcher's first box, so the patcher must already hold one for the tinge count to be 1.
    TingeView *view(t_object *p, const char *label, char presentation, char locked) {
        auto *v = static_cast<TingeView *>(object_new_typed(gensym("nobox"), gensym("ptest_tingeview"), 0, nullptr));
        v->label = label;
        v->presentation = presentation;
        v->locked = locked;
        v->selected = jpatcher_get_firstobject(p);
        linklist_append(asPatcher(p)->views, v);
        views_.push_back(&v->ob);
        return v;
    }
    void notify(t_object *p, const char *msg, TingeView *from) {
        object_method(p, gensym("notify"), gensym("view"), gensym(msg), &from->ob, nullptr);
    }
    // The views don't record which patcher they joined, so each is removed from the lists of all
    // made patchers and freed only then; the base teardown thus finds no freed view in a list.
    void TearDown() override {
        for (t_object *p : made_)
            for (t_object *v : views_) linklist_chuckobject(asPatcher(p)->views, v);
        for (t_object *v : views_) object_free(v);
        PatcherTest::TearDown();
    }
    // The views TearDown will free. A test that frees one itself must erase it here, or it would
    // be freed twice.
    std::vector<t_object *> views_;
};

} // namespace

// All four views select the one box, so the count is 1 throughout. "samemode" shares mode 0 with
// the sender and "locked" is in mode 1 but locked, which leaves "presentation" as the sole view to
// log.
TEST_F(PatcherNotify, ADragTingesOnlyUnlockedViewsInTheOtherMode) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0)}, {}));
    TingeView *patching = view(p, "patching", 0, 0);
    view(p, "presentation", 1, 0);
    view(p, "samemode", 0, 0);
    view(p, "locked", 1, 1);
    notify(p, "startdrag", patching);
    EXPECT_EQ(asPatcher(p)->dragging, 1);
    notify(p, "enddrag", patching);
    EXPECT_EQ(asPatcher(p)->dragging, 0);
    // Checked after both drag messages: the tinge has persist 0 and "enddrag" adds no fade. The
    // move below has persist 1 and ends with the fade.
    EXPECT_EQ(tinges, (std::vector<std::string>{"presentation:tinge 1 0"}));
    tinges.clear();
    notify(p, "startmoveboxes", patching);
    notify(p, "endmoveboxes", patching);
    EXPECT_EQ(tinges, (std::vector<std::string>{"presentation:tinge 1 1", "presentation:fade 7"}));
}

TEST_F(PatcherNotify, ADefaultChangeGoesToTheDefaultsServicesHook) {
    // The hook is a lambda without captures, so the log it writes to needs static storage; clear()
    // covers a repeated run in one process.
    static std::vector<std::string> heard;
    heard.clear();
    auto &hooks = tessel::patcher::notifyHooks();
    hooks.defaultValueChanged = [](t_object *, t_object *, void *record) {
        heard.push_back("default " + std::to_string(reinterpret_cast<uintptr_t>(record)));
    };
    t_object *p = makeEmpty();
    t_object *other = makeEmpty();
    // The data values differ so that the log tells the senders apart: 7 comes from another
    // patcher, 8 from the patcher itself.
    object_method(p, gensym("notify"), gensym("x"), gensym("defaultvaluechanged"), other, reinterpret_cast<void *>(7));
    object_method(p, gensym("notify"), gensym("x"), gensym("defaultvaluechanged"), p, reinterpret_cast<void *>(8));
    // The hooks are shared state reached by reference; putting back a default set keeps this
    // lambda from hearing later tests.
    hooks = tessel::patcher::NotifyHooks{};
    EXPECT_EQ(heard, (std::vector<std::string>{"default 7"})); // its own is ignored
}

// A parameter changed by hand (data 1) makes the patcher's current snapshot
// invalid through its snapshot list; other changes leave it valid.
TEST_F(PatcherNotify, AParameterChangedByHandInvalidatesTheSnapshot) {
    t_object *p = make(R"({"patcher": {"boxes": [], "lines": [], "snapshot": {"filetype": "H31Snapshot",
        "version": 2, "name": "snapshotlist", "type": "list", "snapshotlist": {"current_snapshot": 0, "entries": [
        {"filetype": "H31Snapshot", "version": 2, "name": "p", "type": "patcher", "embed": 1,
         "snapshot": {"valuedictionary": {}}}]}}}})");
    t_object *other = makeEmpty();
    struct Case {
        uintptr_t data;
        t_atom_long validAfter;
    } const cases[] = {{0, 1}, {2, 1}, {1, 0}};
    for (const Case &c : cases) {
        // Set back to 1 for each case, so an earlier case can't decide a later one: data 0 and 2
        // leave the 1, data 1 turns it into 0.
        object_attr_setlong(p, gensym("snapshotvalid"), 1);
        object_method(p, gensym("notify"), gensym("x"), gensym("param_valuechanged"), other,
                      reinterpret_cast<void *>(c.data));
        EXPECT_EQ(object_attr_getlong(p, gensym("snapshotvalid")), c.validAfter) << c.data;
    }
}

namespace {

// An object registered with "addpvar" that logs what it is told.
struct PvarWatcher {
    t_object ob;
};
std::vector<std::string> pvarHeard;
// No constructor is registered, as the test allocates the watcher with object_alloc. The static
// initialiser runs once, so repeated calls return the same class.
t_class *pvarWatcherClass() {
    static t_class *c = [] {
        t_class *k = class_new("ptest_pvarwatcher", nullptr, nullptr, int32_t(sizeof(PvarWatcher)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](PvarWatcher *, t_symbol *name, int16_t, t_atom *) {
                            pvarHeard.push_back(std::string("set ") + name->s_name);
                        }),
                        "pvarnameset", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](PvarWatcher *, t_symbol *name, int16_t, t_atom *) {
                            pvarHeard.push_back(std::string("gone ") + name->s_name);
                        }),
                        "pvarnamegone", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(PatcherNotify, ObjectsRegisteredAsPvarsHearNamesSetAndUnset) {
    t_object *p = make(patcherJson({boxJson("knob", "ptest_ui", 0, 0)}, {}));
    jpatcher_loadbang(p); // a patcher that has had its load pass
    auto *watcher = static_cast<t_object *>(object_alloc(pvarWatcherClass()));
    object_method(p, gensym("addpvar"), watcher);
    pvarHeard.clear();
    t_object *box = jpatcher_getboxbyid(p, gensym("knob"));
    jbox_set_varname(box, gensym("level"));
    // Gives deferred work several passes of the queue before the name changes again, so that "set"
    // and "gone" are heard as separate events.
    for (int i = 0; i < 5; ++i) sched_queue_service();
    // An empty symbol unsets the name; the watcher then hears the old name, "level", not the empty
    // one.
    jbox_set_varname(box, gensym(""));
    for (int i = 0; i < 5; ++i) sched_queue_service();
    EXPECT_EQ(pvarHeard, (std::vector<std::string>{"set level", "gone level"}));
    object_method(p, gensym("deletepvar"), watcher);
    object_free(watcher);
}

TEST_F(PatcherNotify, AViewClosedDuringABoxMoveIsNotFadedAfterwards) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0)}, {}));
    TingeView *patching = view(p, "patching", 0, 0);
    view(p, "presentation", 1, 0);
    TingeView *closing = view(p, "closing", 1, 0);
    notify(p, "startmoveboxes", patching);
    // Closes the view in the middle of the move: out of the patcher's list, out of views_, then
    // freed. The tinge it returned at the start must not be faded on it later.
    linklist_chuckobject(asPatcher(p)->views, closing);
    views_.erase(std::find(views_.begin(), views_.end(), &closing->ob));
    object_free(&closing->ob);
    tinges.clear();
    ConsoleCapture console;
    notify(p, "endmoveboxes", patching);
    EXPECT_EQ(tinges, (std::vector<std::string>{"presentation:fade 7"}));
    EXPECT_FALSE(console.mentions("invalid object")) << "no call reaches the freed view";
}

TEST_F(PatcherNotify, AProjectFreedFirstIsForgotten) {
    t_object *p = makeEmpty();
    auto *project = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("ptest_tingeview"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, project);
    ASSERT_EQ(object_attr_setvalueof(p, gensym("project"), 1, &a), KERNEL_ERR_NONE);
    ASSERT_EQ(asPatcher(p)->project, project);
    // Freed while the patcher still refers to it; the patcher has to clear its field, or it would
    // keep a pointer to a dead object.
    object_free(project);
    EXPECT_EQ(asPatcher(p)->project, nullptr);
}
