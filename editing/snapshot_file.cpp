// Snapshot readers, writers and the files they name. A reader keeps a copy
// of the dictionary it reads and points into it; a writer owns copies of
// what it is given and builds the file form from them in the writer's key
// order. File ids digest the absolute path, the origin and the position.
#include "editing/snapshot_file.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "files/special_folders_internal.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

namespace {

constexpr const char *kSuffix = ".tesselsnap";
// A file reference may name a file that names another; a chain this long
// is a loop, not a library.
constexpr int kMaxReferenceDepth = 8;

// Null until initClasses has made the class; a constructor that still finds null afterwards
// returns null instead of allocating.
t_class *readerClass = nullptr;
t_class *writerClass = nullptr;

t_symbol *empty() { return gensym(""); }
// Lets fields and getters hold a symbol in every case, so that code can test *s->s_name for
// "nothing there" without a null check first.
t_symbol *orEmpty(t_symbol *s) { return s ? s : empty(); }

// Packs four characters with the first in the highest byte: 't', 's', '@', 's' are 0x74, 0x73,
// 0x40, 0x73 and give 0x74734073. The casts come before the shifts so that they work on the full
// width of the type code.
t_fourcc snapType() { return t_fourcc('t') << 24 | t_fourcc('s') << 16 | t_fourcc('@') << 8 | t_fourcc('s'); }

// Only the root dictionary is freed. The payload and list fields point into it, so freeing them as
// well would free the same objects twice.
void readerFree(t_snapshotreader *x) {
    if (x->dictionary) object_free(x->dictionary);
    x->dictionary = nullptr;
}

void freeOwned(t_dictionary *&d) {
    if (d) object_free(d);
    d = nullptr;
}

// The three dictionaries never share content, because build puts clones of payload and list into
// the output; each can therefore be freed by itself.
void writerFree(t_snapshotwriter *x) {
    freeOwned(x->output);
    freeOwned(x->payload);
    freeOwned(x->list);
}

// Both constructors call this, so the classes are made on first use. A class whose creation failed
// stays null and is tried again at the next call, while one that exists is not registered twice.
void initClasses() {
    if (!readerClass) {
        t_class *c = class_new("snapshotreader", nullptr, reinterpret_cast<method>(readerFree),
                               int32_t(sizeof(t_snapshotreader)), nullptr, 0);
        if (c) class_register(gensym("nobox"), c);
        readerClass = c;
    }
    if (!writerClass) {
        t_class *c = class_new("snapshotwriter", nullptr, reinterpret_cast<method>(writerFree),
                               int32_t(sizeof(t_snapshotwriter)), nullptr, 0);
        if (c) class_register(gensym("nobox"), c);
        writerClass = c;
    }
}

t_dictionary *copyOf(t_dictionary *d) { return d ? dictionary_clone(d) : nullptr; }

// The files this process wrote: the only ones it will ever delete.
std::set<std::string> &writtenFiles() {
    // The set is built at the first call and lasts as long as the process, so files written in an
    // earlier run are not in it. Entries have the form absolute folder, "/", file name;
    // snapshot_writefile and snapshot_deletefile must keep building them alike or a lookup would
    // miss.
    static std::set<std::string> files;
    return files;
}

// An absolute folder path (any form the path layer reads) to its record.
bool resolveFolder(const char *text, t_pathid *id, std::string *absolute) {
    if (!text || !*text) return false;
    t_pathentry e;
    if (pathentry_fromfolder(&e, text) != 0 || !e.folder) return false;
    // The path is filled in before the id is made, so it can be set even when the call returns
    // false for want of an id.
    if (absolute) *absolute = e.folder->s_name;
    if (id) *id = path_id_ensure(&e);
    // A caller that asked for an id gets true only with a nonzero one; a caller that passed null
    // for it needs just an existing folder.
    return !id || *id != 0;
}

std::string folderPathOf(t_pathid id) {
    if (id > 0) return {}; // an open container volume has no folder on disk
    // An unknown id gives an empty string, which callers treat as "no path".
    t_pathentry *e = path_indexlookup(id);
    if (!e || !e->folder) return {};
    return e->folder->s_name;
}

// Cuts at the last dot only: "my.song.tesselsnap" becomes "my.song". A name without a dot, or with
// its only dot in front as in ".hidden", is kept whole so that the result is not empty.
std::string stripSuffix(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool fileExists(const std::string &folder, const std::string &name) {
    t_pathentry e;
    e.id = 0;
    e.folder = gensym(folder.c_str());
    char out[MAX_PATH_CHARS];
    return pathentry_topathname(&e, name.c_str(), out, 1) == 0;
}

// The search a bare snapshot file name goes through: the loading container,
// the current project, the search path.
bool lookUp(char *name, t_pathid *folder) {
    // The name is normalized in place and the search may rewrite it, so callers pass a writable
    // buffer of MAX_PATH_CHARS and fill it anew before a second try.
    path_nfcnormalize(name);
    t_fourcc types[1] = {snapType()};
    t_fourcc found = 0;
    return locatefile_extended(name, folder, &found, types, 1) == 0;
}

// Declared ahead because a file's reference can lead to another file: openReference calls
// readFile, which is defined after it.
t_snapshotreader *readFile(const char *name, t_pathid folder, int depth);

// Follows the stored folder and file name exactly, without the search that lookUp does. Both must
// be present. The reader returned is a new one the caller has to free, and null stands for every
// failure.
t_snapshotreader *openReference(t_snapshotreader *x, int depth) {
    if (!x || depth >= kMaxReferenceDepth) return nullptr;
    t_symbol *folder = orEmpty(x->folder), *file = orEmpty(x->filename);
    if (!*folder->s_name || !*file->s_name) return nullptr;
    t_pathid id = 0;
    if (!resolveFolder(folder->s_name, &id, nullptr)) return nullptr;
    return readFile(file->s_name, id, depth + 1);
}

// Gives the caller a clone of one part of a snapshot, from the reader itself or else from the file
// it refers to, and from that file's reference in turn. Each reader opened on the way is freed
// once the copy below it is made. A file that names itself is opened seven times: the depths
// handed to readFile run from 1 to 7, and 8 is refused.
template <typename Get>
t_max_err referencedCopy(t_snapshotreader *x, t_dictionary **out, Get get, int depth) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    if (!x) return KERNEL_ERR_GENERIC;
    // The getter returns a pointer into the reader, which would dangle once that reader is freed;
    // hence the clone.
    if (t_dictionary *own = get(x)) {
        *out = copyOf(own);
        return *out ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
    }
    t_snapshotreader *file = openReference(x, depth);
    if (!file) return KERNEL_ERR_GENERIC;
    t_max_err err = referencedCopy(file, out, get, depth + 1);
    object_free(file);
    return err;
}

t_snapshotreader *readFile(const char *name, t_pathid folder, int depth) {
    if (!name || !*name || depth >= kMaxReferenceDepth) return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, folder, &d) != KERNEL_ERR_NONE || !d) return nullptr;
    t_snapshotreader *x = snapshotreader_new();
    // Parsing takes over the dictionary before it checks the contents, so on a failed parse
    // freeing the reader frees the dictionary too. The dictionary is freed directly only if there
    // was no reader to take it.
    if (!x || snapshotreader_parse(x, d) != KERNEL_ERR_NONE) {
        if (x) object_free(x);
        else object_free(d);
        return nullptr;
    }
    return x;
}

