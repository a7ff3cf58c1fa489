// What the inspector shows of its rows: a view (Basic, the common tab,
// Recent, All) or a category filters them, the search text filters them
// again, and the rows that pass are grouped into one data view section per
// attribute category. Also the rule that picks the Basic rows, the tab last
// chosen per class and per object, the icons of categories named after an
// SVG file and the category popup of the All tab.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "inspector/inspector_recent.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/graphics/surface.h"
#include "tessel/graphics/svg.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/attribute_access.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

constexpr t_atom_long kBasicTarget = 5;  // rows the Basic view wants at least
constexpr t_atom_long kEnoughBasic = 2;  // more than this many basic rows are enough
constexpr double kPopupAgainMs = 1000;   // a click this soon after the popup closed does not reopen it
constexpr size_t kIconNameSize = 512;


bool endsWithSvg(t_symbol *s) { return s && std::strstr(s->s_name, ".svg") != nullptr; }

std::string withoutSuffix(t_symbol *s) {
    std::string name = s->s_name;
    if (endsWithSvg(s) && name.size() >= 4) name.resize(name.size() - 4);
    return name;
}

// ---- the per-object tab ----

struct t_symobj {
    t_object ob;
    t_symbol *sym;
};

t_class *symobjClass = nullptr;

} // namespace

void symobj_initclass() {
    if (symobjClass) return;
    t_class *c = class_new("symobj", nullptr, nullptr, int32_t(sizeof(t_symobj)), nullptr, 0);
    class_register(gensym("nobox"), c);
    symobjClass = c;
}

namespace {

std::map<t_symbol *, t_symbol *> &tabPerClass() {
    static std::map<t_symbol *, t_symbol *> table;
    return table;
}

std::map<std::string, t_jsurface *> &iconCache() {
    // Kept for the run, the surfaces with it: never destroyed at exit.
    static auto *cache = new std::map<std::string, t_jsurface *>;
    return *cache;
}

// ---- filters ----

bool viewAccepts(t_inspector *x, t_atom_long view, t_attreditor *row) {
    t_object *first = attreditor_firstobject(row);
    switch (view) {
    case kViewBasic: return row->basic;
    case kViewCommon: {
        CommonTabFilter filter = x->controller ? inspectorcontroller_commonfilter(x->controller) : nullptr;
        return filter ? filter(&row->ob) : true;
    }
    case kViewRecent:
        return row->name != gensym("patching_rect") && inspector_isrecent(first, row->name, row->boxattr);
    case kViewAll: return !attr_isparameterhidden(first, row->name);
    default: break;
    }
    if (attr_isparameterhidden(first, row->name)) return false;
    if (x->selectedcategory == gensym("Color")) return attr_getstyle(first, row->name) == gensym("rgba");
    t_symbol *category = attreditor_getcategory(row);
    return category == x->selectedcategory || x->selectedcategory == inspector_alltabname() ||
           x->selectedcategory == objectlist_getclass(x->inspectees);
}

std::string upperAscii(const char *s) {
    std::string out = s;
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

void applyView(t_inspector *x, t_atom_long view) {
    t_jdataview *dv = x->dv;
    if (!dv) return;
    x->view = view;
    jdataview_clear(dv);
    for (auto &[name, category] : *x->categories) {
        category.used = false;
        category.section = nullptr;
    }
    std::vector<t_attreditor *> shown;
    for (auto &[name, row] : *x->rows) {
        row->shown = viewAccepts(x, view, row) && inspector_matchsearch(x, row) ? 1 : 0;
        if (!row->shown) continue;
        shown.push_back(row); // the row table is in name order already
        (*x->categories)[attreditor_getcategory(row)].used = true;
    }
    for (auto &[name, category] : *x->categories) {
        if (!category.used) continue;
        t_jsurface *icon = endsWithSvg(name) ? inspector_getsvgicon(name->s_name) : nullptr;
        category.section = jdataview_section_new(dv, gensym(withoutSuffix(name).c_str()), icon, 1);
    }
    for (t_attreditor *row : shown) {
        auto it = x->categories->find(attreditor_getcategory(row));
        if (it != x->categories->end() && it->second.section) jdataview_section_addrow(dv, it->second.section, row);
    }
    jdataview_resort(dv);
    jdataview_scrolltofirstsection(dv);
}

void openOnlySection(t_inspector *x, t_symbol *, t_atom_long, t_atom *argv) {
    t_jdataview_section *chosen = argv ? static_cast<t_jdataview_section *>(atom_getobj(argv)) : nullptr;
    if (!x->dv || !chosen) return;
    for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i) {
        t_jdataview_section *s = jdataview_getnthsection(x->dv, i);
        jdataview_section_setopen(x->dv, s, s == chosen ? 1 : 0);
    }
    jdataview_scrolltosection(x->dv, chosen);
}

} // namespace

