// Editing attributes in the inspector: a value edit on boxes is one undo
// step "attrchange" however many values it sends, revert brings back the
// value the row was made with, the class and object defaults, freezing,
// renaming and instance attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview/model/client_protocol.h"
#include "editing/patcher_controller.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/objectlist.h"
#include "inspector_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/jwind.h"
#include "support/patcher_json.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/dictionary.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/patchline.h"

namespace {

using namespace tessel::inspector;
using tessel::test::editRow;
using tessel::test::makeInspector;

double fontsize(t_object *box) { return object_attr_getfloat(box, gensym("fontsize")); }

// Reads a four-part colour attribute. The array starts at zero, so an attribute that writes
// nothing gives four zeros.
std::vector<double> colour(t_object *box, const char *name) {
    double c[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(box, gensym(name), 4, c);
    // Pointers do not convert to double, so the braces choose the iterator-range constructor and
    // the vector gets the four values.
    return {c, c + 4};
}

TEST(InspectorEditing, TwoValuesInOneEditOnTwoBoxesAreOneUndoStep) {
    t_object *p = tessel::test::patcherOfBoxes({"t b", "t b"});
    ASSERT_NE(p, nullptr);
    t_object *a = tessel::test::boxById(p, "a"), *b = tessel::test::boxById(p, "b");
    const double before = fontsize(a);
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({a, b}, true, &holder);
    ASSERT_NE(x, nullptr);
    t_object *controller = jpatcher_get_controller(p);
    ASSERT_NE(controller, nullptr);
    // The count is taken as a baseline because building the patcher and the inspector may already
    // have left steps in the history.
    const size_t steps = tessel::editing::undoSteps(controller).size();
    editRow(x, "fontsize", {"15.", "17."});
    EXPECT_DOUBLE_EQ(fontsize(a), 17.0);
    EXPECT_DOUBLE_EQ(fontsize(b), 17.0);
    std::vector<tessel::editing::UndoStep> after = tessel::editing::undoSteps(controller);
    // Has to be an ASSERT, because the next line reads the last element.
    ASSERT_EQ(after.size(), steps + 1) << "one step for the whole edit";
    EXPECT_EQ(after.back().name, tessel::editing::transactionText("attrchange"));
    EXPECT_EQ(x->changeinprogress, 0);
    // One undo must pass over the intermediate 15 and go straight from 17 to the value before the
    // edit, on both boxes.
    jpatchercontroller_undo(controller);
    EXPECT_DOUBLE_EQ(fontsize(a), before);
    EXPECT_DOUBLE_EQ(fontsize(b), before);
    // A colour and a number changed in one edit come back with one undo.
    const std::vector<double> bg = colour(a, "bgcolor");
    t_attreditor *size = inspector_rowfor(x, gensym("fontsize")), *fill = inspector_rowfor(x, gensym("bgcolor"));
    // The change is opened and closed on the colour row, yet the size row sends its value in
    // between. That puts both attributes into the same undo step.
    inspector_beginchange(x, fill);
    t_atom red[4];
    // Components 0 and 3 become 1 and the others 0, which is opaque red in RGBA order.
    for (int i = 0; i < 4; ++i) atom_setfloat(red + i, i == 0 || i == 3 ? 1.0 : 0.0);
    inspector_setvalue(x, fill, 4, red);
    t_atom twenty;
    atom_setfloat(&twenty, 20.0);
    inspector_setvalue(x, size, 1, &twenty);
    inspector_endchange(x, fill);
    EXPECT_EQ(colour(b, "bgcolor"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(fontsize(b), 20.0);
    jpatchercontroller_undo(controller);
    EXPECT_EQ(colour(a, "bgcolor"), bg);
    EXPECT_EQ(colour(b, "bgcolor"), bg);
    EXPECT_DOUBLE_EQ(fontsize(a), before);
    // An end change without a begin does nothing.
    const size_t now = tessel::editing::undoSteps(controller).size();
    inspector_endchange(x, size);
    EXPECT_EQ(tessel::editing::undoSteps(controller).size(), now);
    // The holder from makeInspector goes first and the inspected objects after it. The other tests
    // here keep this order too.
    object_free(holder);
    object_free(p);
}

TEST(InspectorEditing, RevertRestoresTheValueTheRowWasMadeWith) {
    t_object *p = tessel::test::patcherOfBoxes({"t b", "t b"});
    t_object *a = tessel::test::boxById(p, "a"), *b = tessel::test::boxById(p, "b");
    const double before = fontsize(a);
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({a}, true, &holder);
    ASSERT_NE(x, nullptr);
    editRow(x, "fontsize", {"21."});
    // A second edit separates the two possible meanings of revert: the value must return to the
    // one from when the row was made, not to the 21 of the previous edit.
    editRow(x, "fontsize", {"23."});
    t_attreditor *row = inspector_rowfor(x, gensym("fontsize"));
    EXPECT_TRUE(attreditor_revertdiffers(row));
    inspector_revert(x, row);
    EXPECT_DOUBLE_EQ(fontsize(a), before);
    EXPECT_FALSE(attreditor_revertdiffers(row));
    // Freed here because the next makeInspector call overwrites the variable.
    object_free(holder);
    // Two inspectees: nothing to revert to.
    t_inspector *two = makeInspector({a, b}, true, &holder);
    editRow(two, "fontsize", {"19."});
    // The rows of two boxes have no single starting value, so revert must leave the 19 in place.
    inspector_revert(two, inspector_rowfor(two, gensym("fontsize")));
    EXPECT_DOUBLE_EQ(fontsize(a), 19.0);
    object_free(holder);
    object_free(p);
}

// An object whose size has a class default and whose tint has an object
// default (the defaults object's "<class>_tint").
struct Defaulted {
    t_object ob;
    double size;
    double tint[4];
};
// Builds and registers the class on the first call and returns the same pointer afterwards. The
// constructor inside calls this function again, so it must not run until the initialising lambda
// has returned: entering a static's initialiser a second time is undefined.
t_class *defaultedClass() {
    static t_class *c = [] {
        // The unary plus turns the captureless lambda into a plain function pointer, as
        // reinterpret_cast cannot convert the lambda object itself.
        t_class *k = class_new("insp_defaulted", reinterpret_cast<method>(+[]() -> void * {
            return object_alloc(defaultedClass());
        }), nullptr, int32_t(sizeof(Defaulted)), nullptr, 0);
        class_addattr(k, attr_offset_new("size", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Defaulted, size))));
        // The default is attached to an attribute that already exists, so this follows
        // class_addattr. The text "12." is parsed as a float64.
        class_attr_addattr_parse(k, "size", "default", gensym("float64"), 0, "12.");
        class_addattr(k, attr_offset_array_new("tint", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Defaulted, tint))));
        class_attr_addattr_parse(k, "tint", "style", gensym("symbol"), 0, "rgba");
        // tint gets a defaultname but no default, and size the reverse, so each of the two ways to
        // a default is tested without the other.
        class_attr_addattr_parse(k, "tint", "defaultname", gensym("atom"), 0, "0.5 0.5 0.5 1.");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(InspectorEditing, SetToDefaultTakesTheClassDefaultAndTheObjectDefault) {
    // Called for its side effect: object_new looks the class up by name, so it must be registered
    // first.
    defaultedClass();
    auto *o = static_cast<t_object *>(object_new(gensym("nobox"), gensym("insp_defaulted")));
    ASSERT_NE(o, nullptr);
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({o}, false, &holder);
    ASSERT_NE(x, nullptr);
    t_attreditor *size = inspector_rowfor(x, gensym("size")), *tint = inspector_rowfor(x, gensym("tint"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(size->hasclassdefault, 1);
    // Moves the value away from 12, so that setting the default has a visible effect.
    editRow(x, "size", {"30."});
    EXPECT_DOUBLE_EQ(object_attr_getfloat(o, gensym("size")), 30.0);
    inspector_setdefault(x, size);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(o, gensym("size")), 12.0) << "the class's prototype value";
    t_atom red[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(red + i, i == 0 || i == 3 ? 1.0 : 0.0);
    inspector_beginchange(x, tint);
    inspector_setvalue(x, tint, 4, red);
    inspector_endchange(x, tint);
    EXPECT_EQ(colour(o, "tint"), (std::vector<double>{1, 0, 0, 1}));
    // True only while the value differs from the object default: red differs from the 0.5 grey,
    // and once the default is set the same query gives false.
    EXPECT_TRUE(objectlist_attr_candefault(tint->objects, gensym("tint")));
    inspector_setnameddefault(x, tint);
    EXPECT_EQ(colour(o, "tint"), (std::vector<double>{0.5, 0.5, 0.5, 1})) << "the object default";
    EXPECT_FALSE(objectlist_attr_candefault(tint->objects, gensym("tint")));
    // Neither of the two default calls, nor the edits before them, may leave a change open.
    EXPECT_EQ(x->changeinprogress, 0);
    object_free(holder);
    object_free(o);
}

TEST(InspectorEditing, AFrozenValueShowsInBracesAndComesBack) {
    tessel::test::Probe *probe = tessel::test::newProbe();
    probe->alpha = 3;
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&probe->ob}, false, &holder);
    ASSERT_NE(x, nullptr);
    t_attreditor *row = inspector_rowfor(x, gensym("alpha"));
    // Freezing comes before the edit, so the frozen value is 3 and the live one becomes 8. In the
    // other order both would be 8 and the test could not tell them apart.
    objectlist_attr_setfrozen(row->objects, gensym("alpha"), true);
    editRow(x, "alpha", {"8"});
    EXPECT_EQ(probe->alpha, 8);
    char text[256] = "";
    // The frozen value is shown in the name column, after the attribute's name, so the expected
    // text holds 3 although the attribute is 8 by now.
    tessel::dataview::cellText(x->dv, gensym("name"), row, text, sizeof text);
    EXPECT_EQ(std::string(text), "alpha {3}");
    inspector_setfrozenvalue(x, row);
    EXPECT_EQ(probe->alpha, 3);
    object_free(holder);
    object_free(probe);
}

// A client of the probe that hears what it is told.
struct Listener {
    t_object ob;
    std::vector<std::string> *heard;
};

// For attr_renamed the data is two atoms, the old name and then the new one, which are recorded as
// "old>new", for example "untitled_attr_1>x". Other messages, and a rename without data, are
// passed over.
t_max_err listenerNotify(Listener *l, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg == gensym("attr_renamed") && data) {
        auto *names = static_cast<t_atom *>(data);
        l->heard->push_back(std::string(atom_getsym(names)->s_name) + ">" + atom_getsym(names + 1)->s_name);
    }
    return KERNEL_ERR_NONE;
}

TEST(InspectorEditing, InstanceAttributesAreAddedRenamedAndRemoved) {
    static t_class *listenerClass = [] {
        // The class has no constructor, so the test makes its object with object_alloc and fills
        // in heard itself.
        t_class *c = class_new("insp_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    tessel::test::Probe *probe = tessel::test::newProbe();
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&probe->ob}, false, &holder);
    ASSERT_NE(x, nullptr);
    t_attreditor *first = inspector_addinstanceattr(x);
    t_attreditor *second = inspector_addinstanceattr(x);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->name, gensym("untitled_attr_1"));
    // The second name shows that the number moves on past a name already in use on the object.
    EXPECT_EQ(second->name, gensym("untitled_attr_2"));
    EXPECT_TRUE(attr_isinstanceattr(&probe->ob, gensym("untitled_attr_1")));
    // The name cell of an instance attribute is editable.
    t_atom_long kind = 0, options = 0;
    object_method(x, gensym("name_rowcomponent"), gensym("name"), first, &kind, &options, nullptr);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(options, 1);
    // The value is set before the renaming so that the 42 can be looked up under the new name
    // later.
    editRow(x, "untitled_attr_1", {"42"});
    std::vector<std::string> heard;
    auto *listener = static_cast<Listener *>(object_alloc(listenerClass));
    listener->heard = &heard;
    // heard has to be set before this line, since the listener can be notified as soon as it is
    // attached.
    object_attach_byptr_register(listener, probe, gensym("nobox"));
    t_atom same;
    atom_setsym(&same, gensym("untitled_attr_1"));
    // Renaming to the current name goes through the same message as a real rename, but must tell
    // the listener nothing.
    object_method(x, gensym("name_setvalue"), gensym("name"), first, t_atom_long(1), &same);
    EXPECT_TRUE(heard.empty()) << "its own name changes nothing";
    t_atom renamed;
    atom_setsym(&renamed, gensym("x"));
    object_method(x, gensym("name_setvalue"), gensym("name"), first, t_atom_long(1), &renamed);
    EXPECT_EQ(heard, (std::vector<std::string>{"untitled_attr_1>x"}));
    // The row object survives the renaming: the pointer obtained when the attribute was added is
    // now found under "x", and no row answers to the old name.
    EXPECT_EQ(inspector_rowfor(x, gensym("x")), first);
    EXPECT_EQ(inspector_rowfor(x, gensym("untitled_attr_1")), nullptr);
    EXPECT_EQ(object_attr_getlong(probe, gensym("x")), 42) << "the value goes with the name";
    EXPECT_EQ(object_attr_get(probe, gensym("untitled_attr_1")), nullptr);
    // Removing takes away both the attribute on the object and its row, which the next two checks
    // look at one by one.
    inspector_removeinstanceattr(x, first);
    EXPECT_EQ(object_attr_get(probe, gensym("x")), nullptr);
    EXPECT_EQ(inspector_rowfor(x, gensym("x")), nullptr);
    // A class attribute is no instance attribute: it stays.
    inspector_removeinstanceattr(x, inspector_rowfor(x, gensym("alpha")));
    EXPECT_NE(inspector_rowfor(x, gensym("alpha")), nullptr);
    // Detached while both objects are still alive, so that freeing the probe later has no listener
    // to notify.
    object_detach_byptr(listener, probe);
    object_free(listener);
    object_free(holder);
    object_free(probe);
}

