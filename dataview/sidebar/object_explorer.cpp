// The object explorer: its patcher of boxes, their layout, the filter it
// hands the list, what its boxes notify, its commands and preferences.
#include "dataview/sidebar/object_explorer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "app/patcher_services.h"
#include "files/plugin_loading.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "dataview/sidebar/object_data_source.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/dataview/clue.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/desktop.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// Used both for measuring text in textWidth and as the size of the category menu. The boxes repeat
// 11.6 in their attribute strings, so changing one without the other makes the measured widths in
// explorer_layout disagree with the drawn text.
constexpr double kFontSize = 11.6;
// These numbers are stored as the "explorer_tab" preference and compared with viewMode, so
// renumbering them would change what an already saved preference selects.
constexpr t_atom_long kIconsMode = 1, kNamesMode = 2;
// The enablers of the two zoom commands hold the icon width inside this range: at 100 "iconzoomin"
// answers 0, at 25 "iconzoomout" does. The actions themselves only add or subtract one.
constexpr t_atom_long kSmallestIcon = 25, kLargestIcon = 100;
constexpr long kShiftModifier = 2;
// Taken off the list's height and given to the description box in explorer_layout, so the two
// always meet at the same line.
constexpr int kDetailsHeight = 90;

t_class *explorerClass = nullptr;

// The preferences of the class of "tessel".
double windowRect[4] = {100, 100, 450, 450};
// Working copies that the preference getters and setters further down read and write. Commands
// change them directly. explorerNew takes the icon size and view mode from them only once, so
// setting those two later through the preferences leaves an existing explorer as it is.
t_atom_long prefIconWidth = 56, prefIconHeight = 56, prefTab = 1, prefCreateObjectBox = 0, prefHideAfterCreate = 1,
            prefMoveBelowTarget = 1;
uint8_t prefStartup = 0;

// The cast drops the signature, so the compiler no longer checks it. Each function passed here has
// to match what its caller sends, or its arguments arrive garbled.
method explorerFn(auto f) { return reinterpret_cast<method>(f); }
t_symbol *esym(const char *s) { return gensym(s); }

// The object bound to the symbol "tessel", or null while nothing is bound to it. Code that uses
// x->global therefore tests it first.
t_object *globalObject() { return static_cast<t_object *>(static_cast<void *>(esym("tessel")->s_thing)); }

// Measures with the same face and size as the boxes, multiplied by the global font scale. When no
// font can be made the width is 0, and the layout then rests on its fixed paddings alone.
double textWidth(const char *text, bool bold) {
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL,
                              bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL,
                              kFontSize * jgraphics_getfontscale());
    double w = 0, h = 0;
    if (f) {
        jfont_text_measure(f, text, &w, &h);
        jfont_destroy(f);
    }
    return w;
}

// Positions a box in patcher coordinates. Accepting null lets explorer_layout place boxes whose
// class was not available without testing each one; their space simply stays empty.
void place(t_object *box, double x, double y, double w, double h) {
    if (!box) return;
    t_atom av[4];
    atom_setfloat(av, float(x));
    atom_setfloat(av + 1, float(y));
    atom_setfloat(av + 2, float(w));
    atom_setfloat(av + 3, float(h));
    object_attr_setvalueof(box, esym("patching_rect"), 4, av);
}

void setHidden(t_object *box, bool hidden) {
    if (box) object_attr_setlong(box, esym("hidden"), hidden ? 1 : 0);
}

const char *tr(const char *s) { return str_tr(s); }

// A box of a class the loader can make; none (and nothing posted) when no
// plug-in brings the class.
t_object *makeBox(t_object *patcher, const char *classname, const char *attributes) {
    // The availability test comes first so that a missing plug-in gives null here instead of an
    // attempt to create the box. The starting rectangle lies outside the visible area, which keeps
    // the box out of sight until explorer_layout places it.
    if (!patcher || !files::boxClassAvailable(classname)) return nullptr;
    return newobject_sprintf(patcher, "@tesselclass %s @patching_rect -100 -100 1 1 %s", classname, attributes);
}

void attach(t_explorer *x, t_object *box) {
    if (box) object_attach_byptr_register(x, box, esym("box"));
}

// The view's rectangle once there is a view, before that the patcher's own, and all zeros when
// neither exists. explorerNotify relies on the zero width to avoid storing an empty rectangle.
t_rect viewRect(t_explorer *x) {
    t_rect r{0, 0, 0, 0};
    if (x->view) object_attr_get_rect(x->view, esym("rect"), &r);
    else if (x->patcher) object_attr_get_rect(x->patcher, esym("rect"), &r);
    return r;
}

// Turns an empty selection into null, so callers need a single test for "nothing selected",
// whether there is no list or the list answers an empty name.
t_symbol *selectedName(t_explorer *x) {
    if (!x->listBox) return nullptr;
    t_symbol *s = object_attr_getsym(x->listBox, esym("selectedname"));
    return s && *s->s_name ? s : nullptr;
}

t_object *makePatcher() {
    const double *r = windowRect;
    const double fallback[4] = {200, 200, 600, 400};
    // A stored width of 0 counts as no usable rectangle, and all four numbers are then replaced
    // together. With {0, 0, 0, 0} in the preference the window opens at 200, 200 with a size of
    // 600 by 400.
    if (r[2] == 0) r = fallback;
    const double grey = 232.0 / 255.0;
    return app::newLockedPatcher(dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f "
                                                    "%.6f @presentation 0 @toolbarid explorerwindow",
                                                    r[0], r[1], r[2], r[3], mayquote(tr("Object Explorer")), grey,
                                                    grey, grey, 1.0),
                                 false);
}

// The patcher's window is sent the words as a "window" message.
void windowMessage(t_object *patcher, std::initializer_list<const char *> words) {
    t_atom av[8];
    int16_t ac = 0;
    for (const char *w : words) {
        // The atom array holds eight, and further words are dropped.
        if (ac == 8) break;
        char *end = nullptr;
        const long n = std::strtol(w, &end, 10);
        // A word becomes a number only if strtol consumed all of it and it was not empty.
        // {"constraincontent", "300", "280", "3000", "3000"} thus becomes one symbol and four
        // integers, while "float" stays a symbol.
        if (end && *end == 0 && end != w)
            atom_setlong(av + ac++, n);
        else
            atom_setsym(av + ac++, gensym(w));
    }
    object_method_typed(patcher, esym("window"), ac, av, nullptr);
}

