// "umenu": a pop-up menu of text items. "clear" empties it and "append" adds
// an item: one in parentheses is a heading that cannot be chosen,
// "<separator>" draws a line, and "\-" reads "-". A click shows the items;
// the choice becomes "activeindex", tells the attached objects
// ("modified") and goes out of the outlet as its index.
#include <string>
#include <vector>

#include "help_box.h"

namespace {

// A box holds its list of item strings and the index of the current one. Items are referred to by
// their place in that list, counted from 0, with headings and separators counted too, and -1 means
// no choice. Clicks and incoming numbers both end in activeindex, which the paint method turns
// back into text.
struct UMenu {
    // Must stay the first member, since the host treats a pointer to the object as a pointer to
    // its box header.
    t_jbox b;
    t_outlet *out;
    // Owned by this box: allocated in menuNew, deleted in menuFree.
    std::vector<std::string> *items;
    t_atom_long activeindex;
    t_jrgba textcolor, bgcolor, bordercolor;
};

t_class *menuClass = nullptr;

// The size test keeps front and back off an empty string; "()" already counts as a heading.
bool isHeading(const std::string &item) { return item.size() >= 2 && item.front() == '(' && item.back() == ')'; }
bool isSeparator(const std::string &item) { return item == "<separator>"; }
// Only an item that is exactly "\-" changes; "a\-b" is shown as written.
std::string shownText(const std::string &item) { return item == "\\-" ? "-" : item; }

void *menuNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<UMenu>(menuClass, JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, argc, argv, [](UMenu *x) {
        x->out = outlet_new(x, nullptr);
        x->items = new std::vector<std::string>;
        x->activeindex = -1;
        jrgba_set(&x->textcolor, 0, 0, 0, 1);
        jrgba_set(&x->bgcolor, 0.93, 0.93, 0.93, 1);
        jrgba_set(&x->bordercolor, 0.5, 0.5, 0.5, 1);
    });
}

void menuFree(UMenu *x) {
    delete x->items;
    jbox_free(&x->b);
}

void menuClear(UMenu *x) {
    x->items->clear();
    // The old index would otherwise point into a list that is now empty, or at an unrelated item
    // appended later.
    x->activeindex = -1;
    jbox_redraw(&x->b);
}

void menuAppend(UMenu *x, t_symbol *, t_atom_long ac, t_atom *av) {
    x->items->push_back(helpbox::atomsText(ac, av));
    jbox_redraw(&x->b);
}

// A number from a cord chooses that item without telling anyone.
void menuInt(UMenu *x, t_atom_long n) {
    // With three items 0 to 2 pass; any other number leaves the choice alone and sends nothing
    // out.
    if (n < 0 || n >= t_atom_long(x->items->size())) return;
    x->activeindex = n;
    jbox_redraw(&x->b);
    outlet_int(x->out, n);
}

void menuPaint(UMenu *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    const t_rect r = helpbox::localBounds(&x->b, view);
    helpbox::fillRect(g, r, x->bgcolor);
    helpbox::frameRect(g, r, 1, x->bordercolor);
    // The arrow that says the box opens a menu.
    const double h = r.height, ax = r.width - h * 0.7, ay = h * 0.4;
    // A triangle scaled by the height: a box 100 wide and 20 high gets corners (86, 8), (94, 8)
    // and (90, 13).
    jgraphics_move_to(g, ax, ay);
    jgraphics_line_to(g, ax + h * 0.4, ay);
    jgraphics_line_to(g, ax + h * 0.2, ay + h * 0.25);
    jgraphics_close_path(g);
    jgraphics_set_source_jrgba(g, &x->textcolor);
    jgraphics_fill(g);
    // The activeindex attribute writes the field with no range check, so the index is tested here
    // before it is used.
    if (x->activeindex < 0 || x->activeindex >= t_atom_long(x->items->size())) return;
    t_jfont *font = helpbox::boxFont(&x->b);
    if (!font) return;
    if (t_jtextlayout *layout = jtextlayout_create()) {
        const std::string text = shownText((*x->items)[size_t(x->activeindex)]);
        // The text ends one box height short of the right edge, which keeps it clear of the arrow.
        jtextlayout_set(layout, text.c_str(), font, 4, 0, r.width - h - 4, r.height,
                        JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        jtextlayout_settextcolor(layout, &x->textcolor);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    jfont_destroy(font);
}

void menuMousedown(UMenu *x, t_object *view, t_pt, long) {
    if (x->items->empty()) return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return;
    for (size_t i = 0; i < x->items->size(); ++i) {
        const std::string &item = (*x->items)[i];
        // A separator gets no id but still uses up its index: for "a", "<separator>", "b" the ids
        // are 1 and 3.
        if (isSeparator(item)) jpopupmenu_addseperator(menu);
        else jpopupmenu_additem(menu, int(i + 1), shownText(item).c_str(), nullptr, t_atom_long(i) == x->activeindex,
                                isHeading(item) ? 1 : 0, nullptr);
    }
    // The menu opens at the box's lower left corner, converted from view to screen coordinates.
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    int32_t sx = 0, sy = 0;
    patcherview_canvas_to_screen(view, r.x, r.y + r.height, &sx, &sy);
    const int chosen = jpopupmenu_popup(menu, t_pt{double(sx), double(sy)}, int(x->activeindex + 1));
    jpopupmenu_destroy(menu);
    // Ids are index plus one, so 0 is left to mean that nothing was picked; id 3 becomes index 2.
    if (chosen <= 0 || size_t(chosen) > x->items->size()) return;
    x->activeindex = chosen - 1;
    jbox_redraw(&x->b);
    // Sent after the new index is stored, so an attached object that reads activeindex in response
    // gets the new choice.
    object_notify(x, gensym("modified"), nullptr);
    outlet_int(x->out, x->activeindex);
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("umenu", reinterpret_cast<method>(menuNew), reinterpret_cast<method>(menuFree),
                           int32_t(sizeof(UMenu)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, reinterpret_cast<method>(menuPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(menuMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(menuClear), "clear", 0);
    class_addmethod(c, reinterpret_cast<method>(menuAppend), "append", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(menuInt), "int", ATOMTYPE_LONG, 0);
    // With null accessors the attribute reads and writes the struct field directly, at this
    // offset.
    class_addattr(c, attr_offset_new("activeindex", gensym("long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(UMenu, activeindex))));
    // Makes a change of the attribute repaint the box.
    class_attr_addattr_parse(c, "activeindex", "paint", gensym("long"), 0, "1");
    helpbox::colourAttribute(c, "textcolor", offsetof(UMenu, textcolor), "Text Color");
    helpbox::colourAttribute(c, "bgcolor", offsetof(UMenu, bgcolor), "Background Color");
    helpbox::colourAttribute(c, "bordercolor", offsetof(UMenu, bordercolor), "Border Color");
    class_register(gensym("box"), c);
    menuClass = c;
}
