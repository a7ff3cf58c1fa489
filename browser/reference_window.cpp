// The reference bar of a patcher window's sidebar: the nobox object
// "refbarwindow", made by the sidebar's Reference tab with the patcher's
// name, a reference page name (or none), 0 and the window's view. It keeps
// a patcher of its own with a "refbar" box and, where the list is an
// alphabet of classes, a "rolodex" strip beside it, and it fills the bar
// from what the window shows:
// - one box selected: the box's class ("Object", whose double click opens
//   its help), the messages it takes and the attributes a user may set;
// - nothing selected: the classes of the patcher's boxes ("In This
//   Patcher"), then every class a patcher may hold by its first letter,
//   the letters of the strip scrolling the bar to their section.
// It follows the window's selection, and goes when its view is closed.
// The runtime ships no reference texts, so no row has a description.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/patcher_services.h"
#include "browser/browser_classes.h"
#include "browser/index_strip.h"
#include "browser/object_data.h"
#include "browser/reference_bar.h"
#include "dataview/sidebar/tab_patcherview.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/translation.h"
#include "tessel/browser/refpage.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/graphics/conversions.h"
#include "tessel/patcher/accessors.h"

namespace tessel::browser {

namespace {

constexpr double kStripWidth = 20;
constexpr double kDefaultWidth = 250, kDefaultHeight = 600;

struct t_refbarwindow {
    t_object ob;
    t_object *patcher;     // owned
    t_object *view;        // the sidebar's patcher view
    t_object *bar;         // the "refbar" box in the patcher
    t_object *strip;       // the "rolodex" box, while the bar lists the alphabet
    t_object *owningview;  // the window's view
    t_object *trackedview; // attached: its selection is followed
    t_object *subject;     // the box shown, or null for the patcher
    t_symbol *patchername;
    t_symbol *page;
    char closing;
};

t_class *windowClass = nullptr;

t_symbol *rsym(const char *s) { return gensym(s); }
bool alive(t_object *o) { return o && object::isLiveObject(o); }

void watch(t_refbarwindow *x, t_object *o, const char *ns) {
    if (alive(o)) object_attach_byptr_register(x, o, rsym(ns));
}
void unwatch(t_refbarwindow *x, t_object *o) {
    if (alive(o)) object_detach_byptr(x, o);
}

t_refbar *barOf(t_refbarwindow *x) { return refbar_of(x->bar); }

// The box the window has selected, when there is exactly one.
t_object *selectedBox(t_object *view) {
    if (!alive(view)) return nullptr;
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    object_attr_getvalueof(view, rsym("selectedboxes"), &n, &boxes);
    t_object *box = n == 1 && boxes && atom_gettype(boxes) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(boxes))
                                                                             : nullptr;
    sysmem_freeptr(boxes);
    return box;
}

t_symbol *classOf(t_object *box) {
    t_object *held = box ? jbox_get_object(box) : nullptr;
    return object_classname(held ? held : box);
}

void addElement(t_refsection *s, t_symbol *name, const char *type, t_symbol *target) {
    if (s && name && *name->s_name) refgroup_append(&s->group, refelement_new(name, rsym(type), target));
}

// What the view offers for the box through one of its menu enumerations.
void addEnumerated(t_refsection *s, t_object *view, t_object *box, const char *selector, const char *type,
                   t_symbol *page) {
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    object_method(view, rsym(selector), nullptr, box, &n, &names, nullptr, nullptr, nullptr);
    for (t_atom_long i = 0; names && i < n; ++i) addElement(s, names[i], type, page);
    sysmem_freeptr(names);
}

void fillForBox(t_refbarwindow *x, t_refbar *bar) {
    t_symbol *cls = classOf(x->subject);
    t_symbol *page = x->page ? x->page : refpage_classname_resolve(cls);
    if (!page) page = cls;
    addElement(refbar_addsection(bar, rsym("object"), gensym_tr("Object")), cls, "object", nullptr);
    addEnumerated(refbar_addsection(bar, rsym("messages"), gensym_tr("Messages")), x->trackedview, x->subject,
                  "enumboxmessages", "message", page);
    addEnumerated(refbar_addsection(bar, rsym("attributes"), gensym_tr("Attributes")), x->trackedview, x->subject,
                  "enumboxattributes", "attribute", page);
}

// The section key of a class name: its first letter, or "-".
t_symbol *letterKey(t_symbol *name) {
    const unsigned char c = static_cast<unsigned char>(name->s_name[0]);
    if (!std::isalpha(c)) return rsym("-");
    const char key[2] = {char(std::toupper(c)), 0};
    return gensym(key);
}

t_atom_long acceptAll(void *, t_symbol *, t_symbol *, t_atom_long) { return 1; }

bool byText(t_symbol *a, t_symbol *b) { return std::string(a->s_name) < b->s_name; }

void fillForPatcher(t_refbarwindow *x, t_refbar *bar) {
    std::set<t_symbol *> here;
    t_object *p = alive(x->trackedview) ? patcherview_get_patcher(x->trackedview) : nullptr;
    for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
        if (t_symbol *c = classOf(b); c && *c->s_name) here.insert(c);
    std::vector<t_symbol *> inPatcher(here.begin(), here.end());
    std::sort(inPatcher.begin(), inPatcher.end(), byText);
    t_refsection *patcher = refbar_addsection(bar, rsym("patcher"), gensym_tr("In This Patcher"));
    for (t_symbol *c : inPatcher) addElement(patcher, c, "object", nullptr);

    std::set<t_symbol *> all;
    for (const auto &category : objdata_filter(acceptAll, nullptr, 0, 0, nullptr))
        for (const auto &item : category.items)
            if (item.name && *item.name->s_name) all.insert(item.name);
    std::vector<t_symbol *> names(all.begin(), all.end());
    std::sort(names.begin(), names.end(), byText);
    const char *letters = RolodexComponent::kLetters;
    for (int i = 1; i < RolodexComponent::kLetterCount; ++i) {
        const char key[2] = {letters[i], 0};
        t_refsection *s = refbar_addsection(bar, gensym(key), key[0] == '-' ? gensym_tr("Others") : gensym(key));
        for (t_symbol *n : names)
            if (letterKey(n) == s->key) addElement(s, n, "object", nullptr);
    }
}

// The boxes over the whole patcher, the strip at the right.
void layout(t_refbarwindow *x) {
    t_rect r{0, 0, kDefaultWidth, kDefaultHeight};
    if (alive(x->view)) object_attr_get_rect(x->view, rsym("rect"), &r);
    const double strip = x->strip ? kStripWidth : 0;
    double barRect[4] = {0, 0, std::max(0.0, r.width - strip), r.height};
    if (x->bar) object_attr_setdouble_array(x->bar, rsym("patching_rect"), 4, barRect);
    double stripRect[4] = {std::max(0.0, r.width - strip), 0, strip, r.height};
    if (x->strip) object_attr_setdouble_array(x->strip, rsym("patching_rect"), 4, stripRect);
}

void setStrip(t_refbarwindow *x, bool wanted) {
    if (wanted == (x->strip != nullptr) || !alive(x->patcher)) return;
    if (wanted) {
        x->strip = newobject_sprintf(x->patcher, "@tesselclass rolodex @patching_rect 0 0 %.0f 100", kStripWidth);
        watch(x, x->strip, "box");
    } else {
        t_object *strip = x->strip;
        x->strip = nullptr;
        unwatch(x, strip);
        object_method(x->patcher, rsym("deleteobj"), strip);
        if (alive(strip)) object_free(strip);
    }
}

void fill(t_refbarwindow *x) {
    t_refbar *bar = barOf(x);
    if (!bar) return;
    refbar_clear(bar);
    if (x->subject) fillForBox(x, bar);
    else fillForPatcher(x, bar);
    setStrip(x, x->subject == nullptr);
    layout(x);
    refbar_filter(bar, gensym(""));
}

void follow(t_refbarwindow *x) {
    t_object *box = selectedBox(x->trackedview);
    if (box == x->subject && barOf(x) && !(*barOf(x)->sections).empty()) return;
    x->subject = box;
    if (!box) x->page = nullptr;
    fill(x);
}

void scrollToTab(t_refbarwindow *x, t_atom_long tab) {
    if (tab < 0 || tab >= RolodexComponent::kLetterCount) return;
    t_refbar *bar = barOf(x);
    if (!bar || bar->sections->empty()) return;
    if (tab == 0) {
        refbar_scrolltocategory(bar, bar->sections->front()->key);
        return;
    }
    const char key[2] = {RolodexComponent::kLetters[tab], 0};
    refbar_scrolltocategory(bar, gensym(key));
}

t_object *makePatcher() {
    t_jrgba bg{0, 0, 0, 0};
    jcolor_getcolor(rsym("inspector_background"), &bg, nullptr);
    return app::newLockedPatcher(
        dictionary_sprintf("@defrect 600 100 %.0f %.0f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                           "@noedit 1",
                           kDefaultWidth, kDefaultHeight, str_tr("Reference"), bg.red, bg.green, bg.blue, bg.alpha),
        false);
}

void *windowNew(t_symbol *name, t_symbol *page, void *, t_object *owningview) {
    auto *x = static_cast<t_refbarwindow *>(object_alloc(windowClass));
    if (!x) return nullptr;
    x->patchername = name ? name : gensym("");
    x->page = page && *page->s_name ? page : nullptr;
    x->owningview = alive(owningview) ? owningview : nullptr;
    x->patcher = makePatcher();
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    watch(x, x->patcher, "nobox");
    x->bar = newobject_sprintf(x->patcher, "@tesselclass refbar @patching_rect 0 0 %.0f %.0f", kDefaultWidth,
                               kDefaultHeight);
    watch(x, x->bar, "box");
    if (x->owningview) {
        t_object *current = nullptr;
        object_method(x->owningview, rsym("currenttabpatcherview"), &current);
        x->trackedview = alive(current) ? current : x->owningview;
        watch(x, x->trackedview, "nobox");
    }
    x->subject = selectedBox(x->trackedview);
    fill(x);
    return x;
}

void windowFree(t_refbarwindow *x) {
    unwatch(x, x->trackedview);
    unwatch(x, x->strip);
    unwatch(x, x->bar);
    x->trackedview = x->strip = x->bar = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        unwatch(x, x->view);
        unwatch(x, p);
        x->view = nullptr;
        object_free(p);
    }
}

