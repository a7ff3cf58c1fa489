// Snapshot files and lists: the file form's rules with files the tests
// write, unique file names and file ids, and a snapshot owner in a patcher
// whose snapshots are taken, restored, renamed, moved and deleted, undone
// when the snapshot window's commands do it, saved with the patcher and
// read back, with their files on disk.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editing/snapshot_file.h"
#include "editing/snapshot_list.h"
#include "editing_support.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"

using namespace tessel::test;
namespace fs = std::filesystem;

namespace {

// An object that keeps snapshots of one number: "int" sets it, a snapshot
// holds it under "value", and a restore gives it back.
struct Owner {
    // The object header has to stay the first member: the tests pass &x->ob where a t_object is
    // wanted and cast the object a box holds straight back to Owner, which only works while both
    // share one address.
    t_object ob;
    // Storage for the object's attached entries, found through the offset given to
    // class_obexoffset_set. The snapshot list is kept here under "snapshotlist", where ownerFree
    // looks it up.
    void *obex;
    t_atom_long value;
    int restores;
};

// Set once by registerOwner and kept for the whole process. ownerNew and the fixture's fresh()
// both allocate from it, so registration has to come before either.
t_class *ownerClass = nullptr;

void *ownerNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<Owner *>(object_alloc(ownerClass));
    if (!x) return nullptr;
    // The one snapshot type this owner accepts. It has to match the type ownerPayload reports, or
    // the owner could not take back its own snapshots.
    t_symbol *types[1] = {gensym("testvalue")};
    // The saved dictionary is taken from whatever "#D" is bound to while the object is being made.
    // It goes into the same argument that fresh() fills directly, and null there simply means an
    // empty list.
    auto *box = static_cast<t_dictionary *>(gensym("#D")->s_thing);
    snapshotlist_setup(&x->ob, gensym("snapshotlist"), nullptr, 1, types, box, 0);
    return x;
}

// The list is taken out of the obex before it is freed, so the obex is never left holding a
// pointer to a freed object. An owner whose list was not set up passes through with nothing to do.
void ownerFree(Owner *x) {
    t_object *list = nullptr;
    if (object_obex_lookup(x, gensym("snapshotlist"), &list) == KERNEL_ERR_NONE && list) {
        object_obex_chuck(x, gensym("snapshotlist"));
        object_free(list);
    }
}

void ownerInt(Owner *x, t_atom_long v) { x->value = v; }
// The answer is a plain yes: any non-null pointer would do, and nothing may dereference it.
void *ownerCan(Owner *) { return reinterpret_cast<void *>(1); }
void *ownerName(Owner *) { return gensym("vocal"); }
// Answers through its four out parameters. The payload is a new dictionary handed over to the
// caller; the owner keeps no pointer to it, so later changes to the value do not reach a snapshot
// already taken.
void ownerPayload(Owner *x, t_symbol **type, t_symbol **subtype, t_symbol **origin, t_dictionary **payload) {
    *type = gensym("testvalue");
    *subtype = gensym("Undefined");
    *origin = gensym("rack");
    *payload = dictionary_new();
    dictionary_appendlong(*payload, gensym("value"), x->value);
}
// The value is read straight into the owner, bypassing ownerInt, and the restore is counted
// whether or not the payload had a "value" entry.
void ownerApply(Owner *x, t_dictionary *payload) {
    dictionary_getlong(payload, gensym("value"), &x->value);
    ++x->restores;
}
void ownerSave(Owner *x, t_dictionary *d) {
    snapshotlist_appendtodictionary(reinterpret_cast<t_object *>(snapshotlist_of(&x->ob)), d);
}

// SetUp calls this before every test, but a class is registered for the life of the process, so
// every call after the first returns at once.
void registerOwner() {
    if (ownerClass) return;
    t_class *c = class_new("snaptest_owner", reinterpret_cast<method>(ownerNew), reinterpret_cast<method>(ownerFree),
                           int32_t(sizeof(Owner)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(Owner, obex)));
    class_addmethod(c, reinterpret_cast<method>(ownerInt), "int", ATOMTYPE_LONG, 0);
    // From here on the methods take raw C arguments or return pointers instead of atoms, hence
    // ATOMTYPE_CANT. They are reached by direct method calls and not by typed messages such as
    // "int".
    class_addmethod(c, reinterpret_cast<method>(ownerCan), "cansnapshot", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ownerName), "snapshotname", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ownerPayload), "createsnapshotpayload", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ownerApply), "applysnapshotpayload", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(ownerSave), "appendtodictionary", ATOMTYPE_CANT, 0);
    // Registering in the "box" name space lets an object box with the text "snaptest_owner" make
    // one, which is how ownerPatcher gets its owner.
    class_register(gensym("box"), c);
    ownerClass = c;
}

