// Saving a patcher to its file: the patcher's dictionary form becomes JSON
// text with CR LF line ends (a frozen device: the data its project builds),
// staged beside the file and renamed over it, so the file is either the old
// one or the whole new one. Only a save that reached the disk moves the
// patcher to the file and clears its dirty state.
//
// "write", "writeas" and jpatcher_saveto write the writer's form, explicit
// dependencies included (patcher/dependencies.cpp), through
// platform::fileReplace*.
#include "tessel/patcher/save.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "files/fourcc.h"
#include "kernel/char_class.h"
#include "object/liveness.h"
#include "patcher/param_hooks.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_reload.h"
#include "patcher/traversal.h"
#include "platform/file.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/kinds.h"
#include "tessel/patcher/resolve.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

using tessel::patcher::asPatcher;
using tessel::object::isLiveObject;

namespace {

namespace platform = tessel::platform;

constexpr size_t kNameChars = MAX_PATH_CHARS;

// The patcher's file text: its dictionary form in the JSON layout, with
// every line ending in CR LF as the patcher files are written.
bool patcherText(t_object *p, std::string &out) {
    t_dictionary *d = dictionary_new();
    if (!d) return false;
    bool ok = jpatcher_appendtodictionary(p, d) == KERNEL_ERR_NONE;
    t_jsonwriter *w = ok ? jsonwriter_new() : nullptr;
    t_handle text = nullptr;
    ok = w && jsonwriter_writedictionary(w, d) == KERNEL_ERR_NONE && jsonwriter_getoutput(w, &text) == KERNEL_ERR_NONE &&
         text && *text;
    if (ok) {
        const char *s = *text;
        out.clear();
        out.reserve(std::strlen(s) + 64);
        for (const char *c = s; *c; ++c) {
            if (*c == '\n' && (c == s || c[-1] != '\r')) out += '\r';
            out += *c;
        }
    }
    if (w) object_free(w);
    object_free(d);
    return ok && !out.empty();
}

// Replaces (or makes) the file at `full` with `bytes` in one rename. The
// staged copy sits in the same folder, so a folder that cannot be written
// fails before anything is touched; a new file that could not be filled is
// removed again rather than left empty.
int replaceWhole(const char *full, const std::string &bytes) {
    int err = 0;
    bool existed = true;
    platform::File *f = platform::fileOpen(full, platform::kFileReadWrite, false, &err);
    if (!f) {
        existed = false;
        f = platform::fileOpen(full, platform::kFileReadWrite, true, &err);
        if (!f) return err ? err : -1;
    }
    // The file system's own error code is the save's result (-1 when the
    // staged copy could not even be made, which gives none).
    platform::FileReplacement *r = platform::fileReplaceBegin(f);
    if (!r) err = -1;
    else if ((err = platform::fileReplaceWrite(r, bytes.data(), bytes.size())) != 0)
        platform::fileReplaceAbort(r);
    else
        err = platform::fileReplaceCommit(r);
    platform::fileClose(f);
    if (err && !existed) platform::fileDelete(full);
    return err;
}

bool sameFile(t_jpatcher *x, const char *name, t_pathid path) {
    return x->vol != 0 && x->vol == path && x->filename && std::strcmp(x->filename->s_name, name) == 0;
}

// A file name for "write"/"writeas": a full path, or a name in the patcher's
// own folder (the default folder when it has none).
bool targetOf(t_jpatcher *x, t_symbol *s, char *name, t_pathid *path) {
    if (!s || !*s->s_name) {
        if (!x->filename || !*x->filename->s_name || x->vol == 0) return false;
        std::strncpy(name, x->filename->s_name, kNameChars - 1);
        name[kNameChars - 1] = 0;
        *path = t_pathid(x->vol);
        return true;
    }
    if (std::strchr(s->s_name, '/')) return path_frompotentialpathname(s->s_name, path, name) == 0 && name[0];
    if (std::strlen(s->s_name) >= kNameChars) return false;
    std::strcpy(name, s->s_name);
    *path = x->vol != 0 ? t_pathid(x->vol) : path_getdefault();
    return true;
}

// "makeatsd" to the application object with the device kind, the file and
// its folder, and the project's browser text when it has one.
void packDevice(t_jpatcher *x, const char *filename, t_pathid path) {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!app || !x->project || !isLiveObject(x->project)) return;
    // The project answers the device kind as a four-character code.
    const auto code = t_fourcc(reinterpret_cast<uintptr_t>(object_method(x->project, gensym("getatsdtype"))));
    t_symbol *kind = code == tessel::files::fourcc("iiii")   ? gensym("instrument")
                     : code == tessel::files::fourcc("mmmm") ? gensym("midi")
                                                             : gensym("audio");
    t_symbol *browsertext = object_attr_getsym(x->project, gensym("browsertext"));
    t_atom av[4];
    atom_setsym(av, kind);
    atom_setsym(av + 1, gensym(filename));
    atom_setlong(av + 2, t_atom_long(path));
    int n = 3;
    if (browsertext && *browsertext->s_name) atom_setsym(av + n++, browsertext);
    t_atom rv;
    object_method_typed(app, gensym("makeatsd"), n, av, &rv);
}