// An object whose attribute setter notes whether windows were kept from
// taking the focus while it ran.
struct FocusWitness {
    t_object ob;
    t_atom_long level;
    std::vector<t_atom_long> *seen;
};

TEST(InspectorEditing, WindowsTakeNoFocusWhileAValueIsSet) {
    static t_class *witnessClass = [] {
        t_class *c = class_new("insp_focuswitness", nullptr, nullptr, int32_t(sizeof(FocusWitness)), nullptr, 0);
        class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr,
                                         reinterpret_cast<method>(+[](FocusWitness *w, void *, t_atom_long ac, t_atom *av) {
                                             // Setter calls outside the edit, for instance while
                                             // the inspector is being built, find seen null and
                                             // leave no entry.
                                             if (w->seen) w->seen->push_back(jwind_getfocussuppression());
                                             // A call without atoms leaves the level unchanged.
                                             if (ac > 0) w->level = atom_getlong(av);
                                             return KERNEL_ERR_NONE;
                                         }),
                                         int32_t(offsetof(FocusWitness, level))));
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *w = static_cast<FocusWitness *>(object_alloc(witnessClass));
    ASSERT_NE(w, nullptr);
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&w->ob}, false, &holder);
    ASSERT_NE(x, nullptr);
    std::vector<t_atom_long> seen;
    // Set after makeInspector and cleared right after the edit, so the vector holds the setter
    // calls of this one edit.
    w->seen = &seen;
    editRow(x, "level", {"3"});
    w->seen = nullptr;
    EXPECT_EQ(w->level, 3);
    // Comparing the whole vector also proves that the setter ran exactly once, with a suppression
    // level of 1.
    EXPECT_EQ(seen, (std::vector<t_atom_long>{1})) << "suppressed while the value was set";
    EXPECT_EQ(jwind_getfocussuppression(), 0) << "and given back afterwards";
    object_free(holder);
    object_free(w);
}