// The buffer needs 2 * EVP_MAX_MD_SIZE + 1 characters. A byte of 10 is written as "0a"; each
// snprintf also writes a terminator, which the next pair overwrites. If the digest fails, the
// length is 0 and the text is empty.
void md5Hex(const std::string &text, char *out) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) length = 0;
    for (unsigned int i = 0; i < length; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
    out[2 * length] = 0;
}

} // namespace

namespace tessel::editing {

std::string snapshotDateStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Month and day are padded to
    // two digits, so a tm_mon of 2 prints as "03" and the stamp has the same length for all days
    // of a year.
    std::snprintf(text, sizeof text, "%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// Reads an entry stored either as a symbol or as a string, since the writer itself stores
// "filepath" as a string and the other names as symbols. Null means missing or of another type,
// and a null dictionary is allowed, so lookups can be chained.
t_symbol *snapshotSymbolEntry(t_dictionary *d, const char *key) {
    if (!d) return nullptr;
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == KERNEL_ERR_NONE && s) return s;
    const char *text = nullptr;
    if (dictionary_entryisstring(d, gensym(key)) && dictionary_getstring(d, gensym(key), &text) == KERNEL_ERR_NONE &&
        text)
        return gensym(text);
    return nullptr;
}

// The type is tested before the fetch, so the cast only meets dictionaries. The result still
// belongs to the dictionary it was found in and must not be freed by the caller.
t_dictionary *snapshotDictionaryEntry(t_dictionary *d, const char *key) {
    if (!d || !dictionary_entryisdictionary(d, gensym(key))) return nullptr;
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, gensym(key), &o) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

} // namespace tessel::editing

