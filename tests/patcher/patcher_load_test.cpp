// Loading patchers from files: the patcher-file check, the load bracket
// that sends load-bang once at the end of the outermost load, suspension,
// refusing a file that loads itself, the dictionary cache of one load, the
// instance-numbered arguments, bad files, and the container's main patcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "builtins/loadbang_queue.h"
#include "files/path_lists_internal.h"
#include "files/file_dialogs_internal.h"
#include "files/patcher_load_state.h"
#include "patcher_support.h"
#include "support/dialog_answers.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "support/text_editors.h"
#include "dataview/text_editor.h"
#include "tessel/files/container.h"
#include "tessel/files/container_load.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/dictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"
#include "box/box_internal.h"
#include "object/prototype.h"
#include "patcher/patcher_record.h"
#include "files/fourcc.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"

using namespace tessel::test;
using tessel::files::fourcc;

namespace {

// A box class whose object loads the patcher file named by its first
// argument as an abstraction and, with "rewrite" as its second, gives the
// file other contents afterwards: later loads of the old contents come
// from the cache.
struct Loader {
    // The header comes first because the Loader is made by object_alloc and handled as a plain
    // object through the same pointer; sizeof(Loader) is the size given to class_new in SetUp.
    t_object ob;
    // The abstraction this object owns and frees in loaderFree. It is null when intload refuses
    // the file, for instance one that is already being loaded; the Loader itself is still made
    // then, so the outer patcher keeps its box.
    t_object *patcher;
};
// Set by the first SetUp of the program and kept from then on. Its being non-null also tells later
// SetUps that the where and keeper classes are registered.
t_class *loaderClass = nullptr;

// The text of a patcher with one ptest_obj box and no cords. The word passed in comes back in the
// patcher log: onePlain("A") gives the entry "A:loadbang" once the box has had its bang, so each
// test can tell whose bang it sees.
std::string onePlain(const char *who) { return patcherJson({objectBoxJson("obj-1", std::string("ptest_obj ") + who, 0, 0)}, {}); }
// A Loader box names only a file, so its folder comes from here. SetUp points it at the temporary
// folder of the running test before a patcher is loaded.
std::string loaderFolder;

// Runs while the outer patcher's boxes are being made, so the intload in it is a load nested in
// the outer one. The tests of self-loading, of the nesting limit, of the dictionary cache and of
// the single load-bang at the end all get their nesting from here.
void *loaderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Loader *>(object_alloc(loaderClass));
    if (!x || argc < 1) return x;
    t_symbol *file = atom_getsym(argv);
    t_pathid path = 0;
    char name[MAX_PATH_CHARS] = {};
    std::string full = loaderFolder + "/" + file->s_name;
    // Splits the full path into the folder id and the bare file name that intload takes. The name
    // has to be the bare one, since the self-load and nesting tests look for it in the console
    // messages.
    path_frompathname(full.c_str(), &path, name);
    // A null result is kept as it is and not treated as a failure of this box. That is why a file
    // that loads itself still gives an outer patcher, holding one Loader without an abstraction.
    x->patcher = intload(name, path, nullptr, 0, nullptr, 0);
    // The rewrite comes after the load, so this use still reads the old contents. The stream is a
    // temporary that is flushed and closed at the end of the statement, so the new text is on disk
    // before the next box of the outer patcher is made.
    if (argc > 1 && atom_getsym(argv + 1) == gensym("rewrite"))
        std::ofstream(full, std::ios::binary | std::ios::trunc) << onePlain("Changed");
    return x;
}
// The abstraction goes with the box that loaded it. The tests therefore put only the outermost
// patcher on made_; adding the inner one too would free it twice.
void loaderFree(Loader *x) {
    if (x->patcher) object_free(x->patcher);
}
// Answers index 0 with the abstraction, which may be null, and every other index with null. SetUp
// registers it under "subpatcher", the message by which the patcher inside an object is asked for.
void *loaderSubpatcher(Loader *x, t_atom_long index, void *) { return index == 0 ? x->patcher : nullptr; }

// A box class that notes the default folder current when it is made.
t_class *whereClass = nullptr;
// Written by whereNew in the middle of a load and read after it. The test sets it to 0 first, so a
// box that was never made cannot pass on a value left by an earlier one.
t_pathid defaultWhenMade = 0;
// The folder has to be noted here and not after the load: the test wants the default that holds
// while boxes are made, and by the time the load returns the previous list is in place again.
void *whereNew(t_symbol *, t_atom_long, t_atom *) {
    defaultWhenMade = path_getdefault();
    return object_alloc(whereClass);
}

// A box that is its own object and keeps a note of the box dictionary it
// is made from: the dictionary, the count of earlier boxes made from it
// (it counts itself in "ptest_uses"), and, with "ptest_look", whether the
// patcher dictionary being read ("#PD") holds that very dictionary as the
// "box" of one of its boxes.
struct Keeper {
    // Comes first so that a Keeper pointer is also the pointer to its box; the jbox calls take its
    // address and object_free takes the Keeper itself.
    t_jbox b;
};
t_class *keeperClass = nullptr;
// What one Keeper saw at the moment it was made. The notes outlive the boxes and the document, as
// the test reads them after the load has ended.
struct KeeperNote {
    // Kept for its address alone. The document is gone when the notes are compared, so the test
    // checks whether two pointers are equal and must not look into the dictionary.
    t_dictionary *d;
    // The count as it stood before this box raised it: 0 for the first box made from the
    // dictionary, 1 for the second, 2 for the third.
    t_atom_long uses;
    // True only for a box that was asked to look with "ptest_look" and found its dictionary. False
    // therefore covers both a box that did not look and one that looked in vain.
    bool found;
};
// In the order the boxes were made. With two Keepers in the abstraction, the notes of use u are at
// 2u and 2u + 1.
std::vector<KeeperNote> keeperNotes;

// Compares by address and not by content: a copy of the box dictionary with equal entries gives
// false. That is the point, as the test must tell the document's own dictionary from a duplicate
// made for the box.
bool documentHolds(t_dictionary *d) {
    // The symbol's s_thing is the way to the document from inside a box's constructor. It can be
    // null when no document is being read, which the next check turns into false.
    auto *pd = static_cast<t_dictionary *>(gensym("#PD")->s_thing);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!pd || dictionary_getatoms(pd, gensym("boxes"), &ac, &av) != KERNEL_ERR_NONE) return false;
    for (t_atom_long i = 0; i < ac; ++i) {
        t_object *box = nullptr;
        // The type check has to come first: w_obj means something only in an atom that holds an
        // object, and a "boxes" array may hold plain numbers, as the test of partly sound files
        // shows.
        if (atomisdictionary(av + i) &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj), gensym("box"), &box) ==
                KERNEL_ERR_NONE &&
            box == reinterpret_cast<t_object *>(d))
            return true;
    }
    return false;
}

void *keeperNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // A box made from a patcher document gets its dictionary among its arguments. With none there,
    // the constructor returns the bare object before the box part is set up, and leaves no note.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    auto *x = static_cast<Keeper *>(object_alloc(keeperClass));
    if (!x || !d) return x;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The count starts at 0 so that a dictionary without "ptest_uses" is noted as never used
    // before; the lookup below replaces it only where the key is there.
    KeeperNote note{d, 0, false};
    dictionary_getlong(d, gensym("ptest_uses"), &note.uses);
    // Writes into the very dictionary the box was given, and so leaves a trace for the next use.
    // If each use had its own copy, each box would note 0; with the shared one the three uses note
    // 0, 1 and 2.
    dictionary_appendlong(d, gensym("ptest_uses"), note.uses + 1);
    // Looking is left to the boxes that ask for it, because the test covers documents nobody looks
    // into as well as those looked into by the first or by the second box.
    if (dictionary_hasentry(d, gensym("ptest_look"))) note.found = documentHolds(d);
    keeperNotes.push_back(note);
    // Comes last, when the box has been set up by jbox_new and its note is taken.
    jbox_ready(&x->b);
    return x;
}
void keeperFree(Keeper *x) { jbox_free(&x->b); }

// A box class whose level and shade have other values for files of the
// older form ("legacydefault") than their defaults; each box notes the
// dictionary it is made from, as its class sees it.
struct LegacyBox {
    // First member for the same reason as in Keeper: the address of the box and of the LegacyBox
    // must be one and the same.
    t_jbox b;
    // Its class default is 1 and its legacy default 2, so the value alone tells which of the two a
    // box was given.
    t_atom_long level;
    // Three doubles, matching the "float64" type and the length 3 given to attr_offset_array_new.
    // Changing the length here without changing it there would make the attribute reach past the
    // array or leave part of it out.
    double shade[3];
};
t_class *legacyClass = nullptr;
// One text for each LegacyBox made from a dictionary, in the order of making. The boxes of the
// loaded file and those made one by one land in the same list, so the test copies and clears it
// between the two.
std::vector<std::string> legacyDictionaries;

// Makes atoms comparable as text. std::to_string writes six decimals, so 0.25 becomes "0.250000",
// which is the form the tests search for. Symbols stand in quotes, so the symbol '1' and the
// number 1 give different texts.
std::string atomsText(t_atom_long ac, const t_atom *av) {
    std::string out;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) out += " ";
        if (av[i].a_type == ATOMTYPE_LONG) out += std::to_string(av[i].a_w.w_long);
        else if (av[i].a_type == ATOMTYPE_FLOAT) out += std::to_string(av[i].a_w.w_float);
        else if (av[i].a_type == ATOMTYPE_SYM) out += std::string("'") + av[i].a_w.w_sym->s_name + "'";
        else out += "<object>";
    }
    return out;
}

// Each key and value of the dictionary in its order, but the patcher's.
std::string entriesOf(t_dictionary *d) {
    std::string out;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    // The ordered form makes the order of the keys part of the comparison: two dictionaries with
    // the same entries in another order give different texts. The key array is handed back with
    // dictionary_freekeys below; the early return has none to give back.
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return out;
    for (t_atom_long i = 0; i < n; ++i) {
        if (keys[i] == gensym("#P")) continue;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(d, keys[i], &ac, &av);
        // Every entry ends in "; ", so a search for "ptest_level=2;" cannot be satisfied by a
        // longer number such as 25.
        out += std::string(keys[i]->s_name) + "=" + atomsText(ac, av) + "; ";
    }
    dictionary_freekeys(d, n, keys);
    return out;
}

void *legacyNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    auto *x = static_cast<LegacyBox *>(object_alloc(legacyClass));
    if (!x) return nullptr;
    // If the box part cannot be set up, the object is freed and null returned, so the caller does
    // not get a half-made box. Nothing has been added to legacyDictionaries by then.
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    if (d) {
        // Noted after jbox_new and before the attributes are read from the dictionary, so the text
        // shows the entries from which level and shade are about to be set, the defaults already
        // filled in among them.
        legacyDictionaries.push_back(entriesOf(d));
        // Sets level and shade from the entries of the dictionary. Without it the attributes would
        // not follow the file, and the attribute comparison of the older-file test would say
        // nothing about these two.
        attr_dictionary_process(x, d);
    }
    jbox_ready(&x->b);
    return x;
}
void legacyFree(LegacyBox *x) { jbox_free(&x->b); }