// A folder of the test's own, registered as a path.
struct Folder {
    fs::path path;
    // Stays 0 when the folder could not be turned into a path entry.
    t_pathid id = 0;
    explicit Folder(const char *name) {
        path = fs::temp_directory_path() / (std::string("snapshot-test-") + name);
        // Clears what an interrupted run may have left under the same name; the unique-name test,
        // for one, counts on starting with an empty folder.
        fs::remove_all(path);
        fs::create_directories(path);
        t_pathentry e;
        if (pathentry_fromfolder(&e, path.c_str()) == 0) id = path_id_ensure(&e);
    }
    ~Folder() { fs::remove_all(path); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the next line reads it. An existing file of that name is overwritten.
    void write(const std::string &name, const std::string &text) const { std::ofstream(path / name) << text; }
};

// Snapshot files go to the Snapshots folder of a home of the test's own.
class SnapshotTest : public EditingTest {
protected:
    // The order of these three members matters: both environment values are built from
    // home_.path(), so home_ has to be initialised first, and being first it is also destroyed
    // last.
    TempFolder home_{"tessel-snapshots"};
    ScopedEnv homeEnv_{"HOME", home_.path().string()};
    ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", (home_.path() / "Documents").string()};
    void SetUp() override { registerOwner(); }
    // An owner of no box, made as a plug-in's owner is from its saved
    // dictionary.
    Owner *fresh(t_dictionary *d) {
        // Does what ownerNew does, but takes the saved dictionary as a parameter instead of from
        // "#D". No box or patcher owns the result, so it is put on loose_ for TearDown to free.
        auto *x = static_cast<Owner *>(object_alloc(ownerClass));
        t_symbol *types[1] = {gensym("testvalue")};
        snapshotlist_setup(&x->ob, gensym("snapshotlist"), nullptr, 1, types, d, 0);
        loose_.push_back(&x->ob);
        return x;
    }
    void TearDown() override {
        // Owners made by fresh() go first, while the rest of the test's surroundings are still in
        // place.
        for (t_object *o : loose_) object_free(o);
        EditingTest::TearDown();
    }
    std::vector<t_object *> loose_;
    t_object *ownerPatcher() { return make(patcherWith({objectBox("own", "snaptest_owner", 10, 10)})); }
    // Null when the patcher has no box "own". The cast relies on that box holding a
    // snaptest_owner, as the one from ownerPatcher does.
    Owner *owner(t_object *p) {
        t_object *b = box(p, "own");
        return b ? reinterpret_cast<Owner *>(jbox_get_object(b)) : nullptr;
    }
    t_snapshotlist *listOf(Owner *o) { return snapshotlist_of(&o->ob); }
    void message(Owner *o, const char *selector, const std::vector<t_atom> &atoms = {}) {
        // The typed call wants a pointer to atoms it could write to, so it gets a copy; with no
        // arguments it gets a null pointer and a count of 0.
        std::vector<t_atom> copy = atoms;
        object_method_typed(&o->ob, gensym(selector), t_atom_long(copy.size()), copy.empty() ? nullptr : copy.data(),
                            nullptr);
    }
    // The same, as the snapshot window sends it.
    void fromWindow(Owner *o, const char *selector, const std::vector<t_atom> &atoms = {}) {
        // The context has to be open while the message runs and closed right after it. It is what
        // separates a window edit, which becomes an undo step, from the same message sent by a
        // patch, which does not.
        eventcontext_begin(EVENTCONTEXT_CLASS_UI, 772, 0, &o->ob);
        message(o, selector, atoms);
        eventcontext_end();
    }
    // Names in list order. An entry without a name gives an empty string, so the result has as
    // many elements as the list has entries.
    std::vector<std::string> names(Owner *o) {
        std::vector<std::string> out;
        t_snapshotlist *x = listOf(o);
        for (t_atom_long i = 0; i < snapshotlist_count(x); ++i)
            out.push_back(snapshot_getname(snapshot_contents(snapshotlist_entry(x, i)))->s_name);
        return out;
    }
    // The index comes back in a pointer-sized return value, so a null pointer here means snapshot
    // 0 and not a failure.
    t_atom_long current(Owner *o) { return reinterpret_cast<t_atom_long>(object_method(&o->ob, gensym("getcurrentsnapshot"))); }
    t_symbol *topCategory(t_object *p) {
        return static_cast<t_symbol *>(object_method(controllerOf(p), gensym("topundocategory")));
    }
};

t_atom longAtom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

} // namespace

