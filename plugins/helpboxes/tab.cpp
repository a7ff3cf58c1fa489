// "tab": a row of tabs that share the box's width, one of them active. A
// click makes the tab under the pointer the active one ("activetab", its
// name in "activetabname"), which tells the objects attached to the box;
// "int" and "symbol" choose a tab by number or by name the same way. An
// owner may hand the box a callback ("setdragcallback"): a press on the
// tab already active calls it with that tab's name and left edge (so an
// owner can offer a menu under it), the release with no name.
#include <algorithm>
#include <cmath>

#include "help_box.h"

namespace {

constexpr t_atom_long kMostTabs = 64;

// The owner's callback: owner, the tab box, the tab's name (null: the
// press is over), the tab's left edge in the box.
using DragCallback = void (*)(t_object *, t_object *, t_symbol *, double);

struct Tabs {
    t_jbox b;
    t_atom_long ntabs;
    t_atom tabs[kMostTabs];
    t_atom_long activetab;
    t_symbol *activetabname;
    t_atom_long mode, segmented, valign, colorselectedtext;
    t_jrgba tabcolor, htabcolor, textcolor, selectedtextcolor, bordercolor;
    DragCallback dragcallback;
    t_object *dragowner;
    char pressed;
};

t_class *tabsClass = nullptr;

t_symbol *tabName(const Tabs *x, t_atom_long n) {
    if (n < 0 || n >= x->ntabs) return gensym("");
    const t_atom *a = x->tabs + n;
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    return gensym(helpbox::atomsText(1, a).c_str());
}

t_rect boxRect(Tabs *x, t_object *view) {
    t_rect r{0, 0, 0, 0};
    if (view) return helpbox::localBounds(&x->b, view);
    jbox_get_patching_rect(&x->b.b_ob, &r);
    return t_rect{0, 0, r.width, r.height};
}

double tabWidth(Tabs *x, const t_rect &r) { return x->ntabs > 0 ? r.width / double(x->ntabs) : 0; }

// The tab under the point, or -1.
t_atom_long tabAt(Tabs *x, t_object *view, t_pt pt) {
    const t_rect r = boxRect(x, view);
    const double w = tabWidth(x, r);
    if (w <= 0 || pt.x < 0 || pt.y < 0 || pt.x >= r.width || pt.y >= r.height) return -1;
    return std::min<t_atom_long>(x->ntabs - 1, t_atom_long(std::floor(pt.x / w)));
}

void *tabsNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<Tabs>(tabsClass, JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, argc, argv, [](Tabs *x) {
        x->activetabname = gensym("");
        x->segmented = 1;
        x->valign = 1;
        jrgba_set(&x->tabcolor, 0.8, 0.8, 0.8, 1);
        jrgba_set(&x->htabcolor, 0.45, 0.55, 0.7, 1);
        jrgba_set(&x->textcolor, 0.15, 0.15, 0.15, 1);
        jrgba_set(&x->selectedtextcolor, 1, 1, 1, 1);
        jrgba_set(&x->bordercolor, 0.5, 0.5, 0.5, 1);
    });
}

void tabsFree(Tabs *x) { jbox_free(&x->b); }

// The active tab and its name change together, the name first, so that an
// object told of "activetab" reads the name that goes with it.
t_max_err setActivetab(Tabs *x, void *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long n = atom_getlong(av);
    if (x->ntabs <= 0) n = 0;
    else n = std::clamp<t_atom_long>(n, 0, x->ntabs - 1);
    x->activetab = n;
    x->activetabname = tabName(x, n);
    jbox_redraw(&x->b);
    return KERNEL_ERR_NONE;
}

t_max_err setTabs(Tabs *x, void *, t_atom_long ac, t_atom *av) {
    x->ntabs = std::clamp<t_atom_long>(ac, 0, kMostTabs);
    for (t_atom_long i = 0; i < x->ntabs; ++i) x->tabs[i] = av[i];
    if (x->activetab >= x->ntabs) x->activetab = x->ntabs > 0 ? x->ntabs - 1 : 0;
    x->activetabname = tabName(x, x->activetab);
    jbox_redraw(&x->b);
    return KERNEL_ERR_NONE;
}

void choose(Tabs *x, t_atom_long n) {
    if (n < 0 || n >= x->ntabs) return;
    object_attr_setlong(x, gensym("activetab"), n);
}

void tabsInt(Tabs *x, t_atom_long n) { choose(x, n); }

void tabsSymbol(Tabs *x, t_symbol *name) {
    for (t_atom_long i = 0; name && i < x->ntabs; ++i)
        if (tabName(x, i) == name) {
            choose(x, i);
            return;
        }
}

