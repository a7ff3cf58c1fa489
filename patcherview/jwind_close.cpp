// Closing and saving a window: the close sequence with its save question
// (dependent dirty windows closed first), closing every window for a quit,
// and the save and save-as sequences through the assoc.
// Closing frees windows while the walks run: every walk takes the window
// objects first and checks each one again before it touches it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/alert.h"
#include "files/file_dialogs_internal.h"
#include "files/project_lookup.h"
#include "object/liveness.h"
#include "patcherview/jwind.h"
#include "patcherview/top_level_window.h"
#include "tessel/app/alert.h"
#include "tessel/app/runtime.h"
#include "tessel/app/translation.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"

namespace tessel::patcherview {

namespace {

// Answers of "okclose": the assoc decides without a question.
enum OkCloseAnswer : int16_t { kOkCloseDiscard = 2, kOkCloseClose = 3, kOkCloseRefuse = 4 };
// Buttons of the save question.
enum SaveQuestionAnswer : int16_t { kAnswerSave = 1, kAnswerDontSave = 2, kAnswerCancel = 3 };
// The save dialog's folder memory: device files keep their own.
constexpr t_fourcc kDeviceType = 0x61747364; // 'atsd'
constexpr t_fourcc kSaveKey = 0x74736176;    // 'tsav'

// A null object answers nothing, so callers can pass a window's assoc without testing it first.
bool answers(t_object *x, const char *selector) { return x && object_getmethod(x, gensym(selector)); }

// The method's pointer-sized return value is read as an integer. An object without the method
// counts as 0, so an assoc that has no "forbidclose" does not block a close, and one without
// "refcountoverride" leaves the decision to refcount.
t_atom_long askLong(t_object *x, const char *selector) {
    if (!answers(x, selector)) return 0;
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(x, gensym(selector))));
}

bool emptySymbol(t_symbol *s) { return !s || !*s->s_name; }

// Missing and empty symbols both come back as null, which lets callers chain fallbacks with plain
// null tests.
t_symbol *attrSymbol(t_object *x, const char *name) {
    t_symbol *s = object_attr_getsym(x, gensym(name));
    return emptySymbol(s) ? nullptr : s;
}

// Whether the window object is one of the live windows now.
bool stillOpen(t_jwind *w) {
    // Only the pointer value is compared and w is not dereferenced, so this can be asked about a
    // window object that may already be freed. The list is built afresh on each call.
    if (!w) return false;
    const std::vector<t_jwind *> now = windowObjectsInToolkitOrder();
    return std::find(now.begin(), now.end(), w) != now.end();
}

t_object *patcherOfAssoc(t_object *assoc) {
    return assoc ? static_cast<t_object *>(object_attr_getobj(assoc, gensym("patcher"))) : nullptr;
}

// Whether the patcher is `ancestor` or lies below it.
bool patcherIsAtOrBelow(t_object *patcher, t_object *ancestor) {
    // The depth bound ends the walk even if the parent chain loops. A patcher counts as below
    // itself, and a null patcher as below nothing.
    for (int depth = 0; patcher && depth < 256; ++depth) {
        if (patcher == ancestor) return true;
        patcher = jpatcher_findparent(patcher);
    }
    return false;
}

void quitIfLastWindow(t_jwind *closing) {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    // While "quitting" is set, the windows closed along the way must not start another quit.
    if (!app || object_attr_getlong(app, gensym("quitting"))) return;
    // Hidden and floating windows do not keep the application running. The closing window is
    // excluded because it can still be in the list, for example when it was only hidden.
    for (t_jwind *w : windowObjectsInToolkitOrder())
        if (w != closing && w->window && w->window->isVisible() && !w->window->floating) return;
    application_tryquit();
}

} // namespace

