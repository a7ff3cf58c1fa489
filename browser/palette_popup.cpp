// The palette popup ("palettepopup"): a double-click opens a small window,
// "Palette", of object classes drawn as coloured icons, grouped in up to six
// categories with a tab each, and a hover line naming the class under the
// pointer and the key that places it. Releasing the mouse on an icon asks
// the insertion target to insert that class. The window is a locked patcher
// of ordinary boxes (icons, labels, click areas) that tell the palette what
// happens to them. "webtest" is a box class that does nothing.
//
// The view command "palette" (Window ▸ Palette) opens the application's one
// palette over the classes the runtime knows, inserting into the patcher
// the command came from. Main thread only.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/patcher_services.h"
#include "browser/browser_classes.h"
#include "browser/palette_content.h"
#include "browser/palette_layout.h"
#include "object/liveness.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/keycommand.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::browser {

namespace {
namespace palette_window {

// Runs the palette window over a dictionary of categories. open() builds a patcher, fills it with
// icon boxes and labels, adds click areas when there are several tabs, and places them through
// layout(). From then on the boxes drive it: paletteNotify receives the icons' mouse messages and
// the freeing of window, view and target, and paletteClickscreenMousedown changes the category.
// Icon lists, labels, click areas and tab positions share the category's place in the content as
// their index, so the content must not change under an open window. A null windowview counts as
// closed.
constexpr int kMostCategories = kPaletteMostCategories;
constexpr double kLabelFontSize = 11.6;
// The hover line's labels are one line high (a comment does not size
// itself to its font).
constexpr double kLabelHeight = 20;
// The window's grey: red 89, green 94, blue 100 of 255.
constexpr double kBackground[4] = {0.349020, 0.368627, 0.392157, 1.000000};
// Shown for a class that has no icon file of its own.
constexpr const char kPlaceholderIcon[] = "palette_object.svg";

// What the palette keeps beside its record: the icons of each category.
struct PaletteIcons {
    // Indexed by category. An icon whose box could not be made is left out, so positions here can
    // run lower than those among the class names.
    std::vector<t_object *> lists[kMostCategories];
};

// The record is raw memory from object_alloc, so the vectors and icon lists are held by pointer,
// made in paletteNew and deleted in paletteFree. The boxes belong to the window patcher and are
// only pointed to, which is why forgetWindow drops the pointers and frees nothing.
struct t_palettepopup {
    t_object ob;
    t_object *windowpatcher; // watched for "free"
    t_object *windowview;    // the window patcher's first view; watched for "visible"
    t_object *namelabel, *desclabel;
    t_object *separator, *tabhighlight;
    std::vector<t_object *> *categorylabels;
    std::vector<t_object *> *tabscreens; // only with more than one category
    // Filled by a layout with tabs and read again on a tab change, which moves the highlight but
    // leaves the tabs in place.
    double tabx[kMostCategories], tabwidth[kMostCategories];
    int32_t rows, columns, width, height;
    PaletteIcons *icons;
    t_object *target;          // gets "insertincenter"; watched for "free"
    t_dictionary *categories;  // owned
    int32_t categorycount, current, mosticons;
    // The view command whose check mark follows the window. It stays null for a palette opened by
    // a double-click, and the check mark is then left alone.
    t_symbol *menucommand;
};

t_class *paletteClass = nullptr;
t_class *webtestClass = nullptr;
t_object *sharedPalette = nullptr; // the one the view command opens

t_symbol *sym(const char *s) { return gensym(s); }

const char *fontName() {
    t_symbol *f = preferences_uifontname();
    return f && *f->s_name ? f->s_name : "Lato Regular";
}

void setRect(t_object *box, const PaletteRect &r) {
    // A box that could not be made stays in the record as a null pointer, so the helpers here let
    // null through and callers need not check.
    if (!box) return;
    t_rect rect{r.x, r.y, r.width, r.height};
    jbox_set_patching_rect(box, &rect);
}

void setText(t_object *box, t_symbol *text) {
    if (!box) return;
    t_atom a;
    atom_setsym(&a, text);
    object_method_typed(box, sym("set"), 1, &a, nullptr);
}

void setHidden(t_object *box, bool hidden) {
    if (box) object_attr_setlong(box, sym("hidden"), hidden ? 1 : 0);
}

// A symbol, or a string's text; any other atom gives the empty name.
t_symbol *nameOf(const t_atom *a) {
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    if (atom_gettype(a) == ATOMTYPE_OBJ && atom_getobj(a) && object_classname(atom_getobj(a)) == sym("string"))
        return gensym(string_getptr(static_cast<t_string *>(atom_getobj(a))));
    return gensym("");
}

// The category dictionaries of the content, at most six.
std::vector<t_dictionary *> categoryList(t_palettepopup *x) {
    std::vector<t_dictionary *> out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!x->categories || dictionary_getatoms(x->categories, sym("categories"), &ac, &av) != KERNEL_ERR_NONE)
        return out;
    // Entries that are not dictionaries take no place among the six. makeIcons, makeTabs and
    // layout each call this again and match the results by position, so they depend on the content
    // giving the same list each time.
    for (t_atom_long i = 0; i < ac && int(out.size()) < kMostCategories; ++i) {
        t_object *o = atom_gettype(av + i) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
        if (o && object_classname(o) == sym("dictionary")) out.push_back(reinterpret_cast<t_dictionary *>(o));
    }
    return out;
}

// "color": missing parts are black, opaque.
t_jrgba categoryColour(t_dictionary *d, t_jrgba absent) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Only a missing or empty list gives the caller's fallback. A short one such as 0.5 0.25 gives
    // red 0.5, green 0.25, blue 0 and alpha 1.
    if (dictionary_getatoms(d, sym("color"), &ac, &av) != KERNEL_ERR_NONE || ac <= 0) return absent;
    double v[4] = {0, 0, 0, 1};
    for (t_atom_long i = 0; i < ac && i < 4; ++i) v[i] = atom_getfloat(av + i);
    return {v[0], v[1], v[2], v[3]};
}

