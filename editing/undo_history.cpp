// The undo history as the edit log holds it: {"undo": {"savedserialnumber",
// "undostack", "redostack"}}, each command {"name", "serialnumber",
// "do_invocations", "undo_invocations"}, each invocation {"message",
// "arguments"}. Only the commands between the patcher's saved state and the
// present one are written; read back, they are replayed through the
// ordinary undo and redo so that the patcher loaded from its file reaches
// the state the log was written in.
#include "editing/undo_history.h"

#include <algorithm>
#include <vector>

#include "editing/edit_log.h"
#include "editing/patcher_controller.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcher/patcher_workspace.h"
#include "tessel/app/preferences.h"
#include "tessel/app/workspace.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr t_fourcc kJsonType = 0x4A534F4E; // 'JSON'
constexpr const char *kRestoredNotice = "Unsaved changes were restored! Revert or undo to rollback.";

t_symbol *sym(const char *s) { return gensym(s); }

bool neverRecover() { return preferences_getsym("crashrecovery") == gensym("Never"); }

t_jpatchercontroller *controllerOf(t_undomanager *x) { return x ? jpatchercontroller_cast(x->controller) : nullptr; }

int64_t patcherSavedSerial(t_undomanager *x) {
    t_jpatchercontroller *c = controllerOf(x);
    return c && c->patcher ? tessel::patcher::savedUndoPosition(c->patcher) : 0;
}

// An atom array that owns the dictionaries it holds.
t_atomarray *arrayOf(const std::vector<t_dictionary *> &items) {
    t_atomarray *a = atomarray_new(0, nullptr);
    if (!a) {
        for (t_dictionary *d : items) object_free(d);
        return nullptr;
    }
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_dictionary *d : items) {
        t_atom atom;
        atom_setobj(&atom, d);
        atomarray_appendatom(a, &atom);
    }
    return a;
}

t_dictionary *invocationEntry(t_invocation *x) {
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    dictionary_appendsym(d, sym("message"), x->selector ? x->selector : gensym(""));
    t_atom_long n = 0;
    t_atom *copies = nullptr;
    if (x->argc > 0 && x->argv) cloneatoms(x->argc, x->argv, &n, &copies);
    t_atomarray *arguments = atomarray_new(0, nullptr);
    atomarray_flags(arguments, ATOMARRAY_FLAG_FREECHILDREN);
    if (n > 0 && copies) atomarray_appendatoms(arguments, n, copies);
    sysmem_freeptr(copies);
    dictionary_appendatomarray(d, sym("arguments"), reinterpret_cast<t_object *>(arguments));
    return d;
}

void appendInvocations(t_dictionary *d, const char *key, t_linklist *list) {
    std::vector<t_dictionary *> entries;
    for (t_atom_long i = 0, n = list ? linklist_getsize(list) : 0; i < n; ++i)
        if (t_invocation *x = invocation_cast(linklist_getindex(list, i)))
            if (t_dictionary *e = invocationEntry(x)) entries.push_back(e);
    if (entries.empty()) return;
    if (t_atomarray *a = arrayOf(entries)) dictionary_appendatomarray(d, sym(key), reinterpret_cast<t_object *>(a));
}

t_dictionary *commandEntry(t_undoable_command *x) {
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    dictionary_appendstring(d, sym("name"), x->name ? x->name : "");
    dictionary_appendlong(d, sym("serialnumber"), x->serial);
    appendInvocations(d, "do_invocations", x->dolist);
    appendInvocations(d, "undo_invocations", x->undolist);
    return d;
}

std::vector<t_undoable_command *> inRange(t_linklist *stack, int64_t lo, int64_t hi) {
    std::vector<t_undoable_command *> out;
    for (t_atom_long i = 0, n = stack ? linklist_getsize(stack) : 0; i < n; ++i)
        if (t_undoable_command *c = undoable_command_cast(linklist_getindex(stack, i)))
            if (c->serial > lo && c->serial <= hi) out.push_back(c);
    return out;
}

// The dictionaries among the atoms of the key (none when it is missing).
std::vector<t_dictionary *> dictionariesUnder(t_dictionary *d, const char *key) {
    std::vector<t_dictionary *> out;
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, sym(key), &n, &atoms) != KERNEL_ERR_NONE) return out;
    for (t_atom_long i = 0; i < n; ++i)
        if (atomisdictionary(atoms + i)) out.push_back(reinterpret_cast<t_dictionary *>(atom_getobj(atoms + i)));
    return out;
}

