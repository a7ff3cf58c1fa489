// The photo grid in a patcher's window on the test display: files added by
// name stand in cells of the item size, as many columns as the box's width
// holds (two at most 100 pixels), and the grid's content is as high as its
// rows.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "browser/browser_support.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"

namespace {

bool onDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// The grid's viewport: the one on the desktop whose content holds n items.
juce::Viewport *gridWith(int n) {
    std::function<juce::Viewport *(juce::Component *)> find = [&](juce::Component *c) -> juce::Viewport * {
        if (auto *v = dynamic_cast<juce::Viewport *>(c))
            if (v->getViewedComponent() && v->getViewedComponent()->getNumChildComponents() == n) return v;
        for (juce::Component *child : c->getChildren())
            if (juce::Viewport *v = find(child)) return v;
        return nullptr;
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Viewport *v = find(juce::Desktop::getInstance().getComponent(i))) return v;
    return nullptr;
}

} // namespace

TEST(PhotoGridWindow, ItemsStandInCellsOfTheItemSize) {
    if (!onDisplay()) GTEST_SKIP() << "no display to show the grid on";
    tessel::test::TempFolder folder("photogrid");
    ASSERT_TRUE(folder.made());
    juce::Image picture(juce::Image::RGB, 200, 100, true);
    for (int i = 0; i < 7; ++i) {
        juce::FileOutputStream out(juce::File(folder.file(("picture" + std::to_string(i) + ".png").c_str())));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, out));
    }
    path_addnamed(PATHLIST_SEARCH, folder.path().c_str(), 0);

    auto *p = tessel::test::patcherWithSettings("@defrect 40 40 500 400 @title grid");
    ASSERT_NE(p, nullptr);
    t_object *box = newobject_sprintf(p, "@tesselclass photogrid @patching_rect 10 10 400 300 @itemsize 80");
    ASSERT_NE(box, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::drainQueue();
    for (int i = 0; i < 7; ++i) {
        t_atom name;
        atom_setsym(&name, gensym(("picture" + std::to_string(i) + ".png").c_str()));
        object_method_typed(box, gensym("additem"), 1, &name, nullptr);
    }
    tessel::test::drainQueue();
    juce::Viewport *grid = gridWith(7);
    ASSERT_NE(grid, nullptr);
    juce::Component *content = grid->getViewedComponent();
    EXPECT_EQ(content->getWidth(), 400);
    EXPECT_EQ(content->getHeight(), 160) << "two rows of 80";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(content->getChildComponent(i)->getBounds(), juce::Rectangle<int>(i % 5 * 80, i / 5 * 80, 80, 80))
            << "item " << i << " in 5 columns of 80";

    // At 100 wide or less: 2 columns of half the width.
    t_rect narrow{10, 10, 100, 300};
    jbox_set_patching_rect(box, &narrow);
    tessel::test::drainQueue();
    EXPECT_EQ(content->getChildComponent(6)->getBounds(), juce::Rectangle<int>(0, 150, 50, 50));
    EXPECT_EQ(content->getHeight(), 200);
    object_free(p);
}
