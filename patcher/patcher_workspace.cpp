// A patcher's part in the workspace: "gettesselworkspacedata" writes what
// the next run needs to reopen a top patcher (its file, or the name of an
// unsaved one, its views and each subpatcher's own state, keyed by box
// path), and "restorefromtesselworkspace" rebuilds it. While a restore runs
// the dictionary being restored is held process-wide, so subpatchers made
// during the load find their part (one restore at a time, main thread).
#include "tessel/patcher/workspace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/patcher_internal.h"
#include "patcher/patcher_kinds.h"
#include "patcher/patcher_workspace.h"
#include "patcher/patcher_record.h"
#include "patcher/traversal.h"
#include "patcher/upper_services.h"
#include "tessel/app/workspace.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/runtime/post.h"
#include "files/patcher_load_state.h"

namespace tessel::patcher {

namespace {

// Saves the state of a top patcher and its subpatchers into one dictionary and applies such a
// dictionary again. Subpatchers are stored flat under "subpatchers", and both directions find an
// entry through jpatcher_workspacekey, so a change to that key has to suit both. During a restore,
// RestoreScope sets the shared pointer below; jpatcher_restoresubpatcher reads it while the boxes
// of the patcher are being made, and the top patcher's own data follows after the load. Data for a
// device that is not open is stored aside by key, and restoreFromWorkspaceKey applies it later.
t_dictionary *restoring = nullptr; // the dictionary of the restore running

// Being a scope object, it clears the pointer and ends the restore count on early returns too. It
// does not own the dictionary and never frees it.
struct RestoreScope {
    explicit RestoreScope(t_dictionary *w) {
        restoring = w;
        workspace_restorebegin();
    }
    ~RestoreScope() {
        restoring = nullptr;
        workspace_restoreend();
    }
};

bool isEmpty(t_symbol *s) { return !s || !s->s_name[0]; }
// A selector without a method may come back as method_false rather than null, so both count as no
// answer.
bool answers(t_object *x, const char *selector) {
    method m = object_getmethod(x, gensym(selector));
    return m && m != reinterpret_cast<method>(method_false);
}
// Without an application object the answer is false, as if no quit were running.
bool appQuitting() {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    return app && object_attr_getlong(app, gensym("quitting")) != 0;
}

// A view that answers "rootpatcherview" with another view is a part of
// that one's window; a view that does not answer is a window of its own.
bool isRootView(t_object *view) { return isOwnRootView(view); }

t_dictionary *viewEntry(t_object *view) {
    t_dictionary *v = dictionary_new();
    dictionary_appendlong(v, gensym("visible"), object_attr_getlong(view, gensym("visible")));
    // Values the view does not give stay 0, so the entry always has four numbers, which is the
    // count restorePatcherData insists on.
    double rect[4] = {0, 0, 0, 0};
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(view, gensym("rect"), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < n && i < 4; ++i) rect[i] = atom_getfloat(av + i);
    // The getter was handed a null pointer and so allocated the atoms itself; they are released
    // here.
    if (av) sysmem_freeptr(av);
    // The window rectangle as it is: a view's rect is already what its
    // setter turns back into the whole window, title bar and menu bar
    // included, so nothing is added for them.
    t_atom r[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(r + i, rect[i]);
    dictionary_appendatoms(v, gensym("rect"), 4, r);
    dictionary_appendlong(v, gensym("presentation"), object_attr_getlong(view, gensym("presentation")));
    dictionary_appendlong(v, gensym("locked"), object_attr_getlong(view, gensym("locked")));
    t_symbol *title = object_attr_getsym(view, gensym("title"));
    dictionary_appendsym(v, gensym("title"), title ? title : gensym(""));
    return v;
}

// Without a device the class symbol is null, which equals neither name, so the result is false.
bool isPluggedDevice(t_jpatcher *p) {
    t_object *device = plugDeviceOf(p);
    t_symbol *cls = device ? object_classname(device) : nullptr;
    return cls == gensym("loomowner") || cls == gensym("tfl_device");
}

// Serves top patchers and subpatchers alike. Apart from "views", and "savedserialnumber" outside a
// quit, a key is written only when it has something to say, and restorePatcherData takes a missing
// key as "leave as is".
void writePatcherData(t_jpatcher *p, t_dictionary *d) {
    // The edit log names the unsaved edits of a run that ends without a
    // quit; a quit closes the patchers, which delete their logs.
    if (!appQuitting()) {
        // The log name depends on an optional service and on the patcher having a controller;
        // without either it stays empty and the key is left out.
        auto logName = upperServices().undoLogFileName;
        const char *log = logName && p->controller ? logName(p->controller) : "";
        if (log && *log) dictionary_appendsym(d, gensym("logfilename"), gensym(log));
        dictionary_appendlong(d, gensym("savedserialnumber"), p->savedundoposition);
    }
    if (p->editedabstraction) dictionary_appendlong(d, gensym("allowmod"), 1);
    if (!isEmpty(p->title)) dictionary_appendsym(d, gensym("title"), p->title);
    if (isPluggedDevice(p)) dictionary_appendlong(d, gensym("loomowner"), 1);
    t_atomarray *views = atomarray_new(0, nullptr);
    // The array owns the view dictionaries put into it and is itself handed to d below, so nothing
    // here needs freeing.
    atomarray_flags(views, ATOMARRAY_FLAG_FREECHILDREN);
    // A patcher shown inside its box has no window to reopen. Only the presence of "jboxview"
    // counts, not its value, and "views" is then written as an empty array, so the restore shows
    // nothing.
    bool shownInBox = false;
    if (p->box) {
        t_object *flag = nullptr;
        shownInBox = object_obex_lookup(p->box, gensym("jboxview"), &flag) == KERNEL_ERR_NONE;
    }
    if (!shownInBox)
        for (t_object *view : viewsOf(p))
            if (isRootView(view)) {
                t_atom a;
                atom_setobj(&a, reinterpret_cast<t_object *>(viewEntry(view)));
                atomarray_appendatom(views, &a);
            }
    dictionary_appendatomarray(d, gensym("views"), reinterpret_cast<t_object *>(views));
}

// The path of box ids from the top patcher down to the box.
std::string boxPath(t_object *box) {
    std::vector<std::string> parts;
    // The climb goes from the innermost box outwards, so the parts are joined in reverse: box
    // "obj-3" in the subpatcher of box "obj-7" gives "obj-7::obj-3". The depth limit ends the loop
    // should the chain of holders ever form a circle.
    for (int depth = 0; box && depth < 256; ++depth) {
        t_symbol *id = jbox_get_id(box);
        parts.push_back(id ? id->s_name : "");
        t_jpatcher *holder = patcherOfBox(box);
        box = holder ? holder->box : nullptr;
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "::") + *it;
    return path;
}

struct SubpatcherWrite {
    t_dictionary *subpatchers;
};
// Returns 0 in every case so that the traversal goes on to the next subpatcher; an object that is
// not a patcher is passed over. The new dictionary goes to the shared one, keyed by the full path,
// which keeps equal box ids in different subpatchers apart.
t_atom_long writeSubpatcher(t_object *sub, void *data) {
    t_jpatcher *sp = asPatcher(sub);
    if (!sp) return 0;
    t_dictionary *d = dictionary_new();
    writePatcherData(sp, d);
    dictionary_appenddictionary(static_cast<SubpatcherWrite *>(data)->subpatchers, jpatcher_workspacekey(sub),
                                reinterpret_cast<t_object *>(d));
    return 0;
}

// The order matters: the log file and the saved serial are set first, then the views are made and
// shown, and only then are the logged edits made again, because they need the log and a first
// view.
void restorePatcherData(t_jpatcher *p, t_dictionary *d) {
    t_symbol *log = nullptr;
    if (dictionary_getsym(d, gensym("logfilename"), &log) == KERNEL_ERR_NONE && !isEmpty(log) && p->controller)
        if (auto take = upperServices().setUndoLogFile) take(p->controller, log->s_name);
    t_atom_long saved = 0;
    if (dictionary_getlong(d, gensym("savedserialnumber"), &saved) == KERNEL_ERR_NONE) p->savedundoposition = saved;
    // Only the presence of the key counts; its value is not read.
    if (dictionary_hasentry(d, gensym("allowmod"))) object_method(&p->ob, gensym("allowmod"));
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    bool show = false;
    if (dictionary_getatoms(d, gensym("views"), &argc, &argv) == KERNEL_ERR_NONE) {
        // The first view entry reuses the view the patcher already has, and later entries make new
        // ones. With two entries and one open view, that view takes the first entry and one view
        // is added, rather than two.
        bool first = true;
        for (t_atom_long i = 0; i < argc; ++i) {
            if (!atomisdictionary(argv + i)) continue;
            auto *v = reinterpret_cast<t_dictionary *>(atom_getobj(argv + i));
            t_object *view = first ? jpatcher_get_firstview(&p->ob) : nullptr;
            first = false;
            if (!view) view = jpatcher_makeview(&p->ob, nullptr);
            if (!view) continue;
            t_atom_long rc = 0;
            t_atom *rv = nullptr;
            // A rectangle without exactly four numbers is ignored and the view stays where it is.
            if (dictionary_getatoms(v, gensym("rect"), &rc, &rv) == KERNEL_ERR_NONE && rc == 4)
                object_attr_setvalueof(view, gensym("rect"), rc, rv);
            t_atom_long value = 0;
            if (dictionary_getlong(v, gensym("presentation"), &value) == KERNEL_ERR_NONE)
                object_attr_setlong(view, gensym("presentation"), value);
            if (dictionary_getlong(v, gensym("locked"), &value) == KERNEL_ERR_NONE)
                object_attr_setlong(view, gensym("locked"), value);
            // An entry without "visible" counts as visible. One visible entry is enough to show
            // the patcher, as the show is asked of the patcher and not of each view.
            t_atom_long visible = 1;
            dictionary_getdeflong(v, gensym("visible"), &visible, 1);
            if (visible) show = true;
        }
    }
    // Shown once all views are in place, so the show finds them.
    if (show) jpatcher_show(&p->ob, 1);
    // The edits its log holds are made again in the patcher as its file
    // gave it, in its first view.
    if (auto restore = upperServices().restoreUndoHistory; restore && p->controller)
        restore(p->controller, jpatcher_get_firstview(&p->ob));
    // Comes after the edits are back, since whether a patcher is dirty depends on its saved serial
    // against the newest step of its history.
    jpatcher_setdirty_upward(&p->ob);
    object_notify(&p->ob, gensym("restorefromworkspace"), nullptr);
}

// The notice that unsaved edits are back: the top patcher's, else the
// first subpatcher's that has any.
t_atom_long announceSubpatcher(t_object *sub, void *) {
    auto announce = upperServices().announceRestored;
    return announce && announce(sub) ? 1 : 0;
}
// The subpatchers are asked only if the top patcher had nothing to announce. announceSubpatcher
// returns 1 once one has announced, so that a single notice appears.
void announceRestoredEdits(t_jpatcher *p) {
    auto announce = upperServices().announceRestored;
    if (!announce || announce(&p->ob)) return;
    traverseBoxes(p, TraversalRecord{reinterpret_cast<method>(announceSubpatcher), nullptr, 0, nullptr});
}

// Titles are compared as symbol pointers, which works because equal strings give the same symbol.
// The result is null when the window class or its "iterate" method is not there, or no window
// matches.
t_object *openWindowTitled(t_symbol *title) {
    struct Search {
        t_symbol *title;
        t_object *found;
    } search{title, nullptr};
    using WindowCallback = t_atom_long (*)(t_object *, void *);
    WindowCallback check = [](t_object *window, void *arg) -> t_atom_long {
        auto *s = static_cast<Search *>(arg);
        auto *p = static_cast<t_object *>(object_attr_getobj(window, gensym("patcher")));
        if (p && jpatcher_get_title(p) == s->title) {
            s->found = p;
            return 1;
        }
        return 0;
    };
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    // A method pointer has a generic type, so it is cast back to the signature "iterate" takes
    // before the call.
    if (iterate) reinterpret_cast<void (*)(WindowCallback, void *)>(iterate)(check, &search);
    return search.found;
}

// "Untitled<n>" with n > 0.
int32_t untitledNumber(t_symbol *name) {
    if (!name || std::strncmp(name->s_name, "Untitled", 8) != 0) return 0;
    const char *digits = name->s_name + 8;
    // At most nine digits are taken, so the largest number, 999999999, fits in an int32_t.
    // "Untitled12" gives 12, while "Untitled", "Untitled 3" and "Untitled2b" give 0.
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9) return 0;
    return int32_t(std::atol(digits));
}

void *gettesselworkspacedataMethod(t_jpatcher *x, t_dictionary *w) {
    jpatcher_gettesselworkspacedata(&x->ob, w);
    return nullptr;
}

// The workspace's patcher list stays empty in this runtime, so no patcher
// is ever in it.
void *notifytesselworkspacechangeMethod(t_jpatcher *) {
    tesselworkspace_get();
    return reinterpret_cast<void *>(intptr_t(-1));
}

} // namespace

void addWorkspaceMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(gettesselworkspacedataMethod), "gettesselworkspacedata",
                    ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(notifytesselworkspacechangeMethod), "notifytesselworkspacechange",
                    ATOMTYPE_CANT, 0);
}

