// The inspector's views: which rows Basic picks, the search's case rule,
// the category and colour views, the recently changed attributes and their
// file written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector_recent.h"
#include "inspector_support.h"
#include "files/path_table.h"
#include "files/project_lookup.h"
#include "projects/project_services.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/graphics/surface.h"
#include "dataview/model/dataview_record.h"

namespace {

using namespace tessel::inspector;
using tessel::test::makeInspector;
using tessel::test::shownRows;

// A nobox class of its own per case: the long attributes named, with the
// attribute attributes given ("name:basic", "name:box").
t_object *objectWith(const std::vector<std::string> &attrs) {
    // Each call registers a new class, "insp_views_0", "insp_views_1" and so on, since a
    // registered class outlives its case and the cases want different attributes under the same
    // names.
    static int serial = 0;
    const std::string cls = "insp_views_" + std::to_string(serial++);
    // The instance has room for 16 values of eight bytes behind the object header, so a case can
    // name at most 16 attributes.
    t_class *c = class_new(cls.c_str(), nullptr, nullptr, int32_t(sizeof(t_object) + 8 * 16), nullptr, 0);
    int offset = int(sizeof(t_object));
    for (const std::string &a : attrs) {
        // Takes the text before the first colon: "varname:box" gives "varname". Without a colon,
        // find returns npos and substr takes the whole string.
        const std::string name = a.substr(0, a.find(':'));
        class_addattr(c, attr_offset_new(name.c_str(), gensym("long"), 0, nullptr, nullptr, offset));
        offset += 8;
        // Both marks are looked for anywhere in the text, so "a:basic:box" would set the two of
        // them on one attribute.
        if (a.find(":basic") != std::string::npos)
            class_attr_addattr_parse(c, name.c_str(), "basic", gensym("long"), 0, "1");
        if (a.find(":box") != std::string::npos)
            class_attr_addattr_parse(c, name.c_str(), "jboxattr", gensym("long"), 0, "1");
    }
    class_register(gensym("nobox"), c);
    return static_cast<t_object *>(object_alloc(c));
}

// Sorts in byte order, capitals before small letters, so tests can compare which rows show without
// depending on the order of sections and rows. Expected lists must be written in that order too.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct BasicCase {
    const char *what;
    std::vector<std::string> attrs;
    std::vector<std::string> basic;
};

TEST(InspectorViews, BasicShowsTheMarkedRowsOrTheFirstByName) {
    // In the first case varname has only the box mark, yet it counts with a and b as the third
    // row, and c, d and e stay out. In the last, k and m are the only two without the box mark;
    // patching_rect has the mark but is no box basic, so it is not listed.
    const BasicCase cases[] = {
        {"three basic rows are enough", {"a:basic", "b:basic", "varname:box", "c", "d", "e"}, {"a", "b", "varname"}},
        {"none basic: the first five that are no box attributes",
         {"f", "e", "d", "c", "b", "a", "color:box"},
         {"a", "b", "c", "d", "e"}},
        {"varname alone: it and the first four",
         {"varname:box", "q", "r", "s", "t", "u"},
         {"q", "r", "s", "t", "varname"}},
        {"at most two others: they and the box basics",
         {"k", "m", "hidden:box", "annotation:box", "color:box", "patching_rect:box"},
         {"annotation", "color", "hidden", "k", "m"}},
    };
    for (const BasicCase &c : cases) {
        t_object *o = objectWith(c.attrs);
        t_object *holder = nullptr;
        t_inspector *x = makeInspector({o}, false, &holder);
        ASSERT_NE(x, nullptr) << c.what;
        inspector_selectview(x, kViewBasic);
        EXPECT_EQ(sorted(shownRows(x)), c.basic) << c.what;
        // The patcher goes first and takes the inspector with it, so the box is gone before the
        // object it shows.
        object_free(holder);
        object_free(o);
    }
}

