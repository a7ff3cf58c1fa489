// The Edit menu's snapshot commands in a patcher window read from the
// shipped interface file: Take Snapshot keeps the values of the patcher's
// parameters, Restore Snapshot gives them back, and undo takes the snapshot
// away again; both are greyed in a patcher without parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview/patcherview_record.h"
#include "patcherview/patcherview_support.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

// A dial that is a parameter: it keeps a float the system reads and sets.
struct Dial {
    t_jbox b;
    double value;
};
t_class *dialClass = nullptr;
int32_t dialType = PARAM_TYPE_FLOAT;

void *dialNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Dial *>(object_alloc(dialClass));
    if (!x || jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) return nullptr;
    outlet_append(x, nullptr, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) object_parameter_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}
void dialFree(Dial *x) {
    object_parameter_free(&x->b.b_ob);
    jbox_free(&x->b);
}
t_max_err dialGet(Dial *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setfloat(*av, x->value);
    return KERNEL_ERR_NONE;
}
t_max_err dialSet(Dial *x, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) x->value = atom_getfloat(av);
    return KERNEL_ERR_NONE;
}
void dialFloat(Dial *x, double f) { x->value = f; }
t_max_err dialNotify(Dial *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    t_param_notify_data pnd;
    if (object_parameter_notify(&x->b.b_ob, s, msg, sender, data, &pnd)) {
        if (pnd.argv) sysmem_freeptr(pnd.argv);
        return KERNEL_ERR_NONE;
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}
void registerDial() {
    if (dialClass) return;
    t_class *c = class_new("wtest_dial", reinterpret_cast<method>(dialNew), reinterpret_cast<method>(dialFree),
                           int32_t(sizeof(Dial)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(dialGet), "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(dialSet), "setvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(dialNotify), "notify", ATOMTYPE_CANT, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(dialFloat), "float", 0, ATOMTYPE_FLOAT, 0);
    class_extra_storeflags(c, gensym("paramtype"), reinterpret_cast<t_object *>(&dialType), COLLFLAG_DATA);
    class_register(gensym("box"), c);
    dialClass = c;
}

std::string patcherWith(const std::string &boxes) {
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [60.0, 60.0, 420.0, 280.0], \"toolbarid\": \"patchereditor\", "
           "\"boxes\": [" + boxes + "], \"lines\": []}}";
}

// Snapshot files go to the Snapshots folder of a home of the test's own.
class SnapshotMenu : public tessel::test::WindowTest {
protected:
    tessel::test::TempFolder home_{"tessel-snapshot-menu"};
    tessel::test::ScopedEnv homeEnv_{"HOME", home_.path().string()};
    tessel::test::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", (home_.path() / "Documents").string()};
    void SetUp() override {
        tessel::test::WindowTest::SetUp();
        registerDial();
    }
    t_object *open(const std::string &json) {
        t_object *p = make(json);
        if (!p) return nullptr;
        // As a loaded file is: its parameters register in the load pass.
        jpatcher_loadbang(p);
        object_method(p, gensym("vis"));
        tessel::test::runFor(60);
        view_ = tessel::test::firstView(p);
        return p;
    }
    t_jmenuitem *item(const char *command) {
        t_jmenu *m = jmenu_lookup(gensym("editmenu"));
        t_jcommand *c = jcommand_lookup(gensym(command));
        if (!m || !c) return nullptr;
        jmenu_update(m, view_);
        for (t_atom_long i = 0, n = linklist_getsize(m->items); i < n; ++i) {
            auto *it = static_cast<t_jmenuitem *>(linklist_getindex(m->items, i));
            if (it && it->command == c) return it;
        }
        return nullptr;
    }
    bool enabled(const char *command) {
        t_jmenuitem *it = item(command);
        return it && it->enabled;
    }
    void choose(const char *command) {
        t_jmenuitem *it = item(command);
        ASSERT_NE(it, nullptr) << command << " is not in the Edit menu";
        jmenu_process(it->id, tessel::patcherview::asView(view_)->wind);
    }
    t_object *view_ = nullptr;
};

} // namespace

TEST_F(SnapshotMenu, TakeAndRestoreFromTheEditMenuAreUndoableSteps) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *plain = open(patcherWith(""));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(enabled("takesnapshot")) << "no parameters, nothing to keep";
    EXPECT_FALSE(enabled("restoresnapshot"));

    t_object *p = open(patcherWith("{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"wtest_dial\", "
                                   "\"patching_rect\": [10.0, 10.0, 40.0, 40.0], \"parameter_enable\": 1}}"));
    ASSERT_NE(p, nullptr);
    tessel::test::runFor(40);
    auto *dial = reinterpret_cast<Dial *>(jpatcher_getboxbyid(p, gensym("obj-1")));
    ASSERT_NE(dial, nullptr);
    auto turn = [&](double v) {
        dial->value = v;
        object_parameter_value_changed(&dial->b.b_ob, 1);
        tessel::test::runFor(20);
    };
    turn(0.3);
    ASSERT_TRUE(enabled("takesnapshot"));
    choose("takesnapshot");
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 1);
    turn(0.9);
    ASSERT_TRUE(enabled("restoresnapshot"));
    choose("restoresnapshot");
    tessel::test::runFor(20);
    EXPECT_NEAR(dial->value, 0.3, 1e-6) << "values are kept at single precision";
    t_object *controller = jpatcher_get_controller(p);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 0)
        << "undo takes the snapshot away";
}