// The invocations of a list as they are stored; those without a message,
// and those whose message the controller does not record, are left out:
// a history replays edits, never any other message.
void readInvocations(t_jpatchercontroller *c, t_dictionary *d, const char *key, t_linklist *list) {
    for (t_dictionary *entry : dictionariesUnder(d, key)) {
        t_symbol *message = nullptr;
        if (dictionary_getsym(entry, sym("message"), &message) != KERNEL_ERR_NONE || !message) continue;
        if (!jpatchercontroller_isrecordable(message)) continue;
        t_atom_long n = 0;
        t_atom *atoms = nullptr, *copies = nullptr;
        t_atom_long cn = 0;
        if (dictionary_getatoms_ext(entry, sym("arguments"), 1, &n, &atoms) == KERNEL_ERR_NONE && n > 0 && atoms)
            cloneatoms(n, atoms, &cn, &copies);
        if (t_object *x = invocation_new(&c->ob, message, cn, copies)) linklist_append(list, x);
        sysmem_freeptr(copies);
    }
}

void readStack(t_jpatchercontroller *c, t_dictionary *history, const char *key, t_linklist *stack) {
    for (t_dictionary *entry : dictionariesUnder(history, key)) {
        const char *name = nullptr;
        t_symbol *symbolName = nullptr;
        if (dictionary_getstring(entry, sym("name"), &name) != KERNEL_ERR_NONE || !name)
            name = dictionary_getsym(entry, sym("name"), &symbolName) == KERNEL_ERR_NONE && symbolName
                       ? symbolName->s_name
                       : "";
        t_undoable_command *command = undoable_command_new(name);
        if (!command) continue;
        t_atom_long serial = 0;
        dictionary_getlong(entry, sym("serialnumber"), &serial);
        command->serial = serial;
        readInvocations(c, entry, "do_invocations", command->dolist);
        readInvocations(c, entry, "undo_invocations", command->undolist);
        linklist_append(stack, command);
    }
}

void writeLog(t_jpatchercontroller *c, t_dictionary *d) {
    t_jsonwriter *w = jsonwriter_new();
    if (!w) return;
    t_handle text = nullptr;
    if (jsonwriter_writedictionary(w, d) == KERNEL_ERR_NONE && jsonwriter_getoutput(w, &text) == KERNEL_ERR_NONE &&
        text) {
        t_sysfile *f = nullptr;
        if (path_createsysfile(c->logfilename, c->logfolder, kJsonType, &f) == 0 && f) {
            sysfile_writetextfile(f, text, SYSFILE_TEXT_CRLF);
            sysfile_close(f);
        }
    }
    object_free(w);
}

t_undoable_command *top(t_linklist *stack) {
    return stack ? undoable_command_cast(linklist_getindex(stack, 0)) : nullptr;
}

void moveTop(t_linklist *from, t_linklist *to) {
    t_undoable_command *k = top(from);
    if (!k) return;
    linklist_chuckindex(from, 0);
    linklist_insertindex(to, k, 0);
}

} // namespace

bool jpatchercontroller_isrecordable(t_symbol *selector) {
    static const char *const kEdits[] = {
        "moveboxes",      "setboxrect",     "fixwidth",          "alignboxes",       "alignboxes_specific",
        "distribute",     "setzorder",      "bringtofront",      "sendtoback",       "bringforward",
        "sendbackward",   "includebg",      "excludebg",         "newobjects",       "removeobjects",
        "entertext",      "replace",        "newlines",          "removelines",      "completeconnection",
        "alignlines",     "route",          "hide",              "show",             "ignoreclick",
        "respondtoclick", "addtopresentation", "removefrompresentation", "setattr",  "setpatcherattr",
        "setparameterattr", "replacesnapshot", "addsnapshot",    "deletesnapshot",   "movesnapshot",
        "namesnapshot",   "autosavesnapshot",
    };
    if (!selector) return false;
    return std::any_of(std::begin(kEdits), std::end(kEdits), [selector](const char *s) { return gensym(s) == selector; });
}

t_max_err undomanager_todictionary(t_undomanager *x, t_dictionary *d) {
    if (!x || !d) return KERNEL_ERR_GENERIC;
    const int64_t t = undomanager_topserialnumber(x), s = patcherSavedSerial(x);
    const int64_t lo = std::min(t, s), hi = std::max(t, s);
    const std::vector<t_undoable_command *> undo = inRange(x->undostack, lo, hi), redo = inRange(x->redostack, lo, hi);
    if (undo.empty() && redo.empty()) return KERNEL_ERR_GENERIC;
    t_dictionary *history = dictionary_new();
    if (!history) return KERNEL_ERR_OUT_OF_MEM;
    dictionary_appendlong(history, sym("savedserialnumber"), x->savedserial);
    for (auto [key, commands] : {std::pair{"undostack", &undo}, std::pair{"redostack", &redo}}) {
        if (commands->empty()) continue;
        std::vector<t_dictionary *> entries;
        for (t_undoable_command *c : *commands)
            if (t_dictionary *e = commandEntry(c)) entries.push_back(e);
        if (t_atomarray *a = arrayOf(entries))
            dictionary_appendatomarray(history, sym(key), reinterpret_cast<t_object *>(a));
    }
    dictionary_appenddictionary(d, sym("undo"), reinterpret_cast<t_object *>(history));
    return KERNEL_ERR_NONE;
}