std::vector<t_symbol *> classNames(t_dictionary *d) {
    std::vector<t_symbol *> names;
    // The order of the keys is the order of the icons: primary classes fill the first cells and
    // secondary ones follow. A missing key just adds nothing.
    for (const char *key : {"primary_classes", "secondary_classes"}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, sym(key), &ac, &av) != KERNEL_ERR_NONE) continue;
        for (t_atom_long i = 0; i < ac; ++i) names.push_back(nameOf(av + i));
    }
    return names;
}

void sendColours(t_object *icon, const char *selector, const t_jrgba &from, const t_jrgba &to) {
    t_atom a[8];
    // The first four atoms are the colour to be replaced, the last four its replacement.
    const double v[8] = {from.red, from.green, from.blue, from.alpha, to.red, to.green, to.blue, to.alpha};
    for (int i = 0; i < 8; ++i) atom_setfloat(a + i, v[i]);
    object_method_typed(icon, sym(selector), 8, a, nullptr);
}

// A word of a box's attribute text, in quotes when it is empty or holds a
// space.
std::string quoted(const std::string &word) {
    // The text is split into words at spaces, so my object becomes "my object" and an empty name
    // becomes "", which keeps the next attribute from being read as the value.
    return word.empty() || word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
}

// The class's own icon when its file is found, else the palette's
// placeholder, so that every class shows.
std::string iconFile(t_symbol *name) {
    const std::string own = std::string(name->s_name) + ".svg";
    t_jsvg *svg = nullptr;
    // The pointer stays null when no icon was loaded, and that alone selects the placeholder.
    jsvg_load_cached(gensym(own.c_str()), &svg);
    return svg ? own : kPlaceholderIcon;
}

// ---- making the window ----