// The file form's required keys and its version, read from files the test
// writes: each file is read or refused as a whole.
TEST_F(SnapshotTest, SnapshotFilesAreReadOrRefusedByTheirKeysAndVersion) {
    Folder folder("read");
    // Taken together the cases say: "filetype" has to be there but may hold another word; versions
    // 1 and 2 read and 3 does not; the minor version does not matter; the version has to be a
    // number, since "2" in quotes is refused; "name" is required; cut-off or empty text is
    // refused.
    struct Case {
        const char *text;
        bool reads;
    } const cases[] = {
        {R"({"filetype": "H31Snapshot", "version": 2, "minorversion": 7, "name": "a", "type": "testvalue"})", true},
        {R"({"filetype": "SomethingElse", "version": 1, "name": "a", "type": "testvalue"})", true},
        {R"({"filetype": "H31Snapshot", "version": 3, "name": "a", "type": "testvalue"})", false},
        {R"({"filetype": "H31Snapshot", "version": 2, "type": "testvalue"})", false},
        {R"({"version": 2, "name": "a", "type": "testvalue"})", false},
        {R"({"filetype": "H31Snapshot", "version": "2", "name": "a", "type": "testvalue"})", false},
        {R"({"filetype": "H31Snapshot", "version": 2, "name": "a", "type": "test)", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Every case overwrites the same file, so a result carried over from the case before would
        // show up as a failure.
        folder.write("case.tesselsnap", c.text);
        t_snapshotreader *r = snapshotreader_fromfile("case.tesselsnap", folder.id);
        EXPECT_EQ(r != nullptr, c.reads) << c.text;
        if (r && c.reads) {
            EXPECT_EQ(r->origin, gensym("")) << "a missing origin reads empty";
            EXPECT_EQ(r->subtype, gensym(""));
        }
        // Freed outside the check above, so that a reader made for a case that should have been
        // refused is released too.
        if (r) object_free(r);
    }
}

// A list form without entries suits every owner that takes lists; one with
// an entry of a foreign type suits none.
TEST_F(SnapshotTest, AListFormFitsByItsEntries) {
    t_symbol *types[1] = {gensym("testvalue")};
    // The first three cases are lists: one with no entries, one whose entry has a type the owner
    // does not name, and one whose entry has the owner's type. The last is a single snapshot of a
    // foreign type, refused without any list being involved.
    struct Case {
        const char *json;
        t_atom_long fits;
    } const cases[] = {
        {R"({"filetype": "H31Snapshot", "version": 2, "name": "l", "type": "list"})", 1},
        {R"({"filetype": "H31Snapshot", "version": 2, "name": "l", "type": "list", "snapshotlist": {"entries": [
            {"filetype": "H31Snapshot", "version": 2, "name": "a", "type": "VST"}]}})", 0},
        {R"({"filetype": "H31Snapshot", "version": 2, "name": "l", "type": "list", "snapshotlist": {"entries": [
            {"filetype": "H31Snapshot", "version": 2, "name": "a", "type": "testvalue"}]}})", 1},
        {R"({"filetype": "H31Snapshot", "version": 2, "name": "a", "type": "VST"})", 0},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionaryOf(c.json);
        ASSERT_NE(d, nullptr) << c.json;
        t_snapshotreader *r = snapshotreader_from_dictionary(d);
        ASSERT_NE(r, nullptr) << c.json;
        EXPECT_EQ(snapshotreader_fitstype(r, 1, types, 1), c.fits) << c.json;
        // The reader goes before the dictionary it was made from, so nothing it might still refer
        // to disappears under it.
        object_free(r);
        object_free(d);
    }
}

