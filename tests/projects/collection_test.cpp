// Collections: saved to the user's "collections" folder and read back,
// listed and found by name, their contents as a dictionary, the collection
// manager's notices with the collection as data, and the browsers' cache,
// which a notice rebuilds at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/saved_search.h"
#include "files/packages_internal.h"
#include "projects/collection.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::projects;

namespace {

// Records the collection manager's notices.
struct Listener {
    // First member, so a Listener pointer is also a pointer to its object header and can go to
    // object_attach_byptr, object_detach_byptr and object_free as it stands.
    t_object ob;
    // A pointer to the fixture's vector, not a vector: the class knows only a byte size and has no
    // constructor, so a C++ member with its own state would never be constructed.
    std::vector<std::pair<std::string, void *>> *seen;
};
t_class *listenerClass = nullptr;

// Copies the message's text but keeps the data as a bare address. It must not be followed later:
// the first test compares it with a collection that has been deleted by then.
void *listenerNotify(Listener *x, t_symbol *, t_symbol *message, void *, void *data) {
    x->seen->emplace_back(message->s_name, data);
    return nullptr;
}

// The manager is whatever object is bound to this symbol. It is looked up on each call, and is
// null while nothing is bound, which SetUp checks before attaching.
t_object *manager() { return static_cast<t_object *>(gensym("##collectionmanager##")->s_thing); }

// An empty result can mean a failed call as well as no names, so a test that must tell them apart
// calls collection_getallnames itself. The array belongs to the caller; the names are copied out
// before it is freed.
std::vector<std::string> allNames(t_atom_long flags) {
    std::vector<std::string> out;
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, flags) != 0) return out;
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(names, &ac, &av);
    for (int32_t i = 0; i < ac; ++i) out.emplace_back(atom_getsym(av + i)->s_name);
    object_free(names);
    return out;
}

// The keys come in the dictionary's own order, so callers can compare the whole vector, order
// included. As in allNames, failure looks like an empty collection.
std::vector<std::string> keysOf(t_object *collection) {
    std::vector<std::string> out;
    t_dictionary *d = nullptr;
    if (collection_contents_todictionary(collection, &d) != 0) return out;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (t_atom_long i = 0; i < n; ++i) out.emplace_back(keys[i]->s_name);
    // The keys go back before the dictionary is freed, since this call needs both.
    dictionary_freekeys(d, n, keys);
    object_free(d);
    return out;
}

class Collections : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.made());
        // The fixture is built anew for each test but the class lives as long as the program, so
        // only the first SetUp creates and registers it.
        if (!listenerClass) {
            listenerClass = class_new("collection_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)),
                                      nullptr, 0);
            class_addmethod(listenerClass, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), listenerClass);
        }
        listener = static_cast<Listener *>(object_alloc(listenerClass));
        // Set before attaching: a notice that arrived earlier would make listenerNotify write
        // through an unset pointer.
        listener->seen = &seen;
        ASSERT_NE(manager(), nullptr);
        object_attach_byptr(listener, manager());
    }
    void TearDown() override {
        // Detached while the object still exists, so the manager is not left with a listener that
        // has been freed.
        object_detach_byptr(listener, manager());
        object_free(listener);
        // The runner belongs to the whole program, not to the fixture. Without this the saved
        // search test's lambda would go on answering in later tests.
        tessel::browser::setSavedSearchRunner(nullptr);
    }
    std::string collectionFile(const char *name) {
        return home.read((std::string("Documents/Tessel 7/collections/") + name).c_str());
    }

    // Must be declared before homeEnv, whose initializer reads home.path(). Members are destroyed
    // in reverse, so homeEnv goes first and the folder after it.
    tessel::test::TempFolder home{"collections-home"};
    tessel::test::ScopedEnv homeEnv{"HOME", home.path().string()};
    Listener *listener = nullptr;
    std::vector<std::pair<std::string, void *>> seen;
};

} // namespace