// Makes the fixed boxes but not the list, which setViewMode creates because its class depends on
// the mode. Some pointers may stay null. Only boxes whose notifications explorerNotify handles are
// attached; the labels and lines are not.
void makeBoxes(t_explorer *x) {
    t_object *p = x->patcher;
    char attrs[512];
    std::snprintf(attrs, sizeof attrs, "@fontsize 11.6 @fontname Arial @fontface 1 @text %s", mayquote(tr("Category")));
    x->categoryLabel = makeBox(p, "comment", attrs);
    x->countLabel = makeBox(p, "comment", "@fontsize 11.6 @fontname Arial @fontface 1 @text items");
    std::snprintf(attrs, sizeof attrs, "@text \"\xE2\x96\xBC\" @fontname Arial @annotation %s",
                  mayquote(tr("Click to show a menu of object categories")));
    x->menuButton = makeBox(p, "textbutton", attrs);
    std::snprintf(attrs, sizeof attrs, "@deboss 1 @indent 3 @fontname Arial @fontsize 11.6 @emptytext %s",
                  mayquote(tr("Filter")));
    x->searchField = makeBox(p, "searchentry", attrs);
    std::snprintf(attrs, sizeof attrs, "@fontsize 11.6 @fontname Arial @fontface 1 @text %s", mayquote(tr("Show")));
    x->showLabel = makeBox(p, "comment", attrs);
    for (int i = 0; i < kCategoryCount; ++i) {
        std::string name = explorer_categoryname(i)->s_name;
        if (i == kPatchersCategory) name += " \xE2\x96\xBC";
        // Quoted by hand so that a name with a space stays one attribute value. The "Patchers"
        // button always has one, because of the arrow appended above.
        const std::string quoted = "\"" + name + "\"";
        std::snprintf(attrs, sizeof attrs,
                      "@mode 1 @border 0 @fontsize 11.6 @fontname Arial @fontface 1 @text %s @texton %s "
                      "@textcolor 0.35 0.35 0.35 1 @annotation %s",
                      quoted.c_str(), quoted.c_str(), mayquote(tr("Show objects matching description")));
        x->buttons[size_t(i)] = makeBox(p, "textbutton", attrs);
    }
    for (t_object *&line : x->lines) line = makeBox(p, "loom.line", "");
    x->descriptionBox = makeBox(p, "markup", "@fontsize 11.6 @border 8 @fontname Arial @bgcolor 0.87 0.894 0.917 1");
    // The flag belongs to the box, not to the explorer: a rebuilt patcher has a new description
    // box that must be prepared again.
    x->descriptionReady = 0;
    attach(x, x->menuButton);
    attach(x, x->searchField);
    for (t_object *b : x->buttons) attach(x, b);
}

void describe(t_explorer *x, t_symbol *name, t_symbol *role);

// Switches between the two list classes by deleting the old list box and making another. A new
// list is empty, so callers run explorer_filter afterwards. With the mode unchanged the list is
// kept, but its scroll position is still set and the default description shown again.
void setViewMode(t_explorer *x, t_atom_long mode, double scroll) {
    if (mode != x->viewMode && x->listBox) {
        // Detached before it is deleted, so that the explorer is no longer registered for notices
        // from a box that is going away.
        object_detach_byptr(x, x->listBox);
        jpatcher_deleteobj(x->patcher, x->listBox);
        x->listBox = nullptr;
    }
    if (!x->listBox && x->patcher) {
        char text[256];
        if (mode == kIconsMode) {
            // Uses the created size, which applyIconSize keeps equal to the current one. Without
            // that, going to names and back would bring the icons back at their former size.
            std::snprintf(text, sizeof text, "@tesselclass iconpalette @patching_rect 0 0 100 100 @xsize %d @ysize %d "
                          "@fontname Arial", int(x->createdIconWidth), int(x->createdIconHeight));
            x->listBox = newobject_sprintf(x->patcher, "%s", text);
        } else if (mode == kNamesMode && files::boxClassAvailable("obc")) {
            x->listBox = newobject_sprintf(x->patcher, "@tesselclass obc @patching_rect 0 0 100 100 @fontname Arial");
        }
    }
    if (x->listBox) {
        object_attach_byptr_register(x, x->listBox, esym("box"));
        explorer_layout(x);
        object_attr_setfloat(x->listBox, esym("scrollpos"), scroll);
        describe(x, nullptr, nullptr);
    }
    // Stored even if no list could be made, for instance when the names list's class is missing.
    // listBox is then null, and the code that uses the list tests for that.
    x->viewMode = mode;
    prefTab = mode;
}

// Packs four characters with the first in the highest byte, so "JSON" gives 0x4A534F4E. The array
// type admits only literals of exactly four characters plus the terminator, and the uint8_t casts
// keep a character above 127 from spreading its sign into the higher bytes.
constexpr t_fourcc fourcc(const char (&c)[5]) {
    return (t_fourcc(uint8_t(c[0])) << 24) | (t_fourcc(uint8_t(c[1])) << 16) | (t_fourcc(uint8_t(c[2])) << 8) |
           t_fourcc(uint8_t(c[3]));
}

// The description box hears its links' clicks through the explorer and
// knows the "o" and "m" elements; a box without those parts is left as it is.
void prepareDescription(t_explorer *x) {
    t_object *d = x->descriptionBox;
    if (x->descriptionReady || !d) return;
    // Set before the work, so this runs once per box even if the box lacks the attributes or the
    // method asked for below.
    x->descriptionReady = 1;
    if (object_attr_get(d, esym("listener"))) object_attr_setobj(d, esym("listener"), &x->ob);
    if (object_attr_get(d, esym("listenermessage"))) object_attr_setsym(d, esym("listenermessage"), esym("linkaction"));
    if (!zgetfn(d, esym("define_element"))) return;
    for (const char *element : {"o \"object %s\" 1 0 0 1", "m \"message %s\" 0 0 1 0"}) {
        // atom_setparse allocates the array because it is handed a null pointer and a zero count.
        // The array is this function's to free on each pass of the loop.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (atom_setparse(&ac, &av, element) == KERNEL_ERR_NONE && av)
            object_method_typed(d, esym("define_element"), ac, av, nullptr);
        sysmem_freeptr(av);
    }
}

