// The object explorer's filters: the six categories' tests of an item's
// flags, Shift-clicks that add a category and "All" that takes the others
// off, the search text's name and digest matches; and an explorer built
// with recording stand-ins for the outside box classes, whose search field
// and category buttons filter what its palette lists, whose layout wraps
// the category buttons on narrow views, and whose description names the
// selected class, or the kind and place of the file found by that name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "dataview/sidebar/explorer_filters.h"
#include "dataview/sidebar/object_explorer.h"
#include "dataview/sidebar/object_palette.h"
#include "tessel/box/jbox.h"
#include "tessel/files/path_lists.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace explorer_filters_test {

using namespace tessel::dataview;

TEST(ExplorerFilters, CategoriesTestTheFlagsAndTheSearchTheNameThenTheDigest) {
    // One row is one run: the clicks, then the search text, then a single item put to the filter.
    // The item is given by name, digest and flags, so no registered class is involved.
    struct Case {
        const char *what;
        // As the sign stands for Shift, index 0 can be given only as a plain click.
        std::vector<int> categories; // clicked in order; a negative index is Shift-clicked
        const char *search;
        const char *name, *digest;
        t_atom_long flags;
        bool listed;
    } cases[] = {
        {"everything under All", {}, "", "print", nullptr, 0, true},
        {"UI Objects wants bit 1", {kUiCategory}, "", "print", nullptr, 0, false},
        {"UI Objects", {kUiCategory}, "", "slider", nullptr, kItemInterface, true},
        {"Tessel leaves out patchers, audio and video", {kTesselCategory}, "", "scope~", nullptr, kItemAudio, false},
        {"Tessel", {kTesselCategory}, "", "print", nullptr, kItemInterface, true},
        {"Shift adds Weft to UI Objects", {kUiCategory, -kWeftCategory}, "", "grab", nullptr, kItemVideo, true},
        {"a plain click on All takes both off again", {kUiCategory, -kWeftCategory, kAllCategory}, "", "x", nullptr,
         0, true},
        {"a plain click takes the others off", {kUiCategory, kWeftCategory}, "", "slider", nullptr, kItemInterface,
         false},
        {"one character: the first letter, any case", {}, "m", "Metro", nullptr, 0, true},
        {"one character: after the last dot", {}, "m", "jit.matrix", nullptr, 0, true},
        {"one character: never the digest", {}, "m", "print", "makes messages", 0, false},
        {"one character: not inside the name", {}, "m", "gmod", nullptr, 0, false},
        {"two characters: inside the name, any case", {}, "RI", "print", nullptr, 0, true},
        {"two characters: the digest", {}, "console", "print", "posts to the Console", 0, true},
        {"two characters: no digest", {}, "console", "print", nullptr, 0, false},
    };
    for (const Case &c : cases) {
        // Each case starts from a new state, so clicks of one row do not reach the next. With no
        // clicks the state lists everything, as the first row shows.
        ExplorerFilterState state;
        // The last argument is true for a plain click, which takes the other categories off, and
        // false for Shift. So {kUiCategory, -kWeftCategory} leaves both on and an item with only
        // the video flag is listed, while {kUiCategory, kWeftCategory} leaves Weft alone and drops
        // the slider.
        for (int i : c.categories) explorer_setcategorystate(state, i < 0 ? -i : i, i >= 0);
        state.searchText = gensym(c.search);
        // The number of characters in the text decides what is searched: "m" finds "Metro" and
        // "jit.matrix" but not "gmod", while "RI" is found in the middle of "print". A missing
        // digest is passed as a null pointer and not as an empty symbol.
        EXPECT_EQ(explorer_filterstate(state, gensym(c.name), c.digest ? gensym(c.digest) : nullptr, c.flags), c.listed)
            << c.what;
    }
    // The same category twice, first plain and then with Shift: Shift only adds and does not
    // switch an active category off.
    ExplorerFilterState state;
    explorer_setcategorystate(state, kUiCategory, true);
    explorer_setcategorystate(state, kUiCategory, false);
    EXPECT_TRUE(state.categories[kUiCategory]) << "a Shift-click on an active category leaves it on";
}

// The patcher flag alone is enough for an item whose name leads to no file. The second check keeps
// the category set and drops the flag, to show that the category still filters.
TEST(ExplorerFilters, APatcherThatCannotBeFoundIsListed) {
    ExplorerFilterState state;
    explorer_setcategorystate(state, kPatchersCategory, true);
    EXPECT_TRUE(explorer_filterstate(state, gensym("no such patcher anywhere"), nullptr, kItemPatcher));
    EXPECT_FALSE(explorer_filterstate(state, gensym("print"), nullptr, 0)) << "not a patcher";
}

