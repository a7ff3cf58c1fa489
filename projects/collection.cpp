// Collections and the collection manager. The collections of the three
// sources are read again from their files whenever they are listed or
// looked up by name; an object found before keeps its identity (the
// browsers' owners hold them), is brought up to date in place, and a user
// collection whose file went away is found no more.
#include "projects/collection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/saved_search.h"
#include "files/special_folders_internal.h"
#include "kernel/main_thread.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/dictionary_file.h"

namespace tessel::projects {

namespace {

// Added to a collection's name to form its file name and cut off again on reading: "drums" is
// stored as "drums.tesselcoll".
constexpr const char *kSuffix = ".tesselcoll";
constexpr const char *kFolder = "collections";
constexpr const char *kFactoryFile = "factory_content.json";

// The object header must stay first, since the pointers are cast to t_object and back. A user or
// package collection is recognised again by source, folder and file together, a factory one by
// source and name.
struct t_collection {
    t_object ob;
    t_symbol *name;
    t_symbol *type;          // "filelist" or "query"
    t_atomarray *contents;   // owned: string objects, or the search's atoms
    // While this is 0 the lookups pass the collection by, because they ask for one of the three
    // sources.
    int source;              // a CollectionSource; 0 for a user one not yet written
    t_pathid folder;         // the file's folder (user and package collections)
    t_symbol *file;          // the file's name, or null
    char gone;               // its file went away: found no more
};

struct t_collectionmanager {
    t_object ob;
};

// Null until collection_initclasses has run, which also uses it to tell whether the set-up is
// done.
t_class *collectionClass = nullptr;
t_class *managerClass = nullptr;
t_object *manager = nullptr;

// Never destroyed: the collections live until the program ends.
std::vector<t_collection *> &store() {
    // The order is that of creation, and lookups within a source follow it. Nothing here takes a
    // pointer out again: a collection that goes away is marked gone and can come back as the same
    // object.
    static std::vector<t_collection *> &all = *new std::vector<t_collection *>;
    return all;
}

// Equal texts share one symbol, so types are compared by pointer throughout.
t_symbol *sFilelist() { return gensym("filelist"); }
t_symbol *sQuery() { return gensym("query"); }

// The name must be longer than the suffix, so a file called just ".tesselcoll" is refused and the
// name cut from a file is never empty.
bool endsWith(const char *name, const char *suffix) {
    size_t n = std::strlen(name), k = std::strlen(suffix);
    return n > k && std::strcmp(name + n - k, suffix) == 0;
}

t_symbol *collectionGetname(t_collection *x) { return x->name; }
t_symbol *collectionGettype(t_collection *x) { return x->type; }
// Hands out the collection's own array, not a copy. Reading the files again replaces that array,
// so the pointer must not be kept across a listing or a lookup by name.
t_atomarray *collectionGetcontents(t_collection *x) { return x->contents; }

void collectionFree(t_collection *x) {
    if (x->contents) object_free(x->contents);
}

// The manager holds nothing: it is the sender of collection notices.
void collectionmanager_free(t_collectionmanager *) {}
void *managerNew() { return object_alloc(managerClass); }

// Gives null for a null pointer or an object of another class, which the public functions turn
// into an error.
t_collection *asCollection(t_object *x) {
    return x && object_classname(x) == gensym("collection") ? reinterpret_cast<t_collection *>(x) : nullptr;
}

// Before the classes are set up there is no manager, and the notice is dropped.
void notifyManager(const char *message, t_collection *x) {
    if (manager) object_notify(manager, gensym(message), x);
}

// Contents from stored atoms: a file list keeps its names as string objects.
void setContents(t_collection *x, t_atom_long ac, const t_atom *av) {
    // The old array goes before the new atoms are read, so av must not point into x->contents.
    if (x->contents) object_free(x->contents); // with a file list's string objects
    x->contents = atomarray_new(0, nullptr);
    // The type decides how the atoms are kept, so callers must set x->type before they call this.
    if (x->type != sFilelist()) {
        atomarray_appendatoms(x->contents, ac, av);
        return;
    }
    // With this flag the array owns the string objects added below and frees them along with
    // itself.
    atomarray_flags(x->contents, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_atom_long i = 0; i < ac; ++i) {
        t_symbol *name = atom_getsym(av + i); // a string reads as its text
        // Atoms that give no name, or an empty one, are left out.
        if (!name || !*name->s_name) continue;
        t_atom a;
        atom_setobj(&a, string_new(name->s_name));
        atomarray_appendatom(x->contents, &a);
    }
}

// A type other than "query" becomes a file list. The name may be null for the moment: readFile
// passes null and has readInto fill it in. The caller sets the source, folder and file.
t_collection *make(t_symbol *name, t_symbol *type) {
    auto *x = static_cast<t_collection *>(object_alloc(collectionClass));
    if (!x) return nullptr;
    x->name = name;
    x->type = type == sQuery() ? sQuery() : sFilelist();
    setContents(x, 0, nullptr);
    store().push_back(x);
    return x;
}

// Fills a collection from its dictionary: {"collection": {...}} or the
// inner dictionary itself. fallbackName names one without "name".
void readInto(t_collection *x, t_dictionary *d, t_symbol *fallbackName) {
    // The inner dictionary still belongs to the outer one, so callers free only what they read.
    t_object *inner = nullptr;
    if (dictionary_getdictionary(d, gensym("collection"), &inner) == KERNEL_ERR_NONE && inner)
        d = reinterpret_cast<t_dictionary *>(inner);
    t_symbol *name = nullptr;
    // A missing or empty name falls back on the caller's, for a file the file name without its
    // suffix.
    if (dictionary_getsym(d, gensym("name"), &name) != KERNEL_ERR_NONE || !name || !*name->s_name)
        name = fallbackName;
    t_symbol *type = nullptr;
    dictionary_getsym(d, gensym("type"), &type);
    x->name = name;
    x->type = type == sQuery() ? sQuery() : sFilelist();
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Without contents the count is 0, and the collection becomes empty instead of keeping what it
    // held before.
    if (dictionary_getatoms(d, gensym("contents"), &ac, &av) != KERNEL_ERR_NONE) ac = 0;
    setContents(x, ac, av);
}

// Collections marked gone match too. A file that comes back therefore revives its old object, and
// holders of that pointer see it again.
t_collection *findFile(int source, t_pathid folder, t_symbol *file) {
    for (t_collection *x : store())
        if (x->source == source && x->folder == folder && x->file == file) return x;
    return nullptr;
}

// Reads one collection file, updating the object of that file or making
// one; files that do not read are left out.
void readFile(int source, t_pathid folder, const char *file) {
    t_dictionary *d = nullptr;
    // A file that cannot be read returns here, before the mark is cleared, so its collection stays
    // gone after markGone.
    if (dictionary_read(file, folder, &d) != 0 || !d) return;
    t_symbol *fileSym = gensym(file);
    t_collection *x = findFile(source, folder, fileSym);
    if (!x) {
        // Name, type and contents come from readInto below. Source, folder and file must be set
        // here, or the next reading would not recognise the object and would make a second one.
        x = make(nullptr, sFilelist());
        if (!x) {
            object_free(d);
            return;
        }
        x->source = source;
        x->folder = folder;
        x->file = fileSym;
    }
    // The file must end with the suffix, as readFolder makes sure; for a shorter name the
    // subtraction would wrap round. "drums.tesselcoll" has 16 characters and the suffix 11, which
    // leaves "drums".
    std::string base(file, std::strlen(file) - std::strlen(kSuffix));
    readInto(x, d, gensym(base.c_str()));
    x->gone = 0;
    object_free(d);
}

// The user's "collections" folder, with create made (and the product
// folder holding it) when missing.
t_pathid userFolder(bool create) {
    // Returns 0 when there is no folder, or when it could not be made.
    t_pathid root = files::userProductFolder(create);
    t_pathid sub = 0;
    if (!root) return 0;
    if (path_getsubfolder(root, kFolder, &sub) == 0 && sub) return sub;
    return create && path_createfolder(root, kFolder, &sub) == 0 ? sub : 0;
}

// The first half of each reading: all of a source's collections are marked, and those found again
// have the mark cleared.
void markGone(int source) {
    for (t_collection *x : store())
        if (x->source == source) x->gone = 1;
}

// The collection files of a folder, in name order.
void readFolder(int source, t_pathid folder) {
    std::vector<std::string> files;
    if (t_pathfolder *f = path_openfolder(folder)) {
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0))
            if (endsWith(name, kSuffix)) files.emplace_back(name);
        path_closefolder(f);
    }
    // New objects enter the store in the order they are read, so sorting keeps their order
    // independent of the order in which the file system lists them. Files added later still come
    // after those already known.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) readFile(source, folder, file.c_str());
}

