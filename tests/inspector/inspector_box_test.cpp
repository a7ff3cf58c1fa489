// The inspector box on real objects and boxes: which rows it makes, what
// its cells say, the value cell each display style gets, the row order and
// the attribute queries the rows rest on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_record.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/objectlist.h"
#include "inspector_support.h"
#include "uikit/font_panel.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using namespace tessel::inspector;
using tessel::test::makeInspector;
using tessel::test::newProbe;
using tessel::test::Probe;

// Builds inspectors over boxes of small patchers and over Probe objects, and checks the rows, cell
// texts and cell kinds that come out. makeInspector gives back the inspector and, through its last
// argument, the patcher that holds it; freeing that patcher ends the inspector, while the
// inspected objects are freed on their own. Rows are looked up by attribute name with
// inspector_rowfor, and null means that the attribute is not listed. The attribute queries are
// also called on the objects directly, since the rows rest on them. Attributes are dressed before
// the inspector is made, so that its rows reflect them.
bool has(t_inspector *x, const char *name) { return inspector_rowfor(x, gensym(name)) != nullptr; }

// Asks the data view for the cell's text as a client would. The buffer starts out empty, so a cell
// that writes nothing reads as an empty string. The row is not checked, so the name should be one
// that has() finds.
std::string text(t_inspector *x, const char *column, const char *name) {
    char buffer[512] = "";
    tessel::dataview::cellText(x->dv, gensym(column), inspector_rowfor(x, gensym(name)), buffer, sizeof buffer);
    return buffer;
}

TEST(InspectorBox, WithoutInspecteesNoBoxIsMade) {
    // The class is registered before the direct object_new_typed call below; otherwise a null
    // there could merely mean an unknown class name.
    inspector_initclass();
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({}, false, &patcher);
    ASSERT_NE(x, nullptr) << "an empty list is still a list";
    EXPECT_TRUE(x->rows->empty());
    object_free(patcher);
    t_dictionary *d = dictionary_sprintf("@tesselclass inspector");
    // Goes past makeInspector to the class itself with an argument count of 0, so the constructor
    // finds no dictionary to read and gives no object.
    EXPECT_EQ(object_new_typed(gensym("box"), gensym("inspector"), 0, nullptr), nullptr) << "no dictionary";
    object_free(d);
}

TEST(InspectorBox, AnObjectBoxShowsItsInspectableAttributesInColumnsAndSections) {
    t_object *p = tessel::test::patcherOfBoxes({"t b"});
    ASSERT_NE(p, nullptr);
    // The boxes of patcherOfBoxes are found by the ids "a", "b" and "c", in the order of their
    // texts.
    t_object *box = tessel::test::boxById(p, "a");
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({box}, true, &patcher);
    ASSERT_NE(x, nullptr);
    for (const char *name : {"bgcolor", "fontsize", "varname", "patching_rect"}) EXPECT_TRUE(has(x, name)) << name;
    EXPECT_FALSE(has(x, "bordercolor")) << "an alias is not shown";
    // The three columns, the data view's sort column "name".
    for (const char *column : {"attrname", "name", "value"})
        EXPECT_NE(jdataview_getnamedcolumn(x->dv, gensym(column)), nullptr) << column;
    // The column is there but hidden: it carries the attribute's plain name, while the visible
    // "name" column shows the label.
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(x->dv, gensym("attrname"))), 0);
    EXPECT_EQ(text(x, "name", "bgcolor"), std::string(attr_getlabel(box, gensym("bgcolor"))->s_name));
    EXPECT_EQ(text(x, "attrname", "bgcolor"), "bgcolor");
    // The value cell must say the same as the query on the box itself, so the expected text is not
    // tied to a particular font size.
    EXPECT_EQ(text(x, "value", "fontsize"), attr_valuetext(box, gensym("fontsize")));
    // A view puts the rows into one section per category.
    inspector_selectview(x, kViewAll);
    std::vector<std::string> sections = tessel::test::sectionsWithRows(x);
    // An empty list counts as sorted too, which is why the next line asks for at least one
    // section.
    EXPECT_TRUE(std::is_sorted(sections.begin(), sections.end()));
    EXPECT_FALSE(sections.empty());
    object_free(patcher);
    object_free(p);
}

