// The preference file "tesselpreferences.tesselpref": JSON {"preferences":
// {...}} with one member per saved attribute of `tessel`. It is read once
// during start-up, written at shutdown and once after every burst of
// changes of saved preferences (a watcher's queue element merges them), and
// replaced in one step each time. Keys that no code defines are carried as
// invisible placeholder attributes from one read to the next write. A file
// that cannot be used is reported, kept beside as a backup, and the
// defaults apply. Main thread only.
//
// The file is tesselpreferences.tesselpref in the preferences folder,
// $XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files
// (app/preferences_folder.cpp: one name whatever the interface language),
// read at start-up step 32; an unusable file is copied beside as
// tesselpreferences.tesselpref.bak. A read (or the check that the file is
// there) that runs out of memory tells nothing about the file: it is reported
// as "could not be read, out of memory", the defaults apply, and the file is
// not written over until a later read succeeds. A watcher attached to
// `tessel` sets one queue element on every change of a saved preference, so a
// burst of changes gives one write. Every rewrite of this file, of the text
// preference files and of dictionary_write goes through
// sysfile_writetextfile, which stages the text beside the file and renames it
// over the old one.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/preferences_internal.h"
#include "app/tessel_object.h"
#include "files/patcher_model.h"
#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "runtime/sysfile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::app {

namespace {

constexpr t_fourcc kJsonType = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
constexpr const char *kBackupName = "tesselpreferences.tesselpref.bak";

// What the last successful read held; the preferences sub-dictionary lives
// inside the file dictionary.
t_dictionary *fileDictionary = nullptr;
t_dictionary *preferencesDictionary = nullptr;

std::vector<PreferenceWatcherFunction> &watcherFunctions() {
    static std::vector<PreferenceWatcherFunction> list;
    return list;
}

void tellWatchers(int32_t event, t_pathid folder) {
    // A copy: a watcher may add another one.
    std::vector<PreferenceWatcherFunction> list = watcherFunctions();
    for (PreferenceWatcherFunction f : list) f(event, folder);
}

// ---- the preference watcher ----

struct PreferenceWatcher {
    t_object ob;
    t_qelem *write;
};

t_class *watcherClass = nullptr;
PreferenceWatcher *theWatcher = nullptr;

bool savedAttribute(t_object *attr) {
    if (!attr || !object_attr_get(attr, gensym("save"))) return false;
    return object_attr_getlong(attr, gensym("save")) != 0;
}

void *watcherNotify(PreferenceWatcher *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("attr_modified") && sender == tesselObject() && savedAttribute(static_cast<t_object *>(data)))
        qelem_set(x->write); // any number of changes before the queue runs: one write
    return nullptr;
}

void *watcherFree(PreferenceWatcher *x) {
    if (t_tessel *t = tesselObject()) object_detach_byptr(x, t);
    if (x->write) qelem_free(x->write);
    return nullptr;
}

void *saveFromQueue(void *) {
    preferences_save();
    return nullptr;
}

