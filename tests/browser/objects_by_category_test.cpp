// The "obc" box's list of object classes by category: the header titles,
// what its model tells the box (open categories, selections, help clicks,
// double clicks), the open states it remembers for the run, the filter that
// fills it, and the drag of an object.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_support.h"
#include "browser/objects_by_category.h"
#include "editing/drag_service.h"
#include "patcher/drag_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"

using tessel::browser::ObjectsByCategory;
using tessel::browser::ObjectsByCategoryComponent;
using tessel::browser::t_obc;
using tessel::browser::t_obc_category;
using tessel::browser::t_obc_item;

namespace {

// The t_object has to come first, so that a pointer to the struct is also a pointer to the object.
// The list is held by pointer because object_alloc hands out memory by size and runs no C++
// constructor; the vector itself belongs to the fixture.
struct ObcListener {
    t_object ob;
    std::vector<std::pair<std::string, void *>> *heard;
};
t_class *obcListenerClass = nullptr;

// Attribute changes are dropped, so that heard holds just the messages the box sends itself and a
// test can count them exactly. The data pointer is kept as it came and is only compared later.
t_max_err obcListenerNotify(ObcListener *x, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg != gensym("attr_modified")) x->heard->emplace_back(msg->s_name, data);
    return KERNEL_ERR_NONE;
}

// The names the filter keeps.
t_atom_long keepListed(void *names, t_symbol *name, t_symbol *, t_atom_long) {
    // The untyped first argument is the set that fill passes along; 1 keeps a class and 0 leaves
    // it out.
    return static_cast<std::set<t_symbol *> *>(names)->count(name) ? 1 : 0;
}

class ObjectsByCategoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class is registered once for the whole run, while the fixture is built anew for each
        // test.
        if (!obcListenerClass) {
            obcListenerClass = class_new("obc_test_listener", nullptr, nullptr, int32_t(sizeof(ObcListener)), nullptr, 0);
            class_addmethod(obcListenerClass, reinterpret_cast<method>(obcListenerNotify), "notify", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), obcListenerClass);
        }
        patcher = tessel::test::patcherWithSettings("@defrect 40 40 300 300 @title obc");
        ASSERT_NE(patcher, nullptr);
        boxObject = newobject_sprintf(patcher, "@tesselclass obc @patching_rect 0 0 200 300");
        ASSERT_NE(boxObject, nullptr);
        // The box object is the t_obc itself, so the tests can read and replace its categories
        // directly.
        box = reinterpret_cast<t_obc *>(boxObject);
        listener = static_cast<ObcListener *>(object_alloc(obcListenerClass));
        // Must be set before attaching, because the notify method writes through heard without
        // checking it.
        listener->heard = &heard;
        object_attach_byptr(listener, boxObject);
    }
    // Also runs when an ASSERT ended SetUp early, hence the null checks. The listener is detached
    // while the box still exists, and the patcher, which holds the box, goes last.
    void TearDown() override {
        if (listener) {
            object_detach_byptr(listener, boxObject);
            object_free(listener);
        }
        if (patcher) object_free(patcher);
    }
    // Fills the box with the registered classes of these names.
    void fill(std::set<t_symbol *> names) {
        // names is a local copy, so its address is good only until this call returns; the filter
        // has to finish within it.
        object_method(boxObject, gensym("performfilter"), reinterpret_cast<void *>(&keepListed), &names,
                      nullptr, nullptr, nullptr);
    }
    int heardCount(const char *message) const {
        int n = 0;
        for (const auto &h : heard) n += h.first == message;
        return n;
    }

    t_object *patcher = nullptr, *boxObject = nullptr;
    t_obc *box = nullptr;
    ObcListener *listener = nullptr;
    std::vector<std::pair<std::string, void *>> heard;
};

} // namespace

TEST(ObjectsByCategoryTitle, ACollapsedCategoryCountsItsShownPartOfAll) {
    struct Case {
        int32_t count;
        char showsall;
        const char *title;
    };
    const Case cases[] = {
        {25, 0, "Filters (10 of 25)"},
        {25, 1, "Filters (25)"},
        {3, 0, "Filters (10 of 3)"},
        {0, 1, "Filters (0)"},
    };
    for (const Case &c : cases) {
        // The item list is null here, so the title has to be made from the name, showsall and
        // count alone.
        t_obc_category category{gensym("Filters"), nullptr, 1, c.showsall, c.count};
        EXPECT_EQ(ObjectsByCategory::headerTitle(category).toStdString(), c.title);
    }
}