void *freeLater(t_refbarwindow *x, t_symbol *, int16_t, t_atom *) {
    object_free(x);
    return nullptr;
}

t_symbol *nameOfAttr(void *data) { return data ? static_cast<t_symbol *>(object_method(data, rsym("getname"))) : nullptr; }

void *windowNotify(t_refbarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == rsym("free")) {
        if (sender == x->patcher) {
            x->patcher = x->view = x->bar = x->strip = nullptr;
            if (!x->closing) {
                x->closing = 1;
                defer_low(x, M(freeLater), nullptr, 0, nullptr);
            }
        } else if (sender == x->view) {
            // The sidebar closed the bar's view: the bar goes with it.
            x->view = nullptr;
            if (!x->closing) {
                x->closing = 1;
                defer_low(x, M(freeLater), nullptr, 0, nullptr);
            }
        } else if (sender == x->trackedview) {
            x->trackedview = nullptr;
        } else if (sender == x->bar) {
            x->bar = nullptr;
        } else if (sender == x->strip) {
            x->strip = nullptr;
        }
        return nullptr;
    }
    if (msg != rsym("attr_modified") || x->closing) return nullptr;
    t_symbol *name = nameOfAttr(data);
    if (sender == x->view && name == rsym("rect")) layout(x);
    else if (sender == x->trackedview && name == rsym("selectedboxes")) follow(x);
    else if (sender == x->strip && x->strip && name == rsym("selectedtab"))
        scrollToTab(x, object_attr_getlong(x->strip, rsym("selectedtab")));
    return nullptr;
}

// With the flag, a view without a window of its own, for a sidebar.
void *makepatcherviewMessage(t_refbarwindow *x, t_atom_long flag) {
    if (dataview::sidebar_remakepatcherview(&x->ob, &x->view, x->patcher, flag)) layout(x);
    return x->view;
}

// The class's "showdoc": a link's atoms name a document to show.
void showdocMethod(void *, t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *app = static_cast<t_object *>(rsym("tessel")->s_thing);
    if (argc > 0 && alive(app)) object_method_typed(app, rsym("showdoc"), argc, argv, nullptr);
}

} // namespace

void refbarwindow_initclass() {
    if (windowClass) return;
    refbar_initclass();
    rolodex_initclass();
    t_class *c = class_new("refbarwindow", M(windowNew), M(windowFree), int32_t(sizeof(t_refbarwindow)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(c, M(makepatcherviewMessage), "makepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(windowNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(showdocMethod), "showdoc", ATOMTYPE_CANT, 0);
    class_register(rsym("nobox"), c);
    windowClass = c;
}

} // namespace tessel::browser