void readFactory() {
    // Marked before the file is looked for, so a missing or unreadable one leaves no factory
    // collection to be found.
    markGone(kFactoryCollections);
    t_pathid interfaces = 0;
    t_dictionary *d = nullptr;
    if (path_sysnameinpath("interfaces", &interfaces) != 0 || dictionary_read(kFactoryFile, interfaces, &d) != 0 ||
        !d)
        return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("collections"), &ac, &av) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < ac; ++i) {
            auto *item = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
            // An entry that is not a dictionary or has no name is passed over; the others are
            // still read.
            if (!item || object_classname(item) != gensym("dictionary")) continue;
            t_symbol *name = nullptr;
            if (dictionary_getsym(item, gensym("name"), &name) != KERNEL_ERR_NONE || !name || !*name->s_name) continue;
            // All factory collections share one file, so the name tells them apart here, where the
            // other sources use folder and file.
            t_collection *x = nullptr;
            for (t_collection *c : store())
                if (c->source == kFactoryCollections && c->name == name) x = c;
            // make() adds to the store, which may move its elements; that is allowed here because
            // the loop over the store has ended.
            if (!x && (x = make(name, sFilelist()))) x->source = kFactoryCollections;
            if (!x) continue;
            readInto(x, item, name);
            x->gone = 0;
        }
    }
    // The items belong to d, so it is freed only after all of them have been read.
    object_free(d);
}

