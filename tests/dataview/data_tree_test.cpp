// The data tree test box over a folder of its own: the nodes it makes, the
// hidden names and linked folders it leaves out, the depth it stops at, the
// nodes' callbacks, and every item and its data freed when the view goes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataview/ui/data_tree.h"
#include "dataview_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/loading.h"
#include "tessel/patcher/accessors.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

using namespace tessel::dataview;
using tessel::test::StandInView;
namespace fs = std::filesystem;

// Turns a folder into a path id. 0 stands for a folder that could not be resolved; SetUp relies on
// a real one having a negative id.
t_pathid folderId(const fs::path &p) {
    t_pathentry e;
    if (pathentry_fromfolder(&e, p.string().c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

class DataTree : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test works on a
        // half-made folder.
        ASSERT_TRUE(folder.made());
        const fs::path root = folder.path();
        fs::create_directories(root / "sub");
        fs::create_directories(root / "onlyhidden");
        folder.write("a.txt", "a");
        folder.write(".hidden", "h");
        folder.write("sub/b.txt", "b");
        // A folder whose single entry is hidden: it must be listed itself but offer nothing to
        // open.
        folder.write("onlyhidden/.x", "x");
        // A link back to the root. Following it would lead through the same folders again and
        // again.
        fs::create_directory_symlink(root, root / "loop");
        fs::path deep = root / "deep";
        // Nests 4 levels more than the limit below "deep", so the tree has to stop before the
        // folders on disk run out.
        for (int i = 0; i < kTreeFolderDepthLimit + 4; ++i) deep /= "d";
        fs::create_directories(deep);
        here = folderId(root);
        ASSERT_LT(here, 0);
        // The view puts the components it is given into shown, where tree() finds them.
        view = tessel::test::newStandInView(&shown);
    }
    // Components go first, while the box and the view they belong to still exist; then the patcher
    // with its box, and the view last.
    void TearDown() override {
        shown.clear();
        if (patcher) object_free(patcher);
        object_free(view);
    }

    // A patcher of the folder holding one tree box: the box's default folder
    // is its patcher's.
    t_object *makeBox() {
        const std::string text = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 300], "boxes": [{"box": {)"
                                 R"("id": "obj-1", "tesselclass": "jdatatreetest", "patching_rect": [0, 0, 200, 200])"
                                 R"(}}], "lines": []}})";
        // The folder's id goes in with the load, which makes it the patcher's folder although the
        // text comes from memory.
        patcher = jpatcher_load_frombuffer("tree.tesselpat", here, text.c_str(), t_atom_long(text.size()), 0, nullptr);
        return patcher ? jpatcher_get_firstobject(patcher) : nullptr;
    }
    juce::TreeView *tree() { return shown.empty() ? nullptr : dynamic_cast<juce::TreeView *>(shown.back().get()); }
    // The cast is unchecked, so this is for trees made wholly of DataTreeItemComponent nodes, as
    // the box builds them. The same holds for child().
    static std::vector<std::string> names(juce::TreeViewItem *item) {
        std::vector<std::string> out;
        for (int i = 0; i < item->getNumSubItems(); ++i)
            out.push_back(static_cast<DataTreeItemComponent *>(item->getSubItem(i))->name()->s_name);
        return out;
    }
    // Looks at direct children only and gives null when none has the name.
    static juce::TreeViewItem *child(juce::TreeViewItem *item, const std::string &name) {
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (static_cast<DataTreeItemComponent *>(item->getSubItem(i))->name()->s_name == name)
                return item->getSubItem(i);
        return nullptr;
    }

    tessel::test::TempFolder folder{"datatree_test"};
    t_pathid here = 0;
    t_object *patcher = nullptr;
    StandInView *view = nullptr;
    std::vector<std::unique_ptr<juce::Component>> shown;
};

TEST_F(DataTree, ShowsTheDefaultFolderWithoutHiddenNamesLinksOrEndlessDepth) {
    t_object *box = makeBox();
    ASSERT_NE(box, nullptr);
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree(), nullptr);
    juce::TreeViewItem *root = tree()->getRootItem();
    ASSERT_NE(root, nullptr);
    // The whole list is compared, so ".hidden" and "loop" are shown to be left out, and the order
    // is by name with files and folders mixed.
    EXPECT_EQ(names(root), (std::vector<std::string>{"a.txt", "deep", "onlyhidden", "sub"}));
    EXPECT_EQ(names(child(root, "sub")), (std::vector<std::string>{"b.txt"}));
    EXPECT_TRUE(child(root, "sub")->mightContainSubItems());
    EXPECT_FALSE(child(root, "onlyhidden")->mightContainSubItems()); // only a hidden entry
    EXPECT_FALSE(child(root, "a.txt")->mightContainSubItems());
    int depth = 0;
    // Counts the folders from "deep" down that have children in the tree. The walk ends at the
    // first one without: limit - 1 folders with children and then a bare one, so limit levels show
    // out of the limit + 5 on disk.
    for (juce::TreeViewItem *d = child(root, "deep"); d && d->getNumSubItems(); d = d->getSubItem(0)) ++depth;
    EXPECT_EQ(depth, kTreeFolderDepthLimit - 1);
}

TEST_F(DataTree, ShowRootHidesTheRootAndKeepsItsChildren) {
    t_object *box = makeBox();
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree(), nullptr);
    t_atom zero;
    atom_setlong(&zero, 0);
    object_method_typed(box, gensym("showroot"), 1, &zero, nullptr);
    EXPECT_FALSE(tree()->isRootItemVisible());
    // The four are "a.txt", "deep", "onlyhidden" and "sub": hiding the root changes its display
    // and not the nodes.
    EXPECT_EQ(tree()->getRootItem()->getNumSubItems(), 4);
}