t_max_err undomanager_fromdictionary(t_undomanager *x, t_dictionary *d) {
    t_jpatchercontroller *c = controllerOf(x);
    t_object *found = nullptr;
    if (!c || !d || dictionary_getdictionary(d, sym("undo"), &found) != KERNEL_ERR_NONE || !found ||
        object_classname(found) != gensym("dictionary"))
        return KERNEL_ERR_GENERIC;
    auto *history = reinterpret_cast<t_dictionary *>(found);
    t_atom_long saved = 0;
    dictionary_getlong(history, sym("savedserialnumber"), &saved);
    x->savedserial = x->serialcounter = saved;
    undomanager_clearstacks(x);
    readStack(c, history, "undostack", x->undostack);
    readStack(c, history, "redostack", x->redostack);
    return KERNEL_ERR_NONE;
}

void undomanager_writehistory(t_undomanager *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = controllerOf(x);
    if (!c || neverRecover()) return;
    t_dictionary *d = dictionary_new();
    if (!d) return;
    if (undomanager_todictionary(x, d) != KERNEL_ERR_NONE) {
        jpatchercontroller_deletelogfile(&c->ob, 1);
    } else {
        if (!c->logfolder) jpatchercontroller_createlogfile(&c->ob);
        if (c->logfolder && c->logfilename[0]) writeLog(c, d);
    }
    object_free(d);
}

bool undomanager_restore(t_undomanager *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = controllerOf(x);
    if (!c || neverRecover()) return false;
    x->restoring = 1;
    bool acted = false;
    if (c->logfolder && c->logfilename[0] && !undomanager_canundo(x) && !undomanager_canredo(x)) {
        t_dictionary *d = nullptr;
        if (dictionary_read(c->logfilename, c->logfolder, &d) == KERNEL_ERR_NONE && d) {
            acted = undomanager_fromdictionary(x, d) == KERNEL_ERR_NONE;
            object_free(d);
        }
        if (acted) {
            const int64_t s = patcherSavedSerial(x);
            // The patcher is as its file holds it: what was undone of the
            // saved state is undone again, what was done after the save is
            // done again.
            int undos = 0;
            while (t_undoable_command *k = top(x->redostack)) {
                if (x->serialcounter <= k->serial) x->serialcounter = k->serial + 1;
                if (k->serial > s) break;
                moveTop(x->redostack, x->undostack);
                ++undos;
            }
            for (int i = 0; i < undos; ++i) undomanager_undo(x);
            int redos = 0;
            while (t_undoable_command *k = top(x->undostack)) {
                if (x->serialcounter <= k->serial) x->serialcounter = k->serial + 1;
                if (k->serial <= s) break;
                moveTop(x->undostack, x->redostack);
                ++redos;
            }
            for (int i = 0; i < redos; ++i) undomanager_redo(x);
        }
    }
    if (x->savedserial == 0 && patcherSavedSerial(x) > 0) x->savedserial = patcherSavedSerial(x);
    x->restoring = 0;
    return acted;
}

bool jpatchercontroller_announcerestored(t_object *patcher) {
    t_jpatchercontroller *c = jpatchercontroller_cast(patcher ? jpatcher_get_controller(patcher) : nullptr);
    if (!c) return false;
    if (undomanager_topserialnumber(c->undomanager) == tessel::patcher::savedUndoPosition(patcher)) return false;
    // The notice belongs to a workspace restore the user wants told about.
    if (workspace_restorecount() <= 0) return false;
    jpatcher_postobtrusiveerror(patcher, patcher, kRestoredNotice, nullptr, 0, nullptr, nullptr, gensym("unsaved_noshow"));
    return true;
}

bool jpatchercontroller_announcerestored_all(t_object *controller) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    return c && c->patcher && jpatchercontroller_announcerestored(c->patcher);
}

const char *jpatchercontroller_logfilename(t_object *controller) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    return c && c->logfolder ? c->logfilename : "";
}

bool jpatchercontroller_restorehistory(t_object *controller, t_object *view) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c) return false;
    t_object *previous = c->view;
    c->view = view;
    const bool acted = undomanager_restore(c->undomanager);
    c->view = previous;
    return acted;
}

void jpatchercontroller_historychanged(t_object *controller) {
    if (t_jpatchercontroller *c = jpatchercontroller_cast(controller)) undomanager_schedulesave(c->undomanager);
}