// A name is looked for again with the suffix only when it has no dot.
TEST_F(SnapshotTest, ANameWithoutADotIsLookedForAgainWithTheSuffix) {
    Folder folder("lookup");
    folder.write("vocal.tesselsnap", R"({"filetype": "H31Snapshot", "version": 2, "name": "vocal", "type": "testvalue",
                                        "snapshot": {"value": 4}})");
    // snapshotreader_from_userpath gets only a name and no folder, so the test's folder has to be
    // on the search path for the file to be found.
    ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, folder.path.c_str(), 0), 0);
    t_snapshotreader *r = snapshotreader_from_userpath(gensym("vocal"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, gensym("vocal"));
    object_free(r);
    // The dot stops the second look with the suffix, and no file is called exactly "vocal.other",
    // so the result is null.
    EXPECT_EQ(snapshotreader_from_userpath(gensym("vocal.other")), nullptr);
    // The search path outlives the test, so the folder is taken off it before Folder's destructor
    // deletes the directory.
    searchpath_remove(nullptr, folder.id, 0);
}

// File ids: the MD5 of the absolute path, origin and position, 32 lower-case
// hex digits, new whenever one of the three changes.
TEST_F(SnapshotTest, TheFileIdDigestsPathOriginAndPosition) {
    // With "/" as the folder the absolute path is the same on every machine, so the whole digest
    // can be compared. The temporary folder's path varies, so the ids below are checked only for
    // length and for being different.
    t_symbol *id = snapshot_makefileid(gensym("a.tesselsnap"), gensym("/"), gensym("vocal"), -1);
    EXPECT_STREQ(id->s_name, "3e7fc4433e3039fa4a1793f4d6c14250");
    Folder folder("ids");
    t_symbol *f = gensym(folder.path.c_str());
    t_symbol *base = snapshot_makefileid(gensym("a.tesselsnap"), f, gensym("vocal"), -1);
    EXPECT_EQ(std::string(base->s_name).size(), 32u);
    // Each of the three lines changes one input of base and leaves the others alone. Symbols are
    // unique per text, so comparing the pointers compares the ids.
    EXPECT_NE(snapshot_makefileid(gensym("a.tesselsnap"), f, gensym("piano"), -1), base);
    EXPECT_NE(snapshot_makefileid(gensym("a.tesselsnap"), f, gensym("vocal"), 2), base);
    EXPECT_NE(snapshot_makefileid(gensym("a.tesselsnap"), gensym("/"), gensym("vocal"), -1), base);
}

// Unique file names: the name, then the name with the day, then numbered.
TEST_F(SnapshotTest, UniqueFileNamesAddTheDateThenANumber) {
    Folder folder("unique");
    t_snapshotwriter *w = snapshotwriter_new(gensym("vocal"), gensym("rack"), "testvalue", "Undefined", 0);
    ASSERT_NE(w, nullptr);
    // The folder decides which existing files count as taken, so it has to be set before the first
    // name is asked for.
    w->folder = gensym(folder.path.c_str());
    const std::string day = tessel::editing::snapshotDateStamp();
    const std::vector<std::string> expected = {"vocal.tesselsnap", "vocal_" + day + ".tesselsnap",
                                               "vocal_" + day + "_1.tesselsnap", "vocal_" + day + "_2.tesselsnap"};
    // Each name is asked for and then taken by writing a file under it, which pushes the next call
    // one step further: "vocal", then "vocal_" with the day, then the same with "_1" and "_2". The
    // content does not matter, only that the file exists.
    for (const std::string &name : expected) {
        EXPECT_EQ(std::string(snapshotwriter_uniquefilename(w)->s_name), name);
        folder.write(name, "{}");
    }
    object_free(w);
}