using tessel::editing::snapshotDictionaryEntry;
using tessel::editing::snapshotSymbolEntry;

// ---- readers ----

t_snapshotreader *snapshotreader_new(void) {
    initClasses();
    if (!readerClass) return nullptr;
    auto *x = static_cast<t_snapshotreader *>(object_alloc(readerClass));
    if (!x) return nullptr;
    // The symbol fields are never left null, because openReference and the getters read them even
    // on a reader that was not parsed successfully.
    x->filetype = x->type = x->subtype = x->name = x->origin = x->filename = x->folder = empty();
    x->filepos = -1;
    return x;
}

// Takes ownership of the dictionary as soon as both arguments are non-null, even when it then
// returns an error. Callers must not free it after the call, only the reader.
t_max_err snapshotreader_parse(t_snapshotreader *x, t_dictionary *d) {
    if (!x || !d) return KERNEL_ERR_GENERIC;
    // A reader can be parsed again. The old dictionary is freed unless the same one is passed in,
    // which would otherwise be used after being freed; the two inner pointers are then renewed at
    // once, as they pointed into the old one.
    if (x->dictionary && x->dictionary != d) object_free(x->dictionary);
    x->dictionary = d;
    x->payload = snapshotDictionaryEntry(d, "snapshot");
    x->list = snapshotDictionaryEntry(d, "snapshotlist");
    t_symbol *filetype = snapshotSymbolEntry(d, "filetype");
    t_symbol *type = snapshotSymbolEntry(d, "type");
    t_symbol *name = snapshotSymbolEntry(d, "name");
    t_atom version;
    bool hasVersion = dictionary_getatom(d, gensym("version"), &version) == KERNEL_ERR_NONE &&
                      version.a_type == ATOMTYPE_LONG;
    // File type, type, name and an integer version are required; versions up to 2 pass and 3 is
    // refused. The descriptive fields below are assigned only after this test.
    if (!filetype || !type || !name || !hasVersion || version.a_w.w_long > 2) return KERNEL_ERR_GENERIC;
    x->filetype = filetype;
    x->type = type;
    x->name = name;
    x->version = version.a_w.w_long;
    dictionary_getdeflong(d, gensym("minorversion"), &x->minorversion, 0);
    x->origin = orEmpty(snapshotSymbolEntry(d, "origin"));
    x->subtype = orEmpty(snapshotSymbolEntry(d, "subtype"));
    dictionary_getdeflong(d, gensym("snapshot_is_zipped"), &x->zipped, 0);
    // Cleared first so that a reader used again does not keep the file reference of its previous
    // dictionary.
    x->filename = x->folder = empty();
    x->filepos = -1;
    if (t_dictionary *ref = snapshotDictionaryEntry(d, "fileref")) {
        x->filename = orEmpty(snapshotSymbolEntry(ref, "filename"));
        x->folder = orEmpty(snapshotSymbolEntry(ref, "filepath"));
        dictionary_getdeflong(ref, gensym("filepos"), &x->filepos, -1);
    }
    return KERNEL_ERR_NONE;
}

t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d) {
    if (!d) return nullptr;
    // The reader works on a clone, so the caller keeps its dictionary and may change or free it
    // while the reader lives.
    t_dictionary *copy = dictionary_clone(d);
    if (!copy) return nullptr;
    t_snapshotreader *x = snapshotreader_new();
    if (!x) {
        object_free(copy);
        return nullptr;
    }
    // The clone already belongs to the reader here, so freeing the reader is enough.
    if (snapshotreader_parse(x, copy) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    return x;
}

t_snapshotreader *snapshotreader_fromfile(const char *name, t_pathid folder) { return readFile(name, folder, 0); }

t_snapshotreader *snapshotreader_from_userpath(t_symbol *name) {
    char found[MAX_PATH_CHARS] = {0};
    t_pathid folder = 0;
    // Without a name the user is asked, and a cancelled or failed dialog gives null. With a name
    // no dialog is shown.
    if (!name || !*name->s_name) {
        t_fourcc types[1] = {snapType()};
        t_fourcc type = 0;
        if (open_dialog(found, &folder, &type, types, 1) != 0) return nullptr;
        return snapshotreader_fromfile(found, folder);
    }
    std::snprintf(found, sizeof found, "%s", name->s_name);
    if (!lookUp(found, &folder)) {
        // The suffix is tried only for names without a dot: "Bass" is searched as given and then
        // as "Bass.tesselsnap", while "Bass.v2" is searched once. The second text is built from
        // the symbol again, since the first search may have changed the buffer.
        if (std::strchr(name->s_name, '.')) return nullptr;
        std::snprintf(found, sizeof found, "%s%s", name->s_name, kSuffix);
        if (!lookUp(found, &folder)) return nullptr;
    }
    return snapshotreader_fromfile(found, folder);
}

t_snapshotreader *snapshotreader_openfileref(t_snapshotreader *x) { return openReference(x, 0); }

// Tells only whether the reader's own dictionary has the part. It can be 0 while
// snapshotreader_getpayload succeeds, because that one also follows the file reference. The same
// holds for the list.
t_atom_long snapshotreader_haspayload(t_snapshotreader *x) { return x && x->dictionary && x->payload; }
t_atom_long snapshotreader_haslist(t_snapshotreader *x) { return x && x->dictionary && x->list; }
t_symbol *snapshotreader_getname(t_snapshotreader *x) { return x ? x->name : nullptr; }
t_symbol *snapshotreader_getorigin(t_snapshotreader *x) { return x ? x->origin : nullptr; }

t_max_err snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out) {
    // On success the caller owns the copy and has to free it; on failure the output is null.
    return referencedCopy(x, out, [](t_snapshotreader *r) { return r->payload; }, 0);
}