void readPackages() {
    t_linklist *files = nullptr;
    // The listed files serve only to find the folders; readFolder then goes through each folder
    // itself.
    packages_getsubpathcontents(kFolder, kSuffix, 0, nullptr, &files);
    std::vector<t_pathid> folders;
    for (t_atom_long i = 0, n = files ? linklist_getsize(files) : 0; i < n; ++i)
        if (auto *f = static_cast<t_packagefile *>(linklist_getindex(files, i))) {
            // Each folder is taken once. A package with three collections is listed three times,
            // and its folder would otherwise be read three times.
            bool seen = false;
            for (t_pathid p : folders) seen = seen || p == f->path;
            if (!seen) folders.push_back(f->path);
        }
    if (files) object_free(files);
    // Marked once for all packages. Marking inside the loop would undo the reading of the folders
    // before.
    markGone(kPackageCollections);
    for (t_pathid folder : folders) readFolder(kPackageCollections, folder);
}

// What is not read again is gone: a file removed, a package disabled, the
// user's folder moved.
void readAll(t_atom_long sources) {
    // The sources are bits of a mask. One that is not asked for keeps its collections as they were
    // at its last reading.
    if (sources & kUserCollections) {
        markGone(kUserCollections);
        // Listing makes no folder. Without one, the user collections simply stay marked gone.
        if (t_pathid folder = userFolder(false)) readFolder(kUserCollections, folder);
    }
    if (sources & kPackageCollections) readPackages();
    if (sources & kFactoryCollections) readFactory();
}

// The name becomes a file name in collection_write, so a path separator of either kind is refused,
// as are "." and "..". "a/b" would otherwise point into another folder.
bool isFileName(const char *name) {
    return name && *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strpbrk(name, "/\\");
}

} // namespace

t_object *collection_new(t_symbol *name, t_symbol *type) {
    TESSEL_ASSERT_MAIN_THREAD();
    // make() allocates from the class, so the set-up has to come first; it does nothing when it is
    // already done.
    collection_initclasses();
    if (!name || !isFileName(name->s_name)) return nullptr;
    // The new collection has source 0: it exists in memory and is found by name only after
    // collection_write.
    return reinterpret_cast<t_object *>(make(name, type));
}