// Does nothing when the patcher has no key or no data is stored under it, so it can be called for
// any new patcher.
void restoreFromWorkspaceKey(t_jpatcher *x) {
    void *value = nullptr;
    if (!x || object_obex_lookup(&x->ob, gensym("tesselworkspace_restore_key"), &value) != KERNEL_ERR_NONE || !value)
        return;
    auto *key = static_cast<t_symbol *>(value);
    t_dictionary *stored = workspace_lookuppatcherdata(key->s_name);
    if (!stored) return;
    {
        // The inner block ends the scope before the entry is removed; otherwise the shared pointer
        // would still name a dictionary that is already gone.
        RestoreScope scope(stored);
        restorePatcherData(x, stored);
        if (auto announce = upperServices().announceRestored) announce(&x->ob);
    }
    // Applied once: the entry goes, with the dictionary it owned.
    workspace_removepatcherdata(key->s_name);
}

// Returns at once when no restore is running, which is the usual case for a new box.
void restoreBoxSubpatchers(t_object *box) {
    if (!box || workspace_restorecount() <= 0) return;
    t_object *inner = jbox_get_object(box);
    t_object *holder = inner ? inner : box;
    // object_subpatcher moves the index on with each call, and null ends the list. The guard
    // bounds the loop if an object keeps answering.
    t_atom_long index = 0;
    for (int guard = 0; guard < 4096; ++guard) {
        t_object *sub = object_subpatcher(holder, &index, nullptr);
        if (!sub) break;
        jpatcher_restoresubpatcher(sub);
    }
}

} // namespace tessel::patcher

