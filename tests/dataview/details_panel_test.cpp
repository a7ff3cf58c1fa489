// The details panel: the default title, digest and description until a
// titled "show", link buttons made from the box's attributes (an attribute
// of one word makes none, and the next keeps its own place), hidden while
// the defaults show, and a click reported to the box's clients with the
// button's link word.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "dataview/sidebar/details_panel.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace details_panel_test {

using namespace tessel::dataview;

// Stands in for the patcher view in two roles: it takes the component the box makes, and it hears
// the box's notifications as an attached client. Both lists belong to the test.
struct StandInView {
    t_object ob;
    std::vector<std::unique_ptr<juce::Component>> *shown;
    std::vector<std::string> *heard;
};

t_class *viewClass() {
    static t_class *k = [] {
        t_class *c = class_new("dvtest_detailsview", nullptr, nullptr, int32_t(sizeof(StandInView)), nullptr, 0);
        auto take = +[](StandInView *v, t_object *, juce::Component *component) {
            v->shown->emplace_back(component);
            return (void *)nullptr;
        };
        // Records the link word of an "action" only. The data is read as a symbol just for that
        // message, since others may carry something else, and every message is answered with 0.
        auto notify = +[](StandInView *v, t_symbol *, t_symbol *msg, void *, void *data) {
            if (msg == gensym("action") && data) v->heard->push_back(static_cast<t_symbol *>(data)->s_name);
            return t_max_err(0);
        };
        class_addmethod(c, reinterpret_cast<method>(take), "setcontainedcomponent", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(notify), "notify", ATOMTYPE_CANT, 0);
        return c;
    }();
    return k;
}

// The three button attributes fill slots 0, 1 and 2. "button2" has one word, so slot 1 stays empty
// while "button3" keeps slot 2.
TEST(DetailsPanel, ShowsDefaultsOrATitleWithItsLinkButtons) {
    const std::string text =
        R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 300], "boxes": [{"box": {)"
        R"("id": "obj-1", "tesselclass": "details", "patching_rect": [0, 0, 300, 200], "deftitle": "print",)"
        R"("defdigest": "Posts to the console", "defdesc": "Every message it gets is posted.",)"
        R"("button1": ["open", "Open"], "button2": ["lonely"], "button3": ["help", "Help"]}}], "lines": []}})";
    t_object *patcher = jpatcher_load_frombuffer("details.tesselpat", 0, text.c_str(), t_atom_long(text.size()), 0,
                                                 nullptr);
    ASSERT_NE(patcher, nullptr);
    t_object *box = jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    std::vector<std::unique_ptr<juce::Component>> shown;
    std::vector<std::string> heard;
    auto *view = static_cast<StandInView *>(object_alloc(viewClass()));
    view->shown = &shown;
    view->heard = &heard;
    t_symbol *name = nullptr;
    object_method(box, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("")) << "no component yet";
    // Handing the box a view makes it build its component and pass it to the view's
    // "setcontainedcomponent", which is how it lands in the list.
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_EQ(shown.size(), 1u);
    // A borrowed pointer: the list owns the component, so this one is good only until the list is
    // cleared.
    auto *c = dynamic_cast<DetailsComponent *>(shown[0].get());
    ASSERT_NE(c, nullptr);
    // Nothing lays the component out here, so its size is set by hand; the button positions
    // checked below follow from it.
    c->setSize(300, 200);

    object_method(box, gensym("show"), gensym("Title"), gensym("second"));
    EXPECT_FALSE(c->showingDefaults());
    EXPECT_EQ(c->headline(), "Title");
    EXPECT_TRUE(c->description().isEmpty());
    ASSERT_NE(c->linkButton(0), nullptr);
    EXPECT_EQ(c->linkButton(1), nullptr) << "one word makes no button";
    ASSERT_NE(c->linkButton(2), nullptr);
    EXPECT_TRUE(c->linkButton(0)->isVisible());
    EXPECT_EQ(c->linkButton(0)->getX(), 5);
    EXPECT_GT(c->linkButton(2)->getX(), c->linkButton(0)->getRight());
    // Buttons sit 25 above the bottom edge, at 175 for a height of 200.
    EXPECT_EQ(c->linkButton(2)->getY(), 200 - 25);
    object_method(box, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("Title"));

    object_method(box, gensym("show"), gensym(""), gensym(""));
    EXPECT_TRUE(c->showingDefaults());
    // The default headline joins "deftitle" and "defdigest" with a dash, and the description is
    // "defdesc".
    EXPECT_EQ(c->headline(), "print - Posts to the console");
    EXPECT_EQ(c->description(), "Every message it gets is posted.");
    EXPECT_FALSE(c->linkButton(0)->isVisible()) << "hidden with the defaults";

    object_method(box, gensym("show"), gensym("Again"), gensym(""));
    EXPECT_TRUE(c->linkButton(2)->isVisible());
    // Attaching makes the view a client of the box, so the click's notification reaches its notify
    // method.
    object_attach_byptr_register(view, box, gensym("box"));
    c->linkButton(2)->triggerClick();
    // JUCE delivers a triggered click through the message queue, so the loop has to run before
    // anything can be heard.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The first word of "button3" is reported, not its second, "Help".
    EXPECT_EQ(heard, std::vector<std::string>{"help"});
    // The view is detached while the box still exists. The component is then destroyed before the
    // patcher and its box, so it never outlives the box it belongs to.
    object_detach_byptr(view, box);
    shown.clear();
    object_free(patcher);
    object_free(view);
}

} // namespace details_panel_test