// The digest the object data keeps for "newobj" under "Basic", or null.
t_symbol *newobjDigest() {
    if (!objectDataSource().filter) return nullptr;
    // The source calls this back for its items and keeps those answered non-zero. It captures
    // nothing, which is what lets the unary plus turn it into a plain function pointer.
    auto onlyNewobj = +[](void *, t_symbol *name, t_symbol *, t_atom_long) -> t_atom_long {
        return name == gensym("newobj") ? 1 : 0;
    };
    for (const ObjectDataCategory &c : objectDataSource().filter(onlyNewobj, nullptr, 0, 0, nullptr))
        if (c.name == gensym("Basic"))
            for (const ObjectDataItem &i : c.items)
                if (i.name == gensym("newobj") && i.digest && *i.digest->s_name) return i.digest;
    return nullptr;
}

// The description of the file-type row whose suffix the file name ends in.
std::string kindOfFile(const char *file) {
    // Only the last dot counts: "a.b.json" is looked up as ".json". A name without a dot, or with
    // a suffix no file type claims, gives an empty string.
    const char *dot = std::strrchr(file, '.');
    if (!dot) return {};
    t_symbol *suffix = gensym(dot);
    const t_fourcc type = fileformat_typeforsuffixsym(suffix);
    if (!type) return {};
    t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES] = {}, *descriptions[FILEFORMAT_MAX_SUFFIXES] = {};
    const int32_t n = fileformat_suffixesfortype(type, suffixes, descriptions);
    // One type can have several suffixes, each with its own description, so the row is chosen by
    // suffix and not by type. Comparing pointers is enough because equal strings share one symbol.
    for (int32_t i = 0; i < n && i < FILEFORMAT_MAX_SUFFIXES; ++i)
        if (suffixes[i] == suffix && descriptions[i]) return descriptions[i]->s_name;
    return {};
}

// Fills the description box in one of three ways: the default clue text when name is null, the
// digest for "newobj" listed as an object, and for other names the kind and location of a file
// found under that name. A name without such a file shows just itself. The text is built with
// snprintf, which cuts what exceeds the buffer.
void describe(t_explorer *x, t_symbol *name, t_symbol *role) {
    t_object *d = x->descriptionBox;
    if (!d) {
        object_warn(&x->ob, "method %s called on invalid object", "set");
        return;
    }
    // Sent without arguments before the new text goes in through "prepend2" at the end, so that
    // the old description does not remain below the new one.
    object_method(d, esym("set"));
    prepareDescription(x);
    std::string text;
    char line[MAX_PATH_CHARS * 2 + 256];
    if (!name) {
        t_symbol *head = nullptr, *body = nullptr;
        if (jclue_lookup(esym("explorer"), esym("default"), &head, &body) && head && body)
            std::snprintf(line, sizeof line, "<b>%s</b><br /><br />%s", head->s_name, body->s_name);
        else
            std::snprintf(line, sizeof line, "<b>object explorer</b>");
        text = line;
    } else if (role == esym("object") && name == esym("newobj")) {
        if (t_symbol *digest = newobjDigest())
            std::snprintf(line, sizeof line, "<b>%s</b><br /><br />%s", name->s_name, digest->s_name);
        else
            std::snprintf(line, sizeof line, "<b>%s</b><br /><br />", name->s_name);
        text = line;
    } else {
        static const t_fourcc types[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"), fourcc("tPrj"),
                                         fourcc("tZip"), fourcc("tLsn"), fourcc("tPak"), fourcc("atsd")};
        // The search takes a writable buffer and may change the name in it to that of the file
        // found. The symbol's own string is shared by everyone using the symbol and must not be
        // altered, hence the copy.
        char file[MAX_PATH_CHARS] = {};
        std::snprintf(file, sizeof file, "%s", name->s_name);
        t_pathid path = 0;
        t_fourcc type = 0;
        char full[MAX_PATH_CHARS] = {};
        // Both calls answer 0 on success. The order matters, since the second needs the folder id
        // and the file name that the first one fills in.
        if (locatefile_extended(file, &path, &type, types, int16_t(std::size(types))) == 0 &&
            path_topathname(path, file, full) == 0) {
            std::snprintf(line, sizeof line, "<b>%s</b><br /><br />%s:%s<br />%s:%s", name->s_name, tr("Kind"),
                          kindOfFile(file).c_str(), tr("Location"), full);
        } else {
            std::snprintf(line, sizeof line, "<b>%s</b><br /><br />", name->s_name);
        }
        text = line;
    }
    object_method(d, esym("prepend2"), text.c_str());
}

// Does nothing in a sidebar, where the explorer has no window of its own to hide, or when the
// preference is off. The close is deferred because this can be reached from a notification of one
// of the explorer's boxes, and closing at once could free that box while it is still sending.
void closeLater(t_explorer *x) {
    if (x->ownerPatcherView || !prefHideAfterCreate || !x->view) return;
    defer_low(x->view, explorerFn(+[](t_object *view, t_symbol *, long, t_atom *) { object_method(view, gensym("close")); }),
              nullptr, 0, nullptr);
}

void makeOne(t_explorer *x);

// ---- notifications ----

int buttonIndex(t_explorer *x, void *sender) {
    for (int i = 0; i < kCategoryCount; ++i)
        if (x->buttons[size_t(i)] && x->buttons[size_t(i)] == sender) return i;
    return -1;
}

