// The inspector's preferences of `tessel`: their values at start-up, a
// caller's array filled in place (and one too short left alone), and a
// rectangle set from fewer than four numbers changing only those given;
// the recently changed attributes read and written with the preference
// file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/preferences_folder.h"
#include "app/preferences_internal.h"
#include "inspector/inspector_recent.h"
#include "support/patcher_json.h"
#include "support/temp_folder.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/object/attribute_access.h"

namespace {

t_object *tesselObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

TEST(InspectorPreferences, StartWithTheirDocumentedValues) {
    EXPECT_EQ(preferences_getlong("inspector_tab"), -1);
    EXPECT_EQ(preferences_getlong("inspector_showattrs"), 0);
    EXPECT_EQ(preferences_getlong("inspector_showcolumnheader"), 0);
}

TEST(InspectorPreferences, TheRectangleFillsACallersArrayAndRefusesOneTooShort) {
    ASSERT_NE(tesselObject(), nullptr);
    t_atom four[4];
    atom_setfloat(four, 10);
    atom_setfloat(four + 1, 20);
    atom_setfloat(four + 2, 300);
    atom_setfloat(four + 3, 400);
    ASSERT_EQ(object_attr_setvalueof(tesselObject(), gensym("inspectorwindow_rect"), 4, four), KERNEL_ERR_NONE);

    t_atom out[4];
    for (t_atom &a : out) atom_setsym(&a, gensym("untouched"));
    t_atom *p = out;
    t_atom_long n = 4;
    ASSERT_EQ(object_attr_getvalueof(tesselObject(), gensym("inspectorwindow_rect"), &n, &p), KERNEL_ERR_NONE);
    EXPECT_EQ(p, out) << "no new block";
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getfloat(out + 2), 300);

    t_atom two[2];
    atom_setsym(two, gensym("a"));
    atom_setsym(two + 1, gensym("b"));
    p = two;
    n = 2;
    EXPECT_EQ(object_attr_getvalueof(tesselObject(), gensym("inspectorwindow_rect"), &n, &p), KERNEL_ERR_OUT_OF_MEM);
    EXPECT_EQ(atom_getsym(two + 1), gensym("b")) << "nothing written into two atoms";

    // Two numbers move the window and keep its size.
    t_atom moved[2];
    atom_setfloat(moved, 50);
    atom_setfloat(moved + 1, 60);
    object_attr_setvalueof(tesselObject(), gensym("inspectorwindow_rect"), 2, moved);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(preferences_getatoms("inspectorwindow_rect", &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av), 50);
    EXPECT_EQ(atom_getfloat(av + 1), 60);
    EXPECT_EQ(atom_getfloat(av + 2), 300);
    EXPECT_EQ(atom_getfloat(av + 3), 400);
    sysmem_freeptr(av);
}

TEST(InspectorPreferences, TheColumnHeaderFlagKeepsOneSignedByte) {
    preferences_setlong("inspector_showcolumnheader", 0x17F);
    EXPECT_EQ(preferences_getlong("inspector_showcolumnheader"), 0x7F);
    preferences_setlong("inspector_showcolumnheader", 0x180);
    EXPECT_EQ(preferences_getlong("inspector_showcolumnheader"), -128) << "sign-extended";
    preferences_setlong("inspector_showcolumnheader", 0);
    preferences_setlong("inspector_tab", 3);
    EXPECT_EQ(preferences_getlong("inspector_tab"), 3);
    preferences_setlong("inspector_tab", -1);
}

TEST(InspectorPreferences, RecentAttributesFollowThePreferenceFileInTheirOrderAndBounds) {
    using namespace tessel::inspector;
    tessel::test::TempFolder folder("inspector-recent");
    t_pathentry e;
    ASSERT_EQ(pathentry_fromfolder(&e, folder.path().string().c_str()), 0);
    const t_pathid id = path_id_ensure(&e);
    // Twelve names of one class keep their first ten; the box list keeps
    // its stored order.
    folder.write("inspector_recent.tesselpref",
                 "{\"jboxattr\": [\"hidden\", \"varname\"], \"jpatcher\": [\"a\", \"b\", \"c\", \"d\", \"e\", "
                 "\"f\", \"g\", \"h\", \"i\", \"j\", \"k\", \"l\"], \"empty\": []}");
    forgetRecent();
    recentPreferenceListener(1, id);
    auto texts = [](const std::vector<t_symbol *> &names) {
        std::string out;
        for (t_symbol *s : names) out += std::string(s->s_name) + " ";
        return out;
    };
    EXPECT_EQ(texts(recentNames(nullptr, true)), "hidden varname ");
    EXPECT_EQ(texts(recentNames(gensym("jpatcher"), false)), "a b c d e f g h i j ");
    EXPECT_TRUE(recentNames(gensym("empty"), false).empty());

    // A change moves its name to the front; the box list holds four; only
    // attributes the inspector shows count.
    t_object *patcher = tessel::test::patcherOfJsonText(R"({"patcher": {"boxes": [{"box": {"id": "a", "tesselclass": "newobj",
        "text": "t b", "patching_rect": [20.0, 20.0, 60.0, 22.0]}}], "lines": []}})");
    ASSERT_NE(patcher, nullptr);
    t_object *box = jpatcher_getboxbyid(patcher, gensym("a"));
    for (const char *n : {"color", "hint", "annotation", "varname", "nosuchattribute"})
        inspector_touchrecent(box, gensym(n), true);
    object_free(patcher);
    t_object *p = tesselObject(); // any object of a class: its class is "tessel"
    EXPECT_EQ(texts(recentNames(nullptr, true)), "varname annotation hint color ");
    inspector_touchrecent(p, gensym("overdrive"), false);
    EXPECT_TRUE(inspector_isrecent(p, gensym("overdrive"), false));
    EXPECT_FALSE(inspector_isrecent(p, gensym("overdrive"), true));

    // Another event leaves the file alone; the written event writes the
    // lists, most recent first, and reading them back gives the same.
    const std::string before = folder.read("inspector_recent.tesselpref");
    recentPreferenceListener(3, id);
    EXPECT_EQ(folder.read("inspector_recent.tesselpref"), before);
    recentPreferenceListener(2, id);
    EXPECT_NE(folder.read("inspector_recent.tesselpref"), before);
    forgetRecent();
    recentPreferenceListener(1, id);
    EXPECT_EQ(texts(recentNames(nullptr, true)), "varname annotation hint color ");
    EXPECT_EQ(texts(recentNames(gensym("tessel"), false)), "overdrive ");
    EXPECT_EQ(texts(recentNames(gensym("jpatcher"), false)), "a b c d e f g h i j ");

    // The runtime's own preference file takes the lists with it.
    const std::string written = tessel::app::preferencesFolderPath(nullptr, true) + "/inspector_recent.tesselpref";
    std::remove(written.c_str());
    tessel::app::preferences_save();
    std::ifstream in(written, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"overdrive\""), std::string::npos) << written;
    forgetRecent();
}

} // namespace