void makeIcons(t_palettepopup *x) {
    const std::vector<t_dictionary *> cats = categoryList(x);
    x->categorycount = int32_t(cats.size());
    x->current = 0;
    x->mosticons = 0;
    const t_jrgba white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const t_jrgba background{kBackground[0], kBackground[1], kBackground[2], kBackground[3]};
    for (int i = 0; i < x->categorycount; ++i) {
        const t_jrgba colour = categoryColour(cats[size_t(i)], black);
        const std::vector<t_symbol *> names = classNames(cats[size_t(i)]);
        for (t_symbol *name : names) {
            const std::string file = iconFile(name);
            // Icons start one pixel large and out of sight. layout() later moves in those of the
            // current category, so the other categories need no hiding.
            t_object *icon = newobject_sprintf(
                x->windowpatcher, "@tesselclass svgcolor @patching_rect -100 -100 1 1 @filename %s @dataname %s @dataindex %ld",
                quoted(file).c_str(), quoted(name->s_name).c_str(), long(i));
            if (!icon) continue;
            // White ink to the window's grey, black ink to the category's
            // colour, and all of it white under the pointer.
            sendColours(icon, "remap_global", white, background);
            sendColours(icon, "remap_off", black, colour);
            sendColours(icon, "remap_mouseover", black, white);
            // This registration is what brings the icon's mouse messages to paletteNotify.
            object_attach_byptr_register(x, icon, sym("box"));
            x->icons->lists[i].push_back(icon);
        }
        // Counts the class names, not the boxes made, so the window keeps room even for an icon
        // that failed.
        x->mosticons = std::max(x->mosticons, int32_t(names.size()));
    }
}

void makeTabs(t_palettepopup *x) {
    const std::vector<t_dictionary *> cats = categoryList(x);
    for (size_t i = 0; i < cats.size() && int(i) < x->categorycount; ++i) {
        // Without a colour the label is white, while makeIcons falls back to black for the icons.
        const t_jrgba c = categoryColour(cats[i], t_jrgba{1, 1, 1, 1});
        x->categorylabels->push_back(newobject_sprintf(
            x->windowpatcher,
            "@tesselclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s @fontface bold @text \"\" "
            "@textcolor %.2f %.2f %.2f %.2f",
            mayquote(fontName()), c.red, c.green, c.blue, c.alpha));
        if (x->categorycount > 1) {
            t_object *screen = newobject_sprintf(x->windowpatcher, "@tesselclass clickscreen @patching_rect -100 -100 1 1");
            // The listener is the palette itself, whose clickscreen_mousedown method handles the
            // click.
            if (screen) object_attr_setobj(screen, sym("listener"), &x->ob);
            // Pushed even when null, so that position j remains category j for layout() and for
            // the click handler.
            x->tabscreens->push_back(screen);
        }
    }
}