t_max_err explorerNotify(t_explorer *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == esym("free")) {
        // The boxes go with their patcher, so their pointers are cleared here and explorer_show
        // later builds a new set. The explorer object and its chosen categories survive; the
        // search text is emptied because the next search field starts without text.
        if (sender == x->patcher) {
            t_rect r = viewRect(x);
            // The rectangle is read while the view and patcher pointers are still set, so the next
            // window can open in the same place. The test keeps the earlier rectangle if no size
            // could be read.
            if (r.width > 0) windowRect[0] = r.x, windowRect[1] = r.y, windowRect[2] = r.width, windowRect[3] = r.height;
            object_detach_byptr(x, x->patcher);
            x->patcher = x->view = nullptr;
            x->categoryLabel = x->countLabel = x->showLabel = x->menuButton = x->searchField = x->listBox =
                x->descriptionBox = nullptr;
            x->lines.fill(nullptr);
            x->buttons.fill(nullptr);
            if (x->targetView) object_attr_setobj(x->targetView, esym("explorertarget"), nullptr);
            x->targetView = nullptr;
            x->targetX = x->targetY = 0;
            x->filter->searchText = gensym("");
        } else if (sender == x->targetView) {
            x->targetView = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == esym("attr_modified")) {
        // The attribute answers its name.
        auto *name = data ? static_cast<t_symbol *>(object_method(data, esym("getname"))) : nullptr;
        // Moving or resizing the view both remembers the new rectangle for the preference and lays
        // the boxes out again, as their positions depend on its width and height.
        if (sender == x->view && name == esym("rect")) {
            t_rect r = viewRect(x);
            windowRect[0] = r.x, windowRect[1] = r.y, windowRect[2] = r.width, windowRect[3] = r.height;
            explorer_layout(x);
        } else if (sender == x->listBox && name == esym("selectedname")) {
            describe(x, selectedName(x), object_attr_getsym(x->listBox, esym("dragrole")));
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == esym("searchtext") && sender == x->searchField) {
        x->filter->searchText = static_cast<t_symbol *>(data);
        explorer_filter(x);
    } else if (msg == esym("fakedrag") && sender) {
        // The target is looked up at the time of the drop rather than remembered, so the object
        // goes to the patcher that is in front now.
        if (t_object *target = explorer_targetview(x); target && data)
            object_method(target, esym("dragincenter"), data);
    } else if (msg == esym("mouseup") && !x->kindMenuShowing) {
        x->kindHoldPending = 0;
        const int i = buttonIndex(x, sender);
        if (i >= 0) {
            // A plain click selects one category alone, a click with Shift adds it to those
            // already on. With category 1 on, clicking 2 leaves only 2, while Shift-clicking 2
            // leaves both.
            explorer_setcategory(x, i, !(jkeyboard_getcurrentmodifiers() & kShiftModifier));
            // The buttons are toggles that also react to the click themselves. Writing their state
            // after the event lets the filter's state have the last word. The list is filtered at
            // once, since it reads that state and not the buttons.
            defer_low(x, explorerFn(+[](t_explorer *e, t_symbol *, long, t_atom *) { explorer_applycategories(e); }), nullptr,
                      0, nullptr);
            explorer_filter(x);
        }
    } else if (msg == esym("mousedown") && sender && sender == x->menuButton) {
        explorer_categorymenu(x);
    } else if (msg == esym("action") && data == esym("makeone")) {
        makeOne(x);
    } else if (msg == esym("dragobjectcreated")) {
        closeLater(x);
    } else if (msg == esym("iconaltclicked")) {
        auto *name = static_cast<t_symbol *>(data);
        error("no help file found for %s", name ? name->s_name : "");
    } else if (msg == esym("countchanged")) {
        explorer_updatecount(x);
    }
    return KERNEL_ERR_NONE;
}

// ---- commands ----

bool canMakeOne(t_explorer *x) {
    if (!selectedName(x)) return false;
    t_object *view = explorer_targetview(x);
    if (!view || object_attr_getlong(view, esym("locked")) != 0) return false;
    t_object *patcher = patcherview_get_patcher(view);
    return patcher && !jpatcher_get_noedit(patcher);
}

void makeOne(t_explorer *x) {
    if (!canMakeOne(x)) return;
    explorer_insertincenter(x, selectedName(x));
    closeLater(x);
}

// Keeps three places in step: the size a future list is created with, the preference, and the list
// that exists now. In names mode the list gets the attributes too.
void applyIconSize(t_explorer *x) {
    x->createdIconWidth = x->iconWidth;
    x->createdIconHeight = x->iconHeight;
    prefIconWidth = x->iconWidth;
    prefIconHeight = x->iconHeight;
    if (x->listBox) {
        object_attr_setlong(x->listBox, esym("xsize"), x->iconWidth);
        object_attr_setlong(x->listBox, esym("ysize"), x->iconHeight);
    }
}

struct Command {
    const char *name;
    void (*action)(t_explorer *);
    // One answer carries both bits: 3 is enabled and ticked, 2 is ticked but greyed out.
    // commandEnabler splits it for the menu.
    t_atom_long (*enabled)(t_explorer *); // bit 1 enabled, bit 2 ticked
};

constexpr t_atom_long kOn = 1, kTicked = 2;

// Each row is registered by name in explorer_initclass and found again by commandNamed, so a new
// command needs only a new row here.
const Command kCommands[] = {
    {"showdetails",
     [](t_explorer *x) {
         x->showDetails = !x->showDetails;
         explorer_layout(x);
     },
     [](t_explorer *x) { return kOn | (x->showDetails ? kTicked : 0); }},
    {"makeone", makeOne, [](t_explorer *x) { return canMakeOne(x) ? kOn : 0; }},
    {"help",
     [](t_explorer *x) {
         if (t_symbol *s = selectedName(x)) classname_openhelp(s->s_name);
     },
     [](t_explorer *x) { return selectedName(x) ? kOn : 0; }},
    {"reference",
     [](t_explorer *x) {
         if (t_symbol *s = selectedName(x)) classname_openrefpage(s->s_name);
     },
     [](t_explorer *x) { return selectedName(x) ? kOn : 0; }},
    {"viewbyicon",
     [](t_explorer *x) {
         // Leaving early matters: setViewMode with the current mode would still reset the scroll
         // position and the description.
         if (x->viewMode == kIconsMode) return;
         setViewMode(x, kIconsMode, 0);
         explorer_filter(x);
     },
     [](t_explorer *x) { return kOn | (x->viewMode == kIconsMode ? kTicked : 0); }},
    {"viewbyname",
     [](t_explorer *x) {
         if (x->viewMode == kNamesMode) return;
         setViewMode(x, kNamesMode, 0);
         explorer_filter(x);
     },
     [](t_explorer *x) { return kOn | (x->viewMode == kNamesMode ? kTicked : 0); }},
    {"iconzoomin",
     [](t_explorer *x) {
         ++x->iconWidth, ++x->iconHeight;
         applyIconSize(x);
     },
     [](t_explorer *x) { return x->viewMode == kIconsMode && x->iconWidth < kLargestIcon ? kOn : 0; }},
    {"iconzoomout",
     [](t_explorer *x) {
         --x->iconWidth, --x->iconHeight;
         applyIconSize(x);
     },
     [](t_explorer *x) { return x->viewMode == kIconsMode && x->iconWidth > kSmallestIcon ? kOn : 0; }},
    {"explorer_option_createobjectbox", [](t_explorer *) { prefCreateObjectBox = !prefCreateObjectBox; },
     [](t_explorer *) { return kOn | (prefCreateObjectBox ? kTicked : 0); }},
    {"explorer_option_hideaftercreate", [](t_explorer *) { prefHideAfterCreate = !prefHideAfterCreate; },
     [](t_explorer *x) { return (x->ownerPatcherView ? 0 : kOn) | (prefHideAfterCreate ? kTicked : 0); }},
    {"explorer_option_movebelowtarget", [](t_explorer *) { prefMoveBelowTarget = !prefMoveBelowTarget; },
     [](t_explorer *x) { return (x->ownerPatcherView ? 0 : kOn) | (prefMoveBelowTarget ? kTicked : 0); }},
    {"explorer_option_listexamples",
     [](t_explorer *x) {
         // Changing the preference alone does not touch the list, so it is filtered again to add
         // or remove the example patchers straight away.
         explorer_setlistexamples(!explorer_listexamples());
         explorer_filter(x);
     },
     [](t_explorer *) { return kOn | (explorer_listexamples() ? kTicked : 0); }},
};

const Command *commandNamed(t_symbol *s) {
    for (const Command &c : kCommands)
        if (s == gensym(c.name)) return &c;
    return nullptr;
}

t_max_err commandAction(t_explorer *x, t_symbol *s, t_atom_long, t_atom *, t_atom *) {
    if (const Command *c = commandNamed(s)) c->action(x);
    return KERNEL_ERR_NONE;
}

// Has a side effect besides its answer: it sets the menu's tick mark for the command. The returned
// value holds only the enabled bit, and a name not in the table gives 0.
t_atom_long commandEnabler(t_explorer *x, t_symbol *s) {
    const Command *c = commandNamed(s);
    if (!c) return 0;
    const t_atom_long state = c->enabled(x);
    jmenu_command_setstate(s, (state & kTicked) ? 1 : 0);
    return state & kOn;
}

// The view hands its owner a 32-bit flag for "handled".
t_atom_long explorerUpdateCommand(t_explorer *x, t_symbol *s, int32_t *handled) {
    // Set for each command asked about, including names the table does not have; for those the
    // answer is 0, which means disabled.
    if (handled) *handled = 1;
    return commandEnabler(x, s);
}

void *explorerNew() {
    auto *x = static_cast<t_explorer *>(object_alloc(explorerClass));
    if (!x) return nullptr;
    x->patcher = x->view = x->categoryLabel = x->countLabel = x->showLabel = x->menuButton = x->searchField =
        x->listBox = x->descriptionBox = x->ownerPatcherView = x->targetView = x->currentKind = nullptr;
    x->lines.fill(nullptr);
    x->buttons.fill(nullptr);
    x->global = globalObject();
    if (x->global) object_attach_byptr_register(x, x->global, esym("nobox"));
    // A stored 0 stands for no choice and falls back to icons. Other values are taken as they are.
    x->viewMode = prefTab ? prefTab : kIconsMode;
    x->iconWidth = x->createdIconWidth = prefIconWidth;
    x->iconHeight = x->createdIconHeight = prefIconHeight;
    x->showDetails = 1;
    x->descriptionReady = 0;
    // Owned by the explorer and freed in explorerFree. It starts with only "All" on and outlives
    // the patcher, so closing and reopening the window keeps the categories.
    x->filter = new ExplorerFilterState();
    x->currentKindLabel = nullptr;
    x->kindMenuShowing = x->kindHoldPending = x->categoryMenuShowing = 0;
    x->targetX = x->targetY = 0;
    return x;
}

// The explorer lives for the run; freed (a test's), it lets go of what it
// owns.
void explorerFree(t_explorer *x) {
    if (x->global) object_detach_byptr(x, x->global);
    delete x->filter;
    x->filter = nullptr;
}

void *explorerShowMethod(t_explorer *x, t_atom_long inSidebar) { return explorer_show(x, inSidebar); }

void *explorerSetTarget(t_explorer *x, t_object *view, double *point) {
    // The point may be null. Both coordinates are then 0, which explorer_placebelowtarget takes as
    // having no place to go to.
    explorer_settarget(x, view, point ? point[0] : 0, point ? point[1] : 0);
    return nullptr;
}

void *explorerLinkAction(t_explorer *, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *word = argc >= 1 ? atom_getsym(argv) : gensym("");
    if (word != gensym("link")) return nullptr;
    // The class is looked up at each click, so nothing happens if it has not been registered. Its
    // "showdoc" is called with a null object, and the leading word "link" is passed as the message
    // while the remaining atoms become its arguments.
    t_class *c = class_findbyname(esym("nobox"), esym("refbarwindow"));
    method m = c ? class_method(c, esym("showdoc")) : nullptr;
    if (m) reinterpret_cast<void (*)(void *, t_symbol *, t_atom_long, t_atom *)>(m)(nullptr, word, argc - 1, argv + 1);
    return nullptr;
}

t_max_err rectGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    // The usual getter contract: atoms supplied by the caller are filled in if there is room for
    // four, otherwise a new array is allocated and handed over.
    if (!*av || *ac < 4) {
        *av = static_cast<t_atom *>(static_cast<void *>(sysmem_newptr(sizeof(t_atom) * 4)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 4;
    // The conversion drops fractions, so 100.7 is reported as 100.
    for (int i = 0; i < 4; ++i) atom_setlong(*av + i, t_atom_long(windowRect[i]));
    return KERNEL_ERR_NONE;
}

t_max_err rectSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    // Fewer than four atoms change only the leading numbers and leave the rest as they were; extra
    // atoms are ignored.
    for (int i = 0; i < 4 && i < ac; ++i) windowRect[i] = atom_getfloat(av + i);
    return KERNEL_ERR_NONE;
}

// The preference callbacks receive nothing that says which variable is meant, so the variable is a
// template argument and each preference gets its own pair of functions.
template <t_atom_long *Value, bool Option>
t_max_err longGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    if (!*av || *ac < 1) {
        *av = static_cast<t_atom *>(static_cast<void *>(sysmem_newptr(sizeof(t_atom))));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setlong(*av, *Value);
    return KERNEL_ERR_NONE;
}

template <t_atom_long *Value, bool Option>
t_max_err longSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    // An on/off preference is reduced to 0 or 1: the atom 5 stores 1 when Option is true and 5
    // when it is false. An empty list leaves the value alone.
    if (ac >= 1) *Value = Option ? (atom_getlong(av) != 0) : atom_getlong(av);
    return KERNEL_ERR_NONE;
}

// The flag itself is kept with the filter. This copy exists because longGet needs the address of a
// static variable, and it is refreshed before each read.
t_atom_long listExamplesValue = 0;
t_max_err listExamplesGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    listExamplesValue = explorer_listexamples() ? 1 : 0;
    return longGet<&listExamplesValue, true>(nullptr, nullptr, ac, av);
}
t_max_err listExamplesSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac >= 1) explorer_setlistexamples(atom_getlong(av) != 0);
    return KERNEL_ERR_NONE;
}