t_symbol *inspector_alltabname() {
    static t_symbol *const all = gensym((std::string(str_tr("All")) + " \xE2\x96\xBE").c_str());
    return all;
}

t_symbol *inspector_tabname(t_atom_long view) {
    switch (view) {
    case kViewBasic: return symbol_tr(gensym("Basic"));
    case kViewCommon: return symbol_tr(gensym("Layout"));
    case kViewRecent: return symbol_tr(gensym("Recent"));
    case kViewAll: return inspector_alltabname();
    default: return nullptr;
    }
}

bool inspector_matchsearch(t_inspector *x, t_attreditor *row) {
    const char *text = x->searchtext ? x->searchtext->s_name : "";
    if (!*text) return true;
    t_symbol *label = attr_getlabel(attreditor_firstobject(row), row->name);
    if (std::strstr(row->name->s_name, text) || std::strstr(label->s_name, text)) return true;
    const std::string upper = upperAscii(text);
    return upperAscii(row->name->s_name).find(upper) != std::string::npos ||
           upperAscii(label->s_name).find(upper) != std::string::npos;
}

void inspector_setsearch(t_inspector *x, t_symbol *text) {
    if (x) x->searchtext = text ? text : gensym("");
}

void inspector_selectview(t_inspector *x, t_atom_long view) {
    if (!x) return;
    if (view < kViewBasic || view > kViewCategory) view = kViewAll;
    applyView(x, view);
    if (view <= kViewAll) inspector_remembertab(x->inspectees, inspector_tabname(view));
}

void inspector_selectcategory(t_inspector *x, t_symbol *category) {
    if (!x || !category) return;
    t_atom_long view = kViewCategory;
    if (category == symbol_tr(gensym("Basic"))) view = kViewBasic;
    else if (category == symbol_tr(gensym("Common"))) view = kViewCommon;
    else if (category == symbol_tr(gensym("Recent"))) view = kViewRecent;
    else if (category == inspector_alltabname()) view = kViewAll;
    if (view == kViewCategory) {
        x->selectedcategory = category;
        applyView(x, kViewCategory);
    } else {
        applyView(x, view);
    }
    inspector_remembertab(x->inspectees, category);
}

void inspector_buildcategories(t_inspector *x) {
    x->categories->clear();
    for (auto &[name, row] : *x->rows) (*x->categories)[attreditor_getcategory(row)];
}

void inspector_markbasic(t_inspector *x) {
    t_atom_long others = 0, basic = 0;
    for (auto &[name, row] : *x->rows) {
        if (!row->boxattr) ++others;
        if (row->basic) ++basic;
    }
    if (basic > kEnoughBasic) return;
    // The row table walks the names in byte order; a row that was basic
    // already counts against the rows wanted too.
    t_atom_long remaining = kBasicTarget - basic;
    for (auto &[name, row] : *x->rows) {
        if (remaining <= 0) break;
        if (row->boxattr) continue;
        if (!row->basic) row->basic = 1;
        --remaining;
    }
    if (others > kEnoughBasic) return;
    for (const char *name : {"hidden", "varname", "annotation", "color"})
        if (t_attreditor *row = inspector_rowfor(x, gensym(name)))
            if (row->boxattr) row->basic = 1;
}