// Refusals and questions come before anything of this window is closed, so -1 leaves it open.
// Dependents closed earlier in the same call stay closed. After a return of 0 the caller must
// treat w as possibly freed.
t_atom_long jwindClose(t_jwind *w) {
    if (!w) return -1;
    t_object *view = w->assoc;
    // With refcount 1 and no override the window is only hidden: no question is asked, and the
    // dirty state and dependents are left alone.
    const bool close = askLong(view, "refcountoverride") != 0 || w->refcount == 0;
    if (close) {
        if (askLong(view, "forbidclose") != 0) {
            app::clearAlertNoCancel();
            return -1;
        }
        bool closeDependents = true;
        if (view && object_attr_getlong(view, gensym("dirty"))) {
            t_symbol *name = attrSymbol(view, "filename");
            if (!name) name = attrSymbol(view, "name");
            if (!name) name = attrSymbol(view, "title");
            // The window is raised first so that the question appears with the window it is about.
            jwindBringToFront(w);
            char text[2048];
            sprintf_tr(text, "Save changes to %s before closing?", name ? name->s_name : "");
            bool decided = false;
            // The assoc gets the finished question text and writes its verdict into result. Any
            // value other than 2, 3 or 4, including the initial 0, falls through to the ordinary
            // save question.
            if (answers(view, "okclose")) {
                int16_t result = 0;
                object_method(view, gensym("okclose"), gensym(text), &result);
                // Discard clears the dirty flag while close leaves it as it is. Both skip the
                // question and the walk over dependent windows.
                if (result == kOkCloseDiscard) {
                    object_attr_setlong(view, gensym("dirty"), 0);
                    closeDependents = false;
                    decided = true;
                } else if (result == kOkCloseClose) {
                    closeDependents = false;
                    decided = true;
                } else if (result == kOkCloseRefuse) {
                    app::clearAlertNoCancel();
                    return -1;
                }
            }
            if (!decided) {
                const int16_t answer = wind_advise(&w->ob, "%s", text);
                app::clearAlertNoCancel();
                if (answer == kAnswerSave) {
                    // Saving goes through the window object's "save" method. A non-zero result,
                    // such as a cancelled save dialog, abandons the close so the changes are not
                    // lost.
                    if (t_atom_long(reinterpret_cast<intptr_t>(object_method(w, gensym("save")))) != 0) return -1;
                } else if (answer == kAnswerDontSave) {
                    object_attr_setlong(view, gensym("dirty"), 0);
                } else if (answer == kAnswerCancel) {
                    return -1;
                }
            }
        }
        if (closeDependents) {
            // Without a patcher no window can match as a dependent, and the walk below closes
            // nothing.
            t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
            std::vector<t_jwind *> windows = windowObjectsInToolkitOrder();
            // Each close in this loop can free further windows of the copied list, so stillOpen
            // must come before the first read of other->assoc. The recursive call asks its own
            // save question for each dirty dependent.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
                t_jwind *other = *it;
                if (other == w || !stillOpen(other) || !other->assoc) continue;
                if (!object_attr_getlong(other->assoc, gensym("dirty"))) continue;
                if (patcher && patcherIsAtOrBelow(patcherOfAssoc(other->assoc), patcher))
                    if (jwindClose(other) == -1) return -1;
            }
        }
        // The view normally frees itself, and this window object with it.
        if (view) object_method(view, gensym("close"));
    } else {
        // An assoc with its own "hidewindow" takes over the hiding; otherwise the toolkit window
        // is hidden directly.
        if (answers(view, "hidewindow")) object_method(view, gensym("hidewindow"));
        else if (w->window) w->window->hide();
    }
    // The view's close may have freed w, so only a pointer still in the live list is passed on.
    // Null then means there is no window left to exclude.
    quitIfLastWindow(stillOpen(w) ? w : nullptr);
    app::clearAlertNoCancel();
    return 0;
}

t_atom_long jwindCloseAll() {
    // Pass 0 takes the windows with a close button, pass 1 whatever is still listed. A window that
    // pass 0 merely hid is therefore handled again. The list is taken anew for each pass, and a
    // refusal leaves the windows closed so far closed.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<t_jwind *> windows = windowObjectsInToolkitOrder();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            t_jwind *w = *it;
            if (!stillOpen(w)) continue;
            if (pass == 0 && !(w->window && w->window->hasclose)) continue;
            if (jwindClose(w) != 0) return -1;
        }
    }
    return 0;
}