void definePreferences() {
    constexpr int32_t flags = PREFERENCE_INVISIBLE;
    preferences_define("explorer_rect", "atom", "Explorer Window Location", "rect", "Explorer", 0, explorerFn(rectGet),
                       explorerFn(rectSet), flags);
    // Defined apart from the table below because it is a byte given by address, without a getter
    // or setter.
    preferences_defineoption("explorer_startup", "Explorer Window at Startup", "Explorer", &prefStartup, nullptr,
                             flags);
    struct Long {
        const char *name, *label;
        method get, set;
    } longs[] = {
        {"explorer_iconwidth", "Explorer Icon Width", explorerFn(longGet<&prefIconWidth, false>),
         explorerFn(longSet<&prefIconWidth, false>)},
        {"explorer_iconheight", "Explorer Icon Height", explorerFn(longGet<&prefIconHeight, false>),
         explorerFn(longSet<&prefIconHeight, false>)},
        {"explorer_tab", "Explorer Tab", explorerFn(longGet<&prefTab, false>), explorerFn(longSet<&prefTab, false>)},
        {"explorer_createobjectbox", "Explorer Create Object Box", explorerFn(longGet<&prefCreateObjectBox, true>),
         explorerFn(longSet<&prefCreateObjectBox, true>)},
        {"explorer_hideaftercreate", "Explorer Hide After Create Object", explorerFn(longGet<&prefHideAfterCreate, true>),
         explorerFn(longSet<&prefHideAfterCreate, true>)},
        {"explorer_movebelowtarget", "Explorer Show Below Target", explorerFn(longGet<&prefMoveBelowTarget, true>),
         explorerFn(longSet<&prefMoveBelowTarget, true>)},
        {"explorer_listexamples", "Explorer List Patchers in Examples Folder", explorerFn(listExamplesGet),
         explorerFn(listExamplesSet)},
    };
    for (const Long &l : longs) preferences_define(l.name, "long", l.label, "", "Explorer", 0, l.get, l.set, flags);
}

} // namespace