TEST_F(ObjectsByCategoryTest, TheFilterFillsTheListAndAnOpenedCategoryTellsTheBoxOnce) {
    // The set orders symbols by address, not by text, so the name order checked below has to come
    // from the box.
    fill({gensym("obc"), gensym("webtest"), gensym("palettepopup")});
    ASSERT_EQ(box->categorycount, 1);
    EXPECT_EQ(std::string(box->categories[0].name->s_name), "Basic");
    ASSERT_EQ(box->categories[0].count, 3);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(boxObject, gensym("count"))), 3);
    EXPECT_EQ(std::string(box->categories[0].items[0]->name->s_name), "obc") << "in name order";

    ObjectsByCategoryComponent view(box);
    void *basic = view.listBox().getModel()->getItem(0);
    // Closing the category first and then clearing heard leaves just the messages of the one
    // opening that follows.
    view.listBox().setItemOpen(basic, false);
    heard.clear();
    view.listBox().toggleItemOpen(basic);
    EXPECT_TRUE(box->categories[0].open);
    EXPECT_EQ(heardCount("countchanged"), 1);
    // Together with the line before, this shows that "countchanged" was the only message and came
    // once.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ObjectsByCategoryTest, ClicksSelectTheObjectAndAHelpClickAlsoAsksForItsHelp) {
    fill({gensym("obc"), gensym("webtest")});
    ObjectsByCategoryComponent view(box);
    auto *model = static_cast<ObjectsByCategory *>(view.listBox().getModel());
    void *basic = model->getItem(0);

    // The second argument is the row within the category. The rows are in name order, so 0 is
    // "obc" and 1 is "webtest". The last argument makes the difference between a plain selection
    // and, with 4, a selection that also asks for help.
    model->itemClicked(basic, 1, 0);
    EXPECT_EQ(object_attr_getsym(boxObject, gensym("selectedname")), gensym("webtest"));
    EXPECT_EQ(heardCount("iconaltclicked"), 0);

    model->itemClicked(basic, 0, 4);
    EXPECT_EQ(object_attr_getsym(boxObject, gensym("selectedname")), gensym("obc"));
    ASSERT_EQ(heardCount("iconaltclicked"), 1);
    // The message carries the clicked object's name symbol, so comparing pointers is enough.
    EXPECT_EQ(heard.back().second, gensym("obc"));

    heard.clear();
    const juce::Time now = juce::Time::getCurrentTime();
    // The model only needs some event to be called with: this one says two clicks and no drag, at
    // a point inside the view.
    const juce::MouseEvent none(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &view, &view, now, {2.0f, 2.0f}, now, 2, false);
    model->rowDoubleClicked(basic, 0, none);
    ASSERT_EQ(heardCount("action"), 1);
    EXPECT_EQ(heard.back().second, gensym("makeone"));
}

TEST_F(ObjectsByCategoryTest, RememberedOpenCategoriesOpenAgainAndOthersKeepTheirState) {
    fill({gensym("obc")});
    // A second category, as the box owns them.
    auto *two = new t_obc_category[2];
    // Copies the item pointer along with the rest, so the items now hang on the new array and only
    // the old array is deleted below. The new one is made with new[] to match how the box's own
    // array is released.
    two[0] = box->categories[0];
    two[1] = t_obc_category{gensym("ObcTestOther"), new t_obc_item *[1]{new t_obc_item{gensym("webtest"), nullptr}},
                            0, 0, 1};
    delete[] box->categories;
    box->categories = two;
    box->categorycount = 2;

    // Made after the exchange, so the view starts out with both categories.
    ObjectsByCategoryComponent view(box);
    view.openOne(gensym("Basic"));
    EXPECT_TRUE(box->categories[0].open);
    EXPECT_FALSE(box->categories[1].open);
    // Remembers "Basic" as open and "ObcTestOther" as closed; the openAll that follows is not part
    // of what is remembered.
    view.rememberOpenStates();
    view.openAll();
    EXPECT_TRUE(box->categories[1].open);
    box->categories[0].open = 0;
    // After openAll the second category is open. Under its new name there is nothing to restore,
    // so it must stay open; treating an unknown name as closed would fail the last check.
    box->categories[1].name = gensym("ObcTestNeverRemembered");
    view.restoreOpenStates();
    EXPECT_TRUE(box->categories[0].open) << "remembered open";
    EXPECT_TRUE(box->categories[1].open) << "not remembered: as it was";
}

TEST_F(ObjectsByCategoryTest, ADraggedObjectIsNamedByTheBoxAsAnObject) {
    fill({gensym("obc"), gensym("webtest")});
    ObjectsByCategoryComponent view(box);
    auto *model = view.listBox().getModel();
    juce::SparseSet<int> rows;
    EXPECT_TRUE(model->getDragDescription(model->getItem(0), rows).isEmpty()) << "nothing selected";
    // The range leaves out its end, so {1, 2} selects row 1 alone, which is "webtest". That is why
    // the drag holds one item.
    rows.addRange({1, 2});
    const juce::String description = model->getDragDescription(model->getItem(0), rows);
    ASSERT_FALSE(description.isEmpty());
    // The description is text that leads back to the drag record, so the test goes the same way
    // from text to items.
    tessel::patcher::DragRecord *drag = tessel::editing::dragFromString(description.toStdString());
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->items.size(), 1u);
    t_symbol *name = nullptr;
    object_method(drag->items[0], gensym("getname"), &name);
    EXPECT_EQ(name, gensym("webtest"));
    EXPECT_EQ(object_attr_getsym(drag->items[0], gensym("dragrole")), gensym("object"));
}