// Stand-ins of the outside box classes: they keep their attributes.
struct StandIn {
    // The box must stay the first member: the same pointer is used as an object, as a box and as a
    // StandIn.
    t_jbox box;
    t_symbol *text;
    t_atom_long state;
};
// Registration lasts for the process, while SetUp runs for each test, so a class already found
// under the name is returned as it is.
t_class *standInClass(const char *name) {
    t_class *c = class_findbyname(gensym("box"), gensym(name));
    if (c) return c;
    auto make = +[](t_symbol *s, t_atom_long argc, t_atom *argv) -> void * {
        t_dictionary *d = object_dictionaryarg(argc, argv);
        if (!d) return nullptr;
        auto *x = static_cast<StandIn *>(object_alloc(class_findbyname(gensym("box"), s)));
        if (!x) return nullptr;
        // The defaults are set before the attributes are read from the dictionary below. In the
        // other order they would overwrite the values the explorer gave the box.
        x->text = gensym("");
        x->state = 0;
        // The box part is set up before any attribute is applied to it, and jbox_ready comes last,
        // when the object is complete.
        jbox_new(&x->box, 0, argc, argv);
        attr_dictionary_process(x, d);
        jbox_ready(&x->box);
        return x;
    };
    c = class_new(name, reinterpret_cast<method>(make), reinterpret_cast<method>(+[](StandIn *x) { jbox_free(&x->box); }),
                  int32_t(sizeof(StandIn)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // These attributes read and write the struct's fields directly, which lets a test look at what
    // a box holds by asking for "text" or "state".
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(StandIn, text))));
    class_addattr(c, attr_offset_new("state", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(StandIn, state))));
    // Accepts the message and ignores it, so a "set" leaves text unchanged.
    class_addmethod(c, reinterpret_cast<method>(+[](StandIn *, t_symbol *, t_atom_long, t_atom *) { return (void *)nullptr; }),
                    "set", ATOMTYPE_GIMME, 0);
    // The description box keeps the last text it was given.
    class_addmethod(c, reinterpret_cast<method>(+[](StandIn *x, const char *text) {
                        // The text becomes a symbol, which stays valid after the caller's buffer
                        // is gone. A null pointer is stored as the empty text.
                        x->text = gensym(text ? text : "");
                        return (void *)nullptr;
                    }),
                    "prepend2", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    return c;
}

// A whole explorer on its own patcher. The tests act on its boxes as a user would, by
// notifications and attributes, and read back its palette, its filter state and the boxes' places.
class Explorer : public ::testing::Test {
protected:
    void SetUp() override {
        // The classes have to be registered before the explorer is shown, because it makes its
        // boxes from them by name.
        for (const char *name : {"comment", "textbutton", "searchentry", "markup"}) standInClass(name);
        x = static_cast<t_explorer *>(object_new(gensym("box"), gensym("explorer")));
        ASSERT_NE(x, nullptr);
        // The patcher and its boxes are checked only after this call, which is expected to have
        // made them.
        explorer_show(x, 1);
        ASSERT_NE(x->patcher, nullptr);
        ASSERT_NE(x->listBox, nullptr) << "the icon view's palette";
        ASSERT_NE(x->searchField, nullptr);
    }
    void TearDown() override {
        // The patcher is reached through x and so has to be freed before it. The checks allow for
        // a SetUp that stopped halfway.
        if (x && x->patcher) object_free(x->patcher);
        if (x) object_free(x);
    }
    // The names from the palette's own records, one category after another. These are the items
    // the filter let through, read without a view, so nothing has to be drawn.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        auto *palette = reinterpret_cast<t_iconpalette *>(x->listBox);
        for (const PaletteCategoryRecord &c : *palette->categories)
            for (const PaletteItemInfo &i : c.items) out.push_back(i.name->s_name);
        return out;
    }
    t_explorer *x = nullptr;
};

