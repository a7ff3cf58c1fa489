#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/app_messages_support.h"
#include "files/file_dialogs_internal.h"
#include "inspector/console/postwindow.h"
#include "kernel/timing_support.h"
#include "support/dialog_answers.h"
#include "support/atom_makers.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::ScopedEnv;
using tessel::test::longAtom;
using tessel::test::symAtom;

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

// Reads the engine names from the attribute's "enumvals", the list a menu of choices would be
// built from. The names are copied into strings before the atom array is freed, and the array is
// the caller's to free. If the call yields nothing, n stays 0 and the result is an empty vector.
std::vector<std::string> videoEngines() {
    t_object *attr = object_attr_get(tesselOb(), gensym("videoengine"));
    t_atom_long n = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(attr, gensym("enumvals"), &n, &av);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < n; ++i) out.push_back(atom_getsym(av + i)->s_name);
    if (av) sysmem_freeptr(av);
    return out;
}

TEST(AppMessages, AVideoEngineIsListedOnceAndOnlyForThisPlatform) {
    // The list may already hold engines, so the test counts them first. Of the three messages, the
    // second repeats a name and the third names another platform, so the list must grow by exactly
    // one, at its end.
    size_t before = videoEngines().size();
    sendToTessel("installvideoengine", {symAtom("glimmer")});
    sendToTessel("installvideoengine", {symAtom("glimmer")});
    sendToTessel("installvideoengine", {symAtom("otherengine"), symAtom("mac")});
    std::vector<std::string> after = videoEngines();
    EXPECT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), "glimmer");
    EXPECT_EQ(std::count(after.begin(), after.end(), "otherengine"), 0);
    // At most 32 names.
    for (int i = 0; i < 40; ++i) sendToTessel("installvideoengine", {symAtom(("engine" + std::to_string(i)).c_str())});
    // Forty new names are offered to a list that already holds "glimmer", so the limit is surely
    // reached, and an exact 32 shows that the surplus names are dropped rather than replacing the
    // count or failing.
    EXPECT_EQ(videoEngines().size(), 32u);
}

// A missing argument and one of the wrong type get the same report: an empty list and the number 3
// both lead to the text about the engine's name.
TEST(AppMessages, BadArgumentsAreReportedAndChangeNothing) {
    struct Case {
        const char *selector;
        std::vector<t_atom> atoms;
        const char *text;
    } cases[] = {
        {"installvideoengine", {}, "installvideoengine needs the name of a video engine"},
        {"installvideoengine", {longAtom(3)}, "installvideoengine needs the name of a video engine"},
        {"addfiletosearchpath", {symAtom("")}, "addfiletosearchpath:  is not a file"},
        {"removefilefromsearchpath", {symAtom("nofolder/x.txt")}, "removefilefromsearchpath: nofolder/x.txt is not a file"},
        {"openweb", {}, "tessel showweb needs URL/filename"},
        {"openweb", {longAtom(5)}, "tessel showweb needs URL/filename"},
    };
    // The counts and the capture are made anew for each case, so text posted by an earlier case
    // can't satisfy a later one, and a failure is pinned to the selector that caused it.
    for (Case &c : cases) {
        size_t engines = videoEngines().size(), shortcuts = tessel::app::shortcutList().size();
        ConsoleCapture console;
        sendToTessel(c.selector, c.atoms);
        EXPECT_TRUE(console.mentions(c.text)) << c.selector;
        EXPECT_EQ(videoEngines().size(), engines);
        EXPECT_EQ(tessel::app::shortcutList().size(), shortcuts);
    }
}

TEST(AppMessages, AShortcutWithoutItsMessageIsNoErrorAndRecordsNothing) {
    // Covers both short forms: no atoms, and one atom with nothing after it. The printed size, 0
    // or 1, tells which of them failed.
    for (std::vector<t_atom> atoms : {std::vector<t_atom>{}, std::vector<t_atom>{symAtom("k")}}) {
        size_t shortcuts = tessel::app::shortcutList().size();
        ConsoleCapture console;
        sendToTessel("shortcut", atoms);
        EXPECT_TRUE(console.texts().empty()) << atoms.size();
        EXPECT_EQ(tessel::app::shortcutList().size(), shortcuts);
    }
}