// ---- showing ----

t_object *explorer_show(t_explorer *x, t_atom_long inSidebar) {
    // On the first call, or after the patcher was freed, builds everything; otherwise a call for
    // the window just shows it again, and a call for the sidebar only returns the present view.
    // The result is null when there is no view.
    if (!x) return nullptr;
    auto frontWindow = [x] {
        return x->global ? static_cast<t_object *>(object_attr_getobj(x->global, esym("activewindow"))) : nullptr;
    };
    if (!x->patcher) {
        x->patcher = makePatcher();
        if (!x->patcher) return nullptr;
        object_register(esym("nobox"), symbol_unique(), x->patcher);
        object_attach_byptr_register(x, x->patcher, esym("nobox"));
        makeBoxes(x);
        // A floating window leaves the patcher window the user works in the
        // one its objects go to.
        windowMessage(x->patcher, {"flags", "float"});
        windowMessage(x->patcher, {"exec"});
        t_object *front = nullptr;
        if (inSidebar) {
            t_atom av[2];
            atom_setobj(av, x->patcher);
            atom_setsym(av + 1, gensym(""));
            // In a sidebar no window is shown; a view onto the patcher is made instead, and
            // jpatcher_get_firstview finds it below.
            object_new_typed(esym("nobox"), esym("patcherview"), 2, av);
        } else {
            // Asked before the explorer becomes visible, because showing it can change which
            // window is active. That window is then brought back to the front so the user keeps
            // working in it.
            front = frontWindow();
            windowMessage(x->patcher, {"constraincontent", "300", "280", "3000", "3000"});
            if (prefMoveBelowTarget) explorer_placebelowtarget(x);
            object_method(x->patcher, esym("vis"));
            if (front) object_method(front, esym("bringtofront"));
        }
        t_atom_long mode = x->viewMode;
        x->viewMode = 0;
        // Runs while x->view is still null, so its layout uses the patcher's rectangle. The layout
        // is repeated below once the view is known.
        setViewMode(x, mode, 0);
        x->view = jpatcher_get_firstview(x->patcher);
        if (x->view) {
            object_attach_byptr_register(x, x->view, esym("nobox"));
            // As owner, the explorer is asked by the view about commands through
            // explorerUpdateCommand.
            object_attr_setobj(x->view, esym("owner"), x);
        }
        explorer_layout(x);
        explorer_applycategories(x);
        // Comes last because it needs the list made by setViewMode, and it also writes the count
        // label.
        explorer_filter(x);
    } else if (!inSidebar) {
        t_object *front = frontWindow();
        if (prefMoveBelowTarget) explorer_placebelowtarget(x);
        object_method(x->patcher, esym("vis"));
        if (front) object_method(front, esym("bringtofront"));
    }
    return x->view;
}

