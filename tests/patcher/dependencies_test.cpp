// Explicit dependencies: entries are unique by name and type, come back
// from the patcher dictionary in order, and are listed by "dependency dump".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_dialogs_internal.h"
#include "object/class_tables.h"
#include "object/liveness.h"
#include "patcher/creation_context.h"
#include "patcher_support.h"
#include "support/dialog_answers.h"
#include "support/temp_folder.h"
#include "tessel/patcher/accessors.h"
#include "tessel/files/container.h"
#include "tessel/files/path.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/jpatcher.h"
#include "dataview/text_editor.h"
#include "patcher/patcher_record.h"
#include "patcher/dependencies.h"
#include "projects/dependency_list.h"
#include "tessel/object/attribute_access.h"

using namespace tessel::test;

namespace {

// Turns a type name such as "WAVE" into its four-character code by way of a symbol. The result
// starts at zero, which is also how an untyped entry is stored, so a call meant for a typed entry
// needs a name that converts.
t_fourcc code(const char *s) {
    t_fourcc c = 0;
    fourcc_fromsymbol(gensym(s), &c);
    return c;
}

class Dependencies : public PatcherTest {};

} // namespace

TEST_F(Dependencies, EntriesAreUniqueAndAnUntypedOneMatchesEveryType) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    // Entries take their index in the order they are added, and the lookups below count on it:
    // loop.wav as WAVE is 0, loop.wav as AIFF is 1 and the untyped "any" is 2. The refused
    // duplicate takes up no index.
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), -1);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("AIFF")), KERNEL_ERR_NONE) << "another type";
    EXPECT_EQ(jpatcher_adddependency(p, gensym("any"), 0), KERNEL_ERR_NONE);
    struct Case {
        const char *name, *type;
        // Index of the matching entry, or -1 when none matches.
        t_atom_long found;
    } cases[] = {{"loop.wav", "WAVE", 0}, {"loop.wav", "AIFF", 1}, {"loop.wav", "TEXT", -1},
                 {"any", "TEXT", 2},      {"none", "WAVE", -1}};
    // "loop.wav" as TEXT gives -1 because both entries of that name carry another type, while
    // "any" as TEXT gives 2 because its stored type is 0, which matches whatever type is sought.
    for (const Case &c : cases)
        EXPECT_EQ(jpatcher_dependency_find(p, gensym(c.name), code(c.type)), c.found) << c.name << " " << c.type;
    EXPECT_EQ(jpatcher_dependency_find(p, gensym("loop.wav"), 0), 0) << "type 0 sought: the first of the name";
    EXPECT_EQ(jpatcher_dependency_find(nullptr, gensym("loop.wav"), 0), -1);
    // A typed entry leaves room for an untyped one of the name, which then
    // stands for every type.
    EXPECT_EQ(jpatcher_adddependency(p, gensym("foo.js"), code("TEXT")), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("foo.js"), 0), KERNEL_ERR_NONE);
    // TEXT has a typed entry of its own here, so this refusal alone would not show what the
    // untyped entry does. JSON has no typed entry, so its refusal on the next line can come only
    // from the untyped one.
    EXPECT_EQ(jpatcher_adddependency(p, gensym("foo.js"), code("TEXT")), -1);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("foo.js"), code("JSON")), -1) << "the untyped one covers it";
}

TEST_F(Dependencies, ADictionaryWithoutThemClearsThePatchersEntries) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    // An entry has to be there first, otherwise the failed lookup after the read would prove
    // nothing.
    ASSERT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), KERNEL_ERR_NONE);
    // An empty dictionary stands for a patcher saved without the key. Reading it replaces the list
    // instead of adding to it, and the dictionary still belongs to the caller, who frees it.
    t_dictionary *none = dictionary_new();
    jpatcher_readdependencies(p, none);
    object_free(none);
    EXPECT_EQ(jpatcher_dependency_find(p, gensym("loop.wav"), 0), -1);
    // With no entries the key is left out of the written patcher altogether, not written as an
    // empty array.
    EXPECT_EQ(writtenJson(p).find("\"dependencies\""), std::string::npos);
}