TEST(AppMessages, HelpRequestsPostOnlyAfterTheCurrentEvent) {
    ConsoleCapture console;
    sendToTessel("openhelp", {symAtom("metro")});
    // This has to be checked before the queue is serviced, since it is what shows that the handler
    // put the work off instead of posting straight away.
    EXPECT_FALSE(console.mentions("no help file found for metro"));
    // The number of queue passes needed isn't fixed by the test. The loop stops at the first pass
    // that brings the text and gives up after 20, so a lost request fails instead of hanging.
    for (int i = 0; i < 20 && !console.mentions("no help file found for metro"); ++i) sched_queue_service();
    EXPECT_TRUE(console.mentions("no help file found for metro"));
}

// The purge test runs nothing: no clock or deferred call of a freed object
// runs, even once the clocks' times have passed, though the clocks live on.
class SchedulePurge : public tessel::test::TakeoverFixture {};

TEST_F(SchedulePurge, NoClockOrCallOfAFreedObjectRunsWhenItsTimeComes) {
    // The base is static and grows by 1e7 on each run, so repeating the test in one process never
    // turns the clock back. The first run starts at 6e7, and its last tick, at 6.4e7, lies well
    // before the next run's start at 7e7.
    static double base = 5e7;
    base += 1e7;
    tick(base);
    ConsoleCapture console;
    sendToTessel("testschedulepurge");
    // The queue gets its turns before time moves on, so a deferred call that survived its object
    // would show up here, apart from the clocks.
    for (int i = 0; i < 5; ++i) sched_queue_service();
    // Seven ticks, from base + 1e6 to base + 4e6 in steps of 5e5. The queue is serviced after each
    // one, because a clock may defer its work and would otherwise go unnoticed.
    for (double t = base + 1e6; t <= base + 4e6; t += 5e5) {
        tick(t);
        sched_queue_service();
    }
    EXPECT_FALSE(console.mentions("testschedulepurge")) << "a purged clock or call ran";
}

TEST(AppMessages, ShortcutsJoinTheirWordsWithBlanks) {
    // The first atom is skipped, the second is the key, and the rest become the text. Here 72 is
    // the key, and "tessel", "open" and the number 3 join to "tessel open 3", the number being
    // written out as a word.
    sendToTessel("shortcut", {symAtom("ignored"), longAtom(72), symAtom("tessel"), symAtom("open"), longAtom(3)});
    ASSERT_FALSE(tessel::app::shortcutList().empty());
    // A new shortcut goes to the end of the list, so back() finds it whatever earlier tests have
    // recorded.
    const auto &last = tessel::app::shortcutList().back();
    EXPECT_EQ(atom_getlong(&last.key), 72);
    EXPECT_STREQ(last.text->s_name, "tessel open 3");
}

TEST(AppMessages, ARelaunchWithoutTheRelaunchProgramLeavesTheProgramRunning) {
    bool started = false;
    // The starter below captures nothing, so it can reach the local variable only through a
    // pointer with static storage. The pointer is set anew on each run because the local has a new
    // life each time.
    static bool *flag;
    flag = &started;
    tessel::app::setRelaunchStarter([](const std::string &, const std::vector<std::string> &) {
        *flag = true;
        return 1;
    });
    tessel::test::DebugOutputCapture debug;
    sendToTessel("relaunchtessel");
    // The search for the program has to fail before the starter is called, and the quitting flag
    // must still be 0: a relaunch that can't start anything must not end the running program.
    EXPECT_FALSE(started);
    EXPECT_NE(debug.take().find("could not find relaunch.exe"), std::string::npos);
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("quitting")), 0);
    // The starter writes through a pointer to a local of this test, so it must be taken out before
    // the test returns.
    tessel::app::setRelaunchStarter(nullptr);
}

// A stand-in tour guide: it records the tour it was made with when banged.
struct Tour {
    // The object header has to come first, since the object system handles a Tour through a
    // pointer to its header.
    t_object ob;
    t_symbol *name;
};
// Stays null until the tour test makes the class, which lets that test first try both messages
// while no such class exists.
t_class *tourClass = nullptr;
std::vector<std::string> toursShown;
// Constructor for a class that takes a list of any length. The first atom becomes the name, and an
// empty symbol stands in when there is none, so tourBang can read the name without a check.
void *tourNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *t = static_cast<Tour *>(object_alloc(tourClass));
    t->name = argc > 0 ? atom_getsym(argv) : gensym("");
    return t;
}
// The name is copied out before the object frees itself, so whoever sends the bang must not touch
// the object afterwards.
void tourBang(Tour *t) {
    toursShown.push_back(t->name->s_name);
    object_free(t);
}