// Moves the window near the target point, centred on it horizontally but at least 10 from the
// display's left edge. Skipped in a sidebar, without a target view, or when either coordinate is
// 0. On the first showing there is no view yet, so the patcher's rectangle is the one moved.
void explorer_placebelowtarget(t_explorer *x) {
    if (x->ownerPatcherView || !x->targetView || x->targetX == 0 || x->targetY == 0) return;
    using ToScreen = void *(*)(t_object *, double, double, int32_t *, int32_t *);
    auto toScreen = reinterpret_cast<ToScreen>(object_method_direct_getmethod(x->targetView, esym("canvastoscreen")));
    if (!toScreen) return;
    int32_t sx = 0, sy = 0;
    toScreen(x->targetView, x->targetX, x->targetY, &sx, &sy);
    t_object *sized = x->view ? x->view : x->patcher;
    t_rect r{0, 0, 0, 0};
    if (!sized || object_attr_get_rect(sized, esym("rect"), &r) != KERNEL_ERR_NONE) return;
    t_rect display{0, 0, 0, 0};
    jmonitor_getdisplayrect_forpoint(0, t_pt{double(sx), double(sy)}, &display);
    const double dl = display.x, dt = display.y, db = display.y + display.height;
    const double px = std::max(double(sx) - r.width * 0.5, dl + 10);
    double py, h = r.height;
    // Below the point if it fits, else above it, else below and shortened. On a display from 0 to
    // 1080 with a height of 450, a point at 300 puts the top at 340; a point at 800 puts it at
    // 300. On a display only 600 high, a point at 300 gives top 340 and height 250.
    if (db > sy + h + 40) {
        py = sy + 40;
    } else if (sy - (h + 50) > dt) {
        py = sy - (h + 50);
    } else {
        py = sy + 40;
        h = db - 10 - py;
    }
    object_attr_set_rect_values(sized, esym("rect"), px, py, r.width, h);
}

void explorer_layout(t_explorer *x) {
    if (!x->patcher) return;
    const t_rect r = viewRect(x);
    const double W = r.width, H = r.height;
    const double s = textWidth(tr("Show"), true);
    place(x->showLabel, 5, 2, s + 10, 24);
    // e is the extra height of the wrapped button rows, and everything below the buttons is
    // shifted by it. One wrap makes it 24, so the list starts at 72 instead of 48.
    double bx = std::floor(s + 18), by = 4, e = 0;
    for (t_object *b : x->buttons) {
        if (!b) continue;
        // Measures the text the button actually carries, which is translated and for "Patchers"
        // includes the arrow. A missing button takes no space in the row.
        t_symbol *text = object_attr_getsym(b, esym("text"));
        const double w = textWidth(text ? text->s_name : "", true) + 14;
        if (bx + w > W) {
            bx = 50;
            by += 24;
            e += 24;
        }
        place(b, bx, by, w, 16);
        bx += std::floor(w + 3);
    }
    place(x->lines[0], 0, e + 24, W, 1);
    const double c = textWidth(tr("Category"), true);
    place(x->categoryLabel, 5, e + 25, c + 10, 22);
    place(x->menuButton, c + 15, e + 27, 20, 18);
    char probe[64];
    // The count label gets room for four digits whatever the current count is, so the search field
    // beside it does not move as the list is filtered.
    std::snprintf(probe, sizeof probe, "9999 %s", tr("Items"));
    const double n = textWidth(probe, false);
    place(x->countLabel, c + 50, e + 26, n + 10, 22);
    place(x->searchField, c + n + 75, e + 26, W - (c + n + 75), 20);
    place(x->lines[1], 0, e + 48, W, 1);
    // With a height of 450, one button row and the details shown, the list is 450 - 138 = 312 high
    // and the description fills 360 to 450. With the details hidden the list is 402 high.
    const double L = x->showDetails ? H - (e + 48 + kDetailsHeight) : H - (e + 48);
    place(x->listBox, 0, e + 48, W, L);
    if (x->showDetails) {
        setHidden(x->lines[2], false);
        place(x->lines[2], 0, e + 48 + L, W, 1);
        setHidden(x->descriptionBox, false);
        place(x->descriptionBox, 0, e + 48 + L, W, kDetailsHeight);
    } else {
        setHidden(x->lines[2], true);
        setHidden(x->descriptionBox, true);
    }
}

t_atom_long explorer_filteritem(t_explorer *x, t_symbol *name, t_symbol *digest, t_atom_long flags) {
    return x && explorer_filterstate(*x->filter, name, digest, flags) ? 1 : 0;
}

void explorer_filter(t_explorer *x) {
    if (x->listBox) {
        // The list calls back through a plain function pointer with the explorer as user data.
        // This adapter restores the type and passes the item on to explorer_filteritem.
        auto filter = +[](void *e, t_symbol *name, t_symbol *digest, t_atom_long flags) {
            return explorer_filteritem(static_cast<t_explorer *>(e), name, digest, flags);
        };
        // Flag 2 asks for the results of query objects as well, and is given only while "Patchers"
        // is on. The 1 and the address of currentKind describe a list holding that single query
        // object.
        const bool patchers = x->filter->categories[kPatchersCategory];
        object_method(x->listBox, esym("performfilter"), reinterpret_cast<void *>(filter), x,
                      reinterpret_cast<void *>(intptr_t(patchers ? 2 : 0)), reinterpret_cast<void *>(intptr_t(1)),
                      &x->currentKind);
    }
    explorer_updatecount(x);
}

void explorer_updatecount(t_explorer *x) {
    const t_atom_long n =
        x->listBox ? reinterpret_cast<t_atom_long>(object_method(x->listBox, esym("count"))) : 0;
    char text[64];
    // Only exactly one takes the singular: "0 Items", "1 Item", "2 Items".
    std::snprintf(text, sizeof text, "%ld %s", long(n), n == 1 ? tr("Item") : tr("Items"));
    if (!x->countLabel) {
        object_warn(&x->ob, "method %s called on invalid object", "set");
        return;
    }
    t_atom a;
    // Sent as a single symbol, so the label receives the number and the word as one text.
    atom_setsym(&a, gensym(text));
    object_method_typed(x->countLabel, esym("set"), 1, &a, nullptr);
}