t_max_err snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out) {
    return referencedCopy(x, out, [](t_snapshotreader *r) { return r->list; }, 0);
}

t_max_err snapshotreader_getdictionary(t_snapshotreader *x, t_dictionary **out) {
    // A parsed reader has a dictionary, so this copies it as it stands and does not follow a file
    // reference, even if payload and list are only in the file.
    return referencedCopy(x, out, [](t_snapshotreader *r) { return r->dictionary; }, 0);
}

t_atom_long snapshotreader_fitstype(t_snapshotreader *x, t_atom_long count, t_symbol **types,
                                    t_atom_long allow_list) {
    if (!x) return 0;
    // A snapshot of type "list" is judged by its entries: one that does not fit refuses the whole
    // list. With the single accepted type "a", entries of types "a" and "b" give 0. A list without
    // entries gives 1.
    if (allow_list && x->type == gensym("list")) {
        t_object *entries = nullptr;
        if (!x->list || dictionary_getatomarray(x->list, gensym("entries"), &entries) != KERNEL_ERR_NONE ||
            !entries)
            return 1;
        t_atom_long n = atomarray_getsize(reinterpret_cast<t_atomarray *>(entries));
        for (t_atom_long i = 0; i < n; ++i) {
            t_atom a;
            // Entries that cannot be read, are not dictionaries or do not parse are passed over,
            // so they do not make the list unfit.
            if (atomarray_getindex(reinterpret_cast<t_atomarray *>(entries), i, &a) != KERNEL_ERR_NONE) continue;
            if (a.a_type != ATOMTYPE_OBJ || !a.a_w.w_obj || object_classname(a.a_w.w_obj) != gensym("dictionary"))
                continue;
            t_snapshotreader *entry = snapshotreader_from_dictionary(reinterpret_cast<t_dictionary *>(a.a_w.w_obj));
            if (!entry) continue;
            // Lists are not opened again inside a list: with allow_list 0, an entry of type "list"
            // fits only if "list" is among the accepted types.
            bool fits = snapshotreader_fitstype(entry, count, types, 0);
            object_free(entry);
            if (!fits) return 0;
        }
        return 1;
    }
    // Comparing pointers is enough because equal names are the same symbol. A null array of types
    // accepts nothing.
    for (t_atom_long i = 0; types && i < count; ++i)
        if (types[i] == x->type) return 1;
    return 0;
}

// ---- writers ----

t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type, const char *subtype,
                                     char embed) {
    // Type and subtype are required since gensym is called on them directly; name and origin may
    // be null and become the empty symbol.
    if (!type || !subtype) return nullptr;
    initClasses();
    if (!writerClass) return nullptr;
    auto *x = static_cast<t_snapshotwriter *>(object_alloc(writerClass));
    if (!x) return nullptr;
    x->name = orEmpty(name);
    x->origin = orEmpty(origin);
    x->type = gensym(type);
    x->subtype = gensym(subtype);
    x->output = dictionary_new();
    x->filename = x->folder = empty();
    x->filepos = -1;
    x->embed = embed;
    return x;
}