// A font change of an inspected box points the font panel at the
// inspectees, so the panel edits what the inspector shows; a change of
// another attribute leaves the panel alone.
TEST(InspectorBox, AFontChangeOfAnInspecteePointsTheFontPanelAtTheInspectees) {
    t_object *p = tessel::test::patcherOfBoxes({"t b", "t b", "t b"});
    ASSERT_NE(p, nullptr);
    t_object *a = tessel::test::boxById(p, "a"), *b = tessel::test::boxById(p, "b"), *c = tessel::test::boxById(p, "c");
    t_object *patcher = nullptr;
    // Only a and b are inspected. Box c is the marker: as long as the panel points at c alone, the
    // inspector has not touched it.
    t_inspector *x = makeInspector({a, b}, true, &patcher);
    ASSERT_NE(x, nullptr);
    t_fontpanel *panel = tessel::uikit::fontpanel_get();
    ASSERT_NE(panel, nullptr);
    t_atom one;
    atom_setobj(&one, c);
    tessel::uikit::fontpanel_settargets(panel, 1, &one);
    // The control case: b is inspected, but the attribute has nothing to do with fonts, so the
    // panel must still hold its one target.
    object_attr_setlong(b, gensym("ignoreclick"), 1);
    ASSERT_EQ(panel->count, 1);
    EXPECT_EQ(panel->targets[0], c) << "not a font attribute";
    for (const char *name : {"fontsize", "fontname"}) {
        // The panel is pointed back at c in each round; otherwise the "fontname" round would pass
        // on the targets left by the "fontsize" round.
        tessel::uikit::fontpanel_settargets(panel, 1, &one);
        if (std::string(name) == "fontsize") object_attr_setfloat(b, gensym(name), 17.0);
        else object_attr_setsym(b, gensym(name), gensym("DejaVu Sans"));
        ASSERT_EQ(panel->count, 2) << name;
        // Only b was changed, yet both boxes become targets, in the order in which they were given
        // to the inspector.
        EXPECT_EQ(panel->targets[0], a) << name;
        EXPECT_EQ(panel->targets[1], b) << name;
    }
    // Box b now has size 17 while a kept its own, so the selection has no single size. The result
    // is masked because b's font name was changed as well, and that may set other bits.
    EXPECT_EQ(tessel::uikit::fontpanel_getselectionfont(panel).mixed & tessel::uikit::kMixedSize,
              tessel::uikit::kMixedSize);
    // The panel outlives this test, so its targets are taken away before the boxes they point at
    // are freed.
    tessel::uikit::fontpanel_settargets(panel, 0, nullptr);
    object_free(patcher);
    object_free(p);
}

TEST(InspectorBox, TwoObjectsOfDifferentClassesShareOnlyTheirCommonAttributes) {
    // The two probes come from different classes, so only attributes that both have can make a
    // row.
    Probe *a = newProbe(), *b = newProbe("insp_other");
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({&a->ob, &b->ob}, false, &patcher);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(has(x, "alpha"));
    EXPECT_TRUE(has(x, "beta"));
    EXPECT_FALSE(has(x, "gamma")) << "the second object lacks it";
    EXPECT_FALSE(has(x, "solo")) << "marked unique";
    // With two classes neither can name the section, so the row falls into the general one.
    EXPECT_EQ(attreditor_getcategory(inspector_rowfor(x, gensym("alpha"))), gensym("Uncategorized"));
    // The first object's class gives the section when both share it.
    object_free(patcher);
    // A second probe of a's own class: now both objects agree, and the section carries that
    // class's name.
    Probe *c = newProbe();
    x = makeInspector({&a->ob, &c->ob}, false, &patcher);
    EXPECT_EQ(attreditor_getcategory(inspector_rowfor(x, gensym("alpha"))), gensym("insp_probe"));
    // Freeing one of the inspected objects clears the whole table.
    inspector_selectview(x, kViewAll);
    // Rows have to be showing first, or the count of 0 after the free would prove nothing.
    EXPECT_FALSE(tessel::test::shownRows(x).empty());
    // Freed while it is still being inspected. The rows go although a is still alive, because they
    // stood for both objects together.
    object_free(c);
    EXPECT_EQ(jdataview_getnumrows(x->dv), 0);
    object_free(patcher);
    // c is already gone, so only a and b are left to free, after the inspector that used a.
    object_free(a);
    object_free(b);
}

TEST(InspectorBox, EachInsetIsItsOwn) {
    Probe *a = newProbe();
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({&a->ob}, false, &patcher);
    ASSERT_NE(x, nullptr);
    // The two insets get different values, so one attribute writing into the other's field would
    // show.
    object_attr_setlong(x, gensym("top_inset"), 0);
    object_attr_setlong(x, gensym("bottom_inset"), 5);
    EXPECT_EQ(x->dv->rowinsettop, 0);
    EXPECT_EQ(x->dv->rowinsetbottom, 5) << "the bottom inset takes the value given";
    object_free(patcher);
    object_free(a);
}

