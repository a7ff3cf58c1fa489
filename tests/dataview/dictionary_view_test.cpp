// The dictionary viewer on a nested dictionary: one row per entry in key
// order, plain arrays as one row, arrays holding objects and inner
// dictionaries as branches, "<empty>" for a null slot, the warning for an
// entry of another class; lookups by name that follow the dictionary's
// changes and post for a missing name; and the dictionary never changed.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "dataview/sidebar/dictionary_view.h"
#include "dataview/sidebar/dictionary_view_component.h"
#include "dataview_support.h"
#include "support/console_capture.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace dictionary_view_test {

using namespace tessel::dataview;
using tessel::test::StandInView;

// The rows of an item's children, depth first, indented by two blanks a level.
void rowsOf(juce::TreeViewItem *item, int depth, std::vector<std::string> &out) {
    for (int i = 0; i < item->getNumSubItems(); ++i) {
        juce::TreeViewItem *child = item->getSubItem(i);
        out.push_back(std::string(size_t(depth) * 2, ' ') + dictionaryItemText(child).toStdString());
        rowsOf(child, depth + 1, out);
    }
}

class DictionaryView : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 300], "boxes": [{"box": {)"
                                 R"("id": "obj-1", "tesselclass": "dictionaryview", "patching_rect": [0, 0, 200, 200])"
                                 R"(}}], "lines": []}})";
        // The text is loaded from memory under a made-up file name, so the test needs no file on
        // disk.
        patcher = jpatcher_load_frombuffer("dv.tesselpat", 0, text.c_str(), t_atom_long(text.size()), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        box = jpatcher_get_firstobject(patcher);
        ASSERT_NE(box, nullptr);
        view = tessel::test::newStandInView(&shown);
        // The view must exist before this message, since the box puts its component into shown
        // through it. Exactly one component is expected, and the cast below fails the test if it
        // is of another class.
        object_method(box, gensym("newpatcherview"), view);
        ASSERT_EQ(shown.size(), 1u);
        component = dynamic_cast<DictionaryViewComponent *>(shown[0].get());
        ASSERT_NE(component, nullptr);
    }
    // The components go first, while the box they were made for still exists. The patcher goes
    // next and the view last, because the box was handed the view's pointer. A test that frees the
    // patcher itself must set it to nullptr.
    void TearDown() override {
        shown.clear();
        if (patcher) object_free(patcher);
        object_free(view);
    }
    // The tree is walked afresh on each call, so rows taken before and after a message can be
    // compared.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        rowsOf(component->root(), 0, out);
        return out;
    }
    t_object *patcher = nullptr, *box = nullptr;
    StandInView *view = nullptr;
    std::vector<std::unique_ptr<juce::Component>> shown;
    DictionaryViewComponent *component = nullptr;
};

TEST_F(DictionaryView, ANestedDictionaryShowsAsBranchesAndRows) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym("voice"));
    dictionary_appendlong(d, gensym("count"), 3);
    // One atom of each plain kind, to show that they share a row: 1, 2.5 and three read as
    // "values: 1 2.50 three", the float with two decimals.
    t_atom plain[3];
    atom_setlong(plain, 1);
    atom_setfloat(plain + 1, 2.5);
    atom_setsym(plain + 2, gensym("three"));
    dictionary_appendatoms(d, gensym("values"), 3, plain);
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("size"), 12);
    // From here the test reaches inner only through d; it frees d at the end and never inner.
    dictionary_appenddictionary(d, gensym("settings"), reinterpret_cast<t_object *>(inner));
    t_dictionary *element = dictionary_new();
    dictionary_appendlong(element, gensym("step"), 1);
    // A dictionary, a null object and a number in one array. The object in it makes the array a
    // branch, "steps (3)", whose children are numbered from 1, not from 0.
    t_atom mixed[3];
    atom_setobj(mixed, reinterpret_cast<t_object *>(element));
    atom_setobj(mixed + 1, nullptr);
    atom_setlong(mixed + 2, 7);
    t_atomarray *steps = atomarray_new(3, mixed);
    // With this flag the array frees the objects it holds, which is why element is not freed by
    // the test.
    atomarray_flags(steps, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, gensym("steps"), reinterpret_cast<t_object *>(steps));
    dictionary_appendobject(d, gensym("label"), reinterpret_cast<t_object *>(string_new("a text")));

    object_method(box, gensym("setdictionary"), d);
    // The order is that of the appends above. Indentation gives the depth: "settings" has depth 0,
    // its "size" depth 1, and "step" depth 2 because it lies in a dictionary that is itself an
    // element of "steps".
    const std::vector<std::string> expected = {
        "name: voice",     "count: 3",  "values: 1 2.50 three", "settings", "  size: 12", "steps (3)", "  1",
        "    step: 1",     "  2: <empty>", "  3: 7",           "label: \"a text\""}; // a symbol with a blank is quoted
    EXPECT_EQ(rows(), expected);
    // The six keys are name, count, values, settings, steps and label. Entries inside the inner
    // dictionaries do not count here.
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    EXPECT_EQ(n, 6) << "viewing changes nothing";
    dictionary_freekeys(d, n, keys);

    // An entry of another class gets no row and a warning.
    tessel::test::ConsoleCapture console;
    // An array without atoms still gets its row, with nothing after the colon.
    dictionary_appendobject(d, gensym("odd"), reinterpret_cast<t_object *>(atomarray_new(0, nullptr)));
    auto *other = static_cast<t_object *>(object_alloc(tessel::test::standInViewClass()));
    dictionary_appendobject(d, gensym("other"), other);
    // Setting the same dictionary again rebuilds the rows with the two entries just added; no
    // notification is sent in this test.
    object_method(box, gensym("setdictionary"), d);
    EXPECT_TRUE(console.mentions("unknown dictionary element type dvtest_standinview"));
    // "other" was added after "odd", so "odd" being the last row proves that "other" got none.
    EXPECT_EQ(rows().back(), "odd: ");
    // A null dictionary empties the view. It is set before d is freed, so the box no longer shows
    // d at that moment.
    object_method(box, gensym("setdictionary"), nullptr);
    EXPECT_TRUE(rows().empty());
    object_free(d);
}

TEST_F(DictionaryView, ANameIsLookedUpAndFollowed) {
    tessel::test::ConsoleCapture console;
    // No name has been set yet, so the message ends right after "named ".
    object_method(box, gensym("bang"));
    EXPECT_TRUE(console.mentions("no dictionary named "));
    t_symbol *name = gensym("dvtest_named");
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    // The registered dictionary returned here is the one used from now on, for changes, for the
    // notification and for the release at the end; d is not touched again.
    t_dictionary *registered = dictobj_register(d, &name);
    ASSERT_NE(registered, nullptr);
    object_method(box, gensym("dictionary"), name);
    EXPECT_EQ(rows(), std::vector<std::string>{"a: 1"});
    dictionary_appendlong(registered, gensym("b"), 2);
    // The rows are read again only after the dictionary has announced its change; the box itself
    // gets no further message.
    object_notify(registered, gensym("modified"), nullptr);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a: 1", "b: 2"}));
    object_method(box, gensym("dictionary"), gensym("dvtest_nothing"));
    EXPECT_TRUE(console.mentions("no dictionary named dvtest_nothing"));
    EXPECT_EQ(rows().size(), 2u) << "a missing name keeps the dictionary shown";
    // The box goes while the dictionary it follows is still registered, and the dictionary is
    // released after it. The null pointer keeps TearDown from freeing the patcher a second time.
    object_free(patcher);
    patcher = nullptr;
    dictobj_release(registered);
}

} // namespace dictionary_view_test
