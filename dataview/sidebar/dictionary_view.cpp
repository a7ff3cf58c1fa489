// The dictionary viewer boxes: "dict.view", which shows a dictionary in each
// view, and "dvwindow", which opens a window holding one.
#include "dataview/sidebar/dictionary_view.h"

#include <cstdio>
#include <memory>

#include "app/patcher_services.h"
#include "box/box_making.h"
#include "dataview/sidebar/dictionary_view_component.h"
#include "tessel/app/translation.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/styles.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// The viewer is its own first inlet, without a border, and grows both ways.
constexpr int32_t kViewerNewFlags = 67;
// The first letter goes into the highest byte, which makes the value 0x4A534F4E.
constexpr t_fourcc kDictJson = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';

t_class *viewerClass = nullptr, *windowClass = nullptr;
// The last window bounds as x, y, width and height, shared by all the "dvwindow" boxes. A width of
// 0 means that none have been recorded yet.
double dictWindowRect[4] = {0, 0, 0, 0};

method dvFn(auto f) { return reinterpret_cast<method>(f); }

void dictRefresh(t_dictview *x) {
    if (x->component) x->component->refresh();
}

// Undoes what lookUp() did, the attachment and the retain. A borrowed dictionary had neither, so
// its pointer is just forgotten.
void dropDictionary(t_dictview *x) {
    if (x->dictionary && !x->borrowed) {
        object_detach_byptr(x, x->dictionary);
        dictobj_release(x->dictionary);
    }
    x->dictionary = nullptr;
}

// The new dictionary is found and retained before the old one is dropped, so an unknown name
// leaves the present contents showing. When the name leads to the same dictionary again, the new
// retain keeps it alive through the release. The attach has to follow the drop, whose detach would
// otherwise undo it.
void lookUp(t_dictview *x, t_symbol *name) {
    t_symbol *n = name ? name : gensym("");
    t_dictionary *found = dictobj_findregistered_retain(n);
    if (!found) {
        object_error(&x->box.b_ob, "no dictionary named %s", n->s_name);
        return;
    }
    dropDictionary(x);
    x->dictionary = found;
    x->borrowed = 0;
    x->name = n;
    object_attach_byptr(x, found);
    dictRefresh(x);
}

void lookUpOnMain(t_dictview *x, t_symbol *, long, t_atom *av) { lookUp(x, av ? atom_getsym(av) : nullptr); }

// Looking up a name ends in rebuilding the tree, which belongs on the main thread. Another thread
// therefore queues the lookup with the name packed in one atom, and the viewer changes some time
// after this returns.
void lookUpFromAnyThread(t_dictview *x, t_symbol *name) {
    if (systhread_ismainthread()) {
        lookUp(x, name);
        return;
    }
    t_atom a;
    atom_setsym(&a, name ? name : gensym(""));
    defer_low(x, dvFn(lookUpOnMain), nullptr, 1, &a);
}

void *viewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](t_dictview *x) {
        x->root = nullptr;
        x->component = nullptr;
        x->dictionary = nullptr;
        x->name = gensym("");
        x->bgcolor = {1, 1, 1, 1};
        x->stripecolor = {0.95, 0.95, 0.95, 1};
        x->textcolor = {0, 0, 0, 1};
        x->borrowed = 0;
    };
    return box::newBoxFromDictionary<t_dictview>(viewerClass, kViewerNewFlags,
                                                 box::kBoxRestyle | box::kBoxClearSetFlags, argc, argv, init);
}

void viewerFree(t_dictview *x) {
    jbox_free(&x->box);
    dropDictionary(x);
}

// The box may have got its dictionary before any view existed, when dictRefresh() had no component
// to work on, so the new component is filled here.
void *viewerNewPatcherView(t_dictview *x, t_object *view) {
    auto c = std::make_unique<DictionaryViewComponent>(x);
    c->setVisible(true);
    x->component = c.get();
    x->root = c->root();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    if (x->dictionary) dictRefresh(x);
    return nullptr;
}

void *viewerNothing(t_dictview *, t_object *) { return nullptr; }

// The caller keeps ownership: nothing is retained or attached, and borrowed tells dropDictionary()
// to leave it so. A null dictionary empties the tree.
void *viewerSetDictionary(t_dictview *x, t_dictionary *d) {
    dropDictionary(x);
    x->dictionary = d;
    x->borrowed = 1;
    dictRefresh(x);
    return nullptr;
}

void *viewerDictionary(t_dictview *x, t_symbol *name) {
    lookUpFromAnyThread(x, name);
    return nullptr;
}