TEST_F(Collections, AFileListIsSavedAndReadBack) {
    t_object *drums = collection_new(gensym("Drums"), gensym("filelist"));
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(collection_addfile(drums, "kick.wav"), 0);
    EXPECT_EQ(collection_addfile(drums, "snare \"fat\".aif"), 0);
    // A duplicate is reported as success but adds nothing: three calls leave the two keys checked
    // further down.
    EXPECT_EQ(collection_addfile(drums, "kick.wav"), 0); // once
    ASSERT_EQ(collection_write(drums), 0);
    EXPECT_NE(collectionFile("Drums.tesselcoll").find("\"filelist\""), std::string::npos);
    // One notice for the three adds and the write together.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "modified");
    EXPECT_EQ(seen[0].second, drums); // the collection itself is the data

    // Read back from its file: the object found by name answers its messages.
    home.write("Documents/Tessel 7/collections/Loops.tesselcoll",
               R"({"collection": {"type": "filelist", "contents": ["loop1.wav", "loop 2.wav"]}})");
    // Loops was never made through collection_new, only put into the folder, so the listing has to
    // take in files on disk as well as collections already in memory.
    EXPECT_EQ(allNames(kUserCollections), (std::vector<std::string>{"Drums", "Loops"}));
    t_object *loops = collection_findbyname(gensym("Loops"));
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(object_method(loops, gensym("getname")), gensym("Loops")); // named after its file
    EXPECT_EQ(object_method(loops, gensym("gettype")), gensym("filelist"));
    auto *contents = static_cast<t_atomarray *>(object_method(loops, gensym("getcontents")));
    ASSERT_NE(contents, nullptr);
    t_atom first;
    // Indexes count from zero, so 1 is the second entry, "loop 2.wav". Entries are string objects,
    // not symbols, hence the cast below.
    atomarray_getindex(contents, 1, &first);
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(atom_getobj(&first))), "loop 2.wav");
    EXPECT_EQ(keysOf(loops), (std::vector<std::string>{"loop1.wav", "loop 2.wav"}));
    EXPECT_EQ(collection_findbyname(gensym("Drums")), drums); // the same object, kept
    EXPECT_EQ(keysOf(drums), (std::vector<std::string>{"kick.wav", "snare \"fat\".aif"}));

    ASSERT_EQ(collection_deletefile(drums), 0);
    EXPECT_EQ(seen.back().first, "delete");
    // Only the address is compared; the collection must not be used after collection_deletefile.
    EXPECT_EQ(seen.back().second, drums);
    EXPECT_EQ(collection_findbyname(gensym("Drums")), nullptr);
    EXPECT_EQ(allNames(kUserCollections), std::vector<std::string>{"Loops"});
}

TEST_F(Collections, NamesThatCannotNameAFileAreRefused) {
    // An empty name, the folder itself, its parent, and names with either kind of slash, which
    // could lead out of the folder. Each must give null, not a collection with a changed name.
    for (const char *name : {"", ".", "..", "../escape", "a/b", "a\\b"})
        EXPECT_EQ(collection_new(gensym(name), gensym("filelist")), nullptr) << name;
    EXPECT_EQ(allNames(kUserCollections), std::vector<std::string>{});
    // Starts as a non-null value that is no real array, so the null seen afterwards can only have
    // been stored by the call. With nothing to list it returns -1 and clears the pointer.
    t_atomarray *names = reinterpret_cast<t_atomarray *>(1);
    EXPECT_EQ(collection_getallnames(&names, kUserCollections), -1);
    EXPECT_EQ(names, nullptr);
}

TEST_F(Collections, ASavedSearchHoldsWhatItsSearchFinds) {
    t_object *recent = collection_new(gensym("Recent Loops"), gensym("query"));
    ASSERT_EQ(collection_setquery(recent, "kind:audio loop"), 0);
    // A query collection's contents come from its search, so adding a file by hand fails.
    EXPECT_EQ(collection_addfile(recent, "x.wav"), -1);
    ASSERT_EQ(collection_write(recent), 0);
    EXPECT_TRUE(keysOf(recent).empty()); // no search runner: nothing found
    // Static, so the lambda below can write to it without a capture.
    static std::string asked;
    tessel::browser::setSavedSearchRunner([](const char *text, t_dictionary *result) -> t_atom_long {
        asked = text;
        t_atomarray *rows = atomarray_new(0, nullptr);
        // The array owns its row dictionaries: freeing it frees them too, so the rows are not
        // freed one by one.
        atomarray_flags(rows, ATOMARRAY_FLAG_FREECHILDREN);
        // The middle row gets a path but no "_filename". Three rows go in and two keys come out,
        // so a row without a file name is skipped and does not end the list.
        for (const char *name : std::vector<const char *>{"loop1.wav", nullptr, "loop3.wav"}) {
            t_dictionary *row = dictionary_new();
            if (name) dictionary_appendstring(row, gensym("_filename"), name);
            dictionary_appendstring(row, gensym("_path"), "/media");
            t_atom a;
            atom_setobj(&a, row);
            atomarray_appendatom(rows, &a);
        }
        dictionary_appendatomarray(result, gensym("sqlresult"), reinterpret_cast<t_object *>(rows));
        return 0;
    });
    // The same object gave no keys before the runner was set, so the search is run when the
    // contents are asked for and the earlier empty answer is not kept.
    EXPECT_EQ(keysOf(recent), (std::vector<std::string>{"loop1.wav", "loop3.wav"}));
    EXPECT_EQ(asked, "kind:audio loop");
    t_object *back = collection_findbyname(gensym("Recent Loops"));
    EXPECT_EQ(back, recent);
    EXPECT_EQ(object_method(back, gensym("gettype")), gensym("query"));
    collection_deletefile(recent);
}