using namespace tessel::patcher;

// Three cases give the key: a patcher in a box uses the box's path, one held by an associated
// object uses the path of that object's box plus its index, and any other gives the empty symbol.
// It depends on the patcher's links upwards, so they must be in place when it is called.
t_symbol *jpatcher_workspacekey(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return gensym("");
    if (p->box) return gensym(boxPath(p->box).c_str());
    if (p->assoc) {
        t_object *box = nullptr;
        // An associated object without a box of its own is placed by the box of its owner.
        if (object_obex_lookup(p->assoc, gensym("#B"), &box) != KERNEL_ERR_NONE || !box) {
            auto *owner = static_cast<t_object *>(object_attr_getobj(p->assoc, gensym("owner")));
            if (owner) object_obex_lookup(owner, gensym("#B"), &box);
        }
        if (!box) return gensym("");
        std::string path = boxPath(box);
        // The index tells apart several patchers held by one box: index 2 in box "obj-7" gives
        // "obj-7.2". A negative index adds no tail.
        if (answers(p->assoc, "getindex")) {
            auto index = t_atom_long(reinterpret_cast<intptr_t>(object_method(p->assoc, gensym("getindex"), po)));
            if (index >= 0) {
                char tail[32];
                std::snprintf(tail, sizeof tail, ".%lld", static_cast<long long>(index));
                path += tail;
            }
        }
        return gensym(path.c_str());
    }
    return gensym("");
}