TEST_F(DataTree, TheViewGoingFreesEveryItemAndItsData) {
    t_object *box = makeBox();
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree(), nullptr);
    int items = 0;
    // A std::function, because the lambda has to call itself by name. It counts the root too,
    // which also has data to free.
    std::function<void(juce::TreeViewItem *)> count = [&](juce::TreeViewItem *i) {
        ++items;
        for (int k = 0; k < i->getNumSubItems(); ++k) count(i->getSubItem(k));
    };
    count(tree()->getRootItem());
    // The capture begins after the count, so it holds just the messages of the view's going.
    tessel::test::ConsoleCapture console;
    object_method(box, gensym("freepatcherview"), view);
    shown.clear(); // the view deletes the component
    int freed = 0;
    // rfind with position 0 tests whether the line begins with the text, and each true adds 1 to
    // the count.
    for (const std::string &t : console.texts()) freed += t.rfind("jdatatreetest: free called for ", 0) == 0;
    EXPECT_EQ(freed, items);
    EXPECT_TRUE(console.contains("jdatatreetest: free called for sub"));
}

// The nodes themselves, with a tree of a few callbacks.
TEST(DataTreeNodes, ANodeShowsItsNameAndAskingForChildrenDecidesItsMarker) {
    // Here the nodes are used without a box: the tree object is made first and the component takes
    // it as its object.
    t_jdatatree *t = jdatatree_new(nullptr);
    auto component = std::make_unique<DataTreeComponent>(reinterpret_cast<t_object *>(t));
    t_jdatatreeitem *parent = jdatatreeitem_new(gensym("parent"), nullptr);
    t_jdatatreeitem *kid = jdatatreeitem_new(gensym("kid"), nullptr);
    component->setRootItem(jdatatreeitem_getnode(parent));
    jdatatree_addchild(t, parent, kid);
    EXPECT_TRUE(jdatatreeitem_getnode(parent)->mightContainSubItems());
    // A children callback that writes nothing makes a leaf, sub-items or not.
    component->callbacks.children = [](t_object *, t_object *, char *) {};
    EXPECT_FALSE(jdatatreeitem_getnode(parent)->mightContainSubItems());
    component->setSize(200, 100);
    // The image starts out cleared, so a pixel with any alpha must have been drawn by paintItem.
    juce::Image image(juce::Image::ARGB, 200, 20, true);
    {
        // The block ends the Graphics before the pixels are read, so its drawing is finished by
        // then.
        juce::Graphics g(image);
        jdatatreeitem_getnode(parent)->paintItem(g, 200, 20);
    }
    bool anyInk = false;
    // Reads row 10, the middle of the 20 pixel high item, where the text of the name crosses.
    for (int x = 0; x < 200; ++x) anyInk |= image.getPixelAt(x, 10).getAlpha() > 0;
    EXPECT_TRUE(anyInk); // the name, drawn without a text callback
    // A paint callback takes over the whole drawing: one that draws nothing leaves the item blank,
    // with no name underneath.
    component->callbacks.customPaint = [](t_object *, t_object *, void *, long, long) {};
    juce::Image blank(juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g(blank);
        jdatatreeitem_getnode(parent)->paintItem(g, 200, 20);
    }
    for (int x = 0; x < 200; ++x) ASSERT_EQ(blank.getPixelAt(x, 10).getAlpha(), 0);
    component.reset(); // the nodes go, and their items with them
    // The tree object outlives the component that was built on it, so it is freed last.
    object_free(t);
}

} // namespace