void inspector_remembertab(t_objectlist *inspectees, t_symbol *tab) {
    if (!inspectees || !tab) return;
    if (objectlist_sameclass(inspectees)) tabPerClass()[object_classname(inspectees->objects[0])] = tab;
    if (inspectees->count == 1) {
        symobj_initclass();
        t_object *o = inspectees->objects[0];
        t_symobj *held = nullptr;
        if (object_obex_lookup(o, gensym("inspector_tab"), &held) == KERNEL_ERR_NONE && held &&
            object::isLiveObject(held) && object_class(held) == symobjClass) {
            held->sym = tab;
            return;
        }
        auto *s = static_cast<t_symobj *>(object_alloc(symobjClass));
        if (!s) return;
        s->sym = tab;
        object_obex_store(o, gensym("inspector_tab"), s);
    }
}

t_symbol *inspector_rememberedtab(t_objectlist *inspectees) {
    if (!inspectees || inspectees->count == 0) return nullptr;
    if (inspectees->count == 1 && symobjClass) {
        t_symobj *held = nullptr;
        if (object_obex_lookup(inspectees->objects[0], gensym("inspector_tab"), &held) == KERNEL_ERR_NONE && held &&
            object::isLiveObject(held) && object_class(held) == symobjClass)
            return held->sym;
    }
    if (objectlist_sameclass(inspectees)) {
        auto it = tabPerClass().find(object_classname(inspectees->objects[0]));
        if (it != tabPerClass().end()) return it->second;
    }
    return nullptr;
}

t_jsurface *inspector_getsvgicon(const char *filename) {
    if (!filename || !*filename) return nullptr;
    if (auto it = iconCache().find(filename); it != iconCache().end()) return it->second;
    // The lookup may write the name it found back (up to a full path), so
    // the buffer is a path's size though the icon's name is kept shorter.
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%.*s", int(kIconNameSize - 1), filename);
    // The general lookup brings the name to NFC and asks the container being
    // loaded, then the project in effect, then the search paths: an icon kept
    // beside a project's or a container's patchers is found like any file.
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return nullptr;
    t_jsvg *svg = jsvg_create_from_file(name, path);
    if (!svg) return nullptr;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    t_jsurface *surface = w >= 1 && h >= 1 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, int(w), int(h))
                                           : nullptr;
    if (surface) {
        if (t_jgraphics *g = jgraphics_create(surface)) {
            jsvg_render(svg, g);
            jgraphics_destroy(g);
        }
        iconCache()[filename] = surface;
    }
    jsvg_destroy(svg);
    return surface;
}

void inspector_categorypopup(t_inspector *x, t_object *tabbox, t_symbol *tab, double xoffset) {
    if (!x) return;
    if (!tab) {
        x->popuptime = 0;
        return;
    }
    if (tab != inspector_alltabname()) return;
    const double now = double(gettime());
    if (now - double(x->popuptime) <= kPopupAgainMs) return;
    x->popuptime = 1;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    int32_t item = 1;
    for (auto &[name, category] : *x->categories) {
        category.popupitem = item;
        jpopupmenu_additem(menu, item++, withoutSuffix(name).c_str(), nullptr, 0, 0,
                           endsWithSvg(name) ? inspector_getsvgicon(name->s_name) : nullptr);
    }
    t_rect r{0, 0, 0, 0};
    if (tabbox) object_attr_getdouble_array(tabbox, gensym("patching_rect"), 4, &r.x);
    t_object *view = x->controller ? static_cast<t_object *>(object_method(x->controller, gensym("getview"))) : nullptr;
    t_pt screen{r.x + xoffset, r.y + r.height};
    // The view converts through its typed method: its numbers are doubles in
    // and whole screen pixels out.
    if (view) {
        int32_t sx = 0, sy = 0;
        patcherview_canvas_to_screen(view, screen.x, screen.y, &sx, &sy);
        screen = t_pt{double(sx), double(sy)};
    }
    const int chosen = jpopupmenu_popup(menu, screen, 0);
    jpopupmenu_destroy(menu);
    for (auto &[name, category] : *x->categories) {
        if (category.popupitem != chosen || !category.section) continue;
        t_atom a;
        atom_setobj(&a, category.section);
        defer_low(x, reinterpret_cast<method>(openOnlySection), nullptr, 1, &a);
    }
    x->popuptime = t_atom_long(gettime());
}

} // namespace tessel::inspector