// Fills w only for a patcher that is not held by an associated object and has at least one view;
// otherwise w is left untouched.
void jpatcher_gettesselworkspacedata(t_object *po, t_dictionary *w) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !w || p->assoc) return;
    t_object *first = jpatcher_get_firstview(po);
    if (!first) return;
    if (auto *owner = static_cast<t_object *>(object_attr_getobj(first, gensym("owner")))) {
        if (answers(owner, "allowsavetotesselworkspace")) {
            // Starts at 1, so an owner that leaves the value alone permits the save; only an
            // explicit 0 prevents it.
            t_atom_long allow = 1;
            object_method(owner, gensym("allowsavetotesselworkspace"), &allow);
            if (!allow) return;
        }
    }
    // Besides choosing the keys, a quit also keeps an untitled patcher from being described, even
    // a dirty one.
    bool quitting = appQuitting();
    if (!isEmpty(p->filename)) {
        char full[MAX_PATH_CHARS] = {};
        // Without a folder, or when the full path cannot be made, the bare file name is written.
        // The restore then looks for an open patcher under that name if it cannot resolve it to a
        // file.
        if (p->vol && path_toabsolutesystempath(int16_t(p->vol), p->filename->s_name, full) == 0)
            dictionary_appendsym(w, gensym("filepath"), gensym(full));
        else
            dictionary_appendsym(w, gensym("filepath"), p->filename);
    } else {
        // The template path is written before the test for unsaved work, so w may hold that single
        // key when the method returns early.
        t_symbol *templ = nullptr;
        if (object_obex_lookup(po, gensym("##template_file_pathname##"), reinterpret_cast<t_object **>(&templ)) ==
                KERNEL_ERR_NONE &&
            templ)
            dictionary_appendsym(w, gensym("template_file_pathname"), templ);
        // An untitled patcher is reopened only when it holds unsaved work.
        if (quitting || !p->dirty) return;
        dictionary_appendsym(w, gensym("name"), p->name ? p->name : gensym(""));
    }
    if (p->project) {
        t_symbol *projectPath = object_attr_getsym(p->project, gensym("filepath"));
        if (!isEmpty(projectPath)) dictionary_appendsym(w, gensym("projectfilepath"), projectPath);
    }
    writePatcherData(p, w);
    SubpatcherWrite state{nullptr};
    state.subpatchers = dictionary_new();
    traverseBoxes(p, TraversalRecord{reinterpret_cast<method>(writeSubpatcher), &state, 0, nullptr});
    // An empty dictionary is freed rather than stored, so the "subpatchers" key exists only with
    // entries in it. A stored one belongs to w.
    if (dictionary_getentrycount(state.subpatchers) > 0)
        dictionary_appenddictionary(w, gensym("subpatchers"), reinterpret_cast<t_object *>(state.subpatchers));
    else
        object_free(state.subpatchers);
}