TEST_F(Explorer, TheSearchFieldAndTheCategoryButtonsFilterThePalette) {
    // The unfiltered number is the measure for the rest of the test: clearing the search must
    // bring it back exactly, and a category must go below it.
    const size_t all = listed().size();
    EXPECT_GT(all, 10u);
    // Typing is imitated by the notification the field sends, with the new text as its data; the
    // explorer listens to the field.
    object_notify(x->searchField, gensym("searchtext"), gensym("prin"));
    std::vector<std::string> found = listed();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(found.empty());
    for (const std::string &name : found) EXPECT_NE(name.find("prin"), std::string::npos) << name;
    object_notify(x->searchField, gensym("searchtext"), gensym(""));
    EXPECT_EQ(listed().size(), all);
    // "UI Objects" clicked: only interface classes are left.
    object_notify(x->buttons[kUiCategory], gensym("mouseup"), nullptr);
    EXPECT_TRUE(x->filter->categories[kUiCategory]);
    EXPECT_FALSE(x->filter->categories[kAllCategory]);
    EXPECT_LT(listed().size(), all);
    for (const std::string &name : listed()) {
        // The listed names are looked up again as box classes, so the test relies on the classes'
        // own interface flag and not on the filter's.
        t_class *c = class_findbyname(gensym("box"), gensym(name.c_str()));
        EXPECT_TRUE(c && class_is_ui(c)) << name;
    }
}

TEST_F(Explorer, NarrowViewsWrapTheCategoryButtonsOntoRows) {
    auto rectOf = [](t_object *box) {
        // Starts zeroed, so a box without the attribute gives a rectangle of zeros.
        t_rect r{};
        object_attr_get_rect(box, gensym("patching_rect"), &r);
        return r;
    };
    // The size is set on the view if the explorer has one, otherwise on the patcher. It takes
    // effect only with the explicit layout call that follows.
    object_attr_set_rect_values(x->view ? x->view : x->patcher, gensym("rect"), 0, 0, 1000, 400);
    explorer_layout(x);
    const t_rect wide = rectOf(x->listBox);
    // At 1000 wide the category buttons fit on one row, and the list starts at 48. Its height is
    // what remains of 400 after the top and the description: 400 - 48 - 90 = 262.
    EXPECT_DOUBLE_EQ(wide.y, 48);
    EXPECT_DOUBLE_EQ(wide.height, 400 - 48 - 90) << "the description takes 90";
    object_attr_set_rect_values(x->view ? x->view : x->patcher, gensym("rect"), 0, 0, 200, 400);
    explorer_layout(x);
    const t_rect narrow = rectOf(x->listBox);
    EXPECT_GT(narrow.y, 48);
    // One extra row puts the list at 72, two at 96. The test fixes the step but not the number of
    // rows, which depends on the widths of the buttons.
    EXPECT_EQ(int(narrow.y - 48) % 24, 0) << "24 more for each extra row";
    bool wrapped = false;
    for (t_object *b : x->buttons) wrapped |= rectOf(b).x == 50;
    EXPECT_TRUE(wrapped) << "a new row starts at x 50";
}

TEST_F(Explorer, TheDescriptionNamesTheSelectionAndWhereItsFileLies) {
    ASSERT_NE(x->descriptionBox, nullptr);
    auto description = [this] {
        t_symbol *s = object_attr_getsym(x->descriptionBox, gensym("text"));
        return std::string(s ? s->s_name : "");
    };
    EXPECT_NE(description().find("object explorer"), std::string::npos) << "the default text: " << description();
    tessel::test::TempFolder folder("explorer-describe");
    ASSERT_TRUE(folder.made());
    folder.write("explorer-sample.json", "{}");
    // The folder joins the search path so that the file can be found by its bare name, which is
    // all the selection gives.
    ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, folder.path().c_str(), 0), 0);
    struct Case {
        // A null expected marks the file, whose description contains the path of a temporary
        // folder and so cannot be written down beforehand.
        const char *selected, *expected;
    } cases[] = {
        {"no-such-class-anywhere", "<b>no-such-class-anywhere</b><br /><br />"},
        {"explorer-sample.json", nullptr},
    };
    const std::string location = "Location:" + folder.file("explorer-sample.json");
    for (const Case &c : cases) {
        // Setting the palette's attribute is enough to select; the explorer follows it and writes
        // the description again.
        object_attr_setsym(x->listBox, gensym("selectedname"), gensym(c.selected));
        if (c.expected) {
            EXPECT_EQ(description(), c.expected);
        } else {
            // A reverse search from position 0 can match only at the very start, so this tests for
            // a prefix.
            EXPECT_EQ(description().rfind("<b>explorer-sample.json</b><br /><br />Kind:", 0), 0u) << description();
            EXPECT_NE(description().find(location), std::string::npos) << description();
        }
    }
    object_attr_setsym(x->listBox, gensym("selectedname"), gensym(""));
    EXPECT_NE(description().find("object explorer"), std::string::npos) << "nothing selected: the default again";
}

} // namespace explorer_filters_test