TEST(InspectorBox, RowsSortByOrderThenByLabel) {
    Probe *a = newProbe();
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({&a->ob}, false, &patcher);
    ASSERT_NE(x, nullptr);
    // Set directly, so that the comparisons below do not depend on the direction the inspector
    // starts with.
    x->sortinfo.direction = 1;
    auto before = [x](const char *p, const char *q) {
        // The sort method answers with a pointer used as a yes or no: anything but null means that
        // the first row goes before the second.
        return object_method(x, gensym("name_sort"), inspector_rowfor(x, gensym(p)), inspector_rowfor(x, gensym(q))) !=
               nullptr;
    };
    // Listed from first to last as expected. The 4 names make 6 pairs, and each pair is asked both
    // ways round, so a comparison that said yes to everything would fail.
    const char *order[] = {"order1", "ordernone", "orderminus1", "orderminus2"};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            EXPECT_TRUE(before(order[i], order[j])) << order[i] << " before " << order[j];
            EXPECT_FALSE(before(order[j], order[i])) << order[j] << " after " << order[i];
        }
    object_free(patcher);
    object_free(a);
}

// One probe attribute dressed with attribute attributes, and what the
// queries and the value cell make of it.
struct StyleCase {
    // The name doubles as the option that the finished row must report, so it has to be unique
    // within the table.
    const char *name, *type, *attrattrs; // "attrattr value; ..."
    const char *style;                    // null: none
    // The cell kind and option bits expected from inspector_getrowcomponent. They are compared
    // only for inspectable cases; the last three cases make no row, so their numbers are not
    // looked at.
    t_atom_long kind, options;
    bool inspectable;
};