TEST_F(Dependencies, TheEntriesComeBackFromThePatcherDictionaryAndAreDumped) {
    const std::string json = "{\"patcher\": {\"boxes\": [], \"lines\": [], \"dependencies\": ["
                             "{\"name\": \"loop.wav\", \"type\": \"WAVE\"}, {\"name\": \"sounds\", \"type\": \"fold\"}]}}";
    t_object *p = make(json);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_dependency_find(p, gensym("sounds"), code("fold")), 1) << "its index";
    std::string written = writtenJson(p);
    // The order check searches from the key onwards, so a name appearing earlier in the text could
    // not upset it.
    size_t at = written.find("\"dependencies\"");
    ASSERT_NE(at, std::string::npos) << written;
    EXPECT_LT(written.find("loop.wav", at), written.find("sounds", at)) << "in list order";
    // Reading the written text and writing it again must give the same text, so nothing is lost,
    // added or reordered on a round trip.
    EXPECT_EQ(writtenJson(make(written)), written);

    // The capture has to exist before the message is sent, since the dump answers on the console
    // and returns nothing the test could look at.
    ConsoleCapture console;
    t_atom a;
    atom_setsym(&a, gensym("dump"));
    object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
    EXPECT_TRUE(console.contains("patcher dependencies:"));
    EXPECT_TRUE(console.contains("  loop.wav (WAVE)"));
    EXPECT_TRUE(console.contains("  sounds (fold)"));
}

TEST_F(Dependencies, AnUntypedEntryStaysUntypedThroughTheDictionaryForm) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(jpatcher_adddependency(p, gensym("any"), 0), KERNEL_ERR_NONE);
    ASSERT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), KERNEL_ERR_NONE);
    const std::string written = writtenJson(p);
    // Written without a type, and also an entry whose type is missing.
    for (const std::string &json :
         {written, std::string("{\"patcher\": {\"boxes\": [], \"lines\": [], \"dependencies\": [{\"name\": \"any\"}]}}")}) {
        t_object *again = make(json);
        ASSERT_NE(again, nullptr);
        // The entry is the first in both texts, hence index 0. Had type 0 come back as some real
        // type, the search for TEXT would miss it and give -1, and the add on the next line would
        // succeed.
        EXPECT_EQ(jpatcher_dependency_find(again, gensym("any"), code("TEXT")), 0) << json;
        EXPECT_EQ(jpatcher_adddependency(again, gensym("any"), code("TEXT")), -1) << "already there, for every type";
    }
    EXPECT_EQ(writtenJson(make(written)), written);
}

TEST_F(Dependencies, TheFullListIsMadeOnceKeptWhileCleanAndDumpedEntryByEntry) {
    const std::string json = "{\"patcher\": {\"boxes\": [], \"lines\": [], \"dependencies\": ["
                             "{\"name\": \"loop.wav\", \"type\": \"WAVE\"}, {\"name\": \"sounds\", \"type\": \"fold\"}]}}";
    t_object *p = make(json);
    ASSERT_NE(p, nullptr);
    auto *list = static_cast<t_object *>(object_method(p, gensym("getdependencylist")));
    ASSERT_NE(list, nullptr);
    // The second call has to return the very same pointer, which shows that the patcher holds on
    // to the list it made. The test therefore does not free it.
    EXPECT_EQ(object_method(p, gensym("getdependencylist")), list) << "kept";
    EXPECT_EQ(tessel::projects::dependencylist_getsize(list), 2);

    ConsoleCapture console;
    t_atom a;
    atom_setsym(&a, gensym("dumpall"));
    object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
    const std::vector<std::string> expected = {"dependencies: 2 total", "  name=loop.wav",
                                               "    flags=DEPENDENCY_FLAG_EXPLICIT", "    diskfilesize=0",
                                               "  name=sounds"};
    for (const std::string &text : expected) EXPECT_TRUE(console.mentions(text)) << text;
    EXPECT_TRUE(console.mentions("]")) << "the sources close their list";

    atom_setsym(&a, gensym("cleardependencylist"));
    object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
    // The field is read straight from the patcher's record, because asking through
    // "getdependencylist" could make a fresh list and hide whether the old one was dropped. The
    // pointer in list is not used after this.
    EXPECT_EQ(tessel::patcher::asPatcher(p)->dependencylist, nullptr);
}