// Repeats the lookup of the last name that was found, which picks up a different dictionary
// registered under it since.
void *viewerBang(t_dictview *x) {
    lookUpFromAnyThread(x, x->name);
    return nullptr;
}

t_max_err viewerNotify(t_dictview *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    // The test for a null sender keeps it from matching a viewer without a dictionary. A change
    // leads to a new lookup by name, not just a redraw, and this message is not passed on to the
    // box.
    if (sender && sender == x->dictionary && msg == gensym("modified")) {
        lookUpFromAnyThread(x, x->name);
        return KERNEL_ERR_NONE;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

// The attribute has to be added first, since the calls after it refer to it by name. A null
// stylemap leaves the colour without a mapping to a style colour.
void addColour(t_class *c, const char *name, const char *label, const char *stylemap, int32_t offset) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                           dvFn(jgraphics_attr_setrgba), 0, offset));
    char text[256];
    // The quotes keep a label of several words together when the text is parsed; "Background Color
    // 2" would otherwise be split at its spaces.
    std::snprintf(text, sizeof text, "\"%s\"", symbol_tr(gensym(label))->s_name);
    class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, text);
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "preview", gensym("symbol"), 0,
                             std::string(name) == "textcolor" ? "text_letter" : "rect_fill");
    class_attr_addattr_parse(c, name, "introduced", gensym("symbol"), 0, "7.0.0");
    class_attr_setstyle(c, name);
    if (stylemap) class_attr_stylemap(c, name, stylemap);
}

// ---- the window ----

struct t_dvwindow {
    t_object ob;
    t_object *patcher;
    // The view and the viewer belong to the patcher, so these two pointers mean nothing once it is
    // gone.
    t_object *view;
    t_object *viewer;
    t_dictionary *dictionary; // owned
};

// Has one entry for each kind of row the viewer builds: single values, an array of plain values, a
// nested dictionary and an array that mixes a dictionary with a number.
t_dictionary *sampleDictionary() {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym("sample"));
    dictionary_appendlong(d, gensym("count"), 3);
    dictionary_appendfloat(d, gensym("gain"), 0.5);
    t_atom plain[3];
    atom_setlong(plain, 1);
    atom_setfloat(plain + 1, 2.5);
    atom_setsym(plain + 2, gensym("three"));
    dictionary_appendatoms(d, gensym("values"), 3, plain);
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("colour"), gensym("blue"));
    dictionary_appendlong(inner, gensym("size"), 12);
    dictionary_appenddictionary(d, gensym("settings"), reinterpret_cast<t_object *>(inner));
    t_dictionary *element = dictionary_new();
    dictionary_appendlong(element, gensym("step"), 1);
    t_atom mixed[2];
    atom_setobj(mixed, reinterpret_cast<t_object *>(element));
    atom_setlong(mixed + 1, 7);
    // The array owns the dictionary it holds, so freeing the sample frees it.
    t_atomarray *steps = atomarray_new(2, mixed);
    atomarray_flags(steps, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, gensym("steps"), reinterpret_cast<t_object *>(steps));
    return d;
}

void *windowNew() {
    auto *x = static_cast<t_dvwindow *>(object_alloc(windowClass));
    if (!x) return nullptr;
    x->patcher = x->view = x->viewer = nullptr;
    x->dictionary = sampleDictionary();
    return x;
}

// The pointer is cleared and the patcher detached before it is freed, so windowNotify() does not
// take this for the user closing the window. The dictionary goes last because the viewer inside
// the patcher borrows it.
void windowFree(t_dvwindow *x) {
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->dictionary) object_free(x->dictionary);
}

// The viewer covers the whole view: a view 600 by 400 gives it the rectangle 0 0 600 400, whatever
// the window's position on the screen.
void fitViewer(t_dvwindow *x) {
    t_rect r{};
    if (!x->view || !x->viewer || object_attr_get_rect(x->view, gensym("rect"), &r) != KERNEL_ERR_NONE) return;
    object_attr_set_rect_values(x->viewer, gensym("patching_rect"), 0, 0, r.width, r.height);
}