// How the patcher is found depends on what w names: a device must already be open, a file that
// resolves is reused or loaded, an unresolved path is matched only against open patchers, and
// without any path a new patcher is made. Returns null when none of these yields one.
t_object *jpatcher_restorefromtesselworkspace(t_dictionary *w) {
    if (!w) return nullptr;
    RestoreScope scope(w);
    t_symbol *filepath = nullptr, *name = nullptr, *title = nullptr;
    dictionary_getsym(w, gensym("filepath"), &filepath);
    dictionary_getsym(w, gensym("name"), &name);
    dictionary_getsym(w, gensym("title"), &title);
    char filename[MAX_PATH_CHARS] = {};
    t_pathid folder = 0;
    bool haveFile = !isEmpty(filepath) && path_frompathname(filepath->s_name, &folder, filename) == 0 && filename[0];
    t_atom_long device = 0;
    dictionary_getlong(w, gensym("loomowner"), &device);
    t_object *patcher = nullptr;
    if (device) {
        // With a file, the device is looked for by that file alone; its title serves only when the
        // file does not resolve.
        patcher = haveFile ? patcher_findopen(filename, folder) : (!isEmpty(title) ? openWindowTitled(title) : nullptr);
        if (!patcher) {
            t_symbol *where = !isEmpty(filepath) ? filepath : title;
            if (!isEmpty(where)) {
                post("Edits to TFL device will be recovered when edited (device is at %s)", where->s_name);
                // A copy is stored because it has to last beyond this call, until
                // restoreFromWorkspaceKey asks for it under the same path or title.
                workspace_storepatcherdata(where->s_name, dictionary_clone(w));
            }
            return nullptr;
        }
    } else if (haveFile) {
        patcher = patcher_findopen(filename, folder);
        // An open patcher that already took an entry is not used again. Two entries for the same
        // file therefore end as two patchers, instead of the second overwriting the views of the
        // first.
        if (!patcher || jpatcher_wasrestored(patcher)) {
            t_atom args[10];
            for (int i = 0; i < 10; ++i) atom_setsym(args + i, gensym(("#" + std::to_string(i)).c_str()));
            patcher = jpatcher_load(filename, folder, 10, args);
        }
    } else if (!isEmpty(filepath)) {
        // A file that cannot be found: one whose folder has no place on disk
        // (a container's, written by its name alone), or one gone since.
        // Its window is the open patcher's showing that path, if any; an
        // empty untitled patcher in its place would restore nothing of it.
        patcher = patcher_findopen(filepath->s_name, 0);
        if (!patcher || jpatcher_wasrestored(patcher)) return nullptr;
    } else {
        // The new patcher is empty; its content comes from the edit log when restorePatcherData
        // makes the edits again.
        patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    }
    t_jpatcher *p = asPatcher(patcher);
    if (!p) return nullptr;
    // Marked before its data goes in, so a later entry for the same file already sees it as taken.
    jpatcher_setwasrestored(patcher);
    if (!isEmpty(name)) {
        // Restoring "Untitled7" makes the next new number at least 8, so a new patcher does not
        // get a name that is back in use.
        if (int32_t n = untitledNumber(name)) raiseUntitledNumber(n);
        object_attr_setsym(patcher, gensym("name"), name);
    }
    // Subpatchers made during the load above have taken their parts by now. The notice comes last
    // because there are no restored edits to announce before this.
    restorePatcherData(p, w);
    announceRestoredEdits(p);
    return patcher;
}

