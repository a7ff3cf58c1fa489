// Attribute edits as the inspector, the format palette and the parameters
// window send them: values and style marks undone together, a fill given as
// a dictionary set entry by entry, a parameter found by its long name, and
// the visibility edits named after their commands.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "patcher/style.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;

namespace {

// A parameter as the hub lists it: its long name and one attribute.
struct Parameter {
    t_object ob;
    void *obex;
    t_symbol *longname;
    double mmax;
};

t_object *newParameter(const char *name, double mmax) {
    static t_class *c = [] {
        t_class *k = class_new("edops_parameter", nullptr, nullptr, int32_t(sizeof(Parameter)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(Parameter, obex)));
        class_addattr(k, attr_offset_new("parameter_longname", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Parameter, longname))));
        class_addattr(k, attr_offset_new("parameter_mmax", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Parameter, mmax))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Parameter *>(object_alloc(c));
    x->longname = gensym(name);
    x->mmax = mmax;
    return &x->ob;
}

class AttributeEdits : public EditingTest {
protected:
    t_object *twoBoxes() { return make(patcherWith({objectBox("a", "t b", 10, 10), objectBox("b", "t b", 10, 80)})); }
    size_t steps(t_object *p) { return tessel::editing::undoSteps(controllerOf(p)).size(); }
    std::string lastStep(t_object *p) {
        auto s = tessel::editing::undoSteps(controllerOf(p));
        return s.empty() ? "(none)" : s.back().name;
    }
    std::vector<double> values(t_object *x, const char *attr) { return numbersOf(x, attr); }
};

} // namespace

// The inspector's colour of two boxes, one of which took it from its style:
// undo gives each its old colour and its old mark, redo the new colour.
TEST_F(AttributeEdits, UndoBringsBackEachTargetsValueAndWhetherItCameFromTheStyle) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    t_symbol *color = gensym("color");
    ASSERT_TRUE(tessel::patcher::object_attr_isstyleable(box(p, "a"), color));
    object_attr_setinherited(box(p, "a"), color, 1, 0);
    t_atom own[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(own + i, i == 3 ? 1 : 0.75);
    object_attr_setvalueof(box(p, "b"), color, 4, own);
    ASSERT_EQ(object_attr_getinherited(box(p, "b"), color), 0);
    const std::vector<double> aBefore = values(box(p, "a"), "color");
    t_atom targets[2], rgba[4];
    atom_setsym(targets, gensym("a"));
    atom_setsym(targets + 1, gensym("b"));
    for (int i = 0; i < 4; ++i) atom_setfloat(rgba + i, std::vector<double>{0.5, 0.25, 0.125, 1}[size_t(i)]);
    EXPECT_EQ(jpatchercontroller_setattrforobjects(controllerOf(p), 2, targets, color, 0, 4, rgba), KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), color), 0) << "the box's own value now";
    EXPECT_EQ(values(box(p, "b"), "color"), (std::vector<double>{0.5, 0.25, 0.125, 1}));
    EXPECT_EQ(steps(p), 1u);
    EXPECT_EQ(lastStep(p), "setattr");
    undo(p);
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), color), 1) << "from the style again";
    EXPECT_EQ(values(box(p, "a"), "color"), aBefore);
    EXPECT_EQ(object_attr_getinherited(box(p, "b"), color), 0);
    EXPECT_EQ(values(box(p, "b"), "color"), (std::vector<double>{0.75, 0.75, 0.75, 1}));
    redo(p);
    EXPECT_EQ(values(box(p, "a"), "color"), (std::vector<double>{0.5, 0.25, 0.125, 1}));
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), color), 0);
}