TEST(InspectorViews, TheSearchFindsNameOrLabelInEitherCase) {
    t_object *o = objectWith({"color", "colwidth", "alpha", "Mixed"});
    t_atom label;
    atom_setsym(&label, gensym("Colour Alpha"));
    // The label is put on this one object and not on its class. It makes "alpha" match "col"
    // through "Colour", and "r A" matches across the space in "Colour Alpha", which no attribute
    // name could do.
    object_attr_addattr_atoms(o, "alpha", "label", gensym("symbol"), 0, 1, &label);
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({o}, false, &holder);
    ASSERT_NE(x, nullptr);
    struct Case {
        const char *text;
        std::vector<std::string> found;
    } cases[] = {
        {"col", {"alpha", "color", "colwidth"}},
        {"COL", {"alpha", "color", "colwidth"}},
        {"r A", {"alpha"}},
        {"mixed", {"Mixed"}},
        {"width", {"colwidth"}},
        {"xyz", {}},
        {"", {"Mixed", "alpha", "color", "colwidth"}},
    };
    for (const Case &c : cases) {
        // One inspector runs through all the cases, with the view selected again after each new
        // text. The empty text at the end must therefore bring back all four rows after "xyz" has
        // left none.
        inspector_setsearch(x, gensym(c.text));
        inspector_selectview(x, kViewAll);
        EXPECT_EQ(sorted(shownRows(x)), c.found) << '"' << c.text << '"';
    }
    object_free(holder);
    object_free(o);
}

TEST(InspectorViews, CategoriesAndTheColourView) {
    tessel::test::Probe *p = tessel::test::newProbe();
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&p->ob}, false, &holder);
    ASSERT_NE(x, nullptr);
    inspector_selectcategory(x, gensym("Ordered"));
    // Sorted, so this checks which rows belong to the category and not how "order" places them.
    EXPECT_EQ(sorted(shownRows(x)), (std::vector<std::string>{"order1", "orderminus1", "orderminus2", "ordernone"}));
    EXPECT_EQ(tessel::test::sectionsWithRows(x), (std::vector<std::string>{"Ordered"}));
    inspector_selectcategory(x, gensym("Color"));
    EXPECT_EQ(shownRows(x), (std::vector<std::string>{"shade"})) << "the colour rows";
    inspector_selectcategory(x, gensym("insp_probe"));
    // Compared with the inspector's own row list, so the check holds however many attributes the
    // probe class has.
    EXPECT_EQ(shownRows(x).size(), x->rows->size()) << "the inspectees' class names every row";
    // A category named after an SVG file shows without its suffix (the icon
    // stays out while the file is not found).
    object_attr_addattr_parse(p, "beta", "category", gensym("symbol"), 0, "Shapes.svg");
    // The category was changed on the object after the inspector was made, so the categories are
    // built again before the view is chosen; the section names read below come from that build.
    inspector_buildcategories(x);
    inspector_selectview(x, kViewAll);
    const std::vector<std::string> sections = tessel::test::sectionsWithRows(x);
    EXPECT_NE(std::find(sections.begin(), sections.end(), "Shapes"), sections.end());
    EXPECT_EQ(std::find(sections.begin(), sections.end(), "Shapes.svg"), sections.end());
    EXPECT_EQ(inspector_getsvgicon("Shapes.svg"), nullptr);
    // Found on the search path, the file is the section's icon, drawn once.
    {
        tessel::test::TempFolder icons("insp_icons");
        icons.write("Found.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12">)"
                                 R"(<rect width="12" height="12" fill="#ff0000"/></svg>)");
        // The folder must be on the search path before the categories are built again, since the
        // icon is looked up by its bare file name.
        ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, icons.path().string().c_str(), 0), 0);
        object_attr_addattr_parse(p, "beta", "category", gensym("symbol"), 0, "Found.svg");
        inspector_buildcategories(x);
        inspector_selectview(x, kViewAll);
        t_jsurface *icon = inspector_getsvgicon("Found.svg");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(icon), 12);
        t_jrgba middle{};
        // Pixel 6, 6 lies in the middle of the 12 by 12 square, away from softened edges, and the
        // limits 0.9 and 0.1 allow for rounding in the colour.
        jgraphics_image_surface_get_pixel(icon, 6, 6, &middle);
        EXPECT_GT(middle.red, 0.9);
        EXPECT_LT(middle.green, 0.1);
        // The same pointer, not just an equal picture: a second request has to return the surface
        // already made.
        EXPECT_EQ(inspector_getsvgicon("Found.svg"), icon) << "kept, not drawn again";
        t_jdataview_section *found = nullptr;
        for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i)
            if (jdataview_getnthsection(x->dv, i)->name == gensym("Found")) found = jdataview_getnthsection(x->dv, i);
        ASSERT_NE(found, nullptr) << "named without its suffix";
        EXPECT_EQ(found->icon, icon);
        // Taken off the search path before the block ends and the temporary folder goes, so later
        // lookups do not meet it.
        searchpath_removebyname(icons.path().string().c_str());
    }
    // The tab is remembered for the object and its class.
    t_objectlist *list = x->inspectees;
    EXPECT_EQ(inspector_rememberedtab(list), inspector_alltabname()) << "the last view chosen";
    object_free(holder);
    object_free(p);
}