static t_max_err replaceCopy(t_dictionary *&slot, t_dictionary *d) {
    // The copy is made before the old content is freed, so a failed clone leaves the slot as it
    // was. A null dictionary puts an empty one in the slot, and build then writes the key with
    // nothing in it.
    t_dictionary *copy = d ? dictionary_clone(d) : dictionary_new();
    if (!copy) return KERNEL_ERR_OUT_OF_MEM;
    freeOwned(slot);
    slot = copy;
    return KERNEL_ERR_NONE;
}

t_max_err snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *d) {
    return x ? replaceCopy(x->payload, d) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *d) {
    return x ? replaceCopy(x->list, d) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err snapshotwriter_build(t_snapshotwriter *x) {
    if (!x || !x->output) return KERNEL_ERR_GENERIC;
    t_dictionary *d = x->output;
    // Clearing first lets build run any number of times on one writer; each run gives the writer's
    // current state instead of adding to the last.
    dictionary_clear(d);
    dictionary_appendsym(d, gensym("filetype"), gensym("H31Snapshot"));
    dictionary_appendlong(d, gensym("version"), 2);
    dictionary_appendlong(d, gensym("minorversion"), 0);
    dictionary_appendsym(d, gensym("name"), x->name);
    dictionary_appendsym(d, gensym("origin"), x->origin);
    dictionary_appendsym(d, gensym("type"), x->type);
    dictionary_appendsym(d, gensym("subtype"), x->subtype);
    dictionary_appendlong(d, gensym("embed"), x->embed ? 1 : 0);
    // Written only when set; the reader takes a missing entry as 0.
    if (x->zipped) dictionary_appendlong(d, gensym("snapshot_is_zipped"), 1);
    // The output takes over what is appended to it, while the writer keeps its payload for the
    // next build and frees it in the end. Appending the payload itself would give it two owners.
    if (x->payload)
        if (t_dictionary *c = copyOf(x->payload))
            dictionary_appenddictionary(d, gensym("snapshot"), reinterpret_cast<t_object *>(c));
    if (x->list)
        if (t_dictionary *c = copyOf(x->list))
            dictionary_appenddictionary(d, gensym("snapshotlist"), reinterpret_cast<t_object *>(c));
    // No reference is written without a file name. With a file name but no folder, the reference
    // is still written, with an empty path.
    if (*x->filename->s_name) {
        t_dictionary *ref = dictionary_new();
        if (!ref) return KERNEL_ERR_OUT_OF_MEM;
        char conformed[MAX_PATH_CHARS] = {0};
        if (*x->folder->s_name) path_nameconform_anystyle(x->folder->s_name, conformed);
        dictionary_appendsym(ref, gensym("name"), x->name);
        dictionary_appendsym(ref, gensym("filename"), x->filename);
        dictionary_appendstring(ref, gensym("filepath"), conformed);
        dictionary_appendlong(ref, gensym("filepos"), x->filepos);
        // The id is made from the folder as the writer holds it, not from the conformed text
        // stored beside it; snapshot_makefileid resolves the folder by itself.
        dictionary_appendsym(ref, gensym("snapshotfileid"),
                             snapshot_makefileid(x->filename, x->folder, x->origin, x->filepos));
        dictionary_appenddictionary(d, gensym("fileref"), reinterpret_cast<t_object *>(ref));
    }
    return KERNEL_ERR_NONE;
}

t_max_err snapshotwriter_todictionary(t_snapshotwriter *x, t_dictionary **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    // Rebuilds on each call, so changes made to the writer since the last one are included. The
    // caller gets a clone to own, and the writer keeps its output.
    if (snapshotwriter_build(x) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    *out = copyOf(x->output);
    return *out ? KERNEL_ERR_NONE : KERNEL_ERR_OUT_OF_MEM;
}

void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *snapshot) {
    if (!x) return;
    t_dictionary *ref = snapshotDictionaryEntry(snapshot, "fileref");
    // A snapshot without a reference leaves the writer's file fields as they are.
    if (!ref) return;
    x->filename = orEmpty(snapshotSymbolEntry(ref, "filename"));
    t_symbol *folder = orEmpty(snapshotSymbolEntry(ref, "filepath"));
    // The folder is kept absolute; a stored "~/" form is read back here.
    std::string absolute;
    // If the folder does not resolve, for instance because it no longer exists, the stored text is
    // kept so that the reference is not lost.
    x->folder = resolveFolder(folder->s_name, nullptr, &absolute) ? gensym(absolute.c_str()) : folder;
    dictionary_getdeflong(ref, gensym("filepos"), &x->filepos, -1);
}

t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *snapshot) {
    if (!snapshot) return nullptr;
    // The getters give the empty symbol for a missing entry, so reading s_name here needs no null
    // test.
    t_snapshotwriter *x = snapshotwriter_new(snapshot_getname(snapshot), snapshot_getorigin(snapshot),
                                             snapshot_gettype(snapshot)->s_name,
                                             snapshot_getsubtype(snapshot)->s_name, snapshot_getembed(snapshot));
    if (!x) return nullptr;
    snapshotwriter_copyfileref(x, snapshot);
    t_dictionary *payload = snapshotDictionaryEntry(snapshot, "snapshot");
    t_dictionary *list = snapshotDictionaryEntry(snapshot, "snapshotlist");
    if (payload) snapshotwriter_addpayload(x, payload);
    if (list) snapshotwriter_addlist(x, list);
    // A part the snapshot does not hold itself is fetched through its file reference, so the
    // writer can then write the snapshot whole. If the dictionary does not parse or the file
    // cannot be read, the part stays absent and the writer is returned all the same.
    if (!payload || !list) {
        if (t_snapshotreader *r = snapshotreader_from_dictionary(snapshot)) {
            t_dictionary *fromFile = nullptr;
            if (!payload && !r->payload && snapshotreader_getpayload(r, &fromFile) == KERNEL_ERR_NONE) {
                freeOwned(x->payload);
                // The reader has already made a copy for its caller, so the writer takes it over
                // directly rather than cloning it again.
                x->payload = fromFile;
            }
            fromFile = nullptr;
            if (!list && !r->list && snapshotreader_getlist(r, &fromFile) == KERNEL_ERR_NONE) {
                freeOwned(x->list);
                x->list = fromFile;
            }
            object_free(r);
        }
    }
    return x;
}