t_max_err collection_addfile(t_object *collection, const char *filename) {
    t_collection *x = asCollection(collection);
    if (!x || x->type != sFilelist() || !filename || !*filename) return -1;
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->contents, &ac, &av);
    // A name already in the list, compared with regard to case, counts as success and is not added
    // twice.
    for (int32_t i = 0; i < ac; ++i)
        if (std::strcmp(string_getptr(reinterpret_cast<t_string *>(atom_getobj(av + i))), filename) == 0) return 0;
    t_atom a;
    // The array frees its children, so it takes over the new string.
    atom_setobj(&a, string_new(filename));
    return atomarray_appendatom(x->contents, &a);
}

t_max_err collection_setquery(t_object *collection, const char *text) {
    t_collection *x = asCollection(collection);
    if (!x || x->type != sQuery() || !text) return -1;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Parsed before anything is changed, so a text that does not parse leaves the old search in
    // place.
    if (atom_setparse(&ac, &av, text) != KERNEL_ERR_NONE) return -1;
    setContents(x, ac, av);
    // The collection holds its own copy of the atoms by now, so the parsed block is freed here.
    if (av) sysmem_freeptr(av);
    return 0;
}

t_max_err collection_write(t_object *collection) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_collection *x = asCollection(collection);
    // Package and factory collections are refused; new ones and those of the user can be written.
    if (!x || (x->source != 0 && x->source != kUserCollections)) return -1;
    t_pathid folder = userFolder(true);
    if (!folder) return -1;
    std::string file = std::string(x->name->s_name) + kSuffix;
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("name"), x->name);
    dictionary_appendsym(inner, gensym("type"), x->type);
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->contents, &ac, &av);
    std::vector<t_atom> atoms(static_cast<size_t>(ac));
    for (int32_t i = 0; i < ac; ++i) {
        // A file list is stored as plain names, which setContents turns back into string objects
        // on reading. The atoms of a search are stored as they are.
        if (x->type == sFilelist())
            atom_setsym(&atoms[size_t(i)], gensym(string_getptr(reinterpret_cast<t_string *>(atom_getobj(av + i)))));
        else
            atoms[size_t(i)] = av[i];
    }
    dictionary_appendatoms(inner, gensym("contents"), ac, atoms.data());
    t_dictionary *d = dictionary_new();
    // From here d owns the inner dictionary, and freeing d frees both.
    dictionary_appenddictionary(d, gensym("collection"), reinterpret_cast<t_object *>(inner));
    t_max_err err = dictionary_write(d, file.c_str(), folder);
    object_free(d);
    // A failed write returns before the collection's fields are touched, so it still stands for
    // what it did before.
    if (err != 0) return err;
    t_symbol *fileSym = gensym(file.c_str());
    // Another object that stood for the same file is replaced by this one.
    for (t_collection *other : store())
        if (other != x && other->source == kUserCollections && other->folder == folder && other->file == fileSym)
            other->gone = 1;
    // The object now stands for the written file, which is what lets collection_deletefile accept
    // it.
    x->source = kUserCollections;
    x->folder = folder;
    x->file = fileSym;
    x->gone = 0;
    // Sent last, so that receivers see the new source, folder and file.
    notifyManager("modified", x);
    return 0;
}

t_max_err collection_deletefile(t_object *collection) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_collection *x = asCollection(collection);
    // Only a user collection that has been written has a file to delete.
    if (!x || x->source != kUserCollections || !x->file) return -1;
    t_max_err err = path_deletefile(x->file->s_name, x->folder);
    if (err != 0) return err;
    // The object itself stays, so holders can still read it, but lookups by name pass it over. If
    // the deletion fails, neither the mark nor the notice happens.
    x->gone = 1;
    notifyManager("delete", x);
    return 0;
}

t_max_err collection_contents_todictionary(t_object *collection, t_dictionary **contents) {
    if (!contents) return -1;
    *contents = nullptr;
    t_collection *x = asCollection(collection);
    if (!x) return -1;
    // The caller gets this dictionary and has to free it. The file names are its keys, each with
    // the value 1.
    t_dictionary *d = dictionary_new();
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->contents, &ac, &av);
    if (x->type == sFilelist()) {
        for (int32_t i = 0; i < ac; ++i)
            if (auto *s = reinterpret_cast<t_string *>(atom_getobj(av + i)))
                dictionary_appendlong(d, gensym(string_getptr(s)), 1);
    } else {
        t_atom_long size = 0;
        char *text = nullptr;
        // The stored atoms become text again and the search runs now, so the result follows the
        // files as they are at this moment. If no text can be made, the dictionary is empty and
        // the call still succeeds.
        if (atom_gettext(ac, av, &size, &text, 0) == KERNEL_ERR_NONE && text) {
            // The folder is not used, so files of the same name in different folders share one
            // key.
            for (const auto &[file, folder] : browser::savedSearchRows(text))
                dictionary_appendlong(d, gensym(file.c_str()), 1);
            sysmem_freeptr(text);
        }
    }
    *contents = d;
    return 0;
}

