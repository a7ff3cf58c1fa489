/*
 * Builds what the inspector tests work on, the probe objects, the patchers and the inspector box
 * itself, and reads or edits the rows the box shows. A test makes its probes first, then hands
 * their addresses to makeInspector, which writes them into a box dictionary and creates the box in
 * a patcher of its own. The row and section helpers then walk the box's data view, so they see
 * what the last chosen view left there. The two probe classes are kept in static pointers and live
 * on from test to test, while the objects and patchers are the caller's to free.
 */
#include "inspector_support.h"

#include <cstddef>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_record.h"
#include "support/patcher_json.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::test {

namespace {

// Registers a class on the first request and hands out the same one afterwards. Every name but
// "insp_other" shares one slot, so the first such name to arrive fixes the class for later calls.
t_class *probeClass(const char *name) {
    static t_class *probe = nullptr, *other = nullptr;
    const bool isOther = std::string(name) == "insp_other";
    // A reference, so that the assignment below fills the static pointer and the next call returns
    // early.
    t_class *&c = isOther ? other : probe;
    if (c) return c;
    // Instances are as large as Probe because the attributes below read and write its fields by
    // offset.
    c = class_new(name, nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
    auto add = [&](const char *attr, const char *type, size_t offset) {
        class_addattr(c, attr_offset_new(attr, gensym(type), 0, nullptr, nullptr, int32_t(offset)));
    };
    add("alpha", "long", offsetof(Probe, alpha));
    add("beta", "float64", offsetof(Probe, beta));
    if (isOther) {
        add("solo", "long", offsetof(Probe, solo));
        class_attr_addattr_parse(c, "solo", "unique", gensym("long"), 0, "1");
    } else {
        add("gamma", "symbol", offsetof(Probe, gamma));
        class_addattr(c, attr_offset_array_new("shade", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Probe, shade))));
        class_attr_addattr_parse(c, "shade", "style", gensym("symbol"), 0, "rgba");
        class_attr_addattr_parse(c, "shade", "category", gensym("symbol"), 0, "Color");
        add("order1", "long", offsetof(Probe, order1));
        add("ordernone", "long", offsetof(Probe, ordernone));
        add("orderminus1", "long", offsetof(Probe, orderminus1));
        add("orderminus2", "long", offsetof(Probe, orderminus2));
        for (auto [attr, order] : {std::pair{"order1", "1"}, std::pair{"orderminus1", "-1"},
                                   std::pair{"orderminus2", "-2"}}) {
            class_attr_addattr_parse(c, attr, "order", gensym("long"), 0, order);
            class_attr_addattr_parse(c, attr, "category", gensym("symbol"), 0, "Ordered");
        }
        // Shares the category with the three above but gets no "order", so one section holds rows
        // with order 1, -1 and -2 and a row with none.
        class_attr_addattr_parse(c, "ordernone", "category", gensym("symbol"), 0, "Ordered");
    }
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

Probe *newProbe(const char *cls) {
    auto *p = static_cast<Probe *>(object_alloc(probeClass(cls)));
    // The class is registered without a constructor, so gamma gets a real symbol here before
    // anything reads its name.
    if (p) p->gamma = gensym("g");
    return p;
}

t_inspector *makeInspector(const std::vector<t_object *> &objects, bool boxtarget, t_object **patcher) {
    inspector::inspector_initclass();
    *patcher = patcherOfJsonText(R"({"patcher": {"rect": [0.0, 0.0, 400.0, 300.0], "boxes": [], "lines": []}})");
    // With no patcher there is nothing to free: the caller's pointer is null as well.
    if (!*patcher) return nullptr;
    t_dictionary *box = dictionary_sprintf("@tesselclass inspector @patching_rect 0. 0. 400. 300. @boxtarget %d",
                                           boxtarget ? 1 : 0);
    std::vector<t_atom> who(objects.size());
    // The dictionary carries each object as its address in an integer atom. The box does not get
    // objects made for it, so the caller still frees its own after the patcher.
    for (size_t i = 0; i < objects.size(); ++i) atom_setlong(&who[i], t_atom_long(intptr_t(objects[i])));
    dictionary_appendatoms(box, gensym("inspectees"), t_atom_long(who.size()), who.data());
    // The box description goes under a "box" key, the same nesting the JSON patchers in this file
    // use, and the wrapper is freed only after the box has been made from it.
    t_dictionary *entry = dictionary_new();
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(*patcher, entry);
    object_free(entry);
    return inspector::inspectorOf(made);
}

// Writes the patcher as JSON text. Each text goes in as it stands, without escaping, so it must be
// valid inside a JSON string.
t_object *patcherOfBoxes(const std::vector<std::string> &texts) {
    std::string boxes;
    // One letter and its terminator, stepped once per box, so ids run from "a" to "z" for up to 26
    // texts. The third text, for example, gets id "c" and stands at y 100, after 20 and 60.
    char id[2] = "a";
    double y = 20;
    for (const std::string &t : texts) {
        if (!boxes.empty()) boxes += ", ";
        boxes += std::string(R"({"box": {"id": ")") + id + R"(", "tesselclass": "newobj", "text": ")" + t +
                 R"(", "patching_rect": [20.0, )" + std::to_string(y) + R"(, 60.0, 22.0]}})";
        ++id[0];
        y += 40;
    }
    return patcherOfJsonText(R"({"patcher": {"rect": [0.0, 0.0, 400.0, 300.0], "boxes": [)" + boxes +
                             R"(], "lines": []}})");
}

t_object *boxById(t_object *patcher, const char *id) { return jpatcher_getboxbyid(patcher, gensym(id)); }

std::vector<std::string> shownRows(t_inspector *x) {
    std::vector<std::string> out;
    for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i) {
        t_jdataview_section *s = jdataview_getnthsection(x->dv, i);
        // Rows come back untyped; in an inspector's view they are attribute editors, whose name is
        // the attribute's and not its label.
        for (t_atom_long r = 0, m = jdataview_section_getnumrows(s); r < m; ++r)
            out.emplace_back(static_cast<t_attreditor *>(jdataview_section_getnthrow(s, r))->name->s_name);
    }
    return out;
}

std::vector<std::string> sectionsWithRows(t_inspector *x) {
    std::vector<std::string> out;
    for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i)
        if (jdataview_section_getnumrows(jdataview_getnthsection(x->dv, i)) > 0)
            out.emplace_back(jdataview_section_getname(jdataview_getnthsection(x->dv, i))->s_name);
    return out;
}

void editRow(t_inspector *x, const char *name, const std::vector<std::string> &values) {
    t_attreditor *row = inspector::inspector_rowfor(x, gensym(name));
    // A failed assertion leaves only this helper: the calling test runs on, with no edit sent.
    ASSERT_NE(row, nullptr) << name;
    t_jcolumn *value = jdataview_getnamedcolumn(x->dv, gensym("value"));
    dataview::sendBeginChange(x->dv, value, row);
    for (const std::string &v : values) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Starts from a null pointer each time, so the parser allocates the atoms and they are
        // freed before the next value. One text may give several atoms: "1 0 0 1" sends four.
        atom_setparse(&ac, &av, v.c_str());
        dataview::sendValue(x->dv, value, row, ac, av);
        sysmem_freeptr(av);
    }
    dataview::sendEndChange(x->dv, value, row, false);
}

} // namespace tessel::test
