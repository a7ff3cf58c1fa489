// A prototype applied to a box, as a user drags one from the user's
// "Prototypes" folder onto a box of its class: the box offers it, and the
// drop replaces the box by the prototype's box in its place, under its id
// and with its cords, as one step named after the prototype.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "patcher/drag_record.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/box/jbox.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;
using tessel::patcher::DragRecord;

namespace {

// A dragged item: a name and the role "prototype".
struct Item {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
};

void *itemGetname(Item *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

t_object *newItem(const char *name) {
    static t_class *c = [] {
        t_class *k = class_new("protoapply_item", nullptr, nullptr, int32_t(sizeof(Item)), nullptr, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Item, dragrole))));
        class_addmethod(k, reinterpret_cast<method>(itemGetname), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Item *>(object_alloc(c));
    x->dragrole = gensym("prototype");
    x->name = gensym(name);
    return &x->ob;
}

t_object *patcherFromJson(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    const t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

std::string textOf(t_object *box) {
    t_object *field = box ? jbox_get_textfield(box) : nullptr;
    const char *text = nullptr;
    if (field) object_method(field, gensym("gettextptr"), &text, nullptr);
    return text ? text : "";
}

// The checks run in the fresh process, whose start-up built the registry
// from the home the test made; each failed check sets its bit.
int checkApplying() {
    int failed = 0;
    auto check = [&](int bit, bool ok) {
        if (!ok) failed |= 1 << bit;
    };
    t_object *p = patcherFromJson(
        "{\"patcher\": {\"locked\": 0, \"boxes\": ["
        "{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [40, 40, 60, 22]}},"
        "{\"box\": {\"id\": \"obj-2\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [40, 140, 60, 22]}},"
        "{\"box\": {\"id\": \"obj-3\", \"tesselclass\": \"newobj\", \"text\": \"print\", \"patching_rect\": [40, 240, 60, 22]}}],"
        "\"lines\": [{\"patchline\": {\"source\": [\"obj-2\", 0], \"destination\": [\"obj-1\", 0]}},"
        "{\"patchline\": {\"source\": [\"obj-1\", 0], \"destination\": [\"obj-3\", 0]}}]}}");
    check(0, p != nullptr);
    if (!p) return failed;
    t_object *box = jpatcher_getboxbyid(p, gensym("obj-1"));
    t_object *controller = jpatcher_get_controller(p);
    check(1, box && controller);
    if (!box || !controller) return failed;

    // A name no class folder holds is not offered; the one trigger's folder
    // holds is, dragged as a path.
    t_object *missing = newItem("/elsewhere/nothing.tesselproto");
    DragRecord none;
    none.items.push_back(missing);
    check(2, object_method(box, gensym("acceptsdrag"), &none, nullptr) == nullptr && none.actions.empty());
    t_object *item = newItem("/from/the/browser/three.tesselproto");
    DragRecord d;
    d.items.push_back(item);
    check(3, object_method(box, gensym("acceptsdrag"), &d, nullptr) != nullptr && d.actions.size() == 1 &&
                 d.actions[0].label == "Apply the three.tesselproto prototype to this object");

    const size_t steps = tessel::editing::undoSteps(controller).size();
    tessel::patcher::dragProcessDrop(&d, box, nullptr, 0, 0);
    t_object *now = jpatcher_getboxbyid(p, gensym("obj-1"));
    check(4, now && textOf(now) == "t b b b");
    check(5, now && jbox_countoutlets(now) == 3);
    int cords = 0;
    for (t_object *cord = jpatcher_get_firstline(p); cord; cord = jpatchline_get_nextline(cord))
        if (jpatchline_get_box1(cord) == now || jpatchline_get_box2(cord) == now) ++cords;
    check(6, cords == 2);
    auto history = [controller] { return tessel::editing::undoSteps(controller); };
    check(7, history().size() == steps + 1 && history().back().name == "applyprototype (three.tesselproto)");

    // A prototype that does not exist changes nothing and makes no step.
    check(8, jpatchercontroller_applyprototype(controller, now, gensym("nothing.tesselproto")) != KERNEL_ERR_NONE);
    check(9, jpatcher_getboxbyid(p, gensym("obj-1")) == now && history().size() == steps + 1);

    // One undo brings the old box back with its cords; redo the prototype's.
    auto cordsOf = [p](t_object *b) {
        int n = 0;
        for (t_object *cord = jpatcher_get_firstline(p); cord; cord = jpatchline_get_nextline(cord))
            if (jpatchline_get_box1(cord) == b || jpatchline_get_box2(cord) == b) ++n;
        return n;
    };
    object_method(controller, gensym("undo"));
    t_object *old = jpatcher_getboxbyid(p, gensym("obj-1"));
    check(10, old && textOf(old) == "t b" && jbox_countoutlets(old) == 1 && cordsOf(old) == 2);
    object_method(controller, gensym("redo"));
    now = jpatcher_getboxbyid(p, gensym("obj-1"));
    check(11, now && textOf(now) == "t b b b" && cordsOf(now) == 2);

    // A prototype of the older form, a patcher in the binary message form.
    t_object *second = jpatcher_getboxbyid(p, gensym("obj-2"));
    jpatchercontroller_applyprototype(controller, second, gensym("older"));
    t_object *replaced = jpatcher_getboxbyid(p, gensym("obj-2"));
    check(12, replaced && textOf(replaced) == "t b b" && cordsOf(replaced) == 1);
    check(13, history().back().name == tessel::editing::transactionText("applyprototype") + " (older)");
    object_method(controller, gensym("undo"));
    replaced = jpatcher_getboxbyid(p, gensym("obj-2"));
    check(14, replaced && textOf(replaced) == "t b" && cordsOf(replaced) == 1);
    object_free(p);
    object_free(item);
    object_free(missing);
    return failed;
}

} // namespace

TEST(PrototypeApplyDeathTest, ADraggedPrototypeReplacesTheBoxInItsPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv("TESSEL_PROTOTYPE_APPLY_TEST")) std::_Exit(tessel::test::exitCodeOfChecks(checkApplying()));
    TempFolder home("tessel-prototype-apply");
    ASSERT_TRUE(home.made());
    const std::filesystem::path file =
        home.path() / "Documents" / "Tessel 7" / "Prototypes" / "trigger" / "three.tesselproto";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        << "{\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"text\": \"t b b b\", "
           "\"patching_rect\": [0.0, 0.0, 80.0, 22.0]}}]}";
    // The older form: a patcher of one box in the binary message form.
    t_binbuf *older = binbuf_new();
    const std::string text = "#N vpatcher 10 10 300 300;\n#P newex 40 40 60 196617 t b b;\n#P pop;\n";
    t_handle h = sysmem_newhandle(t_atom_long(text.size()));
    std::memcpy(*h, text.data(), text.size());
    binbuf_text(older, h, t_atom_long(text.size()));
    sysmem_freehandle(h);
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(file.parent_path().string().c_str(), &folder, name), 0);
    ASSERT_EQ(binbuf_write(older, "older.pat", folder, 1), 0);
    object_free(older);
    ScopedEnv env("HOME", home.path().string());
    ScopedEnv docs("XDG_DOCUMENTS_DIR", (home.path() / "Documents").string());
    ScopedEnv marker("TESSEL_PROTOTYPE_APPLY_TEST", "1");
    EXPECT_EXIT(std::_Exit(tessel::test::exitCodeOfChecks(checkApplying())), ::testing::ExitedWithCode(0), "");
}