TEST_F(Dependencies, TheFullListGoesWithItsPatcher) {
    t_object *p = emptyPatcher();
    ASSERT_NE(p, nullptr);
    auto *list = static_cast<t_object *>(object_method(p, gensym("getdependencylist")));
    ASSERT_NE(list, nullptr);
    // The test frees this patcher itself, as the list's end is what it wants to see. From here on
    // the list pointer may dangle, so it is only handed to the liveness check and not used as an
    // object.
    object_free(p);
    EXPECT_FALSE(tessel::object::isLiveObject(list));
}

TEST_F(Dependencies, TheFileListOpensAnEditorNamedAfterThePatcher) {
    // The editor class has to be set up before "listfiles" is sent, since that message creates an
    // editor.
    tessel::dataview::textEditorClassInit();
    t_object *p = makeEmpty();
    // The name is set directly on the record and turns up twice: in the window title and in the
    // heading of the text.
    tessel::patcher::asPatcher(p)->name = gensym("song");
    auto *editor = static_cast<t_object *>(object_method(p, gensym("listfiles")));
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(object_attr_getsym(editor, gensym("title"))->s_name, "File List (song)");
    char *text = nullptr;
    object_method(editor, gensym("gettext"), &text);
    ASSERT_NE(text, nullptr);
    // A patcher without boxes yields just the heading line. The text is handed over to the caller,
    // who frees it with sysmem_freeptr.
    EXPECT_STREQ(text, "Externals and subpatcher files for song:\n");
    sysmem_freeptr(text);
    // Filling in the list does not count as an edit, so the editor starts out not dirty.
    EXPECT_EQ(object_attr_getlong(editor, gensym("dirty")), 0);
    object_free(editor);
}

TEST_F(Dependencies, APatcherDescribesItselfByItsBoxForTheParentMenu) {
    t_object *outer = make(patcherJson({objectBoxJson("obj", "ptest_obj with args", 0, 0), boxJson("ui", "ptest_ui", 0, 50)}, {}));
    struct Case {
        const char *box, *file;
        const char *expected;
    };
    // Without a box the description is empty. An object box with no file gives "subpatcher" and
    // the box text after its first word, so "ptest_obj with args" becomes "subpatcher with args".
    // With a file name it gives "abstraction" and that name, and the arguments are dropped. The
    // other kind of box gives its class name and the file.
    const Case cases[] = {{nullptr, "", ""},
                          {"obj", "", "subpatcher with args"},
                          {"obj", "synth.tesselpat", "abstraction synth.tesselpat"},
                          {"ui", "panel.tesselpat", "ptest_ui panel.tesselpat"}};
    for (const Case &c : cases) {
        t_object *p = makeEmpty();
        t_jpatcher *x = tessel::patcher::asPatcher(p);
        // The box belongs to the outer patcher and is only lent to p. It is set back to null at
        // the end of each round so that p does not keep a pointer to a box it does not own.
        x->box = c.box ? jpatcher_getboxbyid(outer, gensym(c.box)) : nullptr;
        x->filename = gensym(c.file);
        char text[512];
        jpatcher_describe(p, text);
        EXPECT_STREQ(text, c.expected) << (c.box ? c.box : "none");
        x->box = nullptr;
    }
    // The buffer starts out with text in it, so an empty result shows that the call with a null
    // patcher did write to it. The last call has a null buffer and only has to return.
    char text[512] = "left";
    jpatcher_describe(nullptr, text);
    EXPECT_STREQ(text, "");
    jpatcher_describe(outer, nullptr);
}

namespace {

// Read when the dialog is answered, not when the handler is installed, so one handler can cancel
// the first build and accept the second.
std::string buildAnswer;
// An empty answer returns false, which stands for the user cancelling the dialog.
bool answerBuild(const tessel::files::DialogRequest &, std::string &chosen) {
    chosen = buildAnswer;
    return !buildAnswer.empty();
}

} // namespace