void snapshotwriter_setfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, t_atom_long filepos) {
    if (!x) return;
    x->filename = orEmpty(filename);
    x->folder = orEmpty(folder);
    x->filepos = filepos;
    // A file name given without an extension gets the suffix here. The folder is stored as given;
    // snapshotwriter_preparefile is the step that makes it absolute.
    snapshotwriter_ensureextension(x);
}

void snapshotwriter_ensureextension(t_snapshotwriter *x) {
    if (!x || !*x->filename->s_name) return;
    std::string name(x->filename->s_name, strnlen(x->filename->s_name, 512));
    // Any dot counts as an extension: "Bass" becomes "Bass.tesselsnap", but "Bass.v2" stays.
    // Calling it again changes nothing.
    if (name.find('.') == std::string::npos) x->filename = gensym((name + kSuffix).c_str());
}

t_symbol *snapshotwriter_uniquefilename(t_snapshotwriter *x) {
    if (!x) return empty();
    std::string folder = *x->folder->s_name ? x->folder->s_name : snapshot_getfolder()->s_name;
    std::string absolute;
    // Without an existing folder there is nothing to check names against, so the result is the
    // empty symbol, which snapshotwriter_preparefile reports as an error.
    if (!resolveFolder(folder.c_str(), nullptr, &absolute)) return empty();
    std::string base = x->name->s_name;
    // A name is one file name: separators would reach other folders.
    for (char &ch : base)
        if (ch == '/' || ch == '\\' || ch == ':') ch = '_';
    if (base.empty() || base == "." || base == "..") base = "snapshot";
    std::string candidate = base + kSuffix;
    // Tries the plain name, then the name with the date, then with a count: "Bass",
    // "Bass_<stamp>", "Bass_<stamp>_1", "Bass_<stamp>_2", each with the suffix. It only looks and
    // does not create the file, so the name is free just at the time of the check.
    for (int collision = 0; fileExists(absolute, candidate); ++collision) {
        std::string stem = stripSuffix(candidate);
        if (collision == 0) {
            stem += "_" + tessel::editing::snapshotDateStamp();
        } else {
            // The underscore is added once, before the first count. From then on the text after
            // the last underscore is the previous count and is replaced, so "_1" becomes "_2" and
            // not "_1_2".
            if (collision == 1) stem += "_";
            stem = stem.substr(0, stem.rfind('_') + 1) + std::to_string(collision);
        }
        candidate = stem + kSuffix;
    }
    return gensym(candidate.c_str());
}