// The browsers' cache follows the manager's notices before they return.
TEST_F(Collections, TheBrowsersCacheFollowsTheManager) {
    t_object *pads = collection_new(gensym("Pads"), gensym("filelist"));
    collection_addfile(pads, "warm.wav");
    ASSERT_EQ(collection_write(pads), 0);
    t_object *owner_cache_probe = manager();
    // The test hands the notice to the cache itself; 1 means it was accepted. The two lookups that
    // follow show that the answer is already up to date when the call returns.
    EXPECT_EQ(collections_categoryowner_notify(owner_cache_probe, gensym("modified"), pads), 1);
    EXPECT_EQ(browser_collection_hasfile(gensym("warm.wav"), gensym("Pads")), 1);
    EXPECT_EQ(browser_collection_hasfile(gensym("cold.wav"), gensym("Pads")), 0);

    collection_addfile(pads, "cold.wav");
    ASSERT_EQ(collection_write(pads), 0);
    EXPECT_EQ(browser_collection_hasfile(gensym("cold.wav"), gensym("Pads")), 0); // not yet told
    EXPECT_EQ(collections_categoryowner_notify(manager(), gensym("modified"), pads), 1);
    EXPECT_EQ(browser_collection_hasfile(gensym("cold.wav"), gensym("Pads")), 1);

    t_linklist *holding = linklist_new();
    // The entries are symbols, which are not the list's to free, so the flag is set before
    // anything is added.
    linklist_flags(holding, COLLFLAG_DATA);
    browser_collections_forfile("cold.wav", holding);
    // The second call with the same list must not add "Pads" again; the size stays 1.
    browser_collections_forfile("cold.wav", holding);
    ASSERT_EQ(linklist_getsize(holding), 1);
    EXPECT_EQ(linklist_getindex(holding, 0), gensym("Pads"));
    object_free(holding);

    // Only the manager's notices with a collection count.
    EXPECT_EQ(collections_categoryowner_notify(manager(), gensym("modified"), nullptr), 0);
    // The same message and collection as the accepted notice above, but sent by the listener: the
    // sender is checked too.
    EXPECT_EQ(collections_categoryowner_notify(&listener->ob, gensym("modified"), pads), 0);
    collection_deletefile(pads);
    collections_categoryowner_notify(manager(), gensym("delete"), pads);
    // This lookup gave 1 earlier in the test, so 0 shows that the delete notice dropped the
    // collection from the cache.
    EXPECT_EQ(browser_collection_hasfile(gensym("warm.wav"), gensym("Pads")), 0);
}

// The packages' "collections" folders are a source of their own.
TEST_F(Collections, PackageCollectionsAreListedAndFound) {
    tessel::test::TempFolder root("collection-packages");
    std::filesystem::create_directories(root.path() / "factory");
    std::filesystem::create_directories(root.path() / "local" / "kit" / "collections");
    std::ofstream(root.path() / "local" / "kit" / "collections" / "Kit Sounds.tesselcoll")
        << R"({"collection": {"name": "Kit Sounds", "type": "filelist", "contents": ["kit1.wav"]}})";
    // The added slash makes the last part of the path a folder, so the id is that folder's own.
    // Gives 0 if the path can't be resolved.
    auto folder = [](const std::filesystem::path &p) {
        t_pathid id = 0;
        char name[MAX_PATH_CHARS];
        return path_frompathname((p.string() + "/").c_str(), &id, name) == 0 ? id : t_pathid(0);
    };
    // Roots first, then the scan, which looks for packages under them.
    tessel::files::packagesSetRoots(folder(root.path() / "factory"), folder(root.path() / "local"));
    packages_scan();
    EXPECT_EQ(allNames(kPackageCollections), std::vector<std::string>{"Kit Sounds"});
    EXPECT_TRUE(allNames(kUserCollections).empty());
    // The lookup takes no source flag, so a package's collection is found by name alone although
    // the user's list is empty.
    t_object *kit = collection_findbyname(gensym("Kit Sounds"));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(keysOf(kit), std::vector<std::string>{"kit1.wav"});
    EXPECT_EQ(collection_write(kit), -1); // a package's collection is not the user's to write
    // The roots outlive this test but its folder does not. Clearing them and scanning again keeps
    // later tests from meeting "Kit Sounds".
    tessel::files::packagesSetRoots(0, 0);
    packages_scan();
    EXPECT_EQ(collection_findbyname(gensym("Kit Sounds")), nullptr);
}