TEST_F(Dependencies, BuildPacksTheFilesTheListFoundIntoTheChosenContainer) {
    TempFolder dir("tessel-dependencies-build");
    ASSERT_TRUE(dir.made());
    dir.write("loop.wav", "RIFF....WAVE");
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(dir.path().c_str(), &folder, name), 0);
    // The entries below carry bare names without a folder, so the temporary folder is made the
    // default for as long as the scope lives, which covers both the loading and the builds.
    tessel::patcher::DefaultFolderScope scope(folder);
    t_object *p = make("{\"patcher\": {\"boxes\": [], \"lines\": [], \"dependencies\": ["
                       "{\"name\": \"loop.wav\", \"type\": \"WAVE\"}, {\"name\": \"missing.wav\", \"type\": \"WAVE\"}]}}");
    ASSERT_NE(p, nullptr);

    {
        // The inner block limits how long the prepared answers last: they are gone before the
        // container is opened and checked.
        tessel::test::DialogAnswers answers(answerBuild);
        t_atom a;
        atom_setsym(&a, gensym("build"));
        buildAnswer = ""; // cancelled: nothing written
        object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
        buildAnswer = (dir.path() / "bundle.tsf").string();
        object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
    }

    // The container is looked for in the same folder the dialog answer pointed to. Its directory
    // is read before any entry is sought.
    t_xpcoll *coll = xpcoll_openbyname(gensym("bundle.tsf"), folder);
    ASSERT_NE(coll, nullptr);
    xpcoll_readdirectory(coll);
    EXPECT_NE(xpcoll_findentry(coll, gensym("loop.wav")), nullptr);
    EXPECT_EQ(xpcoll_findentry(coll, gensym("missing.wav")), nullptr) << "what was not found stays out";
    object_free(coll);
}

// Marks a class as coming from a plug-in file for one test, and takes the
// mark back after it, so later tests see the class as it was.
struct PluginFileMark {
    t_class *c;
    explicit PluginFileMark(t_class *k) : c(k) {
        // The stored value is the number 1 cast to a pointer, not a real object, so it must not be
        // used as one while the mark is in place.
        class_extra_store(c, gensym("filevolume"), reinterpret_cast<t_object *>(intptr_t(1)));
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~PluginFileMark() { tessel::object::classExtraRemove(c, gensym("filevolume"), true); }
};

TEST_F(Dependencies, PluginObjectsAreListedOncePerClassInTheFileListAndTheDependencyList) {
    t_class *plugin = class_findbyname(gensym("box"), gensym("ptest_obj"));
    ASSERT_NE(plugin, nullptr);
    PluginFileMark mark(plugin);
    // Two boxes of one class with different arguments: the lists go by class, so the pair has to
    // come out as a single line.
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj one", 0, 0), objectBoxJson("b", "ptest_obj two", 0, 50)}, {}));
    tessel::patcher::asPatcher(p)->name = gensym("song");

    tessel::dataview::textEditorClassInit();
    auto *editor = static_cast<t_object *>(object_method(p, gensym("listfiles")));
    ASSERT_NE(editor, nullptr);
    char *text = nullptr;
    object_method(editor, gensym("gettext"), &text);
    ASSERT_NE(text, nullptr);
    // A copy is taken so that the buffer can be freed before the assertions, which may leave the
    // test.
    const std::string listed = text;
    sysmem_freeptr(text);
    const std::string line = "Tessel Object  ptest_obj.tse64";
    ASSERT_NE(listed.find(line), std::string::npos) << listed;
    // The second search starts one character after the first hit, so finding nothing means the
    // line occurs once.
    EXPECT_EQ(listed.find(line, listed.find(line) + 1), std::string::npos) << "one line per class";
    object_free(editor);

    // This list is made directly, not through the patcher's "getdependencylist", so the test owns
    // it and frees it.
    t_object *list = tessel::projects::dependencylist_new(p);
    ASSERT_EQ(tessel::projects::dependencylist_getsize(list), 1);
    EXPECT_STREQ(object_attr_getsym(tessel::projects::dependencylist_get(list, 0), gensym("name"))->s_name,
                 "ptest_obj.tse64");
    object_free(list);
}

TEST_F(Dependencies, CollectingPluginObjectsKeepsOnePerClass) {
    t_class *plugin = class_findbyname(gensym("box"), gensym("ptest_obj"));
    ASSERT_NE(plugin, nullptr);
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj one", 0, 0), objectBoxJson("b", "ptest_obj two", 0, 50),
                                    boxJson("ui", "ptest_ui", 0, 100)},
                                   {}));
    t_object *one = jbox_get_object(jpatcher_getboxbyid(p, gensym("a")));
    t_object *two = jbox_get_object(jpatcher_getboxbyid(p, gensym("b")));
    t_object *ui = jbox_get_object(jpatcher_getboxbyid(p, gensym("ui")));
    t_linklist *list = linklist_new();
    // The objects collected belong to the boxes of p, not to the list, so the flag is set before
    // the first one goes in.
    linklist_flags(list, COLLFLAG_DATA);
    // This runs before the mark is set. The ui object's class stays unmarked afterwards too, so it
    // gives 0 again in the table below.
    EXPECT_EQ(jpatcher_collectexternals(list, ui), 0) << "not from a plug-in file";
    PluginFileMark mark(plugin);
    struct Case {
        t_linklist *list;
        t_object *object;
        t_atom_long added;
    };
    // The rows share one list and depend on their order: the first object goes in, and the second
    // is then turned away because its class is already represented. A null object or a null list
    // adds nothing.
    const Case cases[] = {{list, one, 1}, {list, two, 0}, {list, ui, 0}, {list, nullptr, 0}, {nullptr, one, 0}};
    for (const Case &c : cases) EXPECT_EQ(jpatcher_collectexternals(c.list, c.object), c.added);
    ASSERT_EQ(linklist_getsize(list), 1);
    // The entry is the object collected first; the later one of the same class did not replace it.
    EXPECT_EQ(linklist_getindex(list, 0), one);
    object_free(list);
}