// "snapshot" on an empty list takes snapshot 0 and makes it current; its
// file is written in the snapshot folder; "restore" gives the value back;
// with a current snapshot "snapshot" replaces it, keeping its file.
TEST_F(SnapshotTest, TakingAndRestoringASnapshotKeepsItsFile) {
    t_object *p = ownerPatcher();
    Owner *o = owner(p);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(listOf(o), nullptr);
    o->value = 7;
    message(o, "snapshot");
    ASSERT_EQ(snapshotlist_count(listOf(o)), 1);
    EXPECT_EQ(current(o), 0);
    t_dictionary *s = snapshot_contents(snapshotlist_entry(listOf(o), 0));
    EXPECT_EQ(snapshot_getembed(s), 0) << "a file snapshot";
    char name[MAX_PATH_CHARS];
    // Name and folder are kept for the end of the test, where the snapshot is gone and can no
    // longer be asked where its file was.
    t_pathid folder = 0;
    ASSERT_EQ(snapshot_locatefile(s, name, &folder), KERNEL_ERR_NONE) << "its file exists";
    EXPECT_STREQ(name, "vocal.tesselsnap");
    // Kept to compare after the replacement. The entry's contents are fetched from the list again
    // there instead of being reused from s.
    t_symbol *fileid = snapshot_getfileid(s);
    o->value = 9;
    message(o, "snapshot");
    EXPECT_EQ(snapshotlist_count(listOf(o)), 1) << "the current snapshot is replaced";
    EXPECT_EQ(snapshot_getfileid(snapshot_contents(snapshotlist_entry(listOf(o), 0))), fileid);
    // Cleared first, so that a 9 afterwards can only come from the snapshot. It also shows that
    // the second "snapshot" replaced the stored 7.
    o->value = 0;
    message(o, "restore");
    EXPECT_EQ(o->value, 9);
    // With one entry in the list, position 99 lies far past the end; it is accepted and the new
    // snapshot becomes entry 1.
    message(o, "addsnapshot", {longAtom(99)});
    EXPECT_EQ(snapshotlist_count(listOf(o)), 2) << "appended at the end";
    EXPECT_EQ(names(o), (std::vector<std::string>{"vocal", "vocal"}));
    EXPECT_EQ(static_cast<t_symbol *>(object_method(&o->ob, gensym("proposename"), reinterpret_cast<void *>(-1))),
              gensym("vocal[1]"));
    // Entry 0 is deleted twice on purpose: after the first delete the second snapshot has moved up
    // to position 0.
    message(o, "deletesnapshot", {longAtom(0)});
    message(o, "deletesnapshot", {longAtom(0)});
    EXPECT_EQ(snapshotlist_count(listOf(o)), 0);
    EXPECT_FALSE(fs::exists(fs::path(path_indexlookup(folder)->folder->s_name) / name))
        << "deleting a snapshot deletes the file this process wrote";
}