TEST(AppMessages, TheTourNeedsItsPreferenceOrTheForcingMessage) {
    // Without the tour's class neither message makes anything, nor posts.
    preferences_setchar("startuptour", 0);
    ConsoleCapture console;
    sendToTessel("startuptour");
    sendToTessel("forcestartuptour");
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    // A class is registered once per process, so a repeated run reuses the one already made.
    if (!tourClass) {
        tourClass = class_new("tourguide", reinterpret_cast<method>(tourNew), nullptr, int32_t(sizeof(Tour)), nullptr,
                              ATOMTYPE_GIMME, 0);
        class_addmethod(tourClass, reinterpret_cast<method>(tourBang), "bang", 0);
        class_register(gensym("box"), tourClass);
    }
    toursShown.clear();
    sendToTessel("startuptour");
    // With the preference at 0 the plain message makes no tour even though the class now exists,
    // so it is the preference that holds it back.
    EXPECT_TRUE(toursShown.empty());
    sendToTessel("forcestartuptour");
    preferences_setchar("startuptour", 1);
    sendToTessel("startuptour");
    // One entry comes from the forcing message, sent while the preference was 0, and one from the
    // plain message after it was set to 1. Both must ask for the same tour file.
    EXPECT_EQ(toursShown, (std::vector<std::string>{"tessel_startuptour.tesseltour", "tessel_startuptour.tesseltour"}));
}