namespace {

// Save-as through the dialog: -1 when cancelled.
t_atom_long saveAs(t_jwind *w) {
    t_object *view = w->assoc;
    if (!view) return -1;
    // These values start at zero or empty and are filled in by the assoc through pointers, so
    // anything it does not write keeps its start value.
    t_fourcc deftype = 0;
    object_method(view, gensym("getdeftype"), &deftype);
    int16_t count = 0;
    t_fourcc *types = nullptr;
    object_method(view, gensym("gettypelist"), &count, &types);
    char ext[65] = "";
    object_method(view, gensym("getdefext"), ext);
    // The buffer holds 64 characters and a terminator, which is forced here whatever the assoc
    // wrote.
    ext[64] = '\0';
    dialog_setkey(deftype == kDeviceType ? kDeviceType : kSaveKey);

    char name[MAX_PATH_CHARS] = "";
    t_pathid folder = 0;
    bool named = false;
    if (t_symbol *path = attrSymbol(view, "filepath")) {
        t_pathentry entry{};
        char file[MAX_PATH_CHARS] = "";
        if (pathentry_fromname(path->s_name, &entry, file) == 0) {
            // A folder that already has an id keeps it; a new id is made only when none is found.
            t_pathid id = path_id_find(&entry);
            if (!id) id = path_id_new(&entry);
            // The file's own folder is proposed only when the dialog setting asks for it, but its
            // file name is used either way.
            if (id && files::dialogToFilePath()) folder = id;
            if (*file) {
                std::snprintf(name, sizeof name, "%s", file);
                named = true;
            }
        }
    }
    if (!named) {
        t_symbol *fallback = attrSymbol(view, "filename");
        if (!fallback) fallback = attrSymbol(view, "name");
        if (fallback) {
            std::snprintf(name, sizeof name, "%s", fallback->s_name);
            char suffix[MAX_PATH_CHARS] = "";
            fileformat_findsuffix(name, suffix, types, count);
            // The default extension is added only when the name does not already end in a suffix
            // of the type list. The count passed leaves room for the terminator.
            if (!*suffix) std::strncat(name, ext, sizeof name - std::strlen(name) - 1);
        } else {
            std::snprintf(name, sizeof name, "Untitled%s", ext);
            // A "filepath" that names only a folder may have set folder above; an untitled
            // document drops it again.
            folder = 0;
        }
    }
    t_fourcc chosen = deftype;
    const int16_t cancelled = saveasdialog_extended(name, &folder, &chosen, types, count);
    t_atom_long result = -1;
    if (!cancelled) {
        // The final null argument is the copy mark, so a save-as counts as an ordinary save and
        // not as a copy.
        result = t_atom_long(reinterpret_cast<intptr_t>(
            object_method(view, gensym("saveto"), gensym(name), reinterpret_cast<void *>(intptr_t(folder)), nullptr)));
    }
    // The type list filled in by the assoc is released here, after a cancelled dialog as well.
    sysmem_freeptr(types);
    return result;
}

t_atom_long save(t_jwind *w) {
    t_object *view = w->assoc;
    if (!view) return -1;
    if (answers(view, "rawsave")) {
        // The assoc sets handled when it did the save itself, and only then does its return value
        // count, even if it reports failure. Otherwise the usual path goes on.
        int32_t handled = 0;
        void *r = object_method(view, gensym("rawsave"), &handled);
        if (handled) return t_atom_long(reinterpret_cast<intptr_t>(r));
    }
    bool copy = false;
    t_symbol *path = attrSymbol(view, "filepath");
    if (!path) {
        // Without a "filepath" the "savefilepath" is used instead, and "saveto" is told so by a
        // copy mark of 1.
        path = attrSymbol(view, "savefilepath");
        copy = true;
    }
    if (!path) return saveAs(w);
    void *copyMark = reinterpret_cast<void *>(intptr_t(copy ? 1 : 0));
    t_pathentry entry{};
    char file[MAX_PATH_CHARS] = "";
    t_pathid id = 0;
    // id stays 0 when the path cannot be turned into a folder, which leads to the project lookup
    // further down.
    if (pathentry_fromname(path->s_name, &entry, file) == 0) {
        id = path_id_find(&entry);
        if (!id) id = path_id_new(&entry);
    }
    if (id != 0) {
        // With a known folder, a missing file name or a failed "saveto" leads to the dialog
        // instead of returning the error, so the user can pick another place.
        if (*file &&
            t_atom_long(reinterpret_cast<intptr_t>(object_method(view, gensym("saveto"), gensym(file),
                                                                 reinterpret_cast<void *>(intptr_t(id)), copyMark))) ==
                0)
            return 0;
        return saveAs(w);
    }
    // Reached only when the path gave no folder id. The name is then resolved against the volume
    // of the current project, unless that project is read-only or has no volume.
    if (t_object *project = files::currentProject()) {
        if (!object_attr_getlong(project, gensym("readonly"))) {
            const t_atom_long vol = object_attr_getlong(project, gensym("pluginvol"));
            char resolved[MAX_PATH_CHARS];
            // The lookup works on a copy because it takes the name buffer as its own, and the
            // symbol's text must not change.
            std::snprintf(resolved, sizeof resolved, "%s", path->s_name);
            t_pathid out = 0;
            if (vol != 0 && path_resolvename(resolved, t_pathid(vol), &out, 0) == 0 && *resolved &&
                t_atom_long(reinterpret_cast<intptr_t>(object_method(view, gensym("saveto"), gensym(resolved),
                                                                     reinterpret_cast<void *>(intptr_t(out)),
                                                                     copyMark))) == 0)
                return 0;
        }
    }
    return saveAs(w);
}

} // namespace

t_atom_long jwindSave(t_jwind *w) { return w ? save(w) : -1; }
t_atom_long jwindSaveAs(t_jwind *w) { return w ? saveAs(w) : -1; }

} // namespace tessel::patcherview