// Called by the one test that needs the class and not by SetUp. The class stays registered for the
// rest of the program, so a second call returns at once.
void registerLegacyClass() {
    if (legacyClass) return;
    t_class *c = class_new("ptest_legacy", reinterpret_cast<method>(legacyNew), reinterpret_cast<method>(legacyFree),
                           int32_t(sizeof(LegacyBox)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("ptest_level", gensym("long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(LegacyBox, level))));
    // The default and the legacy default must differ, here 1 and 2 and for the shade zeros against
    // 0.25 0.5 0.75. With equal values the test could not see which of them a box took.
    class_attr_addattr_parse(c, "ptest_level", "default", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "ptest_level", "legacydefault", gensym("long"), 0, "2");
    // Makes the level part of what the box writes back, so that the comparison of the saved texts
    // at the end of the older-file test covers it as well.
    class_attr_addattr_parse(c, "ptest_level", "save", gensym("long"), 0, "1");
    class_addattr(c, attr_offset_array_new("ptest_shade", gensym("float64"), 3, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(LegacyBox, shade))));
    class_attr_addattr_parse(c, "ptest_shade", "default", gensym("float64"), 0, "0. 0. 0.");
    class_attr_addattr_parse(c, "ptest_shade", "legacydefault", gensym("float64"), 0, "0.25 0.5 0.75");
    class_attr_addattr_parse(c, "ptest_shade", "save", gensym("long"), 0, "1");
    // Registered among the box classes like the others here, so that a box in a patcher file can
    // name it as its class.
    class_register(gensym("box"), c);
    legacyClass = c;
}

// The fixture of all the tests below: a temporary folder for the patcher files, the box classes
// that act or take notes while they are made, and an empty load-bang queue and patcher log at the
// start of each test.
class PatcherLoad : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // The classes are registered once for the whole program, since every test gets a new
        // fixture object but the class table stays.
        if (!loaderClass) {
            loaderClass = class_new("ptest_loader", reinterpret_cast<method>(loaderNew),
                                    reinterpret_cast<method>(loaderFree), int32_t(sizeof(Loader)), nullptr,
                                    ATOMTYPE_GIMME, 0);
            // Registered with ATOMTYPE_CANT as loaderSubpatcher takes a raw index and a pointer,
            // not a list of atoms.
            class_addmethod(loaderClass, reinterpret_cast<method>(loaderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
            class_register(gensym("box"), loaderClass);
            // This class has no free method, as its object owns nothing. Like the Loader it is a
            // plain object named in the text of an object box, so it needs no jbox_initclass.
            whereClass = class_new("ptest_where", reinterpret_cast<method>(whereNew), nullptr, int32_t(sizeof(t_object)),
                                   nullptr, ATOMTYPE_GIMME, 0);
            class_register(gensym("box"), whereClass);
            keeperClass = class_new("ptest_keeper", reinterpret_cast<method>(keeperNew),
                                    reinterpret_cast<method>(keeperFree), int32_t(sizeof(Keeper)), nullptr,
                                    ATOMTYPE_GIMME, 0);
            // A Keeper is a box in its own right, so its class gets the attributes and methods
            // common to boxes before it is registered.
            jbox_initclass(keeperClass, 0);
            class_register(gensym("box"), keeperClass);
        }
        ASSERT_TRUE(dir_.made());
        loaderFolder = dir_.path().string();
        // The order matters: bangs left over from an earlier test are dropped, what is still
        // waiting in the queue is then run, and the log is cleared last, so that whatever this
        // work logged does not count for the new test.
        loadbang_clearqueue();
        sched_queue_service();
        clearPatcherLog();
    }
    void TearDown() override {
        // The queue is emptied before the base class's part runs, the reverse of SetUp, where the
        // base class comes first.
        loadbang_clearqueue();
        PatcherTest::TearDown();
    }
    // Writes the file and loads it through fileload; the patcher is freed
    // after the test.
    t_object *load(const char *name, const std::string &text, t_fourcc type = 0) {
        // Replaces a file of the same name, which the tests that go through a list of cases rely
        // on when they write one name again and again.
        dir_.write(name, text);
        t_pathid path = folder();
        auto *p = fileload_type(name, path, type);
        // Only a patcher that was really made goes on the list of those to free. A test that frees
        // the patcher itself has to take it off the list first, as the cached-abstraction test
        // does.
        if (p) made_.push_back(p);
        return p;
    }
    // Gives the temporary folder as the path id the loading calls take. The path names a folder
    // and no file in it, so the name that comes back is not used.
    t_pathid folder() {
        t_pathid path = 0;
        char name[MAX_PATH_CHARS] = {};
        path_frompathname(dir_.path().c_str(), &path, name);
        return path;
    }
    // A member and not a static, so each test has its own folder and finds no files left by
    // another.
    TempFolder dir_{"tessel-patcherload"};
};

} // namespace

TEST_F(PatcherLoad, AFileBecomesAPatcherWithItsNameAndOneLoadBang) {
    t_object *p = load("one.tesselpat", onePlain("A"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_attr_getsym(p, gensym("filename")), gensym("one.tesselpat"));
    // Read straight after the load with no queue served in between, which shows that the bang goes
    // out within fileload_type and is not left to a later turn of the queue.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"A:loadbang"})) << "sent at the end of the load";
    sched_queue_service();
    // If the load had left its entry in the queue, this would bang the box a second time and the
    // log would hold two entries.
    loadbang_dequeue();
    EXPECT_EQ(patcherLog().size(), 1u) << "the queue was cleared after the bang";
}

TEST_F(PatcherLoad, AByteOrderMarkBeforeTheTextIsNoPartOfIt) {
    ConsoleCapture console;
    // The three bytes are the UTF-8 byte order mark. They stand in a literal of their own, so the
    // last hex escape ends with the string and cannot take in characters of the patcher text.
    t_object *p = load("marked.tesselpat", "\xEF\xBB\xBF" + onePlain("M"));
    // The last console message, if there is one, is added to a failure here, since a refused file
    // would otherwise give only a null pointer.
    ASSERT_NE(p, nullptr) << (console.texts().empty() ? "" : console.texts().back());
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"M:loadbang"}));
}

TEST_F(PatcherLoad, OnlyFilesWithTheQuotedWordPatcherEarlyOnAreLoaded) {
    // Valid JSON with a patcher dictionary, so that only the place of the word can be the reason
    // for refusing it. The text before the 300 filler characters is 18 long and three more follow
    // them, so the quoted word starts 321 characters in.
    std::string late = "{ \"appversion\" : \"" + std::string(300, 'x') + "\", \"patcher\" : { } }";
    struct Case {
        const char *name;
        std::string text;
        bool loads;
    } cases[] = {
        {"plain.tesselpat", onePlain("P"), true},
        {"late.tesselpat", late, false},
        {"unquoted.tesselpat", "{ \"patchers\" : 1 }", false},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        // The type is given as JSON for every case, so the three files differ only in their
        // contents. In the third, "patchers" goes on with an s where the closing quote would have
        // to be, so it does not hold the quoted word.
        t_object *p = load(c.name, c.text, fourcc("JSON"));
        EXPECT_EQ(p != nullptr, c.loads) << c.name;
        if (!c.loads) {
            // Refused silently: nothing about the file. Posts from elsewhere
            // in the program (a folder rescan) may land meanwhile.
            std::string posted;
            for (const std::string &t : console.texts()) posted += t + "\n";
            EXPECT_FALSE(console.mentions(c.name) || console.mentions("patcher")) << c.name << ":\n" << posted;
        }
    }
}

// Each of these texts has the quoted word near its start and so gets past the check of the test
// above. They fail later: the first is cut off and does not parse, the second has a number where
// the dictionary belongs, and the third has an array at its root.
TEST_F(PatcherLoad, BadFilesAreReportedAndMakeNothing) {
    struct Case {
        const char *name;
        const char *text;
        const char *message;
    } cases[] = {
        {"broken.tesselpat", "{ \"patcher\" : { \"boxes\" : [ ", "error parsing patcher file broken.tesselpat"},
        {"nodict.tesselpat", "{ \"patcher\" : 5 }", "patcher file nodict.tesselpat missing patcher!"},
        {"array.tesselpat", "[ \"patcher\" ]", "patcher file array.tesselpat missing patcher!"},
    };
    for (const Case &c : cases) {
        // A capture for each case, so that a message of one file cannot satisfy the check for the
        // next.
        ConsoleCapture console;
        EXPECT_EQ(load(c.name, c.text, fourcc("JSON")), nullptr) << c.name;
        EXPECT_TRUE(console.contains(c.message)) << c.name;
    }
    ConsoleCapture console;
    // Called directly, since load() would first write the file that has to be missing here.
    EXPECT_EQ(fileload_type("missing.tesselpat", folder(), fourcc("JSON")), nullptr);
    EXPECT_TRUE(console.contains("missing.tesselpat: can't load, error -1"));
}

TEST_F(PatcherLoad, BoxesAndCordsOfABadFileAreReadAsFarAsTheyAreSound) {
    // Three entries but one sound box: the second has an id and no class, the third is no
    // dictionary. Of the cords one leads to a box that is not there and the other leaves from
    // outlet 7, while a ptest_obj has two outlets.
    std::string text = patcherJson({objectBoxJson("obj-1", "ptest_obj A", 0, 0), "{ \"box\" : { \"id\" : \"obj-2\" } }",
                                    "17"},
                                   {cordJson("obj-1", 0, "obj-9", 0), cordJson("obj-1", 7, "obj-1", 0)});
    // The faulty entries do not make the load fail: the patcher stands and is banged once at the
    // end, like one read without trouble.
    t_object *p = load("partly.tesselpat", text);
    ASSERT_NE(p, nullptr);
    t_atom_long count = 0;
    t_atom *boxes = nullptr;
    jpatcher_boxes_toatoms(p, &count, &boxes);
    // The array of boxes belongs to the caller and is freed here. Only the count is needed, and it
    // is a separate variable.
    sysmem_freeptr(boxes);
    EXPECT_EQ(count, 1) << "the box without a class and the number are skipped";
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"A:loadbang"}));
}

TEST_F(PatcherLoad, AFileThatLoadsItselfIsRefused) {
    // The box in the file is a Loader that asks for the file it stands in, so the second load
    // starts while the first is still making its boxes.
    dir_.write("self.tesselpat", patcherJson({objectBoxJson("obj-1", "ptest_loader self.tesselpat", 0, 0)}, {}));
    ConsoleCapture console;
    // The file is written already, so the load goes past the load() helper, and the patcher has to
    // be put on made_ by hand.
    t_object *p = fileload_type("self.tesselpat", folder(), 0);
    ASSERT_NE(p, nullptr) << "the outer load stands";
    made_.push_back(p);
    EXPECT_TRUE(console.contains("patcher attempting to load itself: self.tesselpat"));
    EXPECT_TRUE(console.mentions("perhaps you have mistakenly named a patcher file"));
}