// A stand-in for the message box class, which this system does not ship: a
// box with an inlet and an outlet that keeps its text.
struct MessageStandIn {
    t_jbox b;
    t_atom_long ntext;
    t_atom text[8];
};
// Global because the constructor is a captureless lambda and can reach the class only this way. It
// is set as the last step of registering, before a box can be made.
t_class *messageStandIn = nullptr;
void registerMessageStandIn() {
    if (messageStandIn || class_findbyname(gensym("box"), gensym("message"))) return;
    t_class *c = class_new("message", reinterpret_cast<method>(+[](t_symbol *, t_atom_long ac, t_atom *av) -> void * {
        t_dictionary *d = object_dictionaryarg(ac, av);
        auto *x = static_cast<MessageStandIn *>(object_alloc(messageStandIn));
        // Without a dictionary, without memory or after a failed jbox_new there is no usable box,
        // and the caller gets null.
        if (!d || !x || jbox_new(&x->b, 0, ac, av) != KERNEL_ERR_NONE) return nullptr;
        outlet_new(x, nullptr);
        // The saved attributes, among them text, are read from the dictionary once the box is set
        // up, and jbox_ready follows last so that it sees them in place.
        attr_dictionary_process(x, d);
        jbox_ready(&x->b);
        return x;
    }), reinterpret_cast<method>(+[](MessageStandIn *x) { jbox_free(&x->b); }), int32_t(sizeof(MessageStandIn)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // A variable-length array attribute needs two offsets, one for the count and one for the
    // atoms, so storing a single symbol also sets ntext to 1.
    class_addattr(c, attr_offset_array_new("text", gensym("atom"), 8, 0, nullptr, nullptr,
                                           int32_t(offsetof(MessageStandIn, ntext)), int32_t(offsetof(MessageStandIn, text))));
    class_register(gensym("box"), c);
    messageStandIn = c;
}

// A row dropped on a box of an unlocked patcher: a message box that sets
// the row's attribute, cabled into the box, as steps of the patcher's
// history.
TEST(InspectorEditing, ARowDroppedOnABoxMakesAMessageBoxCabledIntoIt) {
    // The patcher starts with one box and no cords, so a second box or a first cord can only come
    // from the drop.
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"rect": [0.0, 0.0, 400.0, 300.0], "locked": 0, "boxes": [{"box": {"id": "a",
            "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 120.0, 60.0, 22.0]}}], "lines": []}})");
    ASSERT_NE(p, nullptr);
    // Must come before the drop, which needs a message class to make its box from.
    registerMessageStandIn();
    t_object *a = tessel::test::boxById(p, "a");
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({a}, true, &holder);
    ASSERT_NE(x, nullptr);
    t_attreditor *row = inspector_rowfor(x, gensym("fontsize"));
    ASSERT_NE(row, nullptr);
    object_method(row, gensym("dropaction"), a, nullptr);
    t_object *made = nullptr;
    // Walks all boxes and keeps the one that is not the drop target.
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (b != a) made = b;
    ASSERT_NE(made, nullptr) << "a message box was made";
    EXPECT_EQ(object_classname(made), gensym("message"));
    t_atom_long n = 0;
    t_atom *text = nullptr;
    // With a zero count and a null pointer passed in, the call allocates the atoms itself, and the
    // test owns them until sysmem_freeptr.
    object_attr_getvalueof(made, gensym("text"), &n, &text);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(atom_getsym(text)->s_name, "fontsize $1") << "it sets the row's attribute";
    sysmem_freeptr(text);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr) << "cabled into the box";
    // Box 1 is the end the cord starts from and box 2 the end it leads to, so this checks the
    // direction as well.
    EXPECT_EQ(jpatchline_get_box1(cord), made);
    EXPECT_EQ(jpatchline_get_box2(cord), a);
    t_object *controller = jpatcher_get_controller(p);
    // Making the box and cabling it are undone in two steps. Afterwards the first box in the
    // patcher has no successor, so only the original one is left.
    jpatchercontroller_undo(controller);
    jpatchercontroller_undo(controller);
    EXPECT_EQ(jbox_get_nextobject(jpatcher_get_firstobject(p)), nullptr) << "undone, the box goes again";
    object_free(holder);
    object_free(p);
}

} // namespace