// Windows of a stand-in window class, titled or not.
struct TitledWindow {
    t_object ob;
    t_symbol *title;
    char listwindow, visible;
};
// The class is built on the first call and kept for the life of the process, so both window tests
// share it and the name is registered only once.
t_class *titledClass() {
    static t_class *c = [] {
        t_class *k = class_new("appmsg_titled_window", nullptr, nullptr, int32_t(sizeof(TitledWindow)), nullptr, 0);
        // Ties the attribute "title" to the struct's field, so code that knows only the
        // attribute's name can read the title. The field is set directly by the tests.
        class_addattr(k, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(TitledWindow, title))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}
struct UntitledWindow {
    t_object ob;
};
// Made like the titled class but without a "title" attribute, so that asking such a window for its
// title finds nothing.
t_class *untitledClass() {
    static t_class *c = [] {
        t_class *k = class_new("appmsg_untitled_window", nullptr, nullptr, int32_t(sizeof(UntitledWindow)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(AppMessages, WindowItemsSortByTitleWithUntitledOnesAsUntitled) {
    auto titled = [](const char *t) {
        auto *w = static_cast<TitledWindow *>(object_alloc(titledClass()));
        w->title = gensym(t);
        return &w->ob;
    };
    t_object *b = titled("b"), *a = titled("a"), *u = static_cast<t_object *>(object_alloc(untitledClass()));
    std::vector<t_object *> windows = {b, a, u};
    // windowitem_compare gives a negative, zero or positive answer, while std::sort wants "comes
    // before", hence the test against 0.
    std::sort(windows.begin(), windows.end(),
              [](t_object *x, t_object *y) { return tessel::app::windowitem_compare(x, y) < 0; });
    // The window without a title still gets a place in the order, ahead of "a", so b, a, u becomes
    // u, a, b.
    EXPECT_EQ(windows, (std::vector<t_object *>{u, a, b}));
    EXPECT_EQ(tessel::app::windowitem_compare(a, a), 0);
    // Compared as unsigned bytes: a title beginning with a byte above 127
    // comes after plain letters.
    t_object *accented = titled("\xc3\xa9t\xc3\xa9");
    // The accented title starts with byte 0xc3, which is 195 unsigned and so comes after "b" at
    // 98. Read as a signed char it would be -61 and sort first.
    EXPECT_EQ(tessel::app::windowitem_compare(b, accented), -1);
    for (t_object *w : {a, b, u, accented}) object_free(w);
}

TEST(AppMessages, WindowItemsHoldTheirWindowAndSortByItsTitle) {
    auto titled = [](const char *t) {
        auto *w = static_cast<TitledWindow *>(object_alloc(titledClass()));
        w->title = gensym(t);
        return &w->ob;
    };
    t_object *b = titled("b"), *a = titled("a");
    t_object *ib = tessel::app::windowitem_new(b, nullptr), *ia = tessel::app::windowitem_new(a, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(object_classname(ib), gensym("windowitem"));
    EXPECT_EQ(tessel::app::windowitem_window(ib), b);
    // The comparison that took bare windows in the test before is given items here and has to
    // reach the titles through the windows they hold. The answers are exactly -1 and 1, not just
    // their signs.
    EXPECT_EQ(tessel::app::windowitem_compare(ia, ib), -1);
    EXPECT_EQ(tessel::app::windowitem_compare(ib, ia), 1);
    // Items are freed before the windows they point to, so no item is left holding a freed window.
    for (t_object *o : {ia, ib, a, b}) object_free(o);
}

TEST(SupportMessages, ResetThenCounterShowsFourZeros) {
    // Two different pools and two different fields are made nonzero first, so the zeros printed
    // later can only be the work of "reset".
    tessel::app::poolCounters(0).got = 5;
    tessel::app::poolCounters(1).freed = 2;
    sendToTessel("reset");
    ConsoleCapture console;
    sendToTessel("counter");
    EXPECT_TRUE(console.contains("s_util_heap_max_mem: gb 0, fb 0"));
    EXPECT_TRUE(console.contains("s_util_heap_max_16mem: gb 0, fb 0"));
}

// Other code reads the support information by its name at any time: it
// holds its first keys from the moment it is made.
TEST(SupportMessages, TheSupportInformationHoldsThePlatformFromTheStart) {
    // A dictionary made directly shows the starting state alone. The bound one may have gained
    // entries during the run, which is why the exact count of four is checked only on this one.
    t_dictionary *fresh = tessel::app::supportInformationNew();
    ASSERT_NE(fresh, nullptr);
    for (const char *key : {"version", "platform", "arch", "osversion"})
        EXPECT_TRUE(dictionary_hasentry(fresh, gensym(key))) << key;
    t_symbol *platform = nullptr;
    EXPECT_EQ(dictionary_getsym(fresh, gensym("platform"), &platform), KERNEL_ERR_NONE);
    EXPECT_EQ(platform, gensym("linux"));
    EXPECT_EQ(dictionary_getentrycount(fresh), 4);
    // The fresh dictionary belongs to the test and is freed here. The one found through the
    // symbol's s_thing is shared, so it is only read.
    object_free(fresh);
    auto *bound = reinterpret_cast<t_dictionary *>(gensym("#tessel:supportinfo")->s_thing);
    ASSERT_NE(bound, nullptr);
    EXPECT_TRUE(dictionary_hasentry(bound, gensym("platform")));
}

TEST(SupportMessages, TheSupportInformationHoldsTheStateOfTheRun) {
    std::string text;
    ASSERT_EQ(tessel::app::supportInformationText(&text), KERNEL_ERR_NONE);
    // Only the platform is checked with its value, in the exact spacing of the written text. The
    // other entries vary with the machine or the settings, so finding their keys is enough.
    for (const char *key : {"\"version\"", "\"platform\" : \"linux\"", "\"arch\"", "\"osversion\"",
                            "\"eventinterval\"", "\"overdrive\"", "\"mixerparallel\"", "\"mixercrossfade\"",
                            "\"mixerlatency\"", "\"mixerramptime\"", "\"videoengine\"", "\"packages\""})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

// The console, shown in a view without a window of its own (as a sidebar
// shows it), loses every row to the message.
TEST(SupportMessages, ClearingTheConsoleRemovesItsRows) {
    using namespace tessel::inspector;
    t_postwindow *console = postwindow_get();
    ASSERT_NE(console, nullptr);
    t_object *view = postwindow_imbed(console->patcher, gensym(""));
    ASSERT_NE(view, nullptr);
    post("an entry to clear");
    // Draining turns the posted text into rows. The check that there is at least one row then
    // gives the later zero its meaning.
    postwindow_drain(console);
    EXPECT_GT(tesselviewer_numrows(console->viewer), 0);
    sendToTessel("cleartesselwindow");
    EXPECT_EQ(tesselviewer_numrows(console->viewer), 0);
    // The viewer and the data view beneath it each report a row count, and both must fall to zero,
    // or one would go on showing rows the other had dropped.
    EXPECT_EQ(jdataview_getnumrows(tesselviewer_dataview(console->viewer)), 0);
    object_free(view);
}

TEST(SupportMessages, AConversionWhoseFolderDialogIsCancelledDoesNothing) {
    ConsoleCapture console;
    sendToTessel("tesselpat_to_tesselsnip");
    sendToTessel("testdialog", {symAtom("Title"), symAtom("text")});
    EXPECT_TRUE(console.contains("result is 0"));
    // The single text is the result of "testdialog", so the cancelled conversion posted nothing,
    // neither an error nor a report.
    EXPECT_EQ(console.texts().size(), 1u);
}

} // namespace

namespace {

// The dialog answer is a plain function with no state of its own, so the folder it hands back is
// kept here and must be set before the message is sent.
std::string chosenSource;
// Returning true means that a folder was chosen; the answer is the same however often the dialog
// opens.
bool chooseSource(const tessel::files::DialogRequest &, std::string &chosen) {
    chosen = chosenSource;
    return true;
}


TEST(SupportMessages, AFolderOfPatchersBecomesSnippetsInANewDesktopFolderEachTime) {
    namespace fs = std::filesystem;
    tessel::test::TempFolder home("tessel-snippets-home");
    fs::create_directories(home.file(".config"));
    fs::create_directories(home.file("Desktop"));
    fs::create_directories(home.file("patchers/more"));
    const char *patcher = R"({"patcher": {"boxes": [], "lines": []}})";
    home.write("patchers/one.tesselpat", patcher);
    home.write("patchers/more/two.tesselpat", patcher);
    home.write("patchers/notes.txt", "not a patcher");
    // With HOME pointing at the temporary folder, the desktop that the conversion writes to is the
    // one made above and not the user's own.
    ScopedEnv scopedHome("HOME", home.path());
    ScopedEnv scopedConfig("XDG_CONFIG_HOME", home.file(".config"));
    chosenSource = home.file("patchers");
    {
        tessel::test::DialogAnswers answers(chooseSource);
        sendToTessel("tesselpat_to_tesselsnip");
        // The second run finds "Converted Snippets" already there and must take "Converted
        // Snippets 1" instead of writing over the first result.
        sendToTessel("tesselpat_to_tesselsnip");
    }
    EXPECT_TRUE(fs::exists(home.file("Desktop/Converted Snippets/one.tesselsnip")));
    // The subfolder "more" is kept in the output, so files of the same name in different folders
    // don't collide.
    EXPECT_TRUE(fs::exists(home.file("Desktop/Converted Snippets/more/two.tesselsnip")));
    EXPECT_FALSE(fs::exists(home.file("Desktop/Converted Snippets/notes.tesselsnip")));
    EXPECT_TRUE(fs::exists(home.file("Desktop/Converted Snippets 1/one.tesselsnip")));
    EXPECT_NE(home.read("Desktop/Converted Snippets/one.tesselsnip").find("\"patcher\""), std::string::npos);
}

} // namespace

namespace {

// A source folder that holds the desktop, or a link back to itself, is
// converted once: the walk never enters the folder it writes to, nor a
// folder it has already walked.
TEST(SupportMessages, AConversionNeverWalksIntoItsOwnOutputOrAroundALinkLoop) {
    namespace fs = std::filesystem;
    tessel::test::TempFolder home("tessel-snippets-loop");
    fs::create_directories(home.file(".config"));
    fs::create_directories(home.file("Desktop"));
    fs::create_directories(home.file("patchers"));
    home.write("patchers/one.tesselpat", R"({"patcher": {"boxes": [], "lines": []}})");
    // Both links lie inside the folder they point to, so the walk has already entered that folder
    // when it meets them. Followed blindly, again/again/again would never end.
    fs::create_directory_symlink(home.file("patchers"), home.file("patchers/again"));
    fs::create_directory_symlink(home.file("patchers"), home.file("patchers/twice"));
    ScopedEnv scopedHome("HOME", home.path());
    ScopedEnv scopedConfig("XDG_CONFIG_HOME", home.file(".config"));
    // The whole home folder is the source, so the output folder on its desktop lies inside the
    // tree being walked, and output paths gain a leading "patchers/".
    chosenSource = home.path();
    {
        tessel::test::DialogAnswers answers(chooseSource);
        sendToTessel("tesselpat_to_tesselsnip");
    }
    const std::string out = "Desktop/Converted Snippets/";
    EXPECT_TRUE(fs::exists(home.file((out + "patchers/one.tesselsnip").c_str())));
    // Had the walk entered its own output, a copy of that folder would appear nested within itself
    // at this path.
    EXPECT_FALSE(fs::exists(home.file((out + "Desktop/Converted Snippets").c_str())));
    EXPECT_FALSE(fs::exists(home.file((out + "patchers/again").c_str())));
    EXPECT_FALSE(fs::exists(home.file((out + "patchers/twice").c_str())));
}

} // namespace