void makeWatcher() {
    if (theWatcher) return;
    if (!watcherClass) {
        t_class *c = class_new("preferences_watcher", nullptr, reinterpret_cast<method>(watcherFree),
                               int32_t(sizeof(PreferenceWatcher)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(watcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        watcherClass = c;
    }
    auto *x = static_cast<PreferenceWatcher *>(object_alloc(watcherClass));
    if (!x) return;
    x->write = qelem_new(x, reinterpret_cast<method>(saveFromQueue));
    if (t_tessel *t = tesselObject()) object_attach_byptr(x, t);
    theWatcher = x;
}

// ---- reading ----

bool neverApplied(t_symbol *key) {
    for (const char *skip : {"fallback_fontname", "objectpalette_bgcolor", "setmixerasyncmode", "politeautocompletion"})
        if (key == gensym(skip)) return true;
    return false;
}

// An attribute that holds whatever atoms it is given, saved and hidden.
t_object *newPlaceholder(t_symbol *key) { return attribute_new(key->s_name, nullptr, 0, nullptr, nullptr); }

void addPlaceholder(t_object *x, t_symbol *key) {
    t_object *attr = newPlaceholder(key);
    if (!attr) return;
    if (x == reinterpret_cast<t_object *>(tesselObject())) {
        t_class *c = object_class(x);
        class_addattr(c, attr);
        class_attr_addattr_parse(c, key->s_name, "save", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, key->s_name, "invisible", gensym("long"), 0, "1");
    } else if (object_addattr(x, attr) == KERNEL_ERR_NONE) {
        object_attr_addattr_parse(x, key->s_name, "save", gensym("long"), 0, "1");
        object_attr_addattr_parse(x, key->s_name, "invisible", gensym("long"), 0, "1");
    } else {
        freeobject(attr);
    }
}

bool fileExists(const char *filename, t_pathid folder) {
    t_sysfile *f = nullptr;
    if (path_opensysfile(filename, folder, &f, PATH_READ_PERM) != 0) return false;
    sysfile_close(f);
    return true;
}

// Writes text as a file of the folder, replaced in one step (unlessHeld:
// left alone when it already holds that text); CR LF line breaks. Errors
// are posted as "error %d writing %s".
t_max_err writeFileText(t_handle text, const char *filename, t_pathid folder, uint32_t lineFlags,
                        bool unlessHeld = false) {
    t_sysfile *f = nullptr;
    t_max_err err = path_createsysfile(filename, folder, kJsonType, &f);
    if (err == KERNEL_ERR_NONE) {
        err = unlessHeld ? tessel::runtime::sysfileWriteTextUnlessHeld(f, text, lineFlags)
                         : sysfile_writetextfile(f, text, lineFlags);
        t_max_err closed = sysfile_close(f);
        if (err == KERNEL_ERR_NONE) err = closed;
    }
    if (err != KERNEL_ERR_NONE) object_error(nullptr, "error %d writing %s", int(err), filename);
    return err;
}

// The unusable file is kept beside under the backup name before the
// defaults replace it at the next write.
void keepUnusableFile(t_pathid folder) {
    t_sysfile *f = nullptr;
    if (path_opensysfile(kPreferenceFileName, folder, &f, PATH_READ_PERM) != 0) return;
    t_handle bytes = nullptr;
    t_max_err err = sysfile_readtohandle(f, &bytes);
    sysfile_close(f);
    if (err == KERNEL_ERR_NONE && bytes && writeFileText(bytes, kBackupName, folder, 0) == KERNEL_ERR_NONE)
        error("%s could not be read: the default preferences apply, and the file is kept as %s",
              kPreferenceFileName, kBackupName);
    else
        error("%s could not be read: the default preferences apply", kPreferenceFileName);
    if (bytes) sysmem_freehandle(bytes);
}

// Set when the file could not be read for want of memory: it is then
// never written over until a read succeeds, so that the settings it holds
// are not replaced by the defaults this run had to fall back on.
bool fileUnread = false;

bool sameAtoms(t_atom_long ac, const t_atom *av, t_atom_long bc, const t_atom *bv) {
    if (ac != bc) return false;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (av[i].a_type != bv[i].a_type) return false;
        switch (av[i].a_type) {
        case ATOMTYPE_LONG:
            if (av[i].a_w.w_long != bv[i].a_w.w_long) return false;
            break;
        case ATOMTYPE_FLOAT:
            if (av[i].a_w.w_float != bv[i].a_w.w_float) return false;
            break;
        case ATOMTYPE_SYM:
            if (av[i].a_w.w_sym != bv[i].a_w.w_sym) return false;
            break;
        default:
            if (av[i].a_w.w_obj != bv[i].a_w.w_obj) return false;
        }
    }
    return true;
}

bool equalsPrototype(t_object *x, t_symbol *name) {
    t_dictionary *proto = dictionary_prototypefromclass(object_class(x));
    if (!proto) return false;
    t_atom_long pc = 0, vc = 0;
    t_atom *pv = nullptr, *vv = nullptr;
    bool same = dictionary_getatoms(proto, name, &pc, &pv) == KERNEL_ERR_NONE &&
                object_attr_getvalueof(x, name, &vc, &vv) == KERNEL_ERR_NONE && sameAtoms(pc, pv, vc, vv);
    if (vv) sysmem_freeptr(vv);
    return same;
}

} // namespace

void preferences_addwatcher(PreferenceWatcherFunction f) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (f) watcherFunctions().push_back(f);
}

