// The snippet owner (per class namespace, with collections as tabs and a
// context menu whose removal asks first) and the collections owner (a tab
// per collection, rows from its file list or its saved search).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/alert.h"
#include "browser/browser_support.h"
#include "browser/saved_search.h"
#include "projects/collection.h"
#include "support/scoped_env.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

t_object *owner(const char *category, const char *ns) { return categoryowner_get(gensym(category), gensym(ns)); }

// A browser window as the owners ask it: "getnthresult" gives its entries.
struct FakeBrowser {
    t_object ob;
    // The window comes from object_alloc and a cast, with no C++ constructor run, so it holds a
    // pointer to a vector owned by Browser rather than a vector of its own.
    std::vector<t_dictionary *> *entries;
};
t_class *browserClass = nullptr;

void *nthResult(FakeBrowser *x, long index) {
    // The sign is checked before the cast, because a negative index would turn into a huge size_t.
    // Anything out of range answers null.
    return index >= 0 && size_t(index) < x->entries->size() ? (*x->entries)[size_t(index)] : nullptr;
}

class Browser {
public:
    Browser() {
        // The class is registered once and shared by every Browser made later in the process.
        if (!browserClass) {
            browserClass = class_new("browser_test_window", nullptr, nullptr, int32_t(sizeof(FakeBrowser)), nullptr, 0);
            class_addmethod(browserClass, reinterpret_cast<method>(nthResult), "getnthresult", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), browserClass);
        }
        x_ = static_cast<FakeBrowser *>(object_alloc(browserClass));
        x_->entries = &entries_;
    }
    // The entries belong to this class, not to the window that hands them out, so they are freed
    // here one by one.
    ~Browser() {
        for (t_dictionary *e : entries_) object_free(e);
        object_free(x_);
    }
    void add(const char *filename, const char *display, const char *path) {
        t_dictionary *e = dictionary_new();
        dictionary_appendsym(e, gensym("filename"), gensym(filename));
        dictionary_appendsym(e, gensym("displayname"), gensym(display));
        // A null path leaves out the whole metadata dictionary, which is how a test makes a
        // snippet whose file cannot be located.
        if (path) {
            t_dictionary *meta = dictionary_new();
            dictionary_appendsym(meta, gensym("path"), gensym(path));
            dictionary_appenddictionary(e, gensym("metadata"), reinterpret_cast<t_object *>(meta));
        }
        entries_.push_back(e);
    }
    t_object *ob() { return &x_->ob; }

private:
    FakeBrowser *x_;
    std::vector<t_dictionary *> entries_;
};

// Answers every alert with one button and remembers what was asked.
class AlertAnswer {
public:
    explicit AlertAnswer(int button) {
        // Setting an answerer returns the one before it, which the destructor puts back. The
        // lambda holds this, so the object must stay in place while it is installed, and scopes
        // must end in reverse order of their start.
        previous_ = tessel::app::setAlertAnswerer([this, button](const tessel::app::AlertRecord &r) {
            asked_.push_back(r.message);
            return button;
        });
    }
    ~AlertAnswer() { tessel::app::setAlertAnswerer(previous_); }
    const std::vector<std::string> &asked() const { return asked_; }

private:
    tessel::app::AlertAnswerer previous_;
    std::vector<std::string> asked_;
};

} // namespace

TEST(SnippetOwner, TheClassNamespaceChoosesTheSnippets) {
    // The namespace "dsp.kyt" asks for snippets whose _meta names "kytaudio", and "box" for those
    // with no _meta at all. Both leave out paths under "H31:/snippets/".
    EXPECT_EQ(ownerQuery(owner("browser_snippet", "dsp.kyt"), "ab"),
              "SELECT _filename, _path, _desc, _text FROM _things WHERE (_status = '' AND _kind IS 'snippetfile' AND "
              "_filename LIKE 'ab%' AND _status = '' AND _path NOT LIKE 'H31:/snippets/%'  AND (_meta LIKE '%: "
              "\"kytaudio\"%') ) ORDER BY _filename");
    char *sql = nullptr;
    object_method(owner("browser_snippet", "box"), gensym("basequery"), (void *)0, &sql);
    ASSERT_NE(sql, nullptr);
    EXPECT_STREQ(sql, "SELECT _filename, _path, _text FROM _things WHERE (_status = '' AND _kind IS 'snippetfile' AND "
                      "_path NOT LIKE 'H31:/snippets/%'  AND (_meta IS NULL) ) ");

    FileDatabase files;
    ASSERT_TRUE(files.ready());
    // The pattern looks for a colon, one space and the quoted name, so the space after the colon
    // in this JSON text matters for the match.
    files.add({{"_filename", "synth.tesselsnip"}, {"_kind", "snippetfile"}, {"_path", "/s"},
               {"_meta", R"({"family": "kytaudio"})"}, {"_desc", "a synth"}});
    files.add({{"_filename", "plain.tesselsnip"}, {"_kind", "snippetfile"}, {"_path", "/s"}});
    // This row has no _meta, so it would be listed beside "plain" if its path did not exclude it.
    files.add({{"_filename", "factory.tesselsnip"}, {"_kind", "snippetfile"}, {"_path", "H31:/snippets/x"}});
    ModelClient client;
    EXPECT_EQ(valuesOf(client.run(gensym("browser_snippet"), "", nullptr, "dsp.kyt"), "displayname"),
              std::vector<std::string>{"synth"});
    EXPECT_EQ(valuesOf(client.run(gensym("browser_snippet"), "", nullptr, "snippet-box"), "displayname"),
              std::vector<std::string>{"plain"});
}

