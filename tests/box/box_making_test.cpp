// The box classes' shared constructor tail: the record's own fields are set
// before the box part, so its free method sees them when the box part
// cannot be made; the saved attributes are applied and the box is ready.
#include <gtest/gtest.h>

#include <cstddef>

#include "box/box_making.h"
#include "box_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::test;

namespace {

struct MadeBox {
    t_jbox b;
    t_atom_long level;
    t_atom_long initialised;
};

// The "initialised" marks the free method saw.
std::vector<t_atom_long> &freedMarks() {
    static std::vector<t_atom_long> marks;
    return marks;
}

template <uint32_t Steps> void *madeNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    return tessel::box::newBoxFromDictionary<MadeBox>(class_findbyname(gensym("box"), s), 0, Steps, argc, argv,
                                                      [](MadeBox *x) { x->initialised = 1; });
}

void madeFree(MadeBox *x) {
    freedMarks().push_back(x->initialised);
    jbox_free(&x->b);
}

template <uint32_t Steps> void registerMadeClass(const char *name) {
    if (class_findbyname(gensym("box"), gensym(name))) return;
    t_class *c = class_new(name, reinterpret_cast<method>(madeNew<Steps>), reinterpret_cast<method>(madeFree),
                           int32_t(sizeof(MadeBox)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(MadeBox, level))));
    class_register(gensym("box"), c);
}

class BoxMaking : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        registerMadeClass<0>("bmake_kept");
        registerMadeClass<tessel::box::kBoxClearSetFlags>("bmake_cleared");
        freedMarks().clear();
    }
};

} // namespace

TEST_F(BoxMaking, ABoxFromItsDictionaryTakesItsAttributesAndIsReady) {
    t_object *p = patcher();
    ASSERT_NE(p, nullptr);
    for (const char *cls : {"bmake_kept", "bmake_cleared"}) {
        SCOPED_TRACE(cls);
        t_object *o = box(p, std::string("{\"tesselclass\": \"") + cls + "\", \"level\": 5}");
        ASSERT_NE(o, nullptr);
        auto *x = reinterpret_cast<MadeBox *>(o);
        EXPECT_EQ(x->initialised, 1);
        EXPECT_EQ(x->level, 5);
        EXPECT_EQ(x->b.b_state & JBOX_STATE_READY, JBOX_STATE_READY);
    }
}

TEST_F(BoxMaking, WithoutAPatcherTheRecordIsFreedWithItsFieldsSet) {
    // A box dictionary outside any patcher: the box part cannot be made.
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, d);
    EXPECT_EQ(object_new_typed(gensym("box"), gensym("bmake_cleared"), 1, &a), nullptr);
    object_free(d);
    EXPECT_EQ(freedMarks(), std::vector<t_atom_long>{1});
}

TEST_F(BoxMaking, WithoutADictionaryNothingIsMade) {
    t_atom notADictionary;
    atom_setlong(&notADictionary, 3);
    EXPECT_EQ(madeNew<0>(gensym("bmake_kept"), 0, nullptr), nullptr);
    EXPECT_EQ(madeNew<0>(gensym("bmake_kept"), 1, &notADictionary), nullptr);
    EXPECT_TRUE(freedMarks().empty());
}