// Outside a restore the shared pointer is null and this does nothing. A subpatcher without an
// entry under its key keeps the state its file gave it.
void jpatcher_restoresubpatcher(t_object *sub) {
    t_jpatcher *p = asPatcher(sub);
    if (!p || !restoring) return;
    t_object *subs = nullptr;
    if (dictionary_getdictionary(restoring, gensym("subpatchers"), &subs) != KERNEL_ERR_NONE || !subs) return;
    t_object *mine = nullptr;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(subs), jpatcher_workspacekey(sub), &mine) !=
            KERNEL_ERR_NONE ||
        !mine)
        return;
    restorePatcherData(p, reinterpret_cast<t_dictionary *>(mine));
}

// Gives 0 for an object that is not a patcher, and also when the mark was never stored.
t_atom_long jpatcher_wasrestored(t_object *p) {
    t_atom_long mark = 0;
    if (!asPatcher(p)) return 0;
    return object_obex_lookuplong(p, gensym("##wasrestored##"), &mark) == KERNEL_ERR_NONE && mark ? 1 : 0;
}

void jpatcher_setwasrestored(t_object *p) {
    if (asPatcher(p)) object_obex_storelong(p, gensym("##wasrestored##"), 1);
}

namespace tessel::patcher {

int64_t savedUndoPosition(t_object *patcher) {
    t_jpatcher *p = asPatcher(patcher);
    return p ? p->savedundoposition : 0;
}

} // namespace tessel::patcher
