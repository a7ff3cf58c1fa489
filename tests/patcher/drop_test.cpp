// Drops onto a patcher: the first role of the chain picks the actions, and
// the boxes made from a dropped name carry that name exactly, whatever
// quotes, "@" or ";" it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/drop.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

class Drop : public PatcherTest {
protected:
    // An entry the box writes into its dictionary form.
    static std::string entryOf(t_object *box, const char *key) {
        if (!box) return "<no box>";
        t_dictionary *d = dictionary_new();
        object_method(box, gensym("appendtodictionary"), d);
        t_dictionary *form = d;
        t_object *inner = nullptr;
        if (dictionary_getdictionary(d, gensym("box"), &inner) == KERNEL_ERR_NONE && inner)
            form = reinterpret_cast<t_dictionary *>(inner);
        t_symbol *t = nullptr;
        dictionary_getsym(form, gensym(key), &t);
        std::string out = t ? t->s_name : "<none>";
        object_free(d);
        return out;
    }
    static std::string textOf(t_object *box) { return entryOf(box, "text"); }
};

std::vector<std::string> selectors(const std::vector<DropRow> &rows) {
    std::vector<std::string> out;
    for (const DropRow &r : rows) out.push_back(r.selector);
    return out;
}

} // namespace

TEST_F(Drop, TheFirstRoleOfTheChainPicksTheActions) {
    struct Case {
        std::vector<std::string> roles;
        std::vector<std::string> rows;
    } cases[] = {
        {{"file", "patcher"},
         {"drag_patcher_abstraction", "drag_patcher_subpatcher", "drag_patcher_insert", "drag_patcher_bpatcher",
          "drag_patcher_open"}},
        {{"helpfile"},
         {"drag_patcher_abstraction", "drag_patcher_subpatcher", "drag_patcher_insert", "drag_patcher_bpatcher",
          "drag_patcher_open"}},
        {{"file", "textfile"}, {"drag_text_text", "drag_file_message"}},
        {{"vectorimagefile"}, {"drag_image_fpic", "drag_image_embedded", "drag_file_message"}},
        {{"folder"}, {"drag_folder_umenu", "drag_folder_folder"}},
        {{"file"}, {"drag_file_message"}},
        {{"unknown"}, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(selectors(dropRowsFor(c.roles)), c.rows) << c.roles.front();
    EXPECT_EQ(dropLabel(dropRowsFor({"audiofile"}).back(), "a b.wav"), "Create a message box with 'open a b.wav'");
    EXPECT_EQ(dropLabel(dropRowsFor({"patcher"})[4], "x.tesselpat"), "Open x.tesselpat in a new window");
}

TEST_F(Drop, ADroppedNameBecomesTheBoxTextExactly) {
    const std::string names[] = {"plain.tesselpat", "say\"hi\".tesselpat", "@tesselclass", "a;b.tesselpat",
                                 "x @tesselclass comment"};
    for (const std::string &name : names) {
        t_object *p = makeEmpty();
        ASSERT_NE(p, nullptr);
        t_object *box = dropMakeBox(asPatcher(p), "drag_patcher_abstraction", nullptr, name, 10, 20, 0);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(textOf(box), quotedDropName(name)) << name;
        EXPECT_EQ(entryOf(box, "tesselclass"), "newobj") << name << ": no attribute of the name took effect";

        t_object *message = dropMakeBox(asPatcher(p), "drag_file_message", "read", name, 10, 20, 1);
        ASSERT_NE(message, nullptr) << name;
        EXPECT_EQ(textOf(message), "read " + quotedDropName(name)) << name;
        t_rect r{};
        object_attr_get_rect(message, gensym("patching_rect"), &r);
        EXPECT_EQ(r.x, 25);
        EXPECT_EQ(r.y, 35);
    }
    EXPECT_EQ(quotedDropName("a b.wav"), "\"a b.wav\"");
}