void tabsSetdragcallback(Tabs *x, void *callback, t_object *owner) {
    x->dragcallback = reinterpret_cast<DragCallback>(callback);
    x->dragowner = owner;
}

void tabsPaint(Tabs *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    helpbox::fillRect(g, r, x->tabcolor);
    const double w = tabWidth(x, r);
    if (w <= 0) return;
    if (x->activetab >= 0 && x->activetab < x->ntabs)
        helpbox::fillRect(g, t_rect{w * double(x->activetab), 0, w, r.height}, x->htabcolor);
    if (x->segmented) {
        jgraphics_set_line_width(g, 1);
        jgraphics_set_source_jrgba(g, &x->bordercolor);
        for (t_atom_long i = 1; i < x->ntabs; ++i) {
            const double at = std::floor(w * double(i)) + 0.5;
            jgraphics_move_to(g, at, 4);
            jgraphics_line_to(g, at, r.height - 4);
        }
        jgraphics_stroke(g);
    }
    t_jfont *font = helpbox::boxFont(&x->b);
    if (!font) return;
    for (t_atom_long i = 0; i < x->ntabs; ++i) {
        t_jtextlayout *layout = jtextlayout_create();
        if (!layout) break;
        const double top = x->valign == 1 ? 0 : 2;
        jtextlayout_set(layout, tabName(x, i)->s_name, font, w * double(i) + 2, top, w - 4, r.height - top,
                        JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        const bool selected = i == x->activetab && x->colorselectedtext;
        jtextlayout_settextcolor(layout, selected ? &x->selectedtextcolor : &x->textcolor);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

// A press chooses the tab; a press on the tab already chosen is handed to
// the owner's callback (a second click on a tab may offer its menu).
void tabsMousedown(Tabs *x, t_object *view, t_pt pt, long) {
    const t_atom_long n = tabAt(x, view, pt);
    if (n < 0) return;
    x->pressed = 1;
    const bool again = n == x->activetab;
    choose(x, n);
    if (again && x->dragcallback) {
        const double w = tabWidth(x, boxRect(x, view));
        x->dragcallback(x->dragowner, &x->b.b_ob, tabName(x, n), w * double(n));
    }
}

void tabsMouseup(Tabs *x, t_object *, t_pt, long) {
    if (!x->pressed) return;
    x->pressed = 0;
    if (x->dragcallback) x->dragcallback(x->dragowner, &x->b.b_ob, nullptr, 0);
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("tab", reinterpret_cast<method>(tabsNew), reinterpret_cast<method>(tabsFree),
                           int32_t(sizeof(Tabs)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, reinterpret_cast<method>(tabsPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tabsMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tabsMouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(tabsInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(tabsSymbol), "symbol", ATOMTYPE_SYM, 0);
    class_addmethod(c, reinterpret_cast<method>(tabsSetdragcallback), "setdragcallback", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_array_new("tabs", gensym("atom"), int32_t(kMostTabs), 0, nullptr,
                                           reinterpret_cast<method>(setTabs), int32_t(offsetof(Tabs, ntabs)),
                                           int32_t(offsetof(Tabs, tabs))));
    class_attr_addattr_format(c, "tabs", "label", gensym("symbol"), 0, "s", gensym("Tab Names"));
    helpbox::savedAndPainted(c, "tabs");
    class_addattr(c, attr_offset_new("activetab", gensym("long"), 0, nullptr, reinterpret_cast<method>(setActivetab),
                                     int32_t(offsetof(Tabs, activetab))));
    class_attr_addattr_format(c, "activetab", "label", gensym("symbol"), 0, "s", gensym("Active Tab"));
    class_addattr(c, attr_offset_new("activetabname", gensym("symbol"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,
                                     nullptr, nullptr, int32_t(offsetof(Tabs, activetabname))));
    helpbox::longAttribute(c, "mode", offsetof(Tabs, mode), "Mode");
    helpbox::longAttribute(c, "segmented", offsetof(Tabs, segmented), "Segmented");
    helpbox::longAttribute(c, "valign", offsetof(Tabs, valign), "Vertical Alignment");
    helpbox::longAttribute(c, "colorselectedtext", offsetof(Tabs, colorselectedtext), "Color Selected Text");
    helpbox::colourAttribute(c, "tabcolor", offsetof(Tabs, tabcolor), "Tab Color");
    helpbox::colourAttribute(c, "htabcolor", offsetof(Tabs, htabcolor), "Active Tab Color");
    class_register(gensym("box"), c);
    tabsClass = c;
}