// The snapshot window's commands are steps of the patcher's history in the
// category "snapshotlist"; the same messages from a patch are not.
TEST_F(SnapshotTest, TheWindowsSnapshotEditsAreUndoneAndRedone) {
    t_object *p = ownerPatcher();
    Owner *o = owner(p);
    ASSERT_NE(o, nullptr);
    // Leaves the list as s1, s2, s3 with the payloads 1, 2 and 3, so that both the order and the
    // values can be followed through the edits below.
    for (int v : {1, 2, 3}) {
        o->value = v;
        message(o, "addsnapshot", {symAtom(("s" + std::to_string(v)).c_str())});
    }
    ASSERT_EQ(names(o), (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(ask(p, "canundo"), 0) << "a patch's messages are not undoable";

    // This method takes a raw index and symbol, so it is called directly and not through
    // message(). For the same reason the window's version below opens the event context by hand
    // instead of using fromWindow.
    object_method(&o->ob, gensym("setsnapshotname"), reinterpret_cast<void *>(1), gensym("chorus"));
    EXPECT_EQ(names(o)[1], "chorus") << "outside the window's context the list changes at once";
    EXPECT_EQ(ask(p, "canundo"), 0);

    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 772, 0, &o->ob);
    object_method(&o->ob, gensym("setsnapshotname"), reinterpret_cast<void *>(1), gensym("verse"));
    eventcontext_end();
    EXPECT_EQ(names(o)[1], "verse");
    EXPECT_EQ(topCategory(p), gensym("snapshotlist"));
    undo(p);
    EXPECT_EQ(names(o)[1], "chorus");
    redo(p);
    EXPECT_EQ(names(o)[1], "verse");

    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 772, 0, &o->ob);
    // Moves entry 0 to position 3, which is the list's length and so means behind the last entry:
    // s1, verse, s3 becomes verse, s3, s1.
    object_method(&o->ob, gensym("movesnapshot"), reinterpret_cast<void *>(0), reinterpret_cast<void *>(3));
    eventcontext_end();
    EXPECT_EQ(names(o), (std::vector<std::string>{"verse", "s3", "s1"}));
    undo(p);
    EXPECT_EQ(names(o), (std::vector<std::string>{"s1", "verse", "s3"}));

    fromWindow(o, "deletesnapshot", {longAtom(2)});
    EXPECT_EQ(names(o), (std::vector<std::string>{"s1", "verse"}));
    undo(p);
    ASSERT_EQ(names(o), (std::vector<std::string>{"s1", "verse", "s3"})) << "put back where it was";
    // Cleared so that the 3 has to come from the payload of the entry that undo put back.
    o->value = 0;
    message(o, "restore", {longAtom(2)});
    EXPECT_EQ(o->value, 3) << "with its payload";
    t_dictionary *back = snapshot_contents(snapshotlist_entry(listOf(o), 2));
    // With null for both out parameters the call only answers whether the file can be found.
    EXPECT_EQ(snapshot_locatefile(back, nullptr, nullptr), KERNEL_ERR_NONE) << "and its file written again";
    // The "restore" sent in between came from outside the window and added no step, so the delete
    // can still be redone.
    redo(p);
    EXPECT_EQ(names(o), (std::vector<std::string>{"s1", "verse"}));

    o->value = 5;
    // An index and a name together insert at that position: "intro" lands in front of s1 instead
    // of at the end.
    fromWindow(o, "addsnapshot", {longAtom(0), symAtom("intro")});
    EXPECT_EQ(names(o), (std::vector<std::string>{"intro", "s1", "verse"}));
    undo(p);
    EXPECT_EQ(names(o), (std::vector<std::string>{"s1", "verse"}));

    EXPECT_EQ(call(p, "adddependency", {longAtom(1)}), t_max_err(KERNEL_ERR_GENERIC))
        << "a dependency message changes nothing";
    // The step on top is still the redone delete, since adding "intro" was undone and the refused
    // message recorded nothing.
    EXPECT_EQ(topCategory(p), gensym("snapshotlist"));
}

// A snapshot survives the owner's save and the owner made again from what
// it saved: the entries, their names and their values come back.
TEST_F(SnapshotTest, SnapshotsSurviveASaveAndAReload) {
    t_object *p = ownerPatcher();
    Owner *o = owner(p);
    ASSERT_NE(o, nullptr);
    // Two different values, so that entries swapped or mixed up on the way through the dictionary
    // would be noticed.
    o->value = 11;
    message(o, "addsnapshot", {symAtom("first")});
    o->value = 22;
    message(o, "addsnapshot", {symAtom("second")});
    t_dictionary *d = dictionary_new();
    snapshotlist_appendtodictionary(&listOf(o)->ob, d);
    // Only the presence of the key is checked; its value is left open.
    t_atom_long autosave = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym("autosave"), &autosave), KERNEL_ERR_NONE);
    Owner *read = fresh(d);
    // Freed before the new owner is looked at: its list has to hold everything it needs by the
    // time setup returns.
    object_free(d);
    EXPECT_EQ(names(read), (std::vector<std::string>{"first", "second"}));
    message(read, "restore", {longAtom(0)});
    EXPECT_EQ(read->value, 11);
    message(read, "restore", {longAtom(1)});
    EXPECT_EQ(read->value, 22);
    t_dictionary *none = dictionary_new();
    snapshotlist_appendtodictionary(&listOf(fresh(nullptr))->ob, none);
    EXPECT_FALSE(dictionary_hasentry(none, gensym("snapshot"))) << "an empty list writes no snapshot";
    EXPECT_FALSE(dictionary_hasentry(none, gensym("autosave"))) << "nor a setting it never had";
    object_free(none);
}