t_max_err snapshotwriter_preparefile(t_snapshotwriter *x) {
    if (!x) return KERNEL_ERR_GENERIC;
    // The folder is settled before the name, because a unique name is unique only within the
    // folder it will be written to.
    if (!*x->folder->s_name) x->folder = snapshot_getfolder();
    if (!*x->filename->s_name) {
        x->filename = snapshotwriter_uniquefilename(x);
        // The old position belonged to another file name, so it goes back to the default.
        x->filepos = -1;
    }
    snapshotwriter_ensureextension(x);
    std::string absolute;
    if (!resolveFolder(x->folder->s_name, nullptr, &absolute)) return KERNEL_ERR_GENERIC;
    x->folder = gensym(absolute.c_str());
    return *x->filename->s_name ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// ---- a single-form snapshot dictionary ----

t_symbol *snapshot_getname(t_dictionary *d) { return orEmpty(snapshotSymbolEntry(d, "name")); }
t_symbol *snapshot_getorigin(t_dictionary *d) { return orEmpty(snapshotSymbolEntry(d, "origin")); }
t_symbol *snapshot_gettype(t_dictionary *d) { return orEmpty(snapshotSymbolEntry(d, "type")); }
t_symbol *snapshot_getsubtype(t_dictionary *d) { return orEmpty(snapshotSymbolEntry(d, "subtype")); }

// A missing entry counts as not embedded, and any nonzero value is reduced to 1.
char snapshot_getembed(t_dictionary *d) {
    t_atom_long embed = 0;
    if (d) dictionary_getdeflong(d, gensym("embed"), &embed, 0);
    return embed ? 1 : 0;
}

void snapshot_setname(t_dictionary *d, t_symbol *name) {
    if (d) dictionary_appendsym(d, gensym("name"), orEmpty(name));
}

t_symbol *snapshot_getfileid(t_dictionary *d) {
    // A null dictionary, a missing reference and a missing id all end as the empty symbol, because
    // both lookups accept null.
    return orEmpty(snapshotSymbolEntry(snapshotDictionaryEntry(d, "fileref"), "snapshotfileid"));
}

// Either output may be null when the caller wants only the other. What is returned is the stored
// text, not checked against the disk.
void snapshot_getfileref(t_dictionary *d, t_symbol **folder, t_symbol **filename) {
    t_dictionary *ref = snapshotDictionaryEntry(d, "fileref");
    if (folder) *folder = orEmpty(snapshotSymbolEntry(ref, "filepath"));
    if (filename) *filename = orEmpty(snapshotSymbolEntry(ref, "filename"));
}

t_max_err snapshot_locatefile(t_dictionary *d, char *name, t_pathid *folder) {
    t_symbol *stored = nullptr, *file = nullptr;
    snapshot_getfileref(d, &stored, &file);
    if (name) name[0] = 0;
    // Only a bare file name is accepted; one with a slash could lead out of the folder it is
    // looked up in. The caller's name was emptied before this, so it reads as empty after a
    // failure.
    if (!*file->s_name || std::strchr(file->s_name, '/')) return KERNEL_ERR_GENERIC;
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", file->s_name);
    t_pathid id = 0;
    // The search comes first and the stored folder second, so a file of the same name on the
    // search path wins over the one in the stored folder. The folder returned can therefore differ
    // from the one in the reference.
    if (!lookUp(found, &id)) {
        std::snprintf(found, sizeof found, "%s", file->s_name);
        if (!resolveFolder(stored->s_name, &id, nullptr)) return KERNEL_ERR_GENERIC;
        char full[MAX_PATH_CHARS];
        if (path_topathname(id, found, full) != 0 || !fileExists(folderPathOf(id), found)) return KERNEL_ERR_GENERIC;
    }
    // The caller's buffer must hold MAX_PATH_CHARS. Both results are optional and are set only
    // once the file was found.
    if (name) std::snprintf(name, MAX_PATH_CHARS, "%s", found);
    if (folder) *folder = id;
    return KERNEL_ERR_NONE;
}

t_max_err snapshot_deletefile(t_dictionary *d) {
    char name[MAX_PATH_CHARS];
    t_pathid folder = 0;
    if (snapshot_locatefile(d, name, &folder) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    // A reference from patcher data may name any file: only a snapshot file
    // of the snapshot folder that this process wrote is ours to delete.
    std::string where = folderPathOf(folder);
    std::string snapshots;
    // Both sides are absolute paths from folder records, so a plain text comparison works. It
    // tests the folder where the file was found, which need not be the one the reference stores.
    if (!resolveFolder(snapshot_getfolder()->s_name, nullptr, &snapshots) || where != snapshots)
        return KERNEL_ERR_GENERIC;
    std::string full = where + "/" + name;
    if (!writtenFiles().count(full)) return KERNEL_ERR_GENERIC;
    if (path_deletefile(name, folder) != 0) return KERNEL_ERR_GENERIC;
    // Forgotten only after the deletion succeeded; after a failure the entry remains and the
    // deletion can be tried again.
    writtenFiles().erase(full);
    return KERNEL_ERR_NONE;
}

t_symbol *snapshot_makefileid(t_symbol *filename, t_symbol *folder, t_symbol *origin, t_atom_long filepos) {
    std::string path;
    // A folder that does not resolve is used by its text, so an id is still made for a file whose
    // folder is missing.
    if (!resolveFolder(orEmpty(folder)->s_name, nullptr, &path)) path = orEmpty(folder)->s_name;
    // The slash is added only if missing, so "/a" and "/a/" give the same id. For folder "/a",
    // file "b.tesselsnap", origin "c" and position -1 the text digested is "/a/b.tesselsnapc-1".
    if (path.empty() || path.back() != '/') path += "/";
    std::string text = path + orEmpty(filename)->s_name + orEmpty(origin)->s_name + std::to_string(filepos);
    char hex[2 * EVP_MAX_MD_SIZE + 1];
    md5Hex(text, hex);
    return gensym(hex);
}

t_symbol *snapshot_getfolder(void) {
    // The product folder is made when it is missing, as the other user
    // folders of the application are.
    t_pathid user = tessel::files::userProductFolder(true);
    t_pathid folder = 0;
    if (user) {
        std::string base = folderPathOf(user);
        std::string absolute;
        // An existing folder is used as it is; creation is tried only when it does not resolve.
        if (!base.empty() && resolveFolder((base + "/Snapshots").c_str(), &folder, &absolute))
            return gensym(absolute.c_str());
        if (path_createfolder(user, "Snapshots", &folder) != 0 || !folder) {
            object_error(nullptr, "could not create '%s' folder in the Tessel folder (%i)", "Snapshots", -1);
            folder = 0;
        }
    }
    // The desktop is the fallback when there is no product folder or the snapshot folder cannot be
    // made. Callers thus usually get a folder, but the empty symbol is still possible.
    if (!folder) folder = path_desktopfolder();
    if (!folder) return empty();
    return gensym(folderPathOf(folder).c_str());
}

t_max_err snapshot_locateorask(t_symbol *name, t_symbol *defaultname, char *outname, t_pathid *outfolder) {
    if (!outname || !outfolder) return KERNEL_ERR_GENERIC;
    if (name && *name->s_name) {
        std::snprintf(outname, 512, "%s", name->s_name);
        t_fourcc type = 0;
        // A given name is searched without a type filter and no dialog is shown. The result is the
        // search's own code, 0 when the file was found, and the found name replaces the text in
        // outname.
        return locatefile_extended(outname, outfolder, &type, nullptr, 0);
    }
    // The default name has its last extension exchanged for the suffix, so "Bass.aif" is proposed
    // as "Bass.tesselsnap". The buffer must hold MAX_PATH_CHARS.
    std::string proposed = stripSuffix(orEmpty(defaultname)->s_name) + kSuffix;
    std::snprintf(outname, MAX_PATH_CHARS, "%s", proposed.c_str());
    t_fourcc types[1] = {snapType()};
    t_fourcc type = 0;
    saveas_promptset("Save Snapshot...");
    return saveasdialog_extended(outname, outfolder, &type, types, 1);
}

t_max_err snapshot_writefile(t_dictionary *d) {
    t_symbol *stored = nullptr, *file = nullptr;
    // The target comes from the snapshot's own reference, so it must be filled in before this
    // call: a bare file name and a folder that exists. Otherwise nothing is written.
    snapshot_getfileref(d, &stored, &file);
    t_pathid folder = 0;
    std::string absolute;
    if (!*file->s_name || std::strchr(file->s_name, '/') || !resolveFolder(stored->s_name, &folder, &absolute))
        return KERNEL_ERR_GENERIC;
    // The file holds the snapshot whole: its reference would name itself.
    t_dictionary *content = dictionary_clone(d);
    if (!content) return KERNEL_ERR_OUT_OF_MEM;
    // The entry is removed from the clone only, so the caller's dictionary keeps its reference to
    // the file just written.
    dictionary_deleteentry(content, gensym("fileref"));
    // The file's copy is marked embedded whatever the snapshot in memory says, since the file
    // holds the content itself.
    dictionary_appendlong(content, gensym("embed"), 1);
    t_max_err err = dictionary_write(content, file->s_name, folder);
    object_free(content);
    // Noted only after a successful write, in the same form that snapshot_deletefile looks up;
    // without this entry the file could not be deleted through it.
    if (err == KERNEL_ERR_NONE) writtenFiles().insert(absolute + "/" + file->s_name);
    return err;
}