TEST_F(PatcherLoad, AChainOfAbstractionsPastTheNestingLimitIsCutThere) {
    // Each file holds the next: far deeper than the stack could take.
    const int files = 1000;
    auto file = [](int i) { return "chain" + std::to_string(i) + ".tesselpat"; };
    // File i holds a Loader for file i + 1. The last one, chain999, names chain1000, which is
    // never written.
    for (int i = 0; i < files; ++i)
        dir_.write(file(i).c_str(), patcherJson({objectBoxJson("obj-1", "ptest_loader " + file(i + 1), 0, 0)}, {}));
    ConsoleCapture console;
    t_object *p = fileload_type(file(0).c_str(), folder(), fourcc("JSON"));
    ASSERT_NE(p, nullptr) << "the outer loads stand";
    made_.push_back(p);
    // With chain0 to chain255 being loaded, 256 loads are running, so chain256 would be the 257th
    // and is the one refused.
    EXPECT_TRUE(console.contains(file(256) + ": patchers nested more than 256 deep"));
    // chain257 is named only inside chain256, which was never read, so its name cannot appear.
    // This shows that the chain was cut at the limit and not merely reported there.
    EXPECT_FALSE(console.mentions(file(257)));
    // Each nested load has to take its name off again, the refused one included. A name left
    // behind would make a later load of that file look like a file loading itself.
    EXPECT_TRUE(tessel::files::patcherLoadState().loadingNames.empty());
    // The count is of loads running: a later, shorter chain loads whole.
    ConsoleCapture again;
    // From chain800 to chain999 there are 200 loads, fewer than 256. Had the first chain left its
    // count standing, this one would reach the limit. It ends at the missing chain1000, which
    // brings a message of another kind, so only the nesting message is looked for.
    t_object *q = fileload_type(file(800).c_str(), folder(), fourcc("JSON"));
    ASSERT_NE(q, nullptr);
    made_.push_back(q);
    EXPECT_FALSE(again.mentions("nested more than"));
}