// Removing a snippet deletes its file only once the user says so.
TEST(SnippetOwner, RemovingASnippetAsksFirst) {
    TempFolder folder("snippet-remove");
    folder.write("keep.tesselsnip", "{}");
    Browser browser;
    browser.add("keep.tesselsnip", "keep", folder.path().c_str());
    browser.add("nowhere.tesselsnip", "nowhere", nullptr);
    t_object *o = owner("browser_snippet", "remove");
    long count = 0;
    t_symbol **items = nullptr;
    object_method(o, gensym("getcontextmenu"), browser.ob(), (void *)0, &count, &items);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(items[0], gensym("Remove keep"));
    // The caller frees the array of menu items, but not the symbols in it, which are interned.
    sysmem_freeptr(items);
    t_symbol *name = nullptr;
    // The name is the full path, made of the metadata path, a slash and the file name. The second
    // entry has no path, so the fallback comes back unchanged.
    object_method(o, gensym("getname"), browser.ob(), (void *)0, gensym("fallback"), &name);
    EXPECT_EQ(name, gensym((folder.path().string() + "/keep.tesselsnip").c_str()));
    object_method(o, gensym("getname"), browser.ob(), (void *)1, gensym("fallback"), &name);
    EXPECT_EQ(name, gensym("fallback"));

    {
        // Button 2 declines and button 1 confirms. The file must still be there after the first
        // answer and be gone only after the second.
        AlertAnswer cancel(2);
        object_method(o, gensym("contextmenu"), browser.ob(), (void *)0);
        EXPECT_EQ(cancel.asked(), std::vector<std::string>{"Remove keep?"});
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "keep.tesselsnip"));
    }
    {
        AlertAnswer remove(1);
        // With no path there is no file to remove, so the owner returns before asking and the list
        // of alerts stays empty.
        object_method(o, gensym("contextmenu"), browser.ob(), (void *)1); // no path: nothing to delete
        EXPECT_TRUE(remove.asked().empty());
        object_method(o, gensym("contextmenu"), browser.ob(), (void *)0);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "keep.tesselsnip"));
    }
}

namespace {

class CollectionsOwnerHome : public ::testing::Test {
protected:
    t_object *collection(const char *name, const char *type) {
        t_object *c = tessel::projects::collection_new(gensym(name), gensym(type));
        // Each collection is remembered so that TearDown can remove the file it may have written.
        made.push_back(c);
        return c;
    }
    // This runs before the fixture's members are destroyed, so HOME still points at the temporary
    // folder while the files are deleted. The runner is reset because it is shared by the whole
    // process.
    void TearDown() override {
        for (t_object *c : made) tessel::projects::collection_deletefile(c);
        tessel::browser::setSavedSearchRunner(nullptr);
    }
    std::vector<std::string> rows(t_object *o, long tab, const char *text = "") {
        t_dictionary *extra = nullptr;
        // The owner makes the dictionary for the tab, and it goes straight into the query, as a
        // click on that tab would do. It is freed once the query has returned.
        object_method(o, gensym("ouc_dictionary"), (void *)tab, (void *)0, &extra);
        ownerQuery(o, text, extra);
        object_free(extra);
        long n = 0, columns = 0;
        object_method(o, gensym("results"), &n, &columns);
        EXPECT_EQ(columns, 2);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i) {
            // One slot for each of the two columns, the file name and the path. "nthresult" fills
            // both, and they are joined as "name|path".
            char *row[2] = {nullptr, nullptr};
            object_method(o, gensym("nthresult"), (void *)i, row);
            out.push_back(std::string(row[0]) + "|" + row[1]);
        }
        return out;
    }
    std::vector<std::string> tabs(t_object *o) {
        t_dictionary *d = nullptr;
        object_method(o, gensym("filtertab"), &d);
        std::vector<std::string> labels = tabLabels(d);
        object_free(d);
        return labels;
    }
    // The folder must be declared before homeEnv, which takes its path. Members are destroyed in
    // reverse order, so HOME is restored before the folder goes away.
    TempFolder home{"collections-owner-home"};
    ScopedEnv homeEnv{"HOME", home.path().string()};
    std::vector<t_object *> made;
};

} // namespace

