// Box transforms as a class declares them: the listing keeps the labelled
// methods whose enabler allows them, a transform declared without a method
// gives the box its method object's description or none, and applying one
// replaces the box as one undoable step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editing/transform_listing.h"
#include "editing_support.h"
#include "tessel/editing/transforms.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

struct Plain {
    t_object ob;
};
t_class *plainClass = nullptr;
bool offerSecond = true;

void *plainNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(plainClass); }
void *plainEnable(Plain *, t_symbol *, char *enabled) {
    if (!offerSecond) *enabled = 0;
    return nullptr;
}
void *plainToTrigger(Plain *, t_symbol *, t_dictionary **out) {
    *out = dictionary_sprintf("@tesselclass newobj @text \"t b\"");
    return nullptr;
}

void registerPlain() {
    if (plainClass) return;
    plainClass = class_new("transformtest_plain", reinterpret_cast<method>(plainNew), nullptr, int32_t(sizeof(Plain)),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(plainClass, reinterpret_cast<method>(plainEnable), "transformtest_enable", ATOMTYPE_CANT, 0);
    class_addtransform(plainClass, reinterpret_cast<method>(plainToTrigger), "transformtest_totrigger",
                       "transformtest_enable", "To a Trigger Box");
    class_addtransform(plainClass, nullptr, "transformtest_described", nullptr, "Described");
    class_register(gensym("nobox"), plainClass);
}

class BoxTransforms : public EditingTest {
protected:
    void SetUp() override { registerPlain(); }
};

std::vector<std::string> labels(t_object *x) {
    std::vector<std::string> out;
    for (const auto &t : tessel::editing::boxTransforms(x)) out.push_back(t.second->s_name);
    return out;
}

} // namespace

TEST_F(BoxTransforms, TheListingKeepsLabelledMethodsTheirEnablerAllows) {
    auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("transformtest_plain")));
    ASSERT_NE(x, nullptr);
    offerSecond = true;
    EXPECT_EQ(labels(x), (std::vector<std::string>{"Described", "To a Trigger Box"}));
    offerSecond = false;
    EXPECT_EQ(labels(x), std::vector<std::string>{"Described"});
    offerSecond = true;
    t_dictionary *made = reinterpret_cast<t_dictionary *>(1);
    object_method(x, gensym("transformtest_described"), gensym("transformtest_described"), &made);
    EXPECT_EQ(made, nullptr) << "no description on the method object: no box";
    object_free(x);
}

TEST_F(BoxTransforms, AppliedTheBoxIsReplacedAsOneStep) {
    t_object *p = make(patcherWith({objectBox("a", "t b b", 10, 10)}));
    t_object *a = box(p, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(labels(a), std::vector<std::string>{"Changed Attributes to Arguments"});
    EXPECT_NE(jpatchercontroller_applytransform(controllerOf(p), a, gensym("transform_nothing")), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatchercontroller_applytransform(controllerOf(p), a, gensym("transform_changedattrs")), KERNEL_ERR_NONE);
    EXPECT_EQ(askText(p, "topundoname"), "Changed Attributes to Arguments");
    EXPECT_EQ(jpatcher_get_count(p), 1);
    undo(p);
    EXPECT_EQ(jpatcher_get_count(p), 1);
}