// The format palette's fill, given as one dictionary: each entry sets its
// own attribute of the fill, in the dictionary's order, on every target.
TEST_F(AttributeEdits, AFillGivenAsADictionarySetsEachEntryOnEveryTarget) {
    t_object *p = make(patcherWith({"{\"box\": {\"id\": \"f\", \"tesselclass\": \"filldemo\", \"patching_rect\": [0, 0, 50, 50]}}",
                                    "{\"box\": {\"id\": \"g\", \"tesselclass\": \"filldemo\", \"patching_rect\": [60, 0, 50, 50]}}"}));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(box(p, "f"), nullptr);
    for (const char *id : {"f", "g"}) object_attr_setsym(box(p, id), gensym("bgcolor_type"), gensym("color"));
    t_dictionary *fill = dictionaryOf("{\"type\": \"gradient\", \"color1\": [1.0, 0.0, 0.0, 1.0]}");
    ASSERT_NE(fill, nullptr);
    t_atom targets[2];
    atom_setsym(targets, gensym("f"));
    atom_setsym(targets + 1, gensym("g"));
    t_object *c = controllerOf(p);
    jpatchercontroller_begintransaction(c, "fill");
    EXPECT_EQ(jpatchercontroller_setattrfromdictionary(c, gensym("bgcolor"), fill, nullptr, 2, targets), KERNEL_ERR_NONE);
    jpatchercontroller_endtransaction(c);
    object_free(fill);
    for (const char *id : {"f", "g"}) {
        EXPECT_EQ(object_attr_getsym(box(p, id), gensym("bgcolor_type")), gensym("gradient")) << id;
        EXPECT_EQ(values(box(p, id), "bgcolor_color1"), (std::vector<double>{1, 0, 0, 1})) << id;
    }
    // The records follow the dictionary: type first, then the colour.
    ASSERT_EQ(steps(p), 1u);
    EXPECT_EQ(tessel::editing::undoSteps(c).back().changes, 4) << "two entries on two targets";
    undo(p);
    EXPECT_EQ(object_attr_getsym(box(p, "f"), gensym("bgcolor_type")), gensym("color"));
    EXPECT_EQ(object_attr_getsym(box(p, "g"), gensym("bgcolor_type")), gensym("color"));
}

// The parameters window's edit of one parameter: found by its long name in
// the patcher's hub, undone and redone as one step.
TEST_F(AttributeEdits, AParameterFoundByItsLongNameUndoesAndRedoes) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(call(p, "setparameterattr", atomsOf("gain parameter_mmax 1 5.")), KERNEL_ERR_GENERIC) << "no hub";
    // The hub and its name table as the holder keeps them.
    t_object *hub = newParameter("hub", 0);
    t_hashtab *names = hashtab_new(0);
    hashtab_flags(names, COLLFLAG_REF);
    t_object *gain = newParameter("gain", 1);
    hashtab_store(names, gensym("gain"), gain);
    ASSERT_EQ(object_obex_storeflags(p, gensym("_parameter_hub"), hub, 0), KERNEL_ERR_NONE);
    ASSERT_EQ(object_obex_storeflags(p, gensym("_parameter_hash"), reinterpret_cast<t_object *>(names), 0),
              KERNEL_ERR_NONE);
    EXPECT_EQ(call(p, "setparameterattr", atomsOf("volume parameter_mmax 1 5.")), KERNEL_ERR_GENERIC)
        << "no parameter of that name";
    t_atom five;
    atom_setfloat(&five, 5);
    EXPECT_EQ(jpatchercontroller_setparameterattr(controllerOf(p), gensym("gain"), gensym("parameter_mmax"), 1, &five),
              KERNEL_ERR_NONE);
    EXPECT_EQ(object_attr_getfloat(gain, gensym("parameter_mmax")), 5);
    EXPECT_EQ(steps(p), 1u);
    EXPECT_EQ(lastStep(p), tessel::editing::transactionText("parameterattrchange"));
    undo(p);
    EXPECT_EQ(object_attr_getfloat(gain, gensym("parameter_mmax")), 1);
    redo(p);
    EXPECT_EQ(object_attr_getfloat(gain, gensym("parameter_mmax")), 5);
    object_free(gain);
}

// "hide" is one step named by the label of the command "hide", since the
// "setattr" it sends nests into it; undo shows the boxes again.
TEST_F(AttributeEdits, TheVisibilityEditsAreNamedByTheirCommands) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char *message, *attribute;
        t_atom_long value;
    } cases[] = {{"hide", "hidden", 1},           {"show", "hidden", 0},
                 {"ignoreclick", "ignoreclick", 1}, {"respondtoclick", "ignoreclick", 0},
                 {"addtopresentation", "presentation", 1}, {"removefrompresentation", "presentation", 0}};
    for (const Case &k : cases) {
        // From the other state, so that each message changes something.
        object_attr_setlong(box(p, "a"), gensym(k.attribute), !k.value);
        object_attr_setlong(box(p, "b"), gensym(k.attribute), !k.value);
        const size_t before = steps(p);
        send(p, k.message, atomsOf("a b"));
        EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym(k.attribute)), k.value) << k.message;
        EXPECT_EQ(object_attr_getlong(box(p, "b"), gensym(k.attribute)), k.value) << k.message;
        ASSERT_EQ(steps(p), before + 1) << k.message;
        t_jcommand *command = jcommand_lookup(gensym(k.message));
        EXPECT_EQ(lastStep(p), command && command->label ? command->label->s_name : "") << k.message;
        undo(p);
        EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym(k.attribute)), !k.value) << k.message;
        redo(p);
    }
}