TEST_F(PatcherLoad, AnAbstractionUsedThreeTimesIsReadOnce) {
    // The old contents log "Abs" and the rewritten ones "Changed", so the log tells for each use
    // whether it was served from the cache or from the disk.
    dir_.write("abs.tesselpat", onePlain("Abs"));
    // The first use rewrites the file: the other two come from the cache.
    t_object *p = load("outer.tesselpat", patcherJson({objectBoxJson("obj-1", "ptest_loader abs.tesselpat rewrite", 0, 0),
                                                       objectBoxJson("obj-2", "ptest_loader abs.tesselpat", 0, 0),
                                                       objectBoxJson("obj-3", "ptest_loader abs.tesselpat", 0, 0)},
                                                      {}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Abs:loadbang", "Abs:loadbang", "Abs:loadbang"}))
        << "three abstractions, banged once each at the end of the outer load";
    // Checked after the outermost load has returned. A cache that lived longer would hand old
    // contents to the next load, which the lines below try out with the changed file.
    EXPECT_EQ(tessel::files::patcherLoadState().dictionaryCache, nullptr) << "the cache lives for one load";
    clearPatcherLog();
    t_object *again = fileload_type("abs.tesselpat", folder(), fourcc("JSON"));
    ASSERT_NE(again, nullptr);
    made_.push_back(again);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Changed:loadbang"})) << "a new load reads the file again";
}

// The box dictionary a box is made from is the document's own: every use
// of a cached abstraction gets the same one, with what the uses before did
// to it, and whoever looks into the document being read finds it there. The
// document goes with the load.
TEST_F(PatcherLoad, EachUseOfACachedAbstractionIsMadeFromTheDocumentsOwnBoxDictionaries) {
    struct Case {
        const char *name;
        const char *firstExtra, *secondExtra; // what each of the two boxes holds beside its id
    } cases[] = {
        {"nobody looks into the document", "", ""},
        {"the second box looks", "", "\"ptest_look\": 1"},
        {"the first box looks", "\"ptest_look\": 1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The two extras put "ptest_look" into the first box, the second box or neither, so the
        // identity of the dictionaries is checked both when the document is looked into and when
        // it is not.
        dir_.write("keep.tesselpat", patcherJson({boxJson("obj-1", "ptest_keeper", 0, 0, c.firstExtra),
                                                  boxJson("obj-2", "ptest_keeper", 0, 40, c.secondExtra)},
                                                 {cordJson("obj-1", 0, "obj-2", 0)}));
        // The list is global and the cases share it, so it has to be empty for the count of six
        // below to hold.
        keeperNotes.clear();
        // Taken before the load, so that the count at the end of the case shows whether a
        // dictionary of the document or of the patchers was left over.
        int32_t dictionaries = tessel::object::dictionaryInstanceCount();
        t_object *p = load("keepouter.tesselpat",
                           patcherJson({objectBoxJson("obj-1", "ptest_loader keep.tesselpat", 0, 0),
                                        objectBoxJson("obj-2", "ptest_loader keep.tesselpat", 0, 0),
                                        objectBoxJson("obj-3", "ptest_loader keep.tesselpat", 0, 0)},
                                       {}));
        ASSERT_NE(p, nullptr);
        // Three uses of an abstraction with two Keepers. It is an assertion that ends the test, as
        // the loop below indexes up to note 5.
        ASSERT_EQ(keeperNotes.size(), 6u);
        for (size_t use = 0; use < 3; ++use)
            for (size_t box = 0; box < 2; ++box) {
                // The second box of the third use, for instance, is note 2 * 2 + 1 = 5. It must
                // have the dictionary of note 1, the same box in the first use, and a count of 2.
                const KeeperNote &n = keeperNotes[2 * use + box];
                EXPECT_EQ(n.d, keeperNotes[box].d) << "use " << use << ", box " << box;
                EXPECT_EQ(n.uses, t_atom_long(use)) << "use " << use << ", box " << box;
                const char *extra = box == 0 ? c.firstExtra : c.secondExtra;
                // An empty extra means the box was not told to look, so false is expected for it
                // although the document does hold its dictionary.
                EXPECT_EQ(n.found, *extra != 0) << "use " << use << ", box " << box;
            }
        // Taken off the list before it is freed, so that it is not freed again after the test. The
        // patcher has to go now, since the dictionaries are counted in the next step.
        made_.erase(std::remove(made_.begin(), made_.end(), p), made_.end());
        object_free(p);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries) << "the document went with the load";
    }
}

// A file's object boxes are made without their class defaults copied into
// their dictionaries when each default is the value the box starts with;
// what they write back is what the same boxes made from a dictionary that
// took the defaults write, whatever the box holds or becomes.
TEST_F(PatcherLoad, AFilesObjectBoxesWriteWhatBoxesGivenTheirClassDefaultsWrite) {
    struct Case {
        const char *name;
        std::string box;
    } cases[] = {
        {"an object of a plain class", objectBoxJson("obj-1", "ptest_obj A", 10, 20)},
        {"no patching rectangle of its own",
         "{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"newobj\", \"text\": \"ptest_obj B\"}}"},
        {"its own presentation, hidden, in the background",
         boxJson("obj-1", "newobj", 10, 20,
                 "\"text\": \"ptest_obj C\", \"presentation\": 1, \"presentation_rect\": [1.0, 2.0, 60.0, 22.0], "
                 "\"hidden\": 1, \"background\": 1, \"bgcolor\": [0.5, 0.5, 0.5, 1.0]")},
        {"a text that names a box class", objectBoxJson("obj-1", "ptest_ui", 10, 20)},
        {"a text no class answers", objectBoxJson("obj-1", "no_such_object 1 2", 10, 20)},
    };
    // Cuts out the part from the boxes up to the lines and leaves the patcher's own attributes out
    // of the comparison. If either key is missing the whole text is returned, so a malformed save
    // still shows up. A subpatcher would bring a "lines" of its own first and cut the part short;
    // no case here has one.
    auto boxesOf = [](const std::string &written) {
        const size_t from = written.find("\"boxes\""), to = written.find("\"lines\"");
        return from == std::string::npos || to == std::string::npos ? written : written.substr(from, to - from);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        // The version record keeps the file from being read as one of the older form, whose boxes
        // take legacy values. The second box is there so that the cord has an end to go to.
        const std::string text = "{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 8, \"modernui\": 1}, "
                                 "\"boxes\": [" + c.box + ", " + objectBoxJson("obj-2", "ptest_obj D", 10, 80) +
                                 "], \"lines\": [" + cordJson("obj-1", 0, "obj-2", 0) + "]}}";
        t_object *fromFile = load("defaults.tesselpat", text);
        // The same text made into a patcher without passing through a file: this is the reference
        // the loaded patcher is held against.
        t_object *given = make(text);
        ASSERT_NE(fromFile, nullptr);
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(jpatcher_get_count(fromFile), jpatcher_get_count(given));
        const std::string written = writtenJson(fromFile);
        EXPECT_EQ(boxesOf(written), boxesOf(writtenJson(given)));
        // A round trip: a patcher made from the saved text has to save the same boxes again, so
        // nothing is lost or added on the second way.
        EXPECT_EQ(boxesOf(writtenJson(make(written))), boxesOf(written)) << "read again";
    }
}

// A file of the older form (no version record) gives its boxes their class
// defaults with the legacy values in their place, and an object box the
// legacy text colour, read once per class for the whole file: each box's
// dictionary as its class sees it, its attributes and what it writes back
// are those of the same boxes made from the file's dictionary one by one.
TEST_F(PatcherLoad, AnOlderFilesBoxesTakeTheLegacyDefaultsThatBoxesMadeOneByOneTake) {
    // Has to come before the load, because boxes 6 to 9 name this class.
    registerLegacyClass();
    // The list mixes boxes with and without values of their own, so that decisions kept from one
    // box are tried on later boxes of the same class that differ. A later box with its own
    // background or text colour must not be given what an earlier one took.
    const std::vector<std::string> boxes = {
        objectBoxJson("obj-1", "ptest_obj A", 10, 20),
        boxJson("obj-2", "newobj", 10, 50, "\"text\": \"ptest_obj B\", \"bgcolor\": [0.5, 0.5, 0.5, 1.0]"),
        boxJson("obj-3", "newobj", 10, 80, "\"text\": \"ptest_obj C\", \"textcolor\": [0.1, 0.2, 0.3, 1.0]"),
        objectBoxJson("obj-4", "no_such_object 1 2", 10, 110),
        objectBoxJson("obj-5", "ptest_obj E", 10, 140),
        boxJson("obj-6", "ptest_legacy", 100, 20),
        boxJson("obj-7", "ptest_legacy", 100, 50, "\"ptest_level\": 5"),
        boxJson("obj-8", "ptest_legacy", 100, 80, "\"ptest_shade\": [0.9, 0.8, 0.7]"),
        boxJson("obj-9", "ptest_legacy", 100, 110),
        "{\"box\": {\"id\": \"obj-10\", \"tesselclass\": \"newobj\", \"text\": \"ptest_obj J\"}}",
        boxJson("obj-11", "newobj", 10, 170, "\"text\": \"ptest_obj K\", \"style\": \"pale\""),
        boxJson("obj-12", "newobj", 10, 200, "\"text\": \"ptest_obj L\", \"style\": \"pale\", \"bgcolor\": [0.5, 0.5, 0.5, 1.0]"),
    };
    std::string joined;
    for (const std::string &b : boxes) joined += (joined.empty() ? "" : ", ") + b;
    // There is no "appversion" here, which makes the text one of the older form. The style "pale"
    // sets both colours, so boxes 11 and 12 bring the style, the legacy value and a value of their
    // own together.
    const std::string text = "{\"patcher\": {\"fileversion\": 1, \"styles\": [{\"name\": \"pale\", \"default\": "
                             "{\"textcolor\": [0.9, 0.9, 0.9, 1.0], \"bgcolor\": [0.2, 0.2, 0.2, 1.0]}}], \"boxes\": [" + joined + "], \"lines\": [" +
                             cordJson("obj-1", 0, "obj-5", 0) + "]}}";
    ConsoleCapture console;
    legacyDictionaries.clear();
    t_object *fromFile = load("older.tesselpat", text);
    // Copied and then cleared, because making the second patcher fills the same list again.
    const std::vector<std::string> fileDictionaries = legacyDictionaries;
    legacyDictionaries.clear();
    t_object *given = make(text);
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(given, nullptr);
    // One for each of obj-6 to obj-9. The check has to end the test on failure, as the first entry
    // is read below.
    ASSERT_EQ(fileDictionaries.size(), 4u);
    EXPECT_EQ(fileDictionaries, legacyDictionaries);
    // Entry 0 is obj-6, which gives no level of its own. The plain default would show as 1, so a 2
    // can only be the legacy value.
    EXPECT_NE(fileDictionaries[0].find("ptest_level=2;"), std::string::npos) << "the legacy level: " << fileDictionaries[0];
    EXPECT_NE(fileDictionaries[0].find("ptest_shade=0.250000 0.500000 0.750000;"), std::string::npos)
        << fileDictionaries[0];
    ASSERT_EQ(jpatcher_get_count(fromFile), jpatcher_get_count(given));
    // The value of an attribute as text, or "none" where the box does not have it. The walk asks
    // every box for every name, and a box without the attribute passes as long as its counterpart
    // has none either.
    auto valueOf = [](t_object *box, const char *name) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (!object_attr_get(box, gensym(name)) || object_attr_getvalueof(box, gensym(name), &ac, &av) != KERNEL_ERR_NONE)
            return std::string("none");
        std::string out = atomsText(ac, av);
        // The atoms were handed out for the caller to free, so they are turned into text first.
        sysmem_freeptr(av);
        return out;
    };
    const char *names[] = {"textcolor", "bgcolor", "color", "ptest_level", "ptest_shade", "hidden", "background",
                           "presentation", "presentation_rect", "patching_rect", "ignoreclick"};
    t_object *a = jpatcher_get_firstobject(fromFile), *b = jpatcher_get_firstobject(given);
    // Walks both patchers side by side and stops when either runs out. The two null checks after
    // the loop then show that they ended together.
    for (; a && b; a = jbox_get_nextobject(a), b = jbox_get_nextobject(b)) {
        SCOPED_TRACE(jbox_get_id(a) ? jbox_get_id(a)->s_name : "");
        for (const char *name : names) EXPECT_EQ(valueOf(a, name), valueOf(b, name)) << name;
        EXPECT_EQ(object_attr_getinherited(a, gensym("textcolor")), object_attr_getinherited(b, gensym("textcolor")));
        // The colour the box's text shows (the legacy one where it took it).
        t_object *fieldA = jbox_get_textfield(a), *fieldB = jbox_get_textfield(b);
        // Both boxes must have a text field or neither; otherwise the test stops here, as the
        // colour of a missing field could not be read.
        ASSERT_EQ(fieldA != nullptr, fieldB != nullptr);
        if (fieldA) {
            EXPECT_EQ(valueOf(fieldA, "textcolor"), valueOf(fieldB, "textcolor"));
        }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(writtenJson(fromFile), writtenJson(given));
}

// While a file's boxes are made, an object box's legacy values are decided
// once for its class: each box dictionary takes from them what
// jbox_processlegacydefaults gives it (the legacy text colour where the
// dictionary holds an attribute that has a legacy value), the second and
// later boxes from the decisions kept.
TEST_F(PatcherLoad, AnOlderFilesObjectBoxDictionariesTakeTheLegacyValuesEachBoxWouldTake) {
    // A real object box is needed only as the one whose class is asked for its legacy values. The
    // dictionaries tried on it are separate and do not come from its patcher.
    t_object *p = make(patcherJson({objectBoxJson("obj-1", "ptest_obj A", 10, 20)}, {}));
    ASSERT_NE(p, nullptr);
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(box, nullptr);
    // From a dictionary with nothing in it to one with both colours. By the rule above, the second
    // case should gain a text colour and the first should not; the two checks at the end spell
    // that out.
    const char *cases[] = {
        "{}",
        "{\"bgcolor\": [1.0, 1.0, 1.0, 1.0]}",
        "{\"textcolor\": [0.1, 0.2, 0.3, 1.0]}",
        "{\"bgcolor\": [0.5, 0.5, 0.5, 1.0], \"textcolor\": [0.1, 0.2, 0.3, 1.0]}",
        "{\"text\": \"ptest_obj B\", \"bgcolor\": [1.0, 1.0, 1.0, 1.0], \"hidden\": 0}",
    };
    // A patcher dictionary without a version record: the older form.
    t_dictionary *older = dictionary_new();
    t_symbol *sPD = gensym("#PD");
    // The symbol's value is global, so it is kept and put back below. No assertion between the two
    // places can leave the test early, and an added one would leave the symbol pointing at a freed
    // dictionary.
    void *previousPD = sPD->s_thing;
    sPD->s_thing = older;
    std::vector<std::string> slow, fast;
    for (const char *json : cases) {
        t_dictionary *d = dictionaryFromJson(json);
        // The slow way decides afresh for each dictionary and gives the reference. Each dictionary
        // is newly parsed, since the call changes it.
        jbox_processlegacydefaults(box, d, 0);
        slow.push_back(entriesOf(d));
        object_free(d);
    }
    {
        // The kept decisions go with this object, so the block must enclose both rounds and the
        // reference has to be taken outside it.
        tessel::object::ClassDefaultsDecidedOnce decidedOnce;
        // The first round makes the decisions and the second uses them, so only the results of the
        // second are kept: five texts in the order of the slow ones.
        for (int round = 0; round < 2; ++round)
            for (const char *json : cases) {
                t_dictionary *d = dictionaryFromJson(json);
                tessel::box::processLegacyDefaultsOfNewBox(box, d);
                if (round == 1) fast.push_back(entriesOf(d));
                object_free(d);
            }
    }
    // Put back before the older dictionary is freed, so the symbol does not point at a dead object
    // for a moment.
    sPD->s_thing = previousPD;
    object_free(older);
    EXPECT_EQ(fast, slow);
    ASSERT_EQ(slow.size(), 5u);
    // Makes sure the comparison is not one of two lists in which nothing happened: the case with
    // only a background colour has really gained the black legacy text colour.
    EXPECT_NE(slow[1].find("textcolor=0.000000 0.000000 0.000000 1.000000;"), std::string::npos) << slow[1];
    EXPECT_EQ(slow[0].find("textcolor"), std::string::npos) << slow[0];
}

// The saved text of a patcher of every kind of box, byte for byte as the
// save wrote it before its questions were read from the records: plain
// object boxes, one with attributes of its own and a text colour, one whose
// font size and text colour are patcher arguments never replaced, one
// whose outlet types hold one, a box class, a comment and
// a message box (stand-ins here, no class of theirs is loaded), a subpatcher
// with a box and a cord of its own, cords with and without a colour. Saved
// as read from its file, then with the patcher's "imprint" on (every saved
// attribute at its default too), then off again after a box's text colour
// and font changed.
const char *const kMixedSaved[] = {
    R"golden({
	"patcher" : 	{
		"fileversion" : 1
		"appversion" : 		{
			"major" : 7
			"minor" : 3
			"revision" : 5
			"architecture" : "x64"
			"modernui" : 1
		}

		"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
		"bglocked" : 0
		"openinpresentation" : 0
		"default_fontsize" : 12.0
		"default_fontface" : 0
		"default_fontname" : "Arial"
		"gridonopen" : 1
		"gridsize" : [ 15.0, 15.0 ]
		"gridsnaponopen" : 1
		"objectsnaponopen" : 1
		"statusbarvisible" : 2
		"toolbarvisible" : 1
		"lefttoolbarpinned" : 0
		"toptoolbarpinned" : 0
		"righttoolbarpinned" : 0
		"bottomtoolbarpinned" : 0
		"toolbars_unpinned_last_save" : 0
		"tallnewobj" : 0
		"boxanimatetime" : 200
		"imprint" : 0
		"enablehscroll" : 1
		"enablevscroll" : 1
		"devicewidth" : 0.0
		"description" : ""
		"digest" : ""
		"tags" : ""
		"style" : ""
		"subpatcher_template" : ""
		"boxes" : [ 			{
				"box" : 				{
					"id" : "obj-1"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 20.0, 50.0, 22.0 ]
					"text" : "ptest_obj 1 2"
					"linecount" : 2
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-3"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 100.0, 50.0, 22.0 ]
					"text" : "ptest_obj argued"
					"fontsize" : 4.0
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ "#1", 0.5, 0.5, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"tesselclass" : "ptest_ui"
					"id" : "obj-4"
					"hidden" : 0
					"presentation" : 0
					"boxtext" : "ptest_ui"
					"patching_rect" : [ 10.0, 140.0, 0.0, 0.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-5"
					"tesselclass" : "comment"
					"patching_rect" : [ 10.0, 180.0, 50.0, 22.0 ]
					"text" : "a note"
					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.2, 0.3, 0.4, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-7"
					"tesselclass" : "message"
					"patching_rect" : [ 10.0, 220.0, 50.0, 22.0 ]
					"text" : "set 1 2"
					"numinlets" : 0
					"numoutlets" : 0
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-6"
					"tesselclass" : "newobj"
					"text" : "p sub"
					"patching_rect" : [ 300.0, 20.0, 60.0, 22.0 ]
					"patcher" : 					{
						"fileversion" : 1
						"appversion" : 						{
							"major" : 7
							"minor" : 3
							"revision" : 5
							"architecture" : "x64"
							"modernui" : 1
						}

						"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
						"bglocked" : 0
						"openinpresentation" : 0
						"default_fontsize" : 12.0
						"default_fontface" : 0
						"default_fontname" : "Arial"
						"gridonopen" : 1
						"gridsize" : [ 15.0, 15.0 ]
						"gridsnaponopen" : 1
						"objectsnaponopen" : 1
						"statusbarvisible" : 2
						"toolbarvisible" : 1
						"lefttoolbarpinned" : 0
						"toptoolbarpinned" : 0
						"righttoolbarpinned" : 0
						"bottomtoolbarpinned" : 0
						"toolbars_unpinned_last_save" : 0
						"tallnewobj" : 0
						"boxanimatetime" : 200
						"imprint" : 0
						"enablehscroll" : 1
						"enablevscroll" : 1
						"devicewidth" : 0.0
						"description" : ""
						"digest" : ""
						"tags" : ""
						"style" : ""
						"subpatcher_template" : ""
						"boxes" : [ 							{
								"box" : 								{
									"id" : "obj-1"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 10.0, 50.0, 22.0 ]
									"text" : "ptest_obj inner"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
, 							{
								"box" : 								{
									"id" : "obj-2"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
									"text" : "ptest_obj deeper"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
 ]
						"lines" : [ 							{
								"patchline" : 								{
									"source" : [ "obj-1", 0 ]
									"destination" : [ "obj-2", 0 ]
								}

							}
 ]
					}

					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-8"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 260.0, 50.0, 22.0 ]
					"text" : "ptest_obj a rather long text that wraps over more than one line"
					"outlettype" : [ "", "#2" ]
					"linecount" : 10
					"numinlets" : 2
					"numoutlets" : 2
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-2"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
					"text" : "ptest_obj own"
					"varname" : "named"
					"hint" : "a hint"
					"fontsize" : 14.0
					"fontname" : "Arial"
					"fontface" : 1
					"textcolor" : [ 1.0, 0.0, 0.0, 1.0 ]
					"presentation" : 1
					"presentation_rect" : [ 5.0, 6.0, 80.0, 22.0 ]
					"background" : 1
					"ignoreclick" : 1
					"linecount" : 3
					"presentation_linecount" : 2
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
				}

			}
 ]
		"lines" : [ 			{
				"patchline" : 				{
					"source" : [ "obj-1", 0 ]
					"destination" : [ "obj-2", 0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-2", 0 ]
					"destination" : [ "obj-3", 0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-3", 1 ]
					"destination" : [ "obj-8", 1 ]
					"color" : [ 0.1, 0.2, 0.3, 1.0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-8", 0 ]
					"destination" : [ "obj-1", 0 ]
				}

			}
 ]
		"dependency_cache" : [  ]
	}

}

)golden",
    R"golden({
	"patcher" : 	{
		"fileversion" : 1
		"appversion" : 		{
			"major" : 7
			"minor" : 3
			"revision" : 5
			"architecture" : "x64"
			"modernui" : 1
		}

		"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
		"bglocked" : 0
		"openinpresentation" : 0
		"default_fontsize" : 12.0
		"default_fontface" : 0
		"default_fontname" : "Arial"
		"gridonopen" : 1
		"gridsize" : [ 15.0, 15.0 ]
		"gridsnaponopen" : 1
		"objectsnaponopen" : 1
		"statusbarvisible" : 2
		"toolbarvisible" : 1
		"lefttoolbarpinned" : 0
		"toptoolbarpinned" : 0
		"righttoolbarpinned" : 0
		"bottomtoolbarpinned" : 0
		"toolbars_unpinned_last_save" : 0
		"tallnewobj" : 0
		"boxanimatetime" : 200
		"imprint" : 1
		"enablehscroll" : 1
		"enablevscroll" : 1
		"devicewidth" : 0.0
		"description" : ""
		"digest" : ""
		"tags" : ""
		"style" : ""
		"subpatcher_template" : ""
		"boxes" : [ 			{
				"box" : 				{
					"id" : "obj-1"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 20.0, 50.0, 22.0 ]
					"text" : "ptest_obj 1 2"
					"linecount" : 2
					"bgcolor" : [ 1.0, 1.0, 1.0, 1.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
					"textjustification" : 0
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-3"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 100.0, 50.0, 22.0 ]
					"text" : "ptest_obj argued"
					"fontsize" : 4.0
					"bgcolor" : [ 1.0, 1.0, 1.0, 1.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ "#1", 0.5, 0.5, 1.0 ]
					"textjustification" : 0
				}

			}
, 			{
				"box" : 				{
					"tesselclass" : "ptest_ui"
					"id" : "obj-4"
					"hidden" : 0
					"presentation" : 0
					"boxtext" : "ptest_ui"
					"patching_rect" : [ 10.0, 140.0, 0.0, 0.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-5"
					"tesselclass" : "comment"
					"patching_rect" : [ 10.0, 180.0, 50.0, 22.0 ]
					"text" : "a note"
					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.2, 0.3, 0.4, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-7"
					"tesselclass" : "message"
					"patching_rect" : [ 10.0, 220.0, 50.0, 22.0 ]
					"text" : "set 1 2"
					"numinlets" : 0
					"numoutlets" : 0
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-6"
					"tesselclass" : "newobj"
					"text" : "p sub"
					"patching_rect" : [ 300.0, 20.0, 60.0, 22.0 ]
					"patcher" : 					{
						"fileversion" : 1
						"appversion" : 						{
							"major" : 7
							"minor" : 3
							"revision" : 5
							"architecture" : "x64"
							"modernui" : 1
						}

						"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
						"bglocked" : 0
						"openinpresentation" : 0
						"default_fontsize" : 12.0
						"default_fontface" : 0
						"default_fontname" : "Arial"
						"gridonopen" : 1
						"gridsize" : [ 15.0, 15.0 ]
						"gridsnaponopen" : 1
						"objectsnaponopen" : 1
						"statusbarvisible" : 2
						"toolbarvisible" : 1
						"lefttoolbarpinned" : 0
						"toptoolbarpinned" : 0
						"righttoolbarpinned" : 0
						"bottomtoolbarpinned" : 0
						"toolbars_unpinned_last_save" : 0
						"tallnewobj" : 0
						"boxanimatetime" : 200
						"imprint" : 0
						"enablehscroll" : 1
						"enablevscroll" : 1
						"devicewidth" : 0.0
						"description" : ""
						"digest" : ""
						"tags" : ""
						"style" : ""
						"subpatcher_template" : ""
						"boxes" : [ 							{
								"box" : 								{
									"id" : "obj-1"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 10.0, 50.0, 22.0 ]
									"text" : "ptest_obj inner"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
, 							{
								"box" : 								{
									"id" : "obj-2"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
									"text" : "ptest_obj deeper"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
 ]
						"lines" : [ 							{
								"patchline" : 								{
									"source" : [ "obj-1", 0 ]
									"destination" : [ "obj-2", 0 ]
								}

							}
 ]
					}

					"bgcolor" : [ 1.0, 1.0, 1.0, 1.0 ]
					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
					"textjustification" : 0
					"saved_object_attributes" : 					{
						"accentcolor" : [ 0.49019607843137253, 0.4980392156862745, 0.5176470588235295, 1.0 ]
						"bgcolor" : [ 0.2901960784313726, 0.30980392156862746, 0.30196078431372547, 1.0 ]
						"clearcolor" : [ 1.0, 1.0, 1.0, 0.0 ]
						"color" : [ 0.803921568627451, 0.8980392156862745, 0.9098039215686274, 1.0 ]
						"elementcolor" : [ 0.3764705882352941, 0.3843137254901961, 0.4, 1.0 ]
						"fontface" : 0
						"fontname" : "Arial"
						"fontsize" : 12.0
						"patchlinecolor" : [ 0.65, 0.65, 0.65, 0.9 ]
						"selectioncolor" : [ 0.8156862745098039, 0.8588235294117647, 0.34901960784313724, 1.0 ]
						"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
						"textcolor_inverse" : [ 0.9215686274509803, 0.9176470588235294, 0.9333333333333333, 1.0 ]
						"textjustification" : 0
					}

				}

			}
, 			{
				"box" : 				{
					"id" : "obj-8"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 260.0, 50.0, 22.0 ]
					"text" : "ptest_obj a rather long text that wraps over more than one line"
					"outlettype" : [ "", "#2" ]
					"linecount" : 10
					"bgcolor" : [ 1.0, 1.0, 1.0, 1.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
					"textjustification" : 0
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-2"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
					"text" : "ptest_obj own"
					"varname" : "named"
					"hint" : "a hint"
					"fontsize" : 14.0
					"fontname" : "Arial"
					"fontface" : 1
					"textcolor" : [ 1.0, 0.0, 0.0, 1.0 ]
					"presentation" : 1
					"presentation_rect" : [ 5.0, 6.0, 80.0, 22.0 ]
					"background" : 1
					"ignoreclick" : 1
					"linecount" : 3
					"presentation_linecount" : 2
					"bgcolor" : [ 1.0, 1.0, 1.0, 1.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textjustification" : 0
				}

			}
 ]
		"lines" : [ 			{
				"patchline" : 				{
					"source" : [ "obj-1", 0 ]
					"destination" : [ "obj-2", 0 ]
					"color" : [ 0.65, 0.65, 0.65, 0.9 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-2", 0 ]
					"destination" : [ "obj-3", 0 ]
					"color" : [ 0.65, 0.65, 0.65, 0.9 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-3", 1 ]
					"destination" : [ "obj-8", 1 ]
					"color" : [ 0.1, 0.2, 0.3, 1.0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-8", 0 ]
					"destination" : [ "obj-1", 0 ]
					"color" : [ 0.65, 0.65, 0.65, 0.9 ]
				}

			}
 ]
		"dependency_cache" : [  ]
	}

}

)golden",
    R"golden({
	"patcher" : 	{
		"fileversion" : 1
		"appversion" : 		{
			"major" : 7
			"minor" : 3
			"revision" : 5
			"architecture" : "x64"
			"modernui" : 1
		}

		"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
		"bglocked" : 0
		"openinpresentation" : 0
		"default_fontsize" : 12.0
		"default_fontface" : 0
		"default_fontname" : "Arial"
		"gridonopen" : 1
		"gridsize" : [ 15.0, 15.0 ]
		"gridsnaponopen" : 1
		"objectsnaponopen" : 1
		"statusbarvisible" : 2
		"toolbarvisible" : 1
		"lefttoolbarpinned" : 0
		"toptoolbarpinned" : 0
		"righttoolbarpinned" : 0
		"bottomtoolbarpinned" : 0
		"toolbars_unpinned_last_save" : 0
		"tallnewobj" : 0
		"boxanimatetime" : 200
		"imprint" : 0
		"enablehscroll" : 1
		"enablevscroll" : 1
		"devicewidth" : 0.0
		"description" : ""
		"digest" : ""
		"tags" : ""
		"style" : ""
		"subpatcher_template" : ""
		"boxes" : [ 			{
				"box" : 				{
					"id" : "obj-1"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 20.0, 51.0, 40.0 ]
					"text" : "ptest_obj 1 2"
					"linecount" : 2
					"fontsize" : 16.0
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ 0.25, 0.5, 0.75, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-3"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 100.0, 50.0, 22.0 ]
					"text" : "ptest_obj argued"
					"fontsize" : 4.0
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
					"textcolor" : [ "#1", 0.5, 0.5, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"tesselclass" : "ptest_ui"
					"id" : "obj-4"
					"hidden" : 0
					"presentation" : 0
					"boxtext" : "ptest_ui"
					"patching_rect" : [ 10.0, 140.0, 0.0, 0.0 ]
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-5"
					"tesselclass" : "comment"
					"patching_rect" : [ 10.0, 180.0, 50.0, 22.0 ]
					"text" : "a note"
					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.2, 0.3, 0.4, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-7"
					"tesselclass" : "message"
					"patching_rect" : [ 10.0, 220.0, 50.0, 22.0 ]
					"text" : "set 1 2"
					"numinlets" : 0
					"numoutlets" : 0
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-6"
					"tesselclass" : "newobj"
					"text" : "p sub"
					"patching_rect" : [ 300.0, 20.0, 60.0, 22.0 ]
					"patcher" : 					{
						"fileversion" : 1
						"appversion" : 						{
							"major" : 7
							"minor" : 3
							"revision" : 5
							"architecture" : "x64"
							"modernui" : 1
						}

						"rect" : [ 0.0, 0.0, 640.0, 480.0 ]
						"bglocked" : 0
						"openinpresentation" : 0
						"default_fontsize" : 12.0
						"default_fontface" : 0
						"default_fontname" : "Arial"
						"gridonopen" : 1
						"gridsize" : [ 15.0, 15.0 ]
						"gridsnaponopen" : 1
						"objectsnaponopen" : 1
						"statusbarvisible" : 2
						"toolbarvisible" : 1
						"lefttoolbarpinned" : 0
						"toptoolbarpinned" : 0
						"righttoolbarpinned" : 0
						"bottomtoolbarpinned" : 0
						"toolbars_unpinned_last_save" : 0
						"tallnewobj" : 0
						"boxanimatetime" : 200
						"imprint" : 0
						"enablehscroll" : 1
						"enablevscroll" : 1
						"devicewidth" : 0.0
						"description" : ""
						"digest" : ""
						"tags" : ""
						"style" : ""
						"subpatcher_template" : ""
						"boxes" : [ 							{
								"box" : 								{
									"id" : "obj-1"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 10.0, 50.0, 22.0 ]
									"text" : "ptest_obj inner"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
, 							{
								"box" : 								{
									"id" : "obj-2"
									"tesselclass" : "newobj"
									"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
									"text" : "ptest_obj deeper"
									"linecount" : 2
									"numinlets" : 2
									"numoutlets" : 2
									"outlettype" : [ "", "" ]
									"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
								}

							}
 ]
						"lines" : [ 							{
								"patchline" : 								{
									"source" : [ "obj-1", 0 ]
									"destination" : [ "obj-2", 0 ]
								}

							}
 ]
					}

					"numinlets" : 0
					"numoutlets" : 0
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-8"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 260.0, 50.0, 22.0 ]
					"text" : "ptest_obj a rather long text that wraps over more than one line"
					"outlettype" : [ "", "#2" ]
					"linecount" : 10
					"numinlets" : 2
					"numoutlets" : 2
					"textcolor" : [ 0.0, 0.0, 0.0, 1.0 ]
				}

			}
, 			{
				"box" : 				{
					"id" : "obj-2"
					"tesselclass" : "newobj"
					"patching_rect" : [ 10.0, 60.0, 50.0, 22.0 ]
					"text" : "ptest_obj own"
					"varname" : "named"
					"hint" : "a hint"
					"fontsize" : 14.0
					"fontname" : "Arial"
					"fontface" : 1
					"textcolor" : [ 1.0, 0.0, 0.0, 1.0 ]
					"presentation" : 1
					"presentation_rect" : [ 5.0, 6.0, 80.0, 22.0 ]
					"background" : 1
					"ignoreclick" : 1
					"linecount" : 3
					"presentation_linecount" : 2
					"numinlets" : 2
					"numoutlets" : 2
					"outlettype" : [ "", "" ]
				}

			}
 ]
		"lines" : [ 			{
				"patchline" : 				{
					"source" : [ "obj-1", 0 ]
					"destination" : [ "obj-2", 0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-2", 0 ]
					"destination" : [ "obj-3", 0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-3", 1 ]
					"destination" : [ "obj-8", 1 ]
					"color" : [ 0.1, 0.2, 0.3, 1.0 ]
				}

			}
, 			{
				"patchline" : 				{
					"source" : [ "obj-8", 0 ]
					"destination" : [ "obj-1", 0 ]
				}

			}
 ]
		"dependency_cache" : [  ]
	}

}

)golden",
};

// The saved text without its carriage returns and line-ending commas, and
// with the class attributes a box writes in the order of its class's table
// sorted within each run of them: that order follows where their names lie
// in memory, so it can differ from one run of the program to the next.
std::string canonicalSaved(const std::string &text) {
    // The quotes are part of each key, so "textcolor" does not match "textcolor_inverse", which is
    // written in alphabetical order elsewhere in the save and must stay where it is.
    static const std::vector<std::string> tableOrdered = {"\"numinlets\"", "\"numoutlets\"", "\"outlettype\"",
                                                          "\"textcolor\"", "\"bgcolor\"", "\"textjustification\""};
    auto inTable = [](const std::string &line) {
        // Skips the indentation, so boxes inside a subpatcher are treated like those of the outer
        // patcher. A line of nothing but tabs is in no run.
        const size_t at = line.find_first_not_of('\t');
        if (at == std::string::npos) return false;
        for (const std::string &key : tableOrdered)
            if (line.compare(at, key.size(), key) == 0) return true;
        return false;
    };
    std::vector<std::string> lines;
    std::string line;
    // The added newline makes sure the last line is pushed even if the text does not end in one. A
    // text ending in "}" and a newline therefore comes out with one empty line more, as the
    // expected texts have it.
    for (char c : text + "\n") {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        // The comma depends on whether another entry follows, not on the entry itself. Left in, it
        // would travel with its line when the run is sorted. A comma at the start of a line,
        // between two boxes, is kept.
        if (!line.empty() && line.back() == ',') line.pop_back();
        lines.push_back(line);
        line.clear();
    }
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j < lines.size() && inTable(lines[j])) ++j;
        // Only neighbouring lines are sorted together. In obj-8 "outlettype" stands before
        // "linecount" and so is a run of its own, while "numinlets", "numoutlets" and "textcolor"
        // after it form another. Where a key stands in relation to the other entries is thus still
        // checked.
        std::sort(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(j));
        // After a run, goes on behind it; with no run at this line, i equals j and the loop has to
        // step by one or it would stay here for ever.
        i = j > i ? j : i + 1;
    }
    std::string out;
    for (const std::string &l : lines) out += l + "\n";
    return out;
}

TEST_F(PatcherLoad, AMixedPatchersSavedTextIsTheTextItAlwaysWrote) {
    // The subpatcher's boxes use the ids obj-1 and obj-2 again, which the outer patcher has too.
    // Ids and cords count within their own patcher.
    const std::string sub =
        "{\"box\": {\"id\": \"obj-6\", \"tesselclass\": \"newobj\", \"text\": \"p sub\", \"patching_rect\": [300.0, "
        "20.0, 60.0, 22.0], \"patcher\": {\"fileversion\": 1, \"boxes\": [" +
        objectBoxJson("obj-1", "ptest_obj inner", 10, 10) + ", " + objectBoxJson("obj-2", "ptest_obj deeper", 10, 60) +
        "], \"lines\": [" + cordJson("obj-1", 0, "obj-2", 0) + "]}}}";
    // The expected texts have obj-2 last although it is second here, so the order in which boxes
    // are saved is part of what is compared.
    const std::string boxes =
        objectBoxJson("obj-1", "ptest_obj 1 2", 10, 20) + ", " +
        boxJson("obj-2", "newobj", 10, 60,
                "\"text\": \"ptest_obj own\", \"varname\": \"named\", \"hint\": \"a hint\", \"fontsize\": 14.0, "
                "\"fontname\": \"Arial\", \"fontface\": 1, \"textcolor\": [1.0, 0.0, 0.0, 1.0], \"presentation\": 1, "
                "\"presentation_rect\": [5.0, 6.0, 80.0, 22.0], \"background\": 1, \"ignoreclick\": 1") +
        ", " +
        boxJson("obj-3", "newobj", 10, 100,
                "\"text\": \"ptest_obj argued\", \"fontsize\": \"#2\", \"textcolor\": [\"#1\", 0.5, 0.5, 1.0]") +
        ", " +
        objectBoxJson("obj-4", "ptest_ui", 10, 140) + ", " +
        boxJson("obj-5", "comment", 10, 180, "\"text\": \"a note\", \"textcolor\": [0.2, 0.3, 0.4, 1.0]") + ", " +
        boxJson("obj-7", "message", 10, 220, "\"text\": \"set 1 2\"") + ", " + sub + ", " +
        boxJson("obj-8", "newobj", 10, 260,
                "\"text\": \"ptest_obj a rather long text that wraps over more than one line\", \"outlettype\": "
                "[\"\", \"#2\"]");
    const std::string lines =
        cordJson("obj-1", 0, "obj-2", 0) + ", " + cordJson("obj-2", 0, "obj-3", 0) + ", " +
        "{\"patchline\": {\"source\": [\"obj-3\", 1], \"destination\": [\"obj-8\", 1], \"color\": [0.1, 0.2, "
        "0.3, 1.0]}}, " +
        cordJson("obj-8", 0, "obj-1", 0);
    // The version given here has major 8, while the expected texts have 7, 3 and 5: the save
    // writes a version record of its own and does not repeat the one it read.
    const std::string text = "{\"patcher\": {\"fileversion\": 1, \"appversion\": {\"major\": 8, \"modernui\": 1}, "
                             "\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}";
    ConsoleCapture console;
    t_object *p = load("mixed.tesselpat", text);
    ASSERT_NE(p, nullptr);
    std::string saved[3];
    saved[0] = writtenJson(p);
    // Saving must not change the patcher. Were something filled in or renumbered by the first
    // save, the second text would differ.
    EXPECT_EQ(writtenJson(p), saved[0]) << "a second save";
    object_attr_setlong(p, gensym("imprint"), 1);
    saved[1] = writtenJson(p);
    // Turned off again before the box is changed, so the third text shows the two changes only,
    // and shows that imprinting left no defaults behind in the other boxes.
    object_attr_setlong(p, gensym("imprint"), 0);
    t_object *own = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(own, nullptr);
    t_atom colour[4];
    // Gives 0.25, 0.5, 0.75 and an alpha of 1.0, values that doubles hold exactly, so they appear
    // in the third expected text without rounding.
    for (int i = 0; i < 4; ++i) atom_setfloat(colour + i, i == 3 ? 1.0 : 0.25 * (i + 1));
    object_attr_setvalueof(own, gensym("textcolor"), 4, colour);
    // The larger font also changes the size of the box: the third expected text has 51 by 40 for
    // obj-1 where the first two have 50 by 22.
    object_attr_setfloat(own, gensym("fontsize"), 16.0);
    saved[2] = writtenJson(p);
    for (int i = 0; i < 3; ++i) {
        // Only the saved text is put into canonical form. The expected ones are stored that way
        // already, without line-ending commas and with each run sorted, and a new expected text
        // has to be stored so too.
        EXPECT_EQ(canonicalSaved(saved[i]), kMixedSaved[i]) << "save " << i;
    }
}

// What a text field shows, as an observer reads it.
struct FieldView {
    std::string text;
    std::vector<double> colour, margins;
    // The flags and numbers in the order fieldViewOf asks for them. They carry no names, so two
    // views can be compared only because both are filled by the same list.
    std::vector<t_atom_long> longs;
};

// Gives an empty list if the attribute cannot be read, so a missing attribute on one side shows as
// a difference and on both sides as agreement.
std::vector<double> doublesOf(t_object *o, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

FieldView fieldViewOf(t_object *field) {
    FieldView v;
    const char *text = nullptr;
    // The field answers with a pointer to its text, which is copied into the view at once, so the
    // view does not depend on the field afterwards. No text at all counts as an empty one.
    object_method(field, gensym("gettextptr"), &text, nullptr);
    v.text = text ? text : "";
    v.colour = doublesOf(field, "textcolor");
    v.margins = doublesOf(field, "textmargins");
    for (const char *name : {"justification", "editwhenunlocked", "autofixwidth", "editonclick", "wantsreturn", "ready"})
        v.longs.push_back(object_attr_getlong(field, gensym(name)));
    return v;
}

// A file's object box makes its text field when it is first asked for;
// the field it makes then shows what the field of the same box made from
// its dictionary shows, after the same changes made to both boxes before
// the field was asked for: its text, colour, justification, margins,
// editing flags and readiness. The box's own text colour reads the same
// before as after.
TEST_F(PatcherLoad, AFilesObjectBoxMakesItsTextFieldWhenAskedAsTheBoxMadeFromItsDictionaryHasIt) {
    struct Case {
        const char *name;
        std::string extra, patcherKeys;
        // Done to both patchers before a field is asked for. The cases that change nothing pass
        // nullptr, which makes an empty function that the loop skips.
        std::function<void(t_object *patcher, t_object *box)> change;
    } cases[] = {
        {"a plain box", "", "", nullptr},
        {"a text colour and justification of its own",
         ", \"textcolor\": [0.2, 0.4, 0.6, 1.0], \"textjustification\": 2", "", nullptr},
        {"a tall patcher", "", "\"tallnewobj\": 1, ", nullptr},
        {"a colour set before the field is asked for", "", "",
         [](t_object *, t_object *box) {
             t_atom rgba[4];
             const double values[] = {0.9, 0.1, 0.3, 0.5};
             for (int i = 0; i < 4; ++i) atom_setfloat(rgba + i, values[i]);
             object_attr_setvalueof(box, gensym("textcolor"), 4, rgba);
         }},
        {"the patcher made tall before the field is asked for", "", "",
         [](t_object *patcher, t_object *) { object_attr_setlong(patcher, gensym("tallnewobj"), 1); }},
        {"a justification set before the field is asked for", "", "",
         [](t_object *, t_object *box) { object_attr_setlong(box, gensym("textjustification"), 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces bring their own commas: patcherKeys ends with one and extra begins with one.
        // Either can then be empty and the text is still valid JSON.
        const std::string text = "{\"patcher\": {\"fileversion\": 1, " + c.patcherKeys +
                                 "\"boxes\": [" + boxJson("obj-1", "newobj", 10, 20,
                                                          "\"text\": \"ptest_obj a somewhat longer text that wraps\"" +
                                                              c.extra) +
                                 "], \"lines\": []}}";
        t_object *fromFile = load("field.tesselpat", text);
        t_object *given = make(text);
        ASSERT_NE(fromFile, nullptr);
        ASSERT_NE(given, nullptr);
        // "owed" is the box from the file, whose text field is still to be made; "made" is its
        // counterpart, which has its field from the start.
        t_object *owed = jpatcher_get_firstobject(fromFile), *made = jpatcher_get_firstobject(given);
        ASSERT_NE(owed, nullptr);
        ASSERT_NE(made, nullptr);
        // Shows that the two ways really differ. If the reference box had no field yet either, the
        // checks on the other one would prove nothing.
        ASSERT_NE(reinterpret_cast<t_jbox *>(made)->b_textfield, nullptr);
        // Reads the member itself, since jbox_get_textfield would make the field by asking for it.
        EXPECT_EQ(reinterpret_cast<t_jbox *>(owed)->b_textfield, nullptr) << "made before it was asked for";
        if (c.change) {
            c.change(fromFile, owed);
            c.change(given, made);
        }
        EXPECT_EQ(doublesOf(owed, "textcolor"), doublesOf(made, "textcolor"));
        // The box must be able to tell its colour without its field. Were the field made for that,
        // loading a patcher and reading its colours would make all of them after all.
        EXPECT_EQ(reinterpret_cast<t_jbox *>(owed)->b_textfield, nullptr) << "made for its colour";
        t_object *field = jbox_get_textfield(owed);
        ASSERT_NE(field, nullptr);
        // The second call has to return the field of the first and not make another one.
        EXPECT_EQ(jbox_get_textfield(owed), field) << "made once";
        // The late field is made after the change and the eager one was there before it. Equal
        // views mean that the late one starts from the box's present state, not from what the file
        // said.
        const FieldView late = fieldViewOf(field), eager = fieldViewOf(jbox_get_textfield(made));
        EXPECT_EQ(late.text, "ptest_obj a somewhat longer text that wraps");
        EXPECT_EQ(late.text, eager.text);
        EXPECT_EQ(late.colour, eager.colour);
        EXPECT_EQ(late.margins, eager.margins);
        EXPECT_EQ(late.longs, eager.longs);
        EXPECT_EQ(writtenJson(fromFile), writtenJson(given));
    }
}

TEST_F(PatcherLoad, WhileSuspendedALoadSendsNothingUntilTheResume) {
    // The returned 1 is the number of suspensions now in force.
    EXPECT_EQ(loadbang_suspend(), 1);
    t_object *p = load("quiet.tesselpat", onePlain("Q"));
    ASSERT_NE(p, nullptr);
    // Serving the queue gives a deferred bang its chance, so the empty log means that none was
    // sent and not merely that it is late.
    sched_queue_service();
    EXPECT_TRUE(patcherLog().empty());
    // The bang held back is sent within this call; the log is read next with no queue served in
    // between.
    loadbang_resume();
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Q:loadbang"}));
}

TEST_F(PatcherLoad, AResumeWithoutSuspendLeavesLoadsBanging) {
    // An unmatched resume must not silence every later load.
    loadbang_resume();
    // The count stays at 0 and does not go to -1.
    EXPECT_EQ(tessel::files::patcherLoadState().suspended, 0);
    ASSERT_NE(load("one.tesselpat", onePlain("A")), nullptr);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"A:loadbang"}));
    clearPatcherLog();
    // Returns 1 again, so the unmatched resume was not saved up against this suspension: the load
    // below is silent until its own resume.
    EXPECT_EQ(loadbang_suspend(), 1);
    ASSERT_NE(load("two.tesselpat", onePlain("B")), nullptr);
    EXPECT_TRUE(patcherLog().empty());
    loadbang_resume();
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"B:loadbang"}));
}

TEST_F(PatcherLoad, IntloadNumbersTheInstanceAndPadsTheArguments) {
    dir_.write("args.tesselpat", onePlain("I"));
    t_atom given[2];
    atom_setsym(given, gensym("alpha"));
    atom_setfloat(given + 1, 2.5);
    // Read before the load, as the new patcher gets the value the counter has now and the counter
    // then moves on by one.
    t_atom_long first = tessel::files::patcherLoadState().instanceCounter;
    t_object *p = intload("args.tesselpat", folder(), nullptr, 2, given, 0);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(p, gensym("arguments"), &ac, &av), KERNEL_ERR_NONE);
    // One instance number, the two arguments given and seven zeros to fill up, ten in all. The
    // arguments therefore begin at index 1, not 0.
    ASSERT_EQ(ac, 10);
    EXPECT_EQ(atom_getlong(av), first);
    EXPECT_EQ(atom_getsym(av + 1), gensym("alpha"));
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 2.5);
    // Checks the type as well as the value, as a float or symbol atom in these places could also
    // read as 0.
    for (int i = 3; i < 10; ++i) EXPECT_EQ(av[i].a_type == ATOMTYPE_LONG && atom_getlong(av + i) == 0, true) << i;
    sysmem_freeptr(av);
    EXPECT_EQ(tessel::files::patcherLoadState().instanceCounter, first + 1);
    // Path 0 gives no folder to look in, and the file lies in the test's folder, so the name alone
    // finds nothing.
    EXPECT_EQ(intload("args.tesselpat", 0, nullptr, 0, nullptr, 0), nullptr) << "not in the default folder";
}

TEST_F(PatcherLoad, TextFilesOfOtherWordsOrTablesMakeNoPatcher) {
    // A null patcher is the whole check here. The three files stand for plain words, for table
    // data and for a type the loader has no reader for.
    EXPECT_EQ(load("words.txt", "hello there;\r\n", fourcc("TEXT")), nullptr);
    EXPECT_EQ(load("table.txt", "table 1 2 3;\r\n", fourcc("TEXT")), nullptr);
    EXPECT_EQ(load("other.bin", "x", fourcc("ABCD")), nullptr);
}

namespace {
// One entry for each message the listener got: the message's name followed by its symbol
// arguments. It has a place outside the test so that the captureless listener function can reach
// it.
std::vector<std::string> binaryHeard;
}

// A binary file of the older kind goes through its own reader, which
// evaluates its messages with their symbols taken from the older character
// set; a file that cannot be opened loads nothing.
TEST_F(PatcherLoad, AnOlderBinaryFileIsReadByItsOwnReader) {
    // The static makes the registration happen once, even if the test is run several times in one
    // program.
    static t_class *listener = [] {
        t_class *c = class_new("ptest_binary_listener", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        // The plus sign turns the captureless lambda into a plain function pointer, which is what
        // can be cast to method.
        class_addmethod(c, reinterpret_cast<method>(+[](t_object *, t_symbol *s, int16_t argc, t_atom *argv) {
                            std::string heard = s->s_name;
                            for (int16_t i = 0; i < argc; ++i)
                                if (argv[i].a_type == ATOMTYPE_SYM) heard += std::string(" ") + argv[i].a_w.w_sym->s_name;
                            binaryHeard.push_back(heard);
                            return static_cast<void *>(nullptr);
                        }),
                        "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *x = static_cast<t_object *>(object_alloc(listener));
    // Binding the object to the symbol makes it the receiver: a message in the file that begins
    // with this name goes to the object.
    gensym("ptest_binary_receiver")->s_thing = x;
    t_binbuf *b = binbuf_new();
    t_atom av[4];
    atom_setsym(av, gensym("ptest_binary_receiver"));
    atom_setsym(av + 1, gensym("caf\x8E")); // "café" in the older character set
    atom_setsym(av + 2, gensym("plain"));
    // The semicolon atom ends the message. The three symbols before it are the receiver, the
    // message's name and one argument.
    av[3].a_type = ATOMTYPE_SEMI;
    av[3].a_w.w_long = 0;
    binbuf_append(b, nullptr, 4, av);
    binaryHeard.clear();
    ASSERT_EQ(binbuf_write(b, "old.tsxb", folder(), 1), 0);
    EXPECT_EQ(fileload_type("old.tsxb", folder(), fourcc("tsxb")), nullptr); // messages, no patcher
    // The single byte 8E of the file has become C3 A9, the UTF-8 form of the same letter. The
    // receiver's name is not part of what it hears.
    EXPECT_EQ(binaryHeard, (std::vector<std::string>{"caf\xC3\xA9 plain"}));
    tessel::test::ConsoleCapture cap;
    EXPECT_EQ(fileload_type("gone.tsxb", folder(), fourcc("tsxb")), nullptr);
    EXPECT_TRUE(cap.mentions("gone.tsxb"));
    // Unbound before the object is freed, so the symbol is not left pointing at it.
    gensym("ptest_binary_receiver")->s_thing = nullptr;
    object_free(b);
    object_free(x);
}

TEST_F(PatcherLoad, TheEmptyBufferMakesAnEmptyPatcher) {
    // No buffer and a length of 0 do not count as a failure: the result is a patcher with nothing
    // in it, not null.
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, nullptr, 0, 0, nullptr);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    EXPECT_TRUE(ispatcher(p));
    std::string text = onePlain("Buf");
    // The text comes from memory with its length, so no file is involved. The bang is sent at the
    // end of this load just as for one from a file.
    t_object *q = lowload_jpatcher_frombuffer(text.c_str(), t_atom_long(text.size()));
    ASSERT_NE(q, nullptr);
    made_.push_back(q);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Buf:loadbang"}));
}

TEST_F(PatcherLoad, AContainersMainPatcherIsLoadedAndReported) {
    std::string text = onePlain("Main");
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_create("app.tsf", folder(), &w), 0);
    // Exactly as large as the text, with no terminating zero; the size of the handle is the only
    // mark of where the text ends.
    t_handle h = sysmem_newhandle(t_atom_long(text.size()));
    std::memcpy(*h, text.data(), text.size());
    ASSERT_NE(xpcoll_addhandle(w, h, "main.tesselpat", fourcc("JSON"), 0, 0, 0x11, 0), nullptr);
    sysmem_freehandle(h);
    // The container has to be finished before the writer is freed and before the file is opened
    // again for reading.
    ASSERT_EQ(xpcoll_finishwrite(w), 0);
    object_free(w);
    t_xpcoll *c = xpcoll_open("app.tsf", folder(), fourcc("ts@c"), 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    // Static because a lambda without captures cannot reach an ordinary local variable. It is set
    // to null separately, as the static keeps its value if the test is run again.
    static t_object *opened;
    opened = nullptr;
    // The callback is the only way the test gets hold of the patcher, which it then has to free
    // itself like the others.
    xpcoll_setclientcallback(c, reinterpret_cast<t_object *>(c),
                             [](t_object *, t_xpcoll *, t_object *loaded) { opened = loaded; });
    ConsoleCapture console;
    xpcoll_load(c, 0, nullptr);
    ASSERT_NE(opened, nullptr);
    made_.push_back(opened);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Main:loadbang"}));
    // The counts are worded by number, "1 box" but "0 patch cords", and the message is looked for
    // whole.
    EXPECT_TRUE(console.contains("main.tesselpat: patcher opened, 1 box, 0 patch cords, load-bang sent"));
    xpcoll_dereference(c);
}

TEST_F(PatcherLoad, NameloadFindsTheFileInTheDefaultFolderAndShowsIt) {
    dir_.write("named.tesselpat", onePlain("Named"));
    // nameload is given only a name, so the file's folder has to be on the default list to be
    // found.
    path_setdefaultlist(folder());
    t_object *p = nameload("named.tesselpat", 0, nullptr, 1);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    ASSERT_FALSE(patcherLog().empty());
    // Only the first entry is checked, since showing the patcher may add others after the bang.
    EXPECT_EQ(patcherLog().front(), "Named:loadbang");
    EXPECT_EQ(nameload("nowhere.tesselpat", 0, nullptr, 1), nullptr);
    // The list is global. Left as it is, later tests would search a temporary folder that has been
    // removed.
    path_freedefaultlist();
}

TEST_F(PatcherLoad, BoxesAreMadeWithThePatchersFolderAsDefaultAndTheWholeListComesBack) {
    // Three folders take part: a and b make up the default list before the load, and the patcher
    // lies in a third, so the folder noted by the box cannot be confused with either.
    TempFolder a("tessel-defa"), b("tessel-defb");
    t_pathid ida = 0, idb = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(a.path().c_str(), &ida, name), 0);
    ASSERT_EQ(path_frompathname(b.path().c_str(), &idb, name), 0);
    path_setdefault(ida, 0);
    // A second entry is needed to tell a restored list from one where only the first folder was
    // put back.
    ASSERT_TRUE(tessel::files::pathListAppend(tessel::files::PathList::Default, idb));
    dir_.write("where.tesselpat", patcherJson({objectBoxJson("obj-1", "ptest_where", 0, 0)}, {}));
    defaultWhenMade = 0;
    t_object *p = jpatcher_load("where.tesselpat", folder(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    // While the boxes were made the default was the patcher's own folder, so names in a patcher
    // are looked up beside it.
    EXPECT_EQ(defaultWhenMade, folder());
    t_pathnode *head = tessel::files::pathListHead(tessel::files::PathList::Default);
    ASSERT_NE(head, nullptr);
    // After the load the list has to be a followed by b again, with the patcher's folder gone from
    // it.
    EXPECT_EQ(head->id, ida);
    ASSERT_NE(head->next, nullptr) << "the second folder is back too";
    EXPECT_EQ(head->next->id, idb);
    path_freedefaultlist();
}

TEST_F(PatcherLoad, APatcherHoldsItsContainerUntilItGoes) {
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_create("held.tsf", folder(), &w), 0);
    ASSERT_EQ(xpcoll_finishwrite(w), 0);
    object_free(w);
    t_xpcoll *c = xpcoll_open("held.tsf", folder(), fourcc("ts@c"), 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    xpcoll_reference(c); // the test's own
    t_object *p = emptyPatcher();
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("setcoll"), c);
    // Gives up the test's own reference. From here on only the one taken by "setcoll" keeps the
    // container alive.
    xpcoll_dereference(c);
    EXPECT_TRUE(tessel::object::isLiveObject(c)) << "the patcher still holds it";
    object_free(p);
    // The pointer is only looked up among the live objects, since by now there is no container
    // behind it to read from.
    EXPECT_FALSE(tessel::object::isLiveObject(c)) << "the last reference went with the patcher";
}

TEST_F(PatcherLoad, OneCopyReportsAPatcherFileItCannotOpenOnce) {
    struct Case {
        const char *name;
        const char *text;
        bool shownAsText; // a file that is no patcher at all, with a text editor to show it
    } cases[] = {
        {"notjson.tesselpat", "{not a patcher", true},
        {"empty.tesselpat", "", true},
        {"cut.tesselpat", "{ \"pat", true},
        {"broken.tesselpat", "{ \"patcher\" : { \"boxes\" : [ ", false}, // the loader's own report
    };
    // Without a text editor the one who chose the file hears why nothing
    // opened; with one, the file is shown in it as text instead.
    for (bool withEditor : {false, true}) {
        // Once the editor class is there it stays for the rest of the program, so the round
        // without an editor has to come first. If another test has already brought the editor in,
        // that round cannot be run and is passed over.
        if (withEditor) tessel::dataview::textEditorClassInit();
        if (!withEditor && tessel::files::textFileOpener()) continue; // made by an earlier test of this program
        for (const Case &c : cases) {
            dir_.write(c.name, c.text);
            ConsoleCapture console;
            OpenedTextEditors opened;
            EXPECT_EQ(onecopy_fileload(c.name, folder()), nullptr) << c.name;
            std::string expected = std::string("error parsing patcher file ") + c.name;
            std::vector<std::string> texts = console.texts();
            // Without an editor all four files are reported and none is shown. With one, the first
            // three are shown and not reported, while the last, which passes for a patcher file
            // but does not parse, is still reported and not shown.
            const bool shown = withEditor && c.shownAsText;
            // Counts equal texts instead of searching for one, so a file reported twice, by the
            // loader and again by its caller, fails the test.
            EXPECT_EQ(std::count(texts.begin(), texts.end(), expected), shown ? 0 : 1) << c.name;
            // The editors opened in this case are handed over to the test, which frees each of
            // them below.
            std::vector<t_object *> editors = opened.taken();
            ASSERT_EQ(editors.size(), shown ? 1u : 0u) << c.name;
            for (t_object *e : editors) {
                EXPECT_EQ(object_attr_getsym(e, gensym("title")), gensym(c.name));
                object_free(e);
            }
        }
    }
    // The counterpart of the cases above: a sound file opens without a word on the console.
    dir_.write("fine.tesselpat", onePlain("Fine"));
    ConsoleCapture console;
    t_object *fine = onecopy_fileload("fine.tesselpat", folder());
    ASSERT_NE(fine, nullptr);
    made_.push_back(fine);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

TEST_F(PatcherLoad, AnOpenWindowOfTheFileGivesItsPatcherInsteadOfASecondLoad) {
    t_object *p = load("open.tesselpat", onePlain("Open"));
    ASSERT_NE(p, nullptr);
    // Gives the patcher a window for the length of the test; without it the file would not count
    // as open and would be loaded afresh.
    TestWindow window(p);
    clearPatcherLog();
    // The same pointer as before, so it is not put on made_ a second time.
    EXPECT_EQ(onecopy_fileload("open.tesselpat", folder()), p);
    EXPECT_EQ(openfile_bytype("open.tesselpat", folder()), 1);
    EXPECT_EQ(std::count(patcherLog().begin(), patcherLog().end(), "Open:loadbang"), 0) << "nothing loaded again";
    // A file that is not open is still loaded in the ordinary way, which shows that the open
    // window is matched by its file and not simply taken.
    dir_.write("other.tesselpat", onePlain("Other"));
    t_object *other = onecopy_fileload("other.tesselpat", folder());
    ASSERT_NE(other, nullptr);
    made_.push_back(other);
    EXPECT_NE(other, p);
}

namespace {

// The path the dialog is to return. An empty one stands for a dialog that was cancelled.
std::string dialogAnswer;
size_t dialogFilterCount = 0;
// Takes the place of the user. The number of filters is noted before the answer is decided, so it
// is known for a cancelled dialog too, and chosen is left alone in that case.
bool answerDialog(const tessel::files::DialogRequest &request, std::string &chosen) {
    dialogFilterCount = request.filters.size();
    if (dialogAnswer.empty()) return false;
    chosen = dialogAnswer;
    return true;
}

} // namespace

TEST_F(PatcherLoad, TheOpenCommandShowsTheDocumentChosenInTheDialog) {
    registerTestViewClass();
    dir_.write("chosen.tesselpat", onePlain("Chosen"));
    tessel::test::DialogAnswers answers(answerDialog);
    // The list of views is shared by the whole program and may hold some of earlier tests, so the
    // test compares with the number before.
    const size_t before = testViews().size();
    dialogAnswer = (dir_.path() / "chosen.tesselpat").string();
    opendialog_openfile();
    EXPECT_GT(dialogFilterCount, 2u) << "all files, all documents, then the document types";
    ASSERT_EQ(testViews().size(), before + 1);
    // The command returns nothing, so the patcher is reached through the newest view.
    auto *p = static_cast<t_object *>(object_attr_getobj(testViews().back(), gensym("patcher")));
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    EXPECT_EQ(object_attr_getsym(p, gensym("filename")), gensym("chosen.tesselpat"));
    ASSERT_FALSE(patcherLog().empty());
    EXPECT_EQ(patcherLog().front(), "Chosen:loadbang");

    dialogAnswer.clear(); // cancelled: nothing opens
    // The log still holds the entry of the first opening, which would otherwise hide whether the
    // cancelled one loaded something.
    clearPatcherLog();
    opendialog_openfile();
    EXPECT_EQ(testViews().size(), before + 1);
    EXPECT_TRUE(patcherLog().empty());
}