// Copies the filter's state to the buttons and never the other way round: the filter is what
// counts, the buttons only show it.
void explorer_applycategories(t_explorer *x) {
    for (int i = 0; i < kCategoryCount; ++i)
        if (t_object *b = x->buttons[size_t(i)]) {
            object_attr_setlong(b, esym("state"), x->filter->categories[size_t(i)] ? 1 : 0);
            jbox_redraw(reinterpret_cast<t_jbox *>(b));
        }
}

void explorer_setcategory(t_explorer *x, int index, bool exclusive) {
    explorer_setcategorystate(*x->filter, index, exclusive);
}

void explorer_settarget(t_explorer *x, t_object *view, double px, double py) {
    // The attachment follows the pointer: the old view is released before the new one is
    // registered. The "free" notice of the attached view is what clears targetView when that view
    // goes away.
    if (x->targetView) object_detach_byptr(x, x->targetView);
    x->targetView = view;
    if (view) object_attach_byptr_register(x, view, esym("nobox"));
    x->targetX = px;
    x->targetY = py;
}

t_object *explorer_targetview(t_explorer *x) {
    // The non-floating window is asked for because the explorer's own window floats and must not
    // become its own target.
    t_object *window =
        x->global ? static_cast<t_object *>(object_attr_getobj(x->global, esym("activenonfloatingwindow"))) : nullptr;
    // A window answers the view it shows.
    auto *view = window ? static_cast<t_object *>(object_method(window, esym("getassoc"))) : nullptr;
    // In a sidebar the active window can answer the explorer's own view. The owner is then asked
    // for the patcher view of its current tab; without an owner the result stays null, and so
    // there is no target.
    if (view && view == x->view) {
        t_object *tab = nullptr;
        if (x->ownerPatcherView) object_method(x->ownerPatcherView, esym("currenttabpatcherview"), &tab);
        view = tab;
    }
    if (!view || object_classname(view) != esym("patcherview") || object_attr_getlong(view, esym("locked")) != 0)
        return nullptr;
    return view;
}

void explorer_insertincenter(t_explorer *x, t_symbol *name) {
    t_object *view = explorer_targetview(x);
    if (!view || !name) return;
    t_atom av[4];
    atom_setsym(av, name);
    atom_setlong(av + 1, 1);
    t_atom_long ac = 2;
    // The stored point belongs to the view it was set with. For another view only the name and the
    // 1 are sent, without a position.
    if (view == x->targetView) {
        atom_setfloat(av + 2, x->targetX);
        atom_setfloat(av + 3, x->targetY);
        ac = 4;
    }
    object_method_typed(view, esym("insertincenter"), ac, av, nullptr);
}

void explorer_categorymenu(t_explorer *x) {
    // The popup runs the event loop, so a second click could arrive while it is open; the flag
    // stops a second menu.
    if (x->categoryMenuShowing || !x->listBox || !x->menuButton) return;
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    // The list allocates the array of names and this function has to free it, which is why each
    // way out below does so.
    object_method(x->listBox, esym("getcategories"), &count, &names);
    if (count <= 0 || !names) {
        sysmem_freeptr(names);
        return;
    }
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) {
        sysmem_freeptr(names);
        return;
    }
    jpopupmenu_setstandardstyle(menu, 1, kFontSize, 0);
    jpopupmenu_additem(menu, 1, tr("Show All"), nullptr, 0, 0, nullptr);
    jpopupmenu_addseperator(menu);
    for (t_atom_long i = 0; i < count; ++i)
        jpopupmenu_additem(menu, int(i + 2), names[i] ? names[i]->s_name : "", nullptr, 0, 0, nullptr);
    t_rect button{0, 0, 0, 0};
    object_attr_get_rect(x->menuButton, esym("patching_rect"), &button);
    // Patcher coordinates of the button's lower left corner, used as they are if the view cannot
    // convert them to screen coordinates.
    int32_t sx = int32_t(button.x), sy = int32_t(button.y + button.height);
    using ToScreen = void *(*)(t_object *, double, double, int32_t *, int32_t *);
    if (x->view)
        if (auto toScreen = reinterpret_cast<ToScreen>(object_method_direct_getmethod(x->view, esym("canvastoscreen"))))
            toScreen(x->view, button.x, button.y + button.height, &sx, &sy);
    x->categoryMenuShowing = 1;
    const int chosen = jpopupmenu_popup(menu, t_pt{double(sx), double(sy)}, 0);
    x->categoryMenuShowing = 0;
    jpopupmenu_destroy(menu);
    // The menu ran the event loop: the list may have gone with the patcher.
    if (chosen >= 1 && x->listBox) {
        // Item 1 is "Show All" and is sent as the empty symbol; categories start at 2, so item 4
        // is names[2]. A dismissed menu answers less than 1 and sends nothing.
        t_symbol *category = chosen == 1 ? gensym("") : chosen - 2 < count ? names[chosen - 2] : nullptr;
        if (category) object_method(x->listBox, esym("disclosecategory"), category);
    }
    sysmem_freeptr(names);
}

void explorer_initclass() {
    // Makes repeated calls harmless: the class is registered and the preferences are defined once.
    if (explorerClass) return;
    t_class *c = class_new("explorer", explorerFn(explorerNew), explorerFn(explorerFree), int32_t(sizeof(t_explorer)), nullptr, 0);
    class_addmethod(c, explorerFn(explorerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, explorerFn(explorerShowMethod), "show", ATOMTYPE_CANT, 0);
    class_addmethod(c, explorerFn(explorerLinkAction), "linkaction", ATOMTYPE_GIMME, 0);
    class_addmethod(c, explorerFn(explorerSetTarget), "settarget", ATOMTYPE_CANT, 0);
    class_addmethod(c, explorerFn(explorerUpdateCommand), "updatecommand", ATOMTYPE_CANT, 0);
    // All commands share the same two functions, which tell them apart by the name they are called
    // with.
    for (const Command &cmd : kCommands) class_addcommand(c, explorerFn(commandAction), explorerFn(commandEnabler), nullptr, cmd.name);
    // Exposes ownerPatcherView by name, so whoever hosts the explorer in a sidebar can set it. A
    // non-null value is what the rest of the code takes to mean "in a sidebar".
    class_addattr(c, attr_offset_new("ownerpatcherview", esym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_explorer, ownerPatcherView))));
    class_register(esym("box"), c);
    explorerClass = c;
    definePreferences();
}

} // namespace tessel::dataview