double textWidth(const char *text) {
    // Measures in the same bold face and size as the tab labels, enlarged by the font scale, since
    // the tabs are spaced by these widths. Without a font the width is 0.
    t_jfont *font = jfont_create(fontName(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD,
                                 kLabelFontSize * jgraphics_getfontscale());
    double w = 0;
    if (font) {
        jfont_text_measure(font, text, &w, nullptr);
        jfont_destroy(font);
    }
    return w;
}

void layout(t_palettepopup *x, bool withTabs) {
    const int n = x->categorycount;
    // With several categories the window is sized for the largest one, so a tab change does not
    // resize it.
    const int icons = n == 1 ? int(x->icons->lists[0].size()) : x->mosticons;
    const PaletteGrid grid = paletteGrid(n, icons);
    x->rows = grid.rows;
    x->columns = grid.columns;
    x->width = grid.width;
    x->height = grid.height;
    // Null on the first pass from open(), which only needs the size worked out. The second pass
    // then sizes the real view.
    if (x->windowview) {
        t_rect r{0, 0, 0, 0};
        object_attr_get_rect(x->windowview, sym("rect"), &r);
        r.width = x->width;
        r.height = x->height;
        object_attr_set_rect(x->windowview, sym("rect"), &r);
    }
    if (n > 0)
        for (size_t i = 0; i < x->icons->lists[x->current].size(); ++i)
            setRect(x->icons->lists[x->current][i], paletteIconRect(grid, n, int(i)));
    const double e = paletteHoverLineTop(grid, n);
    setRect(x->separator, {0, e, double(x->width), double(x->height)});
    setRect(x->namelabel, {8, e, 100, kLabelHeight});
    setRect(x->desclabel, {108, e, double(x->width) - 108, kLabelHeight});
    // A tab change passes false: names and tab places are the same as before, so measuring the
    // texts again is skipped.
    if (withTabs) {
        const std::vector<t_dictionary *> cats = categoryList(x);
        std::vector<double> widths;
        for (size_t j = 0; j < x->categorylabels->size() && j < cats.size(); ++j) {
            t_symbol *name = nullptr;
            // A category without a name still adds a width, for the empty text, so widths, labels
            // and tabs stay in step.
            if (dictionary_getsym(cats[j], sym("name"), &name) != KERNEL_ERR_NONE || !name) name = gensym("");
            name = symbol_tr(name);
            setText((*x->categorylabels)[j], name);
            widths.push_back(textWidth(name->s_name));
        }
        const std::vector<PaletteRect> tabs = paletteTabs(grid, widths);
        for (size_t j = 0; j < tabs.size(); ++j) {
            setRect((*x->categorylabels)[j], tabs[j]);
            if (j < x->tabscreens->size()) setRect((*x->tabscreens)[j], tabs[j]);
            // paletteTabs returns one rectangle per width, and there are at most six labels, so j
            // stays inside both arrays.
            x->tabx[j] = tabs[j].x;
            x->tabwidth[j] = tabs[j].width;
        }
    }
    if (n > 1)
        setRect(x->tabhighlight, paletteTabHighlight({x->tabx[x->current], 5, x->tabwidth[x->current], 30}));
}

// Beside the target patcher's window, so that what the palette inserts in
// the middle of its canvas is not hidden under it.
t_pt windowOrigin(t_palettepopup *x) {
    t_pt at{200, 200};
    // The target is only read as a patcher view after its liveness and class are checked.
    // Otherwise the fixed position 200, 200 is used.
    if (!x->target || !object::isLiveObject(x->target) || object_classname(x->target) != sym("patcherview")) return at;
    auto *v = reinterpret_cast<t_patcherview *>(x->target);
    if (!v->patcher) return at;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // The rectangle is x, y, width, height: a window at 100, 50 that is 600 wide puts the palette
    // at 708, 50.
    if (object_attr_getvalueof(v->patcher, sym("rect"), &n, &av) == KERNEL_ERR_NONE && n >= 4)
        at = {atom_getfloat(av) + atom_getfloat(av + 2) + 8, atom_getfloat(av + 1)};
    sysmem_freeptr(av);
    return at;
}

void open(t_palettepopup *x) {
    // An existing window, perhaps hidden, is only shown again, with its icons and current tab as
    // they were.
    if (x->windowview) {
        object_method(x->windowview, sym("vis"));
        if (x->menucommand) jmenu_command_setstate(x->menucommand, 1);
        return;
    }
    // Just a starting rectangle. The real size is known only once the icons exist, and the defrect
    // set further down replaces it.
    const PaletteRect at{200, 200, 600, 400};
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 "
        "@noedit 1",
        at.x, at.y, at.width, at.height, mayquote(symbol_tr(sym("Palette"))->s_name), kBackground[0], kBackground[1],
        kBackground[2], kBackground[3]);
    x->windowpatcher = d ? app::newLockedPatcher(d) : nullptr;
    if (!x->windowpatcher) return;
    // Registered before anything is put in the window, so that its freeing reaches paletteNotify
    // and the box pointers are dropped with it.
    object_attach_byptr_register(x, x->windowpatcher, sym("nobox"));
    // A small window of its own: no menu bar of the application's.
    t_atom w;
    atom_setsym(&w, sym("nomenu"));
    object_method_typed(x->windowpatcher, sym("window"), 1, &w, nullptr);
    atom_setsym(&w, sym("exec"));
    object_method_typed(x->windowpatcher, sym("window"), 1, &w, nullptr);

    const char *font = mayquote(fontName());
    x->namelabel = newobject_sprintf(x->windowpatcher,
                                     "@tesselclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s "
                                     "@fontface bold @text \"\" @textcolor 1 1 1 1",
                                     font);
    x->desclabel = newobject_sprintf(x->windowpatcher,
                                     "@tesselclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s "
                                     "@text \"\" @textcolor 1 1 1 1",
                                     font);
    // The lines are optional. Without this class both pointers stay null and setRect passes over
    // them.
    if (class_findbyname(sym("box"), sym("loom.line"))) {
        x->separator = newobject_sprintf(x->windowpatcher, "@tesselclass loom.line @patching_rect -100 -100 1 1");
        x->tabhighlight = newobject_sprintf(
            x->windowpatcher, "@tesselclass loom.line @patching_rect -100 -100 1 1 @border 2 @linecolor 0.9 0.9 0.9 1.");
    }
    makeIcons(x);
    makeTabs(x);
    // Run before the window is shown, to get the width and height that go into defrect.
    layout(x, true);
    const t_pt origin = windowOrigin(x);
    const double defrect[4] = {origin.x, origin.y, double(x->width), double(x->height)};
    t_atom r[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(r + i, defrect[i]);
    // Has to be set before "vis" for the window to come up at this place and size.
    object_attr_setvalueof(x->windowpatcher, sym("defrect"), 4, r);
    object_method(x->windowpatcher, sym("vis"));
    // The view is looked up only after the window is shown. It is watched so that hiding it clears
    // the menu's check mark.
    x->windowview = app::patcherFirstView(x->windowpatcher);
    if (x->windowview) object_attach_byptr_register(x, x->windowview, sym("nobox"));
    // Repeated now that there is a view, so that its rectangle gets the content size too.
    layout(x, true);
    if (x->menucommand) jmenu_command_setstate(x->menucommand, 1);
}

// ---- messages ----

void *paletteNew() {
    auto *x = static_cast<t_palettepopup *>(object_alloc(paletteClass));
    if (!x) return nullptr;
    x->windowpatcher = x->windowview = x->namelabel = x->desclabel = x->separator = x->tabhighlight = nullptr;
    x->target = nullptr;
    x->categories = nullptr;
    x->categorylabels = new std::vector<t_object *>;
    x->tabscreens = new std::vector<t_object *>;
    x->icons = new PaletteIcons;
    for (int i = 0; i < kMostCategories; ++i) x->tabx[i] = x->tabwidth[i] = 0;
    x->rows = x->columns = x->width = x->height = 0;
    x->categorycount = x->current = x->mosticons = 0;
    x->menucommand = nullptr;
    return x;
}

void forgetWindow(t_palettepopup *x) {
    x->windowpatcher = x->windowview = x->namelabel = x->desclabel = x->separator = x->tabhighlight = nullptr;
    x->categorylabels->clear();
    x->tabscreens->clear();
    for (auto &list : x->icons->lists) list.clear();
}

// A palette freed with its window open takes the window with it.
void paletteFree(t_palettepopup *x) {
    // The palette detaches from target, view and window before the window is freed, so their
    // "free" messages do not come back to a palette that is itself going away.
    if (x->target) object_detach_byptr(x, x->target);
    if (x->windowview) object_detach_byptr(x, x->windowview);
    if (t_object *p = x->windowpatcher) {
        object_detach_byptr(x, p);
        // The box pointers go first, because freeing the patcher frees the boxes they point to.
        forgetWindow(x);
        object_free(p);
    }
    if (x->categories) object_free(x->categories);
    delete x->categorylabels;
    delete x->tabscreens;
    delete x->icons;
    // Keeps theSharedPalette from handing out this freed palette, whoever freed it.
    if (sharedPalette == &x->ob) sharedPalette = nullptr;
}

bool isIcon(t_palettepopup *x, void *sender) {
    for (const auto &list : x->icons->lists)
        for (t_object *icon : list)
            if (icon == sender) return true;
    return false;
}

// The hover line: the class and, when a key places it, that key between
// thin spaces.
void hover(t_palettepopup *x, t_object *icon) {
    // With one category its label stands at the same spot on the hover line as the class name, so
    // it is hidden before the name is written there.
    if (x->categorycount == 1)
        for (t_object *label : *x->categorylabels) setHidden(label, true);
    t_symbol *name = object_attr_getsym(icon, sym("dataname"));
    if (!name) name = gensym("");
    std::string text = name->s_name;
    // A class "foo" placed by the key n reads "foo", two spaces, then n in brackets. Without a key
    // the name stands alone.
    if (t_symbol *key = keycommand_insertobj_lookup(name); key && *key->s_name)
        text += std::string("  (\u2009") + key->s_name + "\u2009)";
    setText(x->namelabel, gensym(text.c_str()));
    setText(x->desclabel, gensym(""));
    // The name takes the room it needs; the description follows it.
    const PaletteGrid grid{x->rows, x->columns, x->width, x->height};
    const double e = paletteHoverLineTop(grid, x->categorycount);
    // A text 130 wide gives the name 138, so the description starts at 146 and gets 94 in a window
    // of 240. It shrinks to 0 and never below.
    const double nameWidth = std::max(100.0, textWidth(text.c_str()) + 8);
    setRect(x->namelabel, {8, e, nameWidth, kLabelHeight});
    setRect(x->desclabel, {8 + nameWidth, e, std::max(0.0, double(x->width) - 8 - nameWidth), kLabelHeight});
}

void unchecked(t_palettepopup *x) {
    if (x->menucommand) jmenu_command_setstate(x->menucommand, 0);
}

t_max_err paletteNotify(t_palettepopup *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == sym("free")) {
        // The window takes its boxes with it, so they are forgotten together. The view has to be
        // detached before forgetWindow clears its pointer.
        if (sender && sender == x->windowpatcher) {
            object_detach_byptr(x, x->windowpatcher);
            if (x->windowview) object_detach_byptr(x, x->windowview);
            forgetWindow(x);
            unchecked(x);
            // Cleared only after the check mark is taken off, which needs the command's name.
            x->menucommand = nullptr;
        } else if (sender && sender == x->target) {
            object_detach_byptr(x, x->target);
            x->target = nullptr;
        } else if (sender && sender == x->windowview) {
            object_detach_byptr(x, x->windowview);
            x->windowview = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    // The view reports every changed attribute, so the name is asked for and only "visible"
    // turning to 0 counts. The window still exists then and open() can show it again.
    if (msg == sym("attr_modified") && sender && sender == x->windowview) {
        t_symbol *name = nullptr;
        if (data) object_method(data, sym("getname"), &name);
        if (name == sym("visible") && !object_attr_getlong(x->windowview, sym("visible"))) unchecked(x);
        return KERNEL_ERR_NONE;
    }
    // From here on only icons matter. Once forgetWindow has emptied the lists, late messages from
    // boxes being freed match nothing.
    if (!sender || !isIcon(x, sender)) return KERNEL_ERR_NONE;
    auto *icon = static_cast<t_object *>(sender);
    if (msg == sym("mouseenter")) {
        hover(x, icon);
    } else if (msg == sym("mouseleave")) {
        setText(x->namelabel, gensym(""));
        setText(x->desclabel, gensym(""));
    } else if (msg == sym("mouseup") && x->target && object::isLiveObject(x->target)) {
        // The class name comes from the icon's "dataname", as set in makeIcons, so no position has
        // to be worked out from the pointer.
        t_symbol *name = object_attr_getsym(icon, sym("dataname"));
        t_atom a;
        atom_setsym(&a, name ? name : gensym(""));
        object_method_typed(x->target, sym("insertincenter"), 1, &a, nullptr);
    }
    return KERNEL_ERR_NONE;
}

void *paletteClickscreenMousedown(t_palettepopup *x, t_object *screen, t_object *, t_pt, long) {
    int j = -1;
    for (size_t i = 0; i < x->tabscreens->size(); ++i)
        if ((*x->tabscreens)[i] == screen) j = int(i);
    // An unknown click area or the tab already shown changes nothing.
    if (j < 0 || j == x->current) return nullptr;
    // The old icons have to be moved out of sight while current still names their list; afterwards
    // layout() touches only the new category's icons.
    for (t_object *icon : x->icons->lists[x->current]) setRect(icon, {-100, -100, 10, 10});
    x->current = j;
    layout(x, false);
    return nullptr;
}

// A palette without content opens with the classes the runtime knows, and
// one without a target inserts into the patcher that holds it.
void *paletteDblclick(t_palettepopup *x) {
    if (!x->windowview) {
        // Content once set is kept for later double-clicks. The view command, in contrast, builds
        // it anew whenever the window is closed.
        if (!x->categories) x->categories = palette_knowncontent();
        t_object *patcher = nullptr;
        // "#P" gives the patcher that holds the palette's box. Its first view becomes the target
        // and is watched, so that the pointer is cleared when the view is freed.
        if (!x->target && object_obex_lookup(&x->ob, sym("#P"), &patcher) == KERNEL_ERR_NONE && patcher)
            if ((x->target = app::patcherFirstView(patcher))) object_attach_byptr_register(x, x->target, sym("nobox"));
    }
    open(x);
    return nullptr;
}

void *webtestNew() { return object_alloc(webtestClass); }
void webtestFree(t_object *) {}
t_max_err webtestNotify(t_object *, t_symbol *, t_symbol *, void *, void *) { return KERNEL_ERR_NONE; }

// ---- the view command ----

t_palettepopup *theSharedPalette() {
    // Made on the first use and again whenever the earlier one is gone.
    if (!sharedPalette || !object::isLiveObject(sharedPalette))
        sharedPalette = static_cast<t_object *>(object_new(sym("box"), sym("palettepopup")));
    return reinterpret_cast<t_palettepopup *>(sharedPalette);
}

t_max_err paletteCommand(t_object *view, t_symbol *name, t_atom_long, t_atom *, t_atom *) {
    t_palettepopup *x = theSharedPalette();
    if (!x) return KERNEL_ERR_GENERIC;
    // Asking again from the same view skips this, so it is not registered twice. An old target is
    // detached before the pointer moves on, as its "free" would no longer match.
    if (x->target != view) {
        if (x->target) object_detach_byptr(x, x->target);
        x->target = view;
        object_attach_byptr_register(x, view, sym("nobox"));
    }
    // Closed, it opens over the classes known now (plug-ins may have come).
    if (!x->windowview) {
        if (x->categories) object_free(x->categories);
        x->categories = palette_knowncontent();
    }
    // Has to be set before open(), which puts the check mark on this name.
    x->menucommand = name;
    open(x);
    return KERNEL_ERR_NONE;
}

t_atom_long paletteEnabled(t_object *, t_symbol *name) {
    auto *x = reinterpret_cast<t_palettepopup *>(sharedPalette);
    // The liveness test comes before any field is read, since the pointer may outlast the palette.
    const bool shown = x && object::isLiveObject(sharedPalette) && x->windowview &&
                       object_attr_getlong(x->windowview, sym("visible"));
    // The menu's question is also used to bring the check mark up to date. The command itself is
    // always enabled.
    jmenu_command_setstate(name, shown ? 1 : 0);
    return 1;
}

void initClasses() {
    if (paletteClass) return;
    t_class *c = class_new("palettepopup", reinterpret_cast<method>(paletteNew), reinterpret_cast<method>(paletteFree),
                           int32_t(sizeof(t_palettepopup)), nullptr, ATOMTYPE_GIMME, 0);
    // These methods are called by the box and notification machinery and not by typed messages,
    // hence ATOMTYPE_CANT.
    class_addmethod(c, reinterpret_cast<method>(paletteDblclick), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(paletteNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(paletteClickscreenMousedown), "clickscreen_mousedown", ATOMTYPE_CANT, 0);
    class_register(sym("box"), c);
    paletteClass = c;

    t_class *w = class_new("webtest", reinterpret_cast<method>(webtestNew), reinterpret_cast<method>(webtestFree),
                           int32_t(sizeof(t_object)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(w, reinterpret_cast<method>(webtestNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(sym("box"), w);
    webtestClass = w;

    // The command is added only when the view class is already registered. A later call returns at
    // the top, so that class has to be set up before this first one.
    if (t_class *views = class_findbyname(sym("nobox"), sym("patcherview")))
        class_addcommand(views, reinterpret_cast<method>(paletteCommand), reinterpret_cast<method>(paletteEnabled),
                         patcherview::viewCommandDispatcher(), "palette");
}

} // namespace palette_window
} // namespace


void palettepopup_initclass() { palette_window::initClasses(); }

} // namespace tessel::browser