// A project in effect that keeps its files in one folder of its own, off
// the search path; the real projects' lookup is put back however the test
// ends.
namespace icon_project {
t_pathid folder = 0;
std::string file;  // a new name each run: found icons stay cached
int asked = 0;
// The address of the folder variable stands for the project. It is no real object; locate only
// compares it.
t_object *current() { return reinterpret_cast<t_object *>(&folder); }
// Answers 0 with the folder filled in when the project and the file name both match, and 1 with
// the outputs untouched otherwise.
int16_t locate(t_object *project, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *, int16_t, int32_t) {
    // Counted before the match is tested, so requests for other files count as well.
    ++asked;
    if (project != current() || name != file) return 1;
    *path = folder;
    *type = 0;
    return 0;
}
// Puts the project above in effect for as long as the guard lives. The lookup record is static
// because it is handed over by address and has to outlast the call that installs it.
struct InEffect {
    InEffect() {
        static const tessel::files::ProjectLookup lookup{current, locate};
        tessel::files::installProjectLookup(&lookup);
    }
    ~InEffect() { tessel::projects::project_installlookup(); }
};
} // namespace icon_project

TEST(InspectorViews, ACategoryIconKeptInTheProjectIsFound) {
    static int run = 0;
    const std::string stem = "InProject" + std::to_string(run++);
    icon_project::file = stem + ".svg";
    tessel::test::TempFolder kept("insp_project_icons");
    kept.write(icon_project::file.c_str(), R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="8">)"
                                           R"(<rect width="10" height="8" fill="#0000ff"/></svg>)");
    // Gives the folder an id in the path table without adding it to the search path, so the file
    // can be reached only through the answer of locate.
    icon_project::folder = tessel::files::pathTableAdd(kept.path().string());
    ASSERT_NE(icon_project::folder, 0);
    tessel::test::Probe *p = tessel::test::newProbe();
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&p->ob}, false, &holder);
    ASSERT_NE(x, nullptr);
    {
        icon_project::InEffect project;
        // Cleared after the project is in effect and before the category changes, so the count
        // covers just the lookups this category causes.
        icon_project::asked = 0;
        object_attr_addattr_parse(p, "beta", "category", gensym("symbol"), 0, icon_project::file.c_str());
        inspector_buildcategories(x);
        inspector_selectview(x, kViewAll);
        EXPECT_GT(icon_project::asked, 0) << "the project in effect is asked";
        t_jsurface *icon = inspector_getsvgicon(icon_project::file.c_str());
        ASSERT_NE(icon, nullptr) << "found through the project, not the search path";
        // The picture is 10 wide and 8 high, so a swapped width and height would show, and its
        // blue fill tells it from the red icon of the search path test.
        EXPECT_EQ(jgraphics_image_surface_get_width(icon), 10);
        EXPECT_EQ(jgraphics_image_surface_get_height(icon), 8);
        t_jrgba middle{};
        jgraphics_image_surface_get_pixel(icon, 5, 4, &middle);
        EXPECT_GT(middle.blue, 0.9);
        EXPECT_LT(middle.red, 0.1);
        t_jdataview_section *section = nullptr;
        for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i)
            if (jdataview_getnthsection(x->dv, i)->name == gensym(stem.c_str()))
                section = jdataview_getnthsection(x->dv, i);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->icon, icon) << "the section shows the project's icon";
    }
    object_free(holder);
    object_free(p);
    path_removepath(icon_project::folder);
}