TEST_F(CollectionsOwnerHome, TabsAreCollectionsAndRowsTheirContents) {
    t_object *drums = collection("Drums", "filelist");
    for (const char *f : {"kick.tesselpat", "kickback.wav", "snare.wav"}) tessel::projects::collection_addfile(drums, f);
    ASSERT_EQ(tessel::projects::collection_write(drums), 0);
    t_object *found = collection("Found", "query");
    tessel::projects::collection_setquery(found, "kind:audio");
    ASSERT_EQ(tessel::projects::collection_write(found), 0);
    // Static, so the runner's lambda can write to it without a capture.
    static std::string asked;
    tessel::browser::setSavedSearchRunner([](const char *text, t_dictionary *result) -> t_atom_long {
        asked = text;
        t_atomarray *list = atomarray_new(0, nullptr);
        // The flag makes the list own its rows, so the row dictionary is freed along with it.
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
        t_dictionary *row = dictionary_new();
        dictionary_appendstring(row, gensym("_filename"), "pad.wav");
        dictionary_appendstring(row, gensym("_path"), "/media");
        t_atom a;
        atom_setobj(&a, row);
        atomarray_appendatom(list, &a);
        // The owner reads the rows of a saved search from this key, as a list of dictionaries with
        // _filename and _path.
        dictionary_appendatomarray(result, gensym("sqlresult"), reinterpret_cast<t_object *>(list));
        return 0;
    });

    t_object *o = owner("browsecollections", "contents");
    object_method(o, gensym("finalize"));
    EXPECT_EQ(tabs(o), (std::vector<std::string>{"Drums", "Found"})); // no "All"
    // Rows from a file list carry no path, so the second column is empty. Rows from a saved search
    // bring theirs, as "/media" shows below.
    EXPECT_EQ(rows(o, 0), (std::vector<std::string>{"kick.tesselpat|", "kickback.wav|", "snare.wav|"}));
    // Two letters match only the start of a name, so "ki" finds both kick files and "ar" finds
    // nothing. Three letters match inside it too, so "are" finds "snare.wav".
    EXPECT_EQ(rows(o, 0, "ki"), (std::vector<std::string>{"kick.tesselpat|", "kickback.wav|"}));
    EXPECT_EQ(rows(o, 0, "are"), std::vector<std::string>{"snare.wav|"});
    EXPECT_EQ(rows(o, 0, "ar"), std::vector<std::string>{});
    EXPECT_EQ(rows(o, 1), std::vector<std::string>{"pad.wav|/media"});
    EXPECT_EQ(asked, "kind:audio");

    const char *row[2] = {"kick.tesselpat", ""};
    char *display = nullptr;
    long skip = 0;
    t_object *info = nullptr;
    t_symbol *kind = nullptr;
    object_method(o, gensym("filter"), (void *)0, (void *)2, row, nullptr, &display, &skip, &info, &kind);
    // The display name keeps its ending here, and the kind follows from that ending: ".tesselpat"
    // gives "patcher".
    EXPECT_STREQ(display, "kick.tesselpat");
    EXPECT_EQ(kind, gensym("patcher"));
    if (info) object_free(info);

    // A change before the first close waits for it; after it, it is at once.
    t_object *later = collection("Later", "filelist");
    ASSERT_EQ(tessel::projects::collection_write(later), 0);
    // "Later" is already written, but the tabs still show the earlier two. The close drops them,
    // and the next finalize reads the collections again.
    EXPECT_EQ(tabs(o).size(), 2u);
    object_method(o, gensym("close"));
    EXPECT_TRUE(tabs(o).empty());
    object_method(o, gensym("finalize"));
    EXPECT_EQ(tabs(o), (std::vector<std::string>{"Drums", "Found", "Later"}));
    // Since the owner has been closed once, this deletion empties the tabs at once, without
    // another close.
    tessel::projects::collection_deletefile(drums);
    EXPECT_TRUE(tabs(o).empty());
    object_method(o, gensym("finalize"));
    EXPECT_EQ(tabs(o), (std::vector<std::string>{"Found", "Later"}));
    // A tab whose collection is gone lists nothing.
    t_dictionary *gone = dict("@category Drums");
    ownerQuery(o, "", gone);
    object_free(gone);
    // Starts at -1 so that the 0 below must have been written by the owner.
    long n = -1, columns = 0;
    object_method(o, gensym("results"), &n, &columns);
    EXPECT_EQ(n, 0);
}