TEST(AttributeQueries, StylesCellsAndInspectability) {
    // An attribute with a blank style is reported by its type, "number" for a long and "flonum"
    // for a float64, while one with no style at all reports null. Both long cases still end in the
    // same cell, kind 2 with options 512. The style enum on the attribute named fontsize is
    // reported as "fontsize".
    const StyleCase cases[] = {
        {"plainlong", "long", "style ", "number", 2, 512, true},
        {"plainfloat", "float64", "style ", "flonum", 2, 256, true},
        {"nostyle", "long", "", nullptr, 2, 512, true},
        {"toggle", "long", "style onoff", "onoff", 1, 0, true},
        {"colour", "float64", "style rgba", "rgba", 4, 0, true},
        {"fontsize", "float64", "style enum", "fontsize", 2, 2048, true},
        {"pick", "symbol", "style enumindex", "enumindex", 5, 9, true},
        {"path", "symbol", "style file", "file", 2, 0x19, true},
        {"clearable", "symbol", "style fileclear", "fileclear", 2, 0x10009, true},
        {"hidden1", "long", "invisible 1", nullptr, 2, 512, false},
        {"aliased", "long", "alias 0", nullptr, 2, 512, false},
        {"dynamic", "long", "dynamicattr 1", nullptr, 2, 512, false},
    };
    Probe *p = newProbe();
    for (const StyleCase &c : cases) {
        t_atom zero;
        atom_setlong(&zero, 0);
        // Added to this one object and not to its class, so other probes do not get these
        // attributes.
        ASSERT_EQ(object_addattr_atoms(p, c.name, gensym(c.type), 0, 1, &zero), KERNEL_ERR_NONE) << c.name;
        if (*c.attrattrs) {
            std::string a = c.attrattrs;
            // Split at the first blank: "style onoff" gives the key "style" and the value "onoff",
            // and "style " gives the same key with nothing after it.
            const size_t blank = a.find(' ');
            const std::string key = a.substr(0, blank), value = a.substr(blank + 1);
            // Only a style is a name; the other keys used here, invisible, alias and dynamicattr,
            // take a number.
            const char *type = key == "style" ? "symbol" : "long";
            // A blank value leaves no text to parse, so it is passed as a ready-made atom.
            if (key == "style" && value.empty()) {
                t_atom empty;
                atom_setsym(&empty, gensym(""));
                object_attr_addattr_atoms(p, c.name, "style", gensym("symbol"), 0, 1, &empty);
            } else {
                object_attr_addattr_parse(p, c.name, key.c_str(), gensym(type), 0, value.c_str());
            }
        }
        t_symbol *style = attr_getstyle(&p->ob, gensym(c.name));
        if (c.style) EXPECT_EQ(style, gensym(c.style)) << c.name;
        else EXPECT_EQ(style, nullptr) << c.name;
        EXPECT_EQ(attr_isinspectable(&p->ob, gensym(c.name)), c.inspectable) << c.name;
    }
    t_object *patcher = nullptr;
    // Made only now, when all the attributes are on the object, because the row list is what the
    // second loop checks.
    t_inspector *x = makeInspector({&p->ob}, false, &patcher);
    ASSERT_NE(x, nullptr);
    for (const StyleCase &c : cases) {
        t_attreditor *row = inspector_rowfor(x, gensym(c.name));
        if (!c.inspectable) {
            EXPECT_EQ(row, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.name;
        // Both start at -1, a value no case expects, so outputs that were left unwritten cannot
        // pass.
        t_atom_long kind = -1, options = -1;
        t_symbol *option = nullptr;
        inspector_getrowcomponent(x, row, &kind, &options, &option);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(options, c.options) << c.name;
        EXPECT_EQ(option, gensym(c.name));
    }
    // A disabled colour keeps its kind and adds the disabled option.
    object_attr_setdisabled(p, gensym("colour"), 1);
    t_atom_long kind = 0, options = 0;
    // The attribute was disabled after the inspector was made, and the same row answers with the
    // new options. The last output is not wanted here and is passed as null.
    inspector_getrowcomponent(x, inspector_rowfor(x, gensym("colour")), &kind, &options, nullptr);
    EXPECT_EQ(kind, 4);
    // The colour case had options 0 before, so the disabled bit stands alone.
    EXPECT_EQ(options, 0x1000);
    object_free(patcher);
    object_free(p);
}

// An object whose "path" file cell takes the types its own method names.
struct Documents {
    t_object ob;
    // Each field is the storage of the attribute of the same name, bound by its offset when the
    // class is made.
    t_symbol *path, *folder, *sheet;
};

// Answers the cell's question by filling in its outputs: a new memory block with two type codes,
// their count, and a flag of 1 that tells the caller to free the block. A code is four ASCII
// characters with the first in the highest byte, so 0x54 is the leading T of TEXT.
void *pathTypes(Documents *, t_atom_long *count, uint32_t **types, char *flag) {
    *types = reinterpret_cast<uint32_t *>(sysmem_newptr(2 * sizeof(uint32_t)));
    (*types)[0] = 0x54455854; // 'TEXT'
    (*types)[1] = 0x4a534f4e; // 'JSON'
    *count = 2;
    *flag = 1;
    return nullptr;
}

// The file types each file cell accepts, as the cell asks for them: those
// the object's named method gives, a folder chooser's one type, none for a
// file kind that is not defined.
TEST(AttributeRows, FileCellsAcceptTheTypesOfTheirStyle) {
    // The static initializer makes and registers the class once, however often the test runs in
    // one process.
    static t_class *documents = [] {
        t_class *c = class_new("insp_documents", nullptr, nullptr, int32_t(sizeof(Documents)), nullptr, 0);
        for (auto [name, offset] : {std::pair{"path", offsetof(Documents, path)},
                                    std::pair{"folder", offsetof(Documents, folder)},
                                    std::pair{"sheet", offsetof(Documents, sheet)}})
            class_addattr(c, attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, int32_t(offset)));
        class_attr_addattr_parse(c, "path", "style", gensym("symbol"), 0, "file");
        // The value is the name of a method, the one added to the class a few lines below; that
        // method is asked which types the cell takes.
        class_attr_addattr_parse(c, "path", "filetypemessage", gensym("symbol"), 0, "pathtypes");
        class_attr_addattr_parse(c, "folder", "style", gensym("symbol"), 0, "filefolder");
        // A style with the file ending but a kind that nobody defined; the cell must then offer no
        // types.
        class_attr_addattr_parse(c, "sheet", "style", gensym("symbol"), 0, "nosuchkind_file");
        class_addmethod(c, reinterpret_cast<method>(pathTypes), "pathtypes", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *d = static_cast<Documents *>(object_alloc(documents));
    ASSERT_NE(d, nullptr);
    // The class was made without a constructor, so the symbols are given a value here before the
    // inspector reads them.
    d->path = d->folder = d->sheet = gensym("");
    t_object *patcher = nullptr;
    t_inspector *x = makeInspector({&d->ob}, false, &patcher);
    ASSERT_NE(x, nullptr);
    struct Case {
        const char *name;
        std::vector<uint32_t> types;
    } cases[] = {
        {"path", {0x54455854, 0x4a534f4e}},
        {"folder", {0x666f6c64}}, // 'fold'
        {"sheet", {}},
    };
    for (const Case &c : cases) {
        t_attreditor *row = inspector_rowfor(x, gensym(c.name));
        ASSERT_NE(row, nullptr) << c.name;
        t_atom_long kind = 0, options = 0;
        inspector_getrowcomponent(x, row, &kind, &options, nullptr);
        // Starts at -1, so an answer that sets no types can be told from one that reports a count.
        t_atom_long count = -1;
        uint32_t *types = nullptr;
        char flag = 0;
        object_method(x, gensym("getcellfiletypes"), gensym("value"), row, &count, &types, &flag);
        // When no types are given the pointer stays null, and the length is taken as 0 instead of
        // the count, which gives the empty vector expected for "sheet".
        EXPECT_EQ(std::vector<uint32_t>(types, types + (types ? count : 0)), c.types) << c.name;
        // The flag settles ownership: the block made by pathTypes is freed here, and types that
        // come without the flag are left alone.
        if (flag) sysmem_freeptr(types);
    }
    object_free(patcher);
    object_free(d);
}

TEST(AttributeQueries, LabelsBasicRowsAndFrozenValues) {
    Probe *p = newProbe();
    t_symbol *alpha = gensym("alpha");
    t_atom empty;
    atom_setsym(&empty, gensym(""));
    object_attr_addattr_atoms(p, "alpha", "label", gensym("symbol"), 0, 1, &empty);
    EXPECT_EQ(attr_getlabel(&p->ob, alpha), alpha) << "an empty label shows the name";
    t_atom label;
    atom_setsym(&label, gensym("Beta Value"));
    object_attr_addattr_atoms(p, "beta", "label", gensym("symbol"), 0, 1, &label);
    EXPECT_EQ(attr_getlabel(&p->ob, gensym("beta")), gensym("Beta Value"));
    EXPECT_EQ(attr_getnumerickind(&p->ob, alpha), 1);
    EXPECT_EQ(attr_getnumerickind(&p->ob, gensym("beta")), 2);
    EXPECT_EQ(attr_getnumerickind(&p->ob, gensym("shade")), 0);
    // Frozen at its value until the value changes.
    p->alpha = 7;
    // A list of one object, built from the address of p; the cast holds because a Probe is used as
    // the t_object it begins with.
    t_objectlist *list = objectlist_new(1, reinterpret_cast<t_object **>(&p));
    objectlist_attr_setfrozen(list, alpha, true);
    EXPECT_TRUE(attr_isfrozenatvalue(&p->ob, alpha));
    EXPECT_TRUE(objectlist_attr_anyfrozen(list, alpha));
    // Frozen at 7 and still 7: frozen, but not changed.
    EXPECT_FALSE(objectlist_attr_anyfrozenchanged(list, alpha));
    // The value is now 9 against the frozen 7. The attribute no longer stands at its frozen value,
    // and the list reports it as changed.
    object_attr_setlong(p, alpha, 9);
    EXPECT_FALSE(attr_isfrozenatvalue(&p->ob, alpha));
    EXPECT_TRUE(objectlist_attr_anyfrozenchanged(list, alpha));
    // The list goes before the object it refers to.
    object_free(list);
    object_free(p);
}

TEST(AttributeRows, OneObjectKeepsItsValueToRevertAndItsClassDefault) {
    t_object *p = tessel::test::patcherOfBoxes({"t b", "t b"});
    ASSERT_NE(p, nullptr);
    t_object *a = tessel::test::boxById(p, "a"), *b = tessel::test::boxById(p, "b");
    t_object *patcher = nullptr;
    t_inspector *one = makeInspector({a}, true, &patcher);
    ASSERT_NE(one, nullptr);
    t_attreditor *row = inspector_rowfor(one, gensym("fontsize"));
    ASSERT_NE(row, nullptr);
    // The count is the number of atoms kept for reverting, so anything above 0 means there is a
    // value to go back to.
    EXPECT_GT(row->revertcount, 0) << "one object: its value at creation";
    EXPECT_EQ(inspector_rowfor(one, gensym("varname"))->basic, 1) << "varname is always basic";
    // The second inspector looks at box a while the first is still open, so each needs its own
    // patcher pointer to be freed by.
    t_object *patcher2 = nullptr;
    t_inspector *two = makeInspector({a, b}, true, &patcher2);
    ASSERT_NE(two, nullptr);
    // Two boxes may have started from different values, so no single one is kept, and for the same
    // reason the row claims no class default.
    EXPECT_EQ(inspector_rowfor(two, gensym("fontsize"))->revertcount, 0) << "two objects: nothing to revert";
    EXPECT_EQ(inspector_rowfor(two, gensym("fontsize"))->hasclassdefault, 0);
    // Both inspectors are freed before the patcher whose boxes they look at.
    object_free(patcher2);
    object_free(patcher);
    object_free(p);
}

} // namespace