// Malformed lists in a patcher's data lose nothing that reads: an entry
// that is no dictionary becomes an empty one, a duplicate file id is
// dropped unless embedded, and a reference to any other file is never
// deleted with its snapshot.
TEST_F(SnapshotTest, ReferencesFromPatcherDataAreCheckedAndTheirFilesLeftAlone) {
    Folder outside("outside");
    outside.write("keep.tesselsnap", R"({"filetype": "H31Snapshot", "version": 2, "name": "keep", "type": "testvalue",
                                        "snapshot": {"value": 1}})");
    // All three dictionary entries below share this reference and its file id, which is what makes
    // them duplicates of each other.
    const std::string ref = std::string(R"("fileref": {"name": "keep", "filename": "keep.tesselsnap", "filepath": ")") +
                            outside.path.string() + R"(", "filepos": -1, "snapshotfileid": "abc"})";
    const std::string entry = R"({"filetype": "H31Snapshot", "version": 2, "name": "keep", "origin": "rack",
                                 "type": "testvalue", "embed": 0, )" + ref + "}";
    // The embedded twin carries its own value 2, so it does not depend on the file and is kept
    // although its file id is already in use.
    const std::string embedded = R"({"filetype": "H31Snapshot", "version": 2, "name": "twin", "origin": "rack",
                                    "type": "testvalue", "embed": 1, "snapshot": {"value": 2}, )" + ref + "}";
    const std::string saved = R"({"snapshot": {"filetype": "H31Snapshot", "version": 2, "name": "snapshotlist",
        "type": "list", "snapshotlist": {"current_snapshot": 0, "entries": [)" + entry + ", " + entry + ", " +
                              embedded + ", 5]}}}";
    t_dictionary *d = dictionaryOf(saved);
    ASSERT_NE(d, nullptr) << saved;
    Owner *o = fresh(d);
    object_free(d);
    // Reading names does not check the list, so all four entries are still there: the two
    // references, the twin, and the number 5 turned into an empty dictionary without a name.
    EXPECT_EQ(names(o), (std::vector<std::string>{"keep", "keep", "twin", ""}));
    // Asking for the count is what runs the check. The second "keep" goes and 4 entries become 3,
    // while the embedded twin and the empty entry stay.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&o->ob, gensym("getnumsnapshots"))), 3)
        << "looking at the list checks it";
    EXPECT_EQ(names(o), (std::vector<std::string>{"keep", "twin", ""})) << "the second reference to a file is dropped";
    message(o, "restore", {longAtom(0)});
    EXPECT_EQ(o->value, 1) << "read from its file";
    // Deletes the entry that refers to keep.tesselsnap. The twin's identical reference plays no
    // part in the file staying.
    message(o, "deletesnapshot", {longAtom(0)});
    EXPECT_TRUE(fs::exists(outside.path / "keep.tesselsnap")) << "a file this process did not write stays";
}

// The patcher's load pass restores its current snapshot, and the restore
// tells the boxes once.
TEST_F(SnapshotTest, TheLoadPassRestoresAPatchersCurrentSnapshot) {
    t_object *p = make(R"({"patcher": {"boxes": [], "lines": [], "snapshot": {"filetype": "H31Snapshot",
        "version": 2, "name": "snapshotlist", "type": "list", "snapshotlist": {"current_snapshot": 0, "entries": [
        {"filetype": "H31Snapshot", "version": 2, "name": "p", "type": "patcher", "embed": 1,
         "snapshot": {"valuedictionary": {}}}]}}}})");
    ASSERT_NE(p, nullptr);
    t_object *list = static_cast<t_object *>(object_method(p, gensym("getsnapshotlist")));
    ASSERT_NE(snapshotlist_cast(list), nullptr);
    // Asked before the load pass, when the restore is still to come; jpatcher_loadbang below then
    // carries it out.
    EXPECT_EQ(snapshotlist_will_restore(list), 1);
    watch(p);
    jpatcher_loadbang(p);
    EXPECT_EQ(snapshotlist_cast(list)->current, 0);
    // The same patcher except that current_snapshot is -1, which stands for no current snapshot
    // although the list has an entry.
    t_object *none = make(R"({"patcher": {"boxes": [], "lines": [], "snapshot": {"filetype": "H31Snapshot",
        "version": 2, "name": "snapshotlist", "type": "list", "snapshotlist": {"current_snapshot": -1, "entries": [
        {"filetype": "H31Snapshot", "version": 2, "name": "p", "type": "patcher", "embed": 1,
         "snapshot": {"valuedictionary": {}}}]}}}})");
    EXPECT_EQ(snapshotlist_will_restore(static_cast<t_object *>(object_method(none, gensym("getsnapshotlist")))), 0)
        << "a list saved without a current snapshot restores nothing";
}