// The device data a freeze builds: the project fills the handle with the
// device file's bytes, written as they are in place of the patcher's text.
struct FrozenDevice {
    t_handle data = nullptr;
    FrozenDevice() = default;
    FrozenDevice(const FrozenDevice &) = delete;
    FrozenDevice &operator=(const FrozenDevice &) = delete;
    ~FrozenDevice() {
        if (data) sysmem_freehandle(data);
    }
    bool holdsData() const { return data && *data && sysmem_handlesize(data) > 0; }
};

// A device loaded from frozen data is frozen again: its project builds the
// device's data, with the patcher's `savepath` naming the target folder
// meanwhile. A freeze that fails ends the save with its code before any
// file is touched.
t_max_err freezeDevice(t_jpatcher *x, t_symbol *type, t_pathid path, FrozenDevice &out) {
    x->savepath = int16_t(path);
    t_atom_long frozen = 0;
    t_max_err err = KERNEL_ERR_NONE;
    if (type == gensym("atsd") && object_obex_lookuplong(x, gensym("frozen"), &frozen) == KERNEL_ERR_NONE && frozen &&
        x->project && isLiveObject(x->project)) {
        post("freezing device...");
        err = t_max_err(reinterpret_cast<intptr_t>(object_method(x->project, gensym("buildtohandle"), &out.data,
                                                                 reinterpret_cast<void *>(intptr_t(1)), nullptr)));
        if (!err) post("freeze complete");
    }
    x->savepath = 0;
    return err;
}

// The subpatchers written into the patcher's file (not those with a file
// of their own) are saved with it: their edits are no longer unsaved, or the
// file would stay marked unsaved after every save of an edit made in one.
void markSubpatchersSaved(t_jpatcher *x) {
    auto clean = [](t_object *sub, void *) -> t_atom_long {
        if (jpatcher_is_patcher(sub)) jpatcher_set_dirty(sub, 0);
        return 0;
    };
    tessel::patcher::traverseBoxes(x, tessel::patcher::TraversalRecord{reinterpret_cast<method>(+clean), nullptr,
                                                                       tessel::patcher::kTraverseSkipFiles, nullptr});
}

} // namespace

t_symbol *jpatcher_savefiletype(t_object *p) {
    t_jpatcher *x = asPatcher(p);
    if (!x) return gensym("");
    if (object_method(p, gensym("holdsatsd"))) return gensym("atsd");
    if (x->snippetdata) return gensym("tSnp");
    t_symbol *ns = x->classnamespace;
    if (!ns || ns == gensym("box") || !*ns->s_name) return gensym("JSON");
    const char *n = ns->s_name;
    if (std::strlen(n) < 5) return gensym("");
    auto upper = tessel::kernel::toUpperAscii;
    const char code[5] = {n[4], upper(n[0]), upper(n[1]), upper(n[2]), 0};
    return gensym(code);
}

