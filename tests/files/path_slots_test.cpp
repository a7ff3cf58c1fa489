/*
 * Drives the table of search path slots through its messages and its pathslot_ calls, and after
 * each step compares the slot's path, name and flags with the search list that has to follow them.
 * Table, search list and help list belong to the whole process, so the fixture resets the table
 * around each test and takes its folders off the search list at the end. A hook counts change
 * notices. With a null owner the calls work on the global table; with an object they go to that
 * object's methods, which a small logging class proves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files_support.h"
#include "files/path_lists_internal.h"
#include "files/path_slots_internal.h"
#include "support/atom_makers.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::files::pathSlotCount;
using tessel::files::searchListNode;

namespace {

t_atom sym(const std::string &s) { return symAtom(s); }
t_atom num(t_atom_long n) { return longAtom(n); }
t_atom real(double f) {
    t_atom a;
    atom_setfloat(&a, f);
    return a;
}

// The recursive argument ends up as the slot's flag: true gives 1 and lists subfolders too, false
// gives 0.
void setsearchpath(std::vector<t_atom> av, bool recursive = true) {
    tessel::files::setsearchpathMessage(t_atom_long(av.size()), av.data(), recursive);
}

std::string slotPath(t_atom_long n) {
    t_symbol *s = nullptr;
    pathslot_getpath(nullptr, n, &s);
    return s ? s->s_name : "";
}
std::string slotName(t_atom_long n) {
    t_symbol *s = nullptr;
    pathslot_getname(nullptr, n, &s);
    return s ? s->s_name : "";
}
t_atom_long slotFlags(t_atom_long n) {
    // Starts at -1, which is neither flag value, so a getter that fails to write its result cannot
    // pass for a slot with flags 0.
    t_atom_long f = -1;
    pathslot_getflags(nullptr, n, &f);
    return f;
}

class PathSlots : public ::testing::Test {
protected:
    Tree tree{"path-slots"};
    // Members are built in the order they are declared, so tree has to stay above these. The
    // folder sub lies inside a, which gives a recursive add of a exactly one more folder to find.
    std::string a = tree.mkdir("a"), sub = tree.mkdir("a/sub"), b = tree.mkdir("b");
    int refreshes = 0;
    // The hook's lambda captures nothing and reaches the running test's counter through this
    // pointer, so SetUp sets it before installing the hook.
    static PathSlots *current;

    void SetUp() override {
        // Done before the hook is installed, so that nothing the reset may report is counted in
        // refreshes; one test relies on the counter still being 0 at its end.
        tessel::files::resetPathSlots();
        current = this;
        tessel::files::setPathSlotsChangedHook([] { ++current->refreshes; });
    }
    void TearDown() override {
        // The hook goes first: the removals below change the paths, and a notice sent after this
        // test has ended would reach a destroyed fixture through current.
        tessel::files::setPathSlotsChangedHook(nullptr);
        // Removing a folder by name also takes the subfolders that were found by walking it, so
        // sub needs no entry here.
        for (const std::string &f : {a, b}) searchpath_removebyname(f.c_str());
        tessel::files::resetPathSlots();
    }
    bool listed(const std::string &folder) { return searchListNode(folderId(folder)) != nullptr; }
};
PathSlots *PathSlots::current = nullptr;

} // namespace

TEST_F(PathSlots, SetsearchpathFillsTheFirstEmptySlotOrTheGivenOneAndListsTheFolder) {
    setsearchpath({sym(a), sym("mine")});
    setsearchpath({sym(b)}, false);
    // The count is the size of the table and not the number of filled slots: two slots are in use,
    // yet the first growth made 16.
    EXPECT_EQ(pathSlotCount(), 16);
    EXPECT_EQ(slotPath(1), a);
    EXPECT_EQ(slotName(1), "mine");
    EXPECT_EQ(slotFlags(1), 1);
    EXPECT_EQ(slotPath(2), b);
    EXPECT_EQ(slotName(2), "<none>");
    EXPECT_EQ(slotFlags(2), 0);
    EXPECT_TRUE(listed(a));
    EXPECT_TRUE(listed(sub)); // recursive
    EXPECT_TRUE(listed(b));

    // Slot 20 lies past the 16 that exist, so the table grows just far enough to hold it.
    setsearchpath({num(20), sym(b), sym("twenty")});
    EXPECT_EQ(pathSlotCount(), 20);
    EXPECT_EQ(slotName(20), "twenty");
    // A slot number without a path empties the slot.
    setsearchpath({num(2)});
    EXPECT_EQ(slotPath(2), "<none>");
    // The preference size is the number of the last slot in use. Only slots 1 and 20 are filled by
    // now, and the answer is 20, not 2.
    EXPECT_EQ(pathslot_getprefsize(nullptr), 20);
}

TEST_F(PathSlots, WronglyTypedArgumentsAreRefusedAndChangeNothing) {
    std::vector<std::vector<t_atom>> cases = {
        {real(3.5), sym(a)},            // a float for the slot
        {sym(a), sym("n"), sym("x")},   // one symbol too many
        {num(0), sym(a)},               // slot 0 names none
        {num(1000000000), sym(a)},      // far beyond the last slot
        {num(3), num(4)},               // a number for the path
        {sym(a), num(1)},               // a number for the name
    };
    for (auto &av : cases) {
        // A fresh capture for each case, so that the message of an earlier case cannot satisfy the
        // check of a later one.
        ConsoleCapture console;
        setsearchpath(av);
        EXPECT_TRUE(console.mentions("setsearchpath: expected")) << console.texts().size();
    }
    // Refusal has to come before any work on the table: even the cases with a valid path leave it
    // at size 0, list no folder and send no change notice.
    EXPECT_EQ(pathSlotCount(), 0);
    EXPECT_FALSE(listed(a));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PathSlots, PreferenceStringsAnswerByKind) {
    setsearchpath({sym(a)});
    struct Case {
        int16_t kind;
        t_atom_long slot;
        std::string text;
        int16_t result;
    } cases[] = {
        {PATHPREF_STARTUP, 0, "tessel-startup:/", 0},
        {PATHPREF_SLOT, 0, a, 0},        // slot 0 reads slot 1
        {PATHPREF_SLOT, 99, "<none>", 0}, // the last slot, empty
        {PATHPREF_SLOT, 2, "<none>", 0},
        {PATHPREF_HELP, 0, "<none>", 1}, // before any help path
        {7, 0, "", 0},
    };
    for (const Case &c : cases) {
        t_symbol *out = nullptr;
        EXPECT_EQ(path_getprefstring(c.kind, c.slot, &out), c.result) << c.kind << " " << c.slot;
        // An ASSERT and not an EXPECT, because the next line reads through the pointer.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out->s_name), c.text) << c.kind << " " << c.slot;
    }
    t_atom help = sym(b);
    tessel::files::sethelppathMessage(1, &help);
    t_symbol *out = nullptr;
    EXPECT_EQ(path_getprefstring(PATHPREF_HELP, 0, &out), 0);
    EXPECT_EQ(std::string(out->s_name), b);
    bool onHelp = false;
    // Setting the help path must also put the folder on the help list, so the list is walked node
    // by node until its identifier turns up.
    for (t_pathnode *n = *path_helplist(); n; n = n->next) onHelp = onHelp || n->id == folderId(b);
    EXPECT_TRUE(onHelp);
    // TearDown cleans the search list only; without this line the folder would stay on the help
    // list for the tests that run later in the same process.
    path_removefromlist(path_helplist(), folderId(b));
}

TEST_F(PathSlots, AddpathListsTheFolderAndFillsTheSlotAskedFor) {
    // The second argument is the subfolder flag and the third the slot. With 0 and 3 the folder
    // itself is listed, sub is not, and slot 3 is filled although slots 1 and 2 are empty.
    path_addpath(folderId(a), 0, 3);
    EXPECT_TRUE(listed(a));
    EXPECT_FALSE(listed(sub));
    EXPECT_EQ(slotPath(3), a);
    EXPECT_EQ(slotName(3), "<none>");
    EXPECT_EQ(slotFlags(3), 0);
    path_addpath(folderId(b), 1, 0); // slot 0: the list only
    EXPECT_TRUE(listed(b));
    // Still 3: the folder added with slot 0 went on the search list without using up a slot.
    EXPECT_EQ(pathslot_getprefsize(nullptr), 3);
    // "sethelppath" without a folder leaves an empty help path.
    tessel::files::sethelppathMessage(0, nullptr);
    t_symbol *out = nullptr;
    // A help path that was set to nothing answers 0, unlike one that was not set at all, which
    // answers 1.
    EXPECT_EQ(path_getprefstring(PATHPREF_HELP, 0, &out), 0);
    EXPECT_EQ(out, gensym(""));
}

TEST_F(PathSlots, SlotGrowthFollowsTheNumbersAsked) {
    // Number 0 selects no slot and is answered with 0. Number 3 on an empty table makes the first
    // 16 slots and returns 3.
    EXPECT_EQ(pathslot_get(0), 0);
    EXPECT_EQ(pathslot_get(3), 3);
    EXPECT_EQ(pathSlotCount(), 16);
    // Fills every one of the 16 slots, so that the search for an empty slot in the next call must
    // fail and force growth.
    for (t_atom_long n = 1; n <= 16; ++n) path_setprefstring(PATHPREF_SLOT, n, gensym(a.c_str()), 0, gensym("x"));
    EXPECT_EQ(pathslot_get(-1), 26); // none empty: ten more, the last one
    EXPECT_EQ(pathSlotCount(), 26);
    // Slot 26 was handed out but not filled, so slots 17 to 26 are all empty and a second request
    // gets the lowest of them, 17.
    EXPECT_EQ(pathslot_get(-1), 17);
    // A number no table may reach selects nothing and changes nothing.
    ConsoleCapture console;
    // The upper bound is tested before growing: the answer is 0 and the table keeps its 26 slots
    // instead of trying to reach the number.
    EXPECT_EQ(pathslot_get(1000000000), 0);
    EXPECT_EQ(pathSlotCount(), 26);
    pathslot_setname(nullptr, 1000000000, gensym("x"));
    EXPECT_TRUE(console.mentions("is beyond the last slot"));
}

TEST_F(PathSlots, EditingASlotKeepsTheSearchListInStep) {
    // Slots 1 to 4 are read-only; a new slot goes after the last one used.
    for (t_atom_long n : {1, 4}) EXPECT_EQ(pathslot_isreadonly(nullptr, n), 1);
    EXPECT_EQ(pathslot_isreadonly(nullptr, 5), 0);
    // An empty table reports a size of 1, not 0, so the slot added below is number 1 + 1 = 2.
    EXPECT_EQ(pathslot_getprefsize(nullptr), 1);
    pathslot_addslot(nullptr, pathslot_getprefsize(nullptr) + 1);
    // A new slot gets a name made from its number and flags 1, and it counts as used although it
    // has no path yet: the size goes from 1 to 2.
    EXPECT_EQ(slotName(2), "userpath_2");
    EXPECT_EQ(slotFlags(2), 1);
    EXPECT_EQ(pathslot_getprefsize(nullptr), 2);

    pathslot_setpath(nullptr, 5, gensym(a.c_str()));
    EXPECT_TRUE(listed(a));
    EXPECT_FALSE(listed(sub)); // a new slot does not search subfolders
    // Changing the flags works on the list at once: 1 walks the folder and adds sub, and going
    // back to 0 drops sub again but must leave the slot's own folder listed.
    pathslot_setflags(nullptr, 5, 1);
    EXPECT_TRUE(listed(sub));
    pathslot_setflags(nullptr, 5, 0);
    EXPECT_FALSE(listed(sub));
    EXPECT_TRUE(listed(a));

    // Giving the slot another path must take the old folder off the list as well as add the new
    // one; otherwise a would stay listed with no slot that names it.
    pathslot_setpath(nullptr, 5, gensym(b.c_str()));
    EXPECT_FALSE(listed(a));
    EXPECT_TRUE(listed(b));
    // The name is independent of the path: the slot still points to b afterwards.
    pathslot_setname(nullptr, 5, gensym("bee"));
    EXPECT_EQ(slotName(5), "bee");
    EXPECT_EQ(slotPath(5), b);

    // A text that names no folder is kept as it came and lists nothing.
    ConsoleCapture console;
    std::string missing = tree.path().string() + "/nowhere";
    pathslot_setpath(nullptr, 5, gensym(missing.c_str()));
    EXPECT_EQ(slotPath(5), missing);
    EXPECT_FALSE(listed(b));
    EXPECT_TRUE(console.mentions("no such folder"));
    // The placeholder text works as input too: setting it empties the slot, where another text
    // that names no folder would be stored as it is.
    pathslot_setpath(nullptr, 5, gensym("<none>"));
    EXPECT_EQ(slotPath(5), "<none>");
    // Eight editing calls were made above. The check asks for more than five notices and leaves
    // open how many each call sends.
    EXPECT_GT(refreshes, 5);
}

TEST_F(PathSlots, RemovingByNameTakesTheWalkedFoldersAlong) {
    ASSERT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym(a.c_str()), 1), 0);
    EXPECT_TRUE(listed(sub));
    // Returns 0 when the folder was on the list and something else when it was not, which is why
    // the same call fails further down.
    EXPECT_EQ(searchpath_removebyname(a.c_str()), 0);
    EXPECT_FALSE(listed(a));
    EXPECT_FALSE(listed(sub));
    EXPECT_NE(searchpath_removebyname(a.c_str()), 0);
    EXPECT_NE(searchpath_removebyname("/no/such/folder/here"), 0);
    // Only folders are added by name.
    std::string file = tree.put("a/file.txt", "x");
    EXPECT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym(file.c_str()), 0), -1);
    EXPECT_FALSE(listed(a));
}

namespace {

// An owner of slots, as a project is: it logs what it is sent.
struct Owner {
    // The object header comes first, so that the pointer from object_alloc can be used both as a
    // t_object and as this type.
    t_object ob;
};
// At namespace scope because the handlers are plain functions without a fixture; the test empties
// it before use.
std::vector<std::string> ownerLog;
// The two extra numbers come from the sender: the test asks only for slot 8 and the log reads "add
// 8 0 1".
void *ownerAdd(Owner *, t_atom_long slot, t_atom_long a, t_atom_long b) {
    ownerLog.push_back("add " + std::to_string(slot) + " " + std::to_string(a) + " " + std::to_string(b));
    return nullptr;
}
// The empty global table would answer 1, so a 7 can only have come from the owner.
t_atom_long ownerSize(Owner *) { return 7; }
void *ownerGetName(Owner *, t_atom_long slot, t_symbol **out) {
    *out = gensym(("own" + std::to_string(slot)).c_str());
    return nullptr;
}
void *ownerSetPath(Owner *, t_atom_long slot, t_symbol *path) {
    ownerLog.push_back("setpath " + std::to_string(slot) + " " + path->s_name);
    return nullptr;
}

} // namespace

TEST_F(PathSlots, WithAnOwnerTheOperationsAreSentToIt) {
    // Static, so the class is made and registered once even when the test is repeated in one
    // process.
    static t_class *c = [] {
        t_class *k = class_new("path_slots_test_owner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerAdd), "pathslot_addslot", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerSize), "pathslot_getprefsize", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerGetName), "pathslot_getname", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerSetPath), "pathslot_setpath", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *owner = static_cast<t_object *>(object_alloc(c));
    ownerLog.clear();
    EXPECT_EQ(pathslot_getprefsize(owner), 7);
    pathslot_addslot(owner, 8);
    t_symbol *name = nullptr;
    pathslot_getname(owner, 3, &name);
    EXPECT_EQ(name, gensym("own3"));
    pathslot_setpath(owner, 3, gensym(a.c_str()));
    EXPECT_EQ(ownerLog, (std::vector<std::string>{"add 8 0 1", "setpath 3 " + a}));
    // The owner's handler only logs, so an untouched table and an unlisted folder show that the
    // call did not also act on the global slots.
    EXPECT_EQ(pathSlotCount(), 0);
    EXPECT_FALSE(listed(a));
    object_free(owner);
}

TEST_F(PathSlots, PathtestReportsWhatTheDefaultPathFinds) {
    std::string file = tree.put("b/found.txt", "x");
    ConsoleCapture console;
    tessel::files::pathtestMessage(gensym(file.c_str()));
    EXPECT_TRUE(console.contains("result is 0"));
    // For a full path the name is reported whole and the volume is 0; it is not split into folder
    // and file name.
    EXPECT_TRUE(console.contains("filename is " + file + " and vol is 0"));
    ConsoleCapture missing;
    tessel::files::pathtestMessage(gensym("/no/such/file.txt"));
    // The whole output is compared here: a failed search posts its result line and no line with a
    // file name.
    EXPECT_EQ(missing.texts(), std::vector<std::string>{"result is -1"});
}

namespace {

struct Receiver {
    t_object ob;
};
std::vector<std::string> received;
// Bound to "anything", so the selector itself arrives in s. The log keeps it with the argument
// count, which tells a path sent as selector from one sent as argument.
void receiverAnything(Receiver *, t_symbol *s, t_atom_long argc, t_atom *) {
    received.push_back(std::string(s->s_name) + " " + std::to_string(argc));
}

} // namespace

TEST_F(PathSlots, SendapppathSendsTheApplicationFolderAsASelector) {
    static t_class *c = [] {
        t_class *k = class_new("path_slots_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(receiverAnything), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    ScopedAppFolders folders(folderId(a), folderId(b));
    received.clear();
    // Nothing is bound to this symbol, and sending to it must simply do nothing.
    tessel::files::sendapppathMessage(gensym("path_slots_test_nobody"));
    EXPECT_TRUE(received.empty());
    auto *r = static_cast<t_object *>(object_alloc(c));
    // The message finds its receiver through the symbol's s_thing. The binding is cleared before
    // the object is freed, or the symbol would keep a dangling pointer.
    gensym("path_slots_test_receiver")->s_thing = r;
    tessel::files::sendapppathMessage(gensym("path_slots_test_receiver"));
    gensym("path_slots_test_receiver")->s_thing = nullptr;
    object_free(r);
    // The folder arrives with a closing separator and with no arguments, hence the "/ 0" after its
    // path.
    EXPECT_EQ(received, std::vector<std::string>{a + "/ 0"});
}