TEST(InspectorRecent, ChangesAreRememberedMostRecentFirstAndKeptInTheFile) {
    // The recent lists are shared by the whole process, so the test empties them before it starts
    // and again at its end.
    forgetRecent();
    tessel::test::Probe *p = tessel::test::newProbe();
    for (const char *name : {"a1", "a2", "a3", "a4", "a5"}) {
        t_atom one;
        atom_setlong(&one, 1);
        object_addattr_atoms(p, name, gensym("long"), 0, 1, &one);
        // Touched as box attributes, in the order a1 to a5. The list keeps four, so a5 pushes out
        // a1, the oldest.
        inspector_touchrecent(&p->ob, gensym(name), true);
    }
    inspector_touchrecent(&p->ob, gensym("alpha"), false);
    inspector_touchrecent(&p->ob, gensym("beta"), false);
    // Touching alpha a second time moves it to the front instead of adding it again: alpha, beta,
    // alpha leaves alpha, beta.
    inspector_touchrecent(&p->ob, gensym("alpha"), false);
    // Reads either list by name: a null class with true gives the one list of box attributes, a
    // class with false gives that class's own.
    auto names = [](t_symbol *cls, bool box) {
        std::vector<std::string> out;
        for (t_symbol *s : recentNames(cls, box)) out.emplace_back(s->s_name);
        return out;
    };
    EXPECT_EQ(names(nullptr, true), (std::vector<std::string>{"a5", "a4", "a3", "a2"})) << "four box attributes";
    EXPECT_EQ(names(gensym("insp_probe"), false), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(inspector_isrecent(&p->ob, gensym("beta"), false));
    EXPECT_FALSE(inspector_isrecent(&p->ob, gensym("a1"), true));
    // Written and read back in the same order; "jboxattr" names no class.
    tessel::test::TempFolder folder("inspector_recent");
    t_pathid id = 0;
    char leaf[512] = "";
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &id, leaf), 0);
    inspector_writerecent(id);
    t_dictionary *d = nullptr;
    // The file is read directly first, to see that the box attributes stand under their own key
    // with four entries, whatever the inspector's reader makes of it.
    ASSERT_EQ(dictionary_read("inspector_recent.tesselpref", id, &d), KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("jboxattr"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 4);
    object_free(d);
    // Emptied and checked empty, so the names compared after reading can have come only from the
    // file.
    forgetRecent();
    EXPECT_TRUE(names(nullptr, true).empty());
    inspector_readrecent(id);
    EXPECT_EQ(names(nullptr, true), (std::vector<std::string>{"a5", "a4", "a3", "a2"}));
    EXPECT_EQ(names(gensym("insp_probe"), false), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(names(gensym("jboxattr"), false).empty());
    // The Recent view shows the class's recent attributes.
    t_object *holder = nullptr;
    t_inspector *x = makeInspector({&p->ob}, false, &holder);
    inspector_selectview(x, kViewRecent);
    // The object also has a2 to a5, and they are still remembered, but as box attributes; an
    // inspector made with boxtarget false lists only the two recorded for the class.
    EXPECT_EQ(sorted(shownRows(x)), (std::vector<std::string>{"alpha", "beta"}));
    object_free(holder);
    forgetRecent();
    object_free(p);
}

} // namespace