t_max_err jpatcher_saveto(t_object *p, const char *filename, t_pathid path, t_symbol *, t_atom_long) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !filename || !*filename) return -1;
    x->saveview = nullptr;
    if (x->saver) {
        // The save handle itself, still empty: only a freeze fills one.
        t_handle nothing = nullptr;
        long done = 0;
        object_method(x->saver, gensym("goandsave"), p, nothing, &done);
        if (done) return 0;
    }
    const bool same = sameFile(x, filename, path);
    t_symbol *type = jpatcher_savefiletype(p);
    FrozenDevice frozen;
    if (t_max_err err = freezeDevice(x, type, path, frozen)) return err;

    std::string text;
    t_max_err err = KERNEL_ERR_NONE;
    char full[MAX_PATH_CHARS];
    if (path > 0 || path_topotentialname(path, filename, full, 0) != 0) err = -1;
    else if (frozen.holdsData()) text.assign(*frozen.data, size_t(sysmem_handlesize(frozen.data)));
    else {
        // The folder saved into, while the text is made: the dependencies
        // the file lists say where they lie from there.
        x->savepath = int16_t(path);
        if (!patcherText(p, text)) err = -1;
        x->savepath = 0;
    }
    if (!err) {
        // Our own write is not an outside change: the watch is paused for it.
        if (same) tessel::patcher::watchSuspend(x);
        err = t_max_err(replaceWhole(full, text));
        if (same) tessel::patcher::watchResume(x);
    }
    if (err) post("jpatcher_saveto: error %d writing %s", int(err), filename);
    if (err) return err;
    // A device's file is then rewritten in the device file form around the
    // data just written. After a failed write the file still holds the old
    // device, already in that form: packing it again would corrupt it.
    if (type == gensym("atsd")) packDevice(x, filename, path);
    // "Add Patchers to Search Path on Save": the saved file is found by name
    // from now on (snippets and files of a project are not).
    if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
        app && type != gensym("tSnp") && !x->project && object_attr_getlong(app, gensym("savesingletons")))
        pathcache_addfile(full);
    x->legacyformat = 0;
    // The parent as the patcher's box (or associate) knows it: a subpatcher
    // shown in a box need not have been made inside its parent.
    if (x->editedabstraction || !jpatcher_findparent(p) || same) {
        object_method(p, gensym("filename"), gensym(filename), t_atom_long(path), t_atom_long(0));
        markSubpatchersSaved(x);
        jpatcher_set_dirty(p, 0);
        if (same) tessel::patcher::watchTakeNewState(x);
        else tessel::patcher::saveSnapshotsFor(x);
    }
    x->sourcefilename = gensym("");
    if (x->ownsproject && x->project && isLiveObject(x->project)) {
        object_attr_setlong(x->project, gensym("pluginvol"), t_atom_long(path));
        jpatcher_notifyparentpatcher(p, x->project);
    }
    return KERNEL_ERR_NONE;
}

namespace tessel::patcher {

// "write" saves to the patcher's own file, or to the file named.
void *writeMethod(t_jpatcher *x, t_symbol *s) {
    char name[kNameChars];
    t_pathid path = 0;
    if (!targetOf(x, s, name, &path)) {
        post("write: %s has no file to write to", x->name && *x->name->s_name ? x->name->s_name : "the patcher");
        return nullptr;
    }
    jpatcher_saveto(&x->ob, name, path, nullptr, 0);
    return nullptr;
}

// Outside savers that turn a patcher into other data are not part of this
// system: these answer 0 and produce nothing.
void *saveToHandleMethod(t_jpatcher *) { return nullptr; }

} // namespace tessel::patcher