t_object *collection_findbyname(t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name) return nullptr;
    // All sources are read again on each lookup, which brings the objects up to date before the
    // search.
    readAll(kUserCollections | kPackageCollections | kFactoryCollections);
    // The order sets the precedence: a user collection hides a package or factory one of the same
    // name, and a package one hides a factory one.
    for (int source : {int(kUserCollections), int(kPackageCollections), int(kFactoryCollections)})
        for (t_collection *x : store())
            if (x->source == source && !x->gone && x->name == name) return reinterpret_cast<t_object *>(x);
    return nullptr;
}

t_max_err collection_getallnames(t_atomarray **names, t_atom_long flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!names) return -1;
    *names = nullptr;
    // The flags are the same source bits: they choose what is read again and, below, what is
    // listed.
    readAll(flags);
    std::vector<t_symbol *> found;
    for (int source : {int(kUserCollections), int(kPackageCollections), int(kFactoryCollections)}) {
        if (!(flags & source)) continue;
        for (t_collection *x : store()) {
            if (x->source != source || x->gone) continue;
            bool seen = false;
            // A name found in several sources is listed once, at the place of the first.
            for (t_symbol *s : found) seen = seen || s == x->name;
            if (!seen) found.push_back(x->name);
        }
    }
    // With no names at all the call fails and the caller's pointer stays null; otherwise the
    // caller receives a new array.
    if (found.empty()) return -1;
    std::vector<t_atom> atoms(found.size());
    for (size_t i = 0; i < found.size(); ++i) atom_setsym(&atoms[i], found[i]);
    *names = atomarray_new(t_atom_long(atoms.size()), atoms.data());
    return 0;
}

void collection_initclasses() {
    // Can be called again at no cost. It must have run before collections are listed or looked up,
    // since reading a file may need the class to make an object; of the functions here, only
    // collection_new calls it itself.
    if (collectionClass) return;
    // No constructor is given: collections are made by make(), which allocates from the class
    // directly.
    collectionClass = class_new("collection", nullptr, reinterpret_cast<method>(collectionFree),
                                int32_t(sizeof(t_collection)), nullptr, 0);
    // These three are registered as untyped, so they are called from C with their own signatures
    // and cannot be sent as messages.
    class_addmethod(collectionClass, reinterpret_cast<method>(collectionGetname), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(collectionClass, reinterpret_cast<method>(collectionGettype), "gettype", ATOMTYPE_CANT, 0);
    class_addmethod(collectionClass, reinterpret_cast<method>(collectionGetcontents), "getcontents", ATOMTYPE_CANT,
                    0);
    class_register(gensym("nobox"), collectionClass);
    managerClass = class_new("collectionmanager", reinterpret_cast<method>(managerNew),
                             reinterpret_cast<method>(collectionmanager_free), int32_t(sizeof(t_collectionmanager)),
                             nullptr, 0);
    class_register(gensym("nobox"), managerClass);
    // Comes after the class is registered, since managerNew allocates from it. This is the single
    // sender that notifyManager uses.
    manager = static_cast<t_object *>(managerNew());
    if (manager) {
        // Registered under a unique name so that other objects can attach to it and receive the
        // notices.
        object_register(gensym("nobox"), symbol_unique(), manager);
        // Others reach the manager through this symbol, without knowing the unique name.
        gensym("##collectionmanager##")->s_thing = manager;
    }
}

void collection_installservices() {
    // Static, so the table is still there after this function returns; the browser is given its
    // address.
    static const browser::CollectionServices services{collection_getallnames, collection_findbyname,
                                                      collection_contents_todictionary};
    browser::installCollectionServices(&services);
}

} // namespace tessel::projects