// A window that is already open is just brought to the front. Otherwise the viewer gets its
// dictionary before "vis", so that its component finds the contents when it is made. The view is
// asked for only after "vis", and the viewer, made at 100 by 100, is fitted to it last.
void *windowDblclick(t_dvwindow *x) {
    if (x->patcher) {
        object_method(x->patcher, gensym("front"));
        return nullptr;
    }
    const double fallback[4] = {200, 200, 600, 400};
    const double *r = dictWindowRect[2] == 0 ? fallback : dictWindowRect;
    x->patcher = app::newLockedPatcher(
        dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarid 0 @noedit 1", r[0], r[1],
                           r[2], r[3], mayquote(str_tr("Dictionary"))),
        false);
    if (!x->patcher) return nullptr;
    object_register(gensym("nobox"), symbol_unique(), x->patcher);
    object_attach_byptr_register(x, x->patcher, gensym("nobox"));
    x->viewer = newobject_sprintf(x->patcher, "@tesselclass dictionaryview @patching_rect 0 0 100 100");
    if (x->viewer) object_method(x->viewer, gensym("setdictionary"), x->dictionary);
    object_method(x->patcher, gensym("vis"));
    x->view = jpatcher_get_firstview(x->patcher);
    if (x->view) object_attach_byptr_register(x, x->view, gensym("nobox"));
    fitViewer(x);
    return nullptr;
}

// Without a name the user picks the file in a dialog; with one it is searched for. If the dialog
// or the search does not succeed, the present dictionary stays.
void *windowRead(t_dvwindow *x, t_symbol *name) {
    char file[MAX_PATH_CHARS] = {};
    t_pathid path = 0;
    t_fourcc type = 0, types = kDictJson;
    if (!name || !*name->s_name) {
        if (open_dialog(file, &path, &type, &types, 1) != 0) return nullptr;
    } else {
        std::snprintf(file, sizeof file, "%s", name->s_name);
        if (locatefile_extended(file, &path, &type, &types, 1) != 0) return nullptr;
    }
    // Reading into a separate pointer keeps the old dictionary in place when the file cannot be
    // read.
    t_dictionary *d = nullptr;
    if (dictionary_read(file, path, &d) != KERNEL_ERR_NONE || !d) return nullptr;
    if (x->dictionary) object_free(x->dictionary);
    x->dictionary = d;
    return nullptr;
}

// When the patcher is freed, the three pointers are cleared together so that the next double click
// makes a new window. When the view's rectangle changes, it is recorded for windows opened later
// and the viewer is fitted to the new size.
t_max_err windowNotify(t_dvwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("free") && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        x->patcher = x->view = x->viewer = nullptr;
    } else if (msg == gensym("attr_modified") && sender && sender == x->view) {
        auto *name = data ? static_cast<t_symbol *>(object_method(data, gensym("getname"))) : nullptr;
        t_rect r{};
        if (name == gensym("rect") && object_attr_get_rect(x->view, gensym("rect"), &r) == KERNEL_ERR_NONE) {
            dictWindowRect[0] = r.x, dictWindowRect[1] = r.y, dictWindowRect[2] = r.width, dictWindowRect[3] = r.height;
            fitViewer(x);
        }
    }
    return KERNEL_ERR_NONE;
}

} // namespace

void dictview_initclass() {
    // Both classes are made in one call, so this one test covers them both.
    if (viewerClass) return;
    t_class *c = class_new("dict.view", dvFn(viewerNew), dvFn(viewerFree), int32_t(sizeof(t_dictview)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    addColour(c, "bgcolor", "Background Color", nullptr, int32_t(offsetof(t_dictview, bgcolor)));
    addColour(c, "stripecolor", "Background Color 2", "elementcolor", int32_t(offsetof(t_dictview, stripecolor)));
    addColour(c, "textcolor", "Text Color", "textcolor_inverse", int32_t(offsetof(t_dictview, textcolor)));
    class_attr_addattr_parse(c, "style", "introduced", gensym("symbol"), 0, "7.0.0");
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    class_addmethod(c, dvFn(viewerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerNothing), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerSetDictionary), "setdictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, dvFn(viewerDictionary), "dictionary", ATOMTYPE_SYM, 0);
    class_addmethod(c, dvFn(viewerBang), "bang", 0);
    class_register(gensym("box"), c);
    // windowDblclick() makes its viewer under this second name.
    class_alias(c, gensym("dictionaryview"));
    viewerClass = c;

    t_class *w = class_new("dvwindow", dvFn(windowNew), dvFn(windowFree), int32_t(sizeof(t_dvwindow)), nullptr, 0);
    class_addmethod(w, dvFn(windowNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(w, dvFn(windowDblclick), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(w, dvFn(windowRead), "read", ATOMTYPE_DEFSYM, 0);
    class_register(gensym("box"), w);
    windowClass = w;
}

} // namespace tessel::dataview
