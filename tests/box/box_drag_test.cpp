// A box as a drop target: its hover frame, the actions it offers for
// attribute and message names and for colours, what a locked view asks
// of its object, and a colour dropped on it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "box_support.h"
#include "patcher/drag_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::patcher::DragRecord;

namespace {

// Sends a box its drag messages with dragged objects made for the purpose. The fixture registers a
// small class whose instances carry a role, a label and a colour and answer "getname", and puts
// them into a DragRecord. "acceptsdrag" fills the record's actions and returns whether there is
// something to offer, and the tests read the selectors back. Records hold bare pointers to the
// items, which the fixture owns until TearDown.
struct Item {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    t_symbol *label;
    double color[4];
};
// Kept for the whole run, since a new fixture is made for each test but the class is to be
// registered once.
t_class *itemClass = nullptr;

// The name goes back through the pointer, which may be null; the return value carries nothing.
void *itemGetname(Item *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

class BoxDrag : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        if (itemClass) return;
        // Instances are given the size of Item, because the attributes below are read at byte
        // offsets inside it. The t_object must stay its first member, as item() treats the
        // allocated object as an Item.
        t_class *c = class_new("boxdrag_item", nullptr, nullptr, int32_t(sizeof(Item)), nullptr, 0);
        class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Item, dragrole))));
        class_addattr(c, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Item, label))));
        class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Item, color))));
        // Registered as ATOMTYPE_CANT because it takes a raw pointer to write to and not atoms.
        class_addmethod(c, reinterpret_cast<method>(itemGetname), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        itemClass = c;
    }
    void TearDown() override {
        for (t_object *o : items_) object_free(o);
        items_.clear();
        BoxTest::TearDown();
    }
    // A patcher open for editing (new ones start locked).
    t_object *editable() {
        t_object *p = patcher();
        tessel::patcher::asPatcher(p)->locked = 0;
        return p;
    }
    // The item stays in the fixture's list and is freed in TearDown, so a test must not free it.
    Item *item(const char *role, const char *name) {
        auto *x = static_cast<Item *>(object_alloc(itemClass));
        x->dragrole = gensym(role);
        x->name = gensym(name);
        x->label = gensym("");
        items_.push_back(&x->ob);
        return x;
    }
    DragRecord drag(const char *role, std::initializer_list<const char *> names) {
        DragRecord d;
        for (const char *n : names) d.items.push_back(&item(role, n)->ob);
        return d;
    }
    static long accepts(t_object *box, DragRecord &d) {
        // The answer is an integer carried in the returned pointer, hence the step through
        // intptr_t.
        return long(reinterpret_cast<intptr_t>(object_method(box, gensym("acceptsdrag"), &d, nullptr)));
    }
    static std::vector<std::string> selectors(const DragRecord &d) {
        std::vector<std::string> out;
        for (const auto &a : d.actions) out.push_back(a.selector->s_name);
        return out;
    }
    std::vector<t_object *> items_;
};

} // namespace

TEST_F(BoxDrag, TheHoverByteFollowsTheDragInAndOut) {
    t_object *p = editable();
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_plain\"}"));
    DragRecord d = drag("attribute", {"hidden"});
    object_method(&b->b_ob, gensym("dragenter"), &d, nullptr);
    EXPECT_EQ(b->b_draghover, 1);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
    object_method(&b->b_ob, gensym("dragexit"), &d, nullptr);
    EXPECT_EQ(b->b_draghover, 0);
}

TEST_F(BoxDrag, NamesOfTheBoxsAttributesOrMethodsOfferAConnectedMessageBox) {
    t_object *p = editable();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\"}");
    // Two attribute names still give one action, not one for each. The third case mixes "hidden"
    // with "int" and is offered the same action as "int" alone.
    struct Case {
        const char *role;
        std::vector<const char *> names;
        std::vector<std::string> offered;
    } cases[] = {
        {"attribute", {"hidden", "patching_rect"}, {"drag_attr_connectmessage"}},
        {"message", {"int"}, {"drag_connectmessage"}},
        {"message", {"hidden", "int"}, {"drag_connectmessage"}},
        {"message", {"nosuchthing"}, {}},
    };
    for (const Case &c : cases) {
        // A fresh record for each case, so that actions filled in for one cannot be taken for
        // those of the next.
        DragRecord d;
        for (const char *n : c.names) d.items.push_back(&item(c.role, n)->ob);
        EXPECT_EQ(accepts(b, d), c.offered.empty() ? 0 : 1) << c.names.back();
        EXPECT_EQ(selectors(d), c.offered) << c.names.back();
        // Guards the access to the first action, which does not exist in the case that offers
        // nothing.
        if (!d.actions.empty()) {
            EXPECT_EQ(d.actions[0].label, "Connect a message box to this object");
        }
    }
    DragRecord none;
    none.items.clear();
    EXPECT_EQ(accepts(b, none), 0);
}

TEST_F(BoxDrag, AColourOffersEachColourAttributeAndTheDropSetsIt) {
    t_object *p = editable();
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_colour\"}"));
    Item *c = item("color", "red");
    // The label names the attribute the colour is meant for, and that attribute is then the first
    // one offered.
    c->label = gensym("color");
    c->color[0] = 1;
    c->color[3] = 1;
    DragRecord d;
    d.items.push_back(&c->ob);
    ASSERT_EQ(accepts(&b->b_ob, d), 1);
    ASSERT_EQ(selectors(d), (std::vector<std::string>{"drag_applycolor"}));
    EXPECT_EQ(d.actions[0].label, "Set Color");
    EXPECT_FALSE(d.forceMenu) << "the colour's own attribute came first";
    using Drop = void *(*)(t_object *, DragRecord *, t_object *, void *, double, double);
    // The drop takes two doubles, so the method is fetched and called through a pointer of its
    // exact signature.
    auto dropped = reinterpret_cast<Drop>(object_method_direct_getmethod(&b->b_ob, gensym("dragdrop")));
    ASSERT_NE(dropped, nullptr);
    // Raised by hand, as no "dragenter" was sent, so that the drop can be seen to clear it.
    b->b_draghover = 1;
    dropped(&b->b_ob, &d, nullptr, nullptr, 5, 5);
    EXPECT_EQ(b->b_color.red, 1);
    EXPECT_EQ(b->b_color.green, 0);
    EXPECT_EQ(b->b_color.blue, 0);
    EXPECT_EQ(b->b_draghover, 0);
    // A box without colour attributes offers nothing, and wants the menu.
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    // The same item in a new record, because the first one already holds an action.
    DragRecord again;
    again.items.push_back(&c->ob);
    EXPECT_EQ(accepts(plain, again), 0);
    EXPECT_TRUE(again.forceMenu);
}

TEST_F(BoxDrag, ALockedPatcherAsksTheObjectItself) {
    // Uses patcher() and not editable(), so the patcher is still locked and the attribute name
    // that is accepted in an open one gets no offer.
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\"}");
    DragRecord d = drag("attribute", {"hidden"});
    EXPECT_EQ(accepts(b, d), 0);
    EXPECT_TRUE(d.actions.empty());
}