namespace {

// A project that logs what a patcher hands it.
std::vector<std::string> projectLog;
t_class *projectStubClass() {
    // The static local makes the class once, on the first call, so later calls do not register it
    // again.
    static t_class *c = [] {
        t_class *k = class_new("ptest_depproject", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        // The unary plus turns the lambda into a plain function pointer, which can then be cast to
        // a method. The log line also tells whether a folder came along with the file name.
        class_addmethod(k, reinterpret_cast<method>(+[](t_object *, t_symbol *file, void *folder) -> void * {
                            projectLog.push_back(std::string("add ") + file->s_name + (folder ? " in a folder" : ""));
                            return nullptr;
                        }),
                        "add", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](t_object *, void *) -> void * {
                            projectLog.push_back("addfolder");
                            return nullptr;
                        }),
                        "addfolder", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](t_object *) -> void * {
                            projectLog.push_back("update");
                            return nullptr;
                        }),
                        "update", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(Dependencies, APatcherOfAProjectHandsItsEntriesToTheProject) {
    TempFolder dir("tessel-dependencies-project");
    ASSERT_TRUE(dir.made());
    dir.write("loop.wav", "x");
    const std::string full = (dir.path() / "loop.wav").string();
    // Three entries for three paths: a file that exists, a folder that does not, and the number 7,
    // which is no entry at all.
    t_dictionary *d = dictionaryFromJson("{\"dependencies\": [{\"name\": \"" + full +
                                         "\", \"type\": \"WAVE\"}, {\"name\": \"no-such-folder-anywhere\", "
                                         "\"type\": \"fold\"}, 7]}");
    t_object *p = makeEmpty();
    auto *project = static_cast<t_object *>(object_alloc(projectStubClass()));
    // Setting the project is what makes the read below pass the entries on instead of storing them
    // in the patcher.
    tessel::patcher::asPatcher(p)->project = project;
    // The log is shared by the whole process, so it is emptied right before the call under test.
    projectLog.clear();
    jpatcher_readdependencies(p, d);
    // The full path arrives split into a bare file name and a folder. The unknown folder and the 7
    // leave no trace, not even an "addfolder", and a single "update" follows the additions.
    EXPECT_EQ(projectLog, (std::vector<std::string>{"add loop.wav in a folder", "update"}));
    EXPECT_EQ(jpatcher_dependency_find(p, gensym(full.c_str()), 0), -1) << "the patcher keeps none itself";
    // The link is cut before the project is freed, so the patcher is not left pointing at a dead
    // object.
    tessel::patcher::asPatcher(p)->project = nullptr;
    object_free(project);
    object_free(d);
}