void preferences_read() {
    TESSEL_ASSERT_MAIN_THREAD();
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0) return;
    t_tessel *x = tesselObject();
    if (!x) return;
    // Whether the file is there, and whether it could be read, are only
    // known when memory lasted: a check or read that ran short tells
    // nothing about the file, which must neither be taken for missing nor
    // for unusable.
    tessel::kernel::OutOfMemoryScope memory;
    bool present = fileExists(kPreferenceFileName, folder);
    if (preferences_attrs_fromfile(reinterpret_cast<t_object *>(x), kPreferenceFileName, "preferences", folder,
                                   &fileDictionary, &preferencesDictionary) != 0) {
        if (memory.ranOut()) {
            fileUnread = true;
            error("%s could not be read, out of memory: the default preferences apply, and the file is kept as "
                  "it is",
                  kPreferenceFileName);
        } else {
            fileUnread = false;
            if (present) keepUnusableFile(folder);
        }
        preferences_setdefaults();
    } else {
        fileUnread = false;
    }
    tellWatchers(1, folder);
    makeWatcher();
}

namespace {

// The save of preferences_save; at the quit a file that already holds the
// text is left alone, as the preferences seldom change in a run.
void save(bool unlessHeld) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0) return;
    t_tessel *x = tesselObject();
    if (!x) return;
    t_handle text = nullptr;
    if (!fileUnread &&
        preferences_attrs_tojson(reinterpret_cast<t_object *>(x), "preferences", &text, 0) == KERNEL_ERR_NONE &&
        text) {
        writeFileText(text, kPreferenceFileName, folder, SYSFILE_TEXT_CRLF, unlessHeld);
        sysmem_freehandle(text);
    }
    tellWatchers(2, folder);
}

} // namespace

void preferences_save() { save(false); }

void preferences_shutdown() {
    if (theWatcher) {
        freeobject(&theWatcher->ob);
        theWatcher = nullptr;
    }
    save(true);
    if (fileDictionary) object_free(fileDictionary);
    fileDictionary = nullptr;
    preferencesDictionary = nullptr;
}

} // namespace tessel::app

using namespace tessel::app;

t_max_err preferences_attrs_fromfile(t_object *x, const char *filename, const char *key, t_pathid folder,
                                     t_dictionary **filedict, t_dictionary **subdict) {
    if (!x || !filename || !key) return -1;
    // A read that ran out of memory part-way may have skipped a key or a
    // value: it is refused whole, so that the caller keeps the file as it
    // is rather than saving what little was read over it.
    tessel::kernel::OutOfMemoryScope memory;
    t_dictionary *file = nullptr;
    if (tessel::files::readDictionaryFile(filename, folder, &file) != KERNEL_ERR_NONE || !file) return -1;
    t_object *sub = nullptr;
    if (dictionary_getdictionary(file, gensym(key), &sub) != KERNEL_ERR_NONE || !sub) {
        object_free(file);
        return -1;
    }
    auto *d = reinterpret_cast<t_dictionary *>(sub);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    // The global object's file sets only its saved preferences: its other
    // attributes ("activewindow", "quitting", ...) are state that a file
    // must never reach.
    const bool preferencesOfTessel = x == reinterpret_cast<t_object *>(tesselObject());
    for (t_atom_long i = 0; i < n; ++i) {
        if (neverApplied(keys[i])) continue;
        t_object *existing = object_attr_get(x, keys[i]);
        if (existing && preferencesOfTessel && !savedAttribute(existing)) continue;
        if (!existing) addPlaceholder(x, keys[i]);
        dictionary_getattribute(d, keys[i], keys[i], x);
    }
    dictionary_freekeys(d, n, keys);
    if (memory.ranOut()) {
        object_free(file);
        return -1;
    }
    if (filedict) {
        if (*filedict && *filedict != file) object_free(*filedict);
        *filedict = file;
        if (subdict) *subdict = d;
    } else {
        object_free(file);
        if (subdict) *subdict = nullptr;
    }
    return 0;
}

t_max_err preferences_attrs_tojson(t_object *x, const char *key, t_handle *text, int32_t flags) {
    if (!x || !key || !text) return KERNEL_ERR_GENERIC;
    *text = nullptr;
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!outer || !inner) {
        if (outer) object_free(outer);
        if (inner) object_free(inner);
        return KERNEL_ERR_OUT_OF_MEM;
    }
    dictionary_appenddictionary(outer, gensym(key), reinterpret_cast<t_object *>(inner));
    // The class's attributes, then the object's own.
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);
    // The attributes are kept by hash, in no order that lasts from one run
    // to the next: the preferences go in the order they were defined, any
    // others after them by name, so a save changes only what changed.
    if (names && n > 1) {
        const std::vector<t_symbol *> &order = preferenceDefinitionOrder();
        auto rank = [&](t_symbol *s) {
            auto at = std::find(order.begin(), order.end(), s);
            return at == order.end() ? order.size() : size_t(at - order.begin());
        };
        std::sort(names, names + n, [&](t_symbol *a, t_symbol *b) {
            size_t ra = rank(a), rb = rank(b);
            return ra != rb ? ra < rb : std::strcmp(a->s_name, b->s_name) < 0;
        });
    }
    for (t_atom_long i = 0; i < n; ++i) {
        if (!(flags & 1) && !savedAttribute(object_attr_get(x, names[i]))) continue;
        if ((flags & 2) && equalsPrototype(x, names[i])) continue;
        dictionary_appendattribute(inner, names[i], names[i], x);
    }
    if (names) sysmem_freeptr(names);
    t_max_err err = KERNEL_ERR_GENERIC;
    if (t_jsonwriter *w = jsonwriter_new()) {
        err = jsonwriter_writedictionary(w, outer);
        if (err == KERNEL_ERR_NONE) err = jsonwriter_getoutput(w, text);
        if (err == KERNEL_ERR_NONE) jsonwriter_detachoutput(w, 1);
        else *text = nullptr;
        object_free(w);
    }
    object_free(outer);
    return err;
}

t_max_err preferences_attrs_tofile(t_object *x, const char *key, const char *filename, t_pathid folder,
                                   int32_t flags) {
    if (!filename) return KERNEL_ERR_GENERIC;
    t_handle text = nullptr;
    t_max_err err = preferences_attrs_tojson(x, key, &text, flags);
    if (err == KERNEL_ERR_NONE && text) err = writeFileText(text, filename, folder, SYSFILE_TEXT_CRLF);
    if (text) sysmem_freehandle(text);
    return err;
}

t_max_err preferences_getatomforkey(const char *key, t_atom *atom) {
    if (!preferencesDictionary || !key || !atom) return -1;
    if (dictionary_getatom(preferencesDictionary, gensym(key), atom) != KERNEL_ERR_NONE) return -1;
    if (atomisstring(atom)) atom_setsym(atom, atom_getsym(atom));
    return 0;
}

t_max_err preferences_readdictionary(const char *filename, t_dictionary **d) {
    t_pathid folder = 0;
    if (t_max_err err = preferences_path(nullptr, 1, &folder)) return err;
    return tessel::files::readDictionaryFile(filename, folder, d);
}

t_max_err preferences_writedictionary(t_dictionary *d, const char *filename) {
    t_pathid folder = 0;
    if (t_max_err err = preferences_path(nullptr, 1, &folder)) return err;
    return tessel::files::writeDictionaryFileUnlessHeld(d, filename, folder);
}
