/*
 * Checks the application's preferences as attributes of one global object and as a JSON file in
 * the configuration folder. Tests that touch the file put a private folder in place first, write
 * or save a file there, then compare attribute values, file bytes, console messages and watcher
 * events. The attributes, the event list and the watcher last for the whole process, so tests
 * clear the events before they count and put changed values back. Changes to a saved preference
 * are written later from the queue, which the tests run by hand; preferences_save writes at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/preferences_internal.h"
#include "app/tessel_object.h"
#include "inspector/console/postwindow.h"
#include "kernel/allocation_failure.h"
#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "prefs_environment.h"
#include "support/console_capture.h"
#include "tessel/app/app_commands.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace fs = std::filesystem;
using namespace tessel::app;

namespace {

using tessel::test::tesselOb;

// Reads in binary mode, so carriage returns survive and tests can compare bytes. A file that can't
// be opened gives an empty string.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Makes the parent folders first, since a stream can't create them, and replaces what the file
// held. The temporary stream is closed at the end of the statement, so a read that follows sees
// all the bytes.
void writeFile(const std::string &path, const std::string &bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives -1 when the attribute has no such attribute of its own, which keeps "not there" apart from
// a stored 0. An option defined with PREFERENCE_NOSAVE, for example, gives -1 for "save".
t_atom_long attrAttr(const char *name, const char *attrattr) {
    t_object *a = object_attr_attr_get(tesselOb(), gensym(name), gensym(attrattr));
    return a ? object_attr_getlong(object_attr_get(tesselOb(), gensym(name)), gensym(attrattr)) : -1;
}
// Null when either the attribute or its own attribute is missing. Symbols are unique per string,
// so callers compare the result with gensym by pointer.
t_symbol *attrAttrSym(const char *name, const char *attrattr) {
    t_object *attr = object_attr_get(tesselOb(), gensym(name));
    return attr && object_attr_get(attr, gensym(attrattr)) ? object_attr_getsym(attr, gensym(attrattr)) : nullptr;
}

// Counts the watcher events of the preference file.
std::vector<int32_t> events;
// The tests expect event 1 after a read of the preference file and event 2 after a write.
void recordEvent(int32_t event, t_pathid) { events.push_back(event); }
// Adds the recording watcher once for the whole binary.
void watchEvents() {
    // A static is initialised once, so a second call adds no second recorder, which would double
    // each event. The recorder stays on for later tests too, hence the events.clear() before each
    // count.
    static bool added = [] {
        preferences_addwatcher(recordEvent);
        return true;
    }();
    (void)added;
}

// Services the queue by hand, so a test decides when a deferred write takes place and can look at
// the state just before it.
void runQueue() {
    for (int i = 0; i < 5; ++i) sched_queue_service();
}

TEST(Preferences, TheApplicationsPreferencesAreDefinedSavedAndShownAsListed) {
    const char *all[] = {"export_dpi", "overdrive", "autofixwidth", "segpatchcords", "assistance",
                         "autoconnectusesmouseposition", "patchingmechanics", "tesselatstartup",
                         "filebrowseratstartup", "helpinlockedpatchers", "autoboxedit_patching",
                         "selecttextonclick_patching", "probeenable", "disableschedstop", "startuptour",
                         "nativetextrendering", "maxcharheightforsubpixelantialiasing", "quitonlastwindowclosed",
                         "disablewindowanimation", "refreshrate", "autocompletionspace", "setinterval",
                         "seteventinterval", "setslop", "setpollthrottle", "setqueuethrottle", "setsysqelemthrottle",
                         "setmixergbitmode", "setmixerlatency", "setmixerramptime", "setmixerparallel",
                         "defaultprojectsfolder", "defaultt4ldevicesfolder", "setscrollbarmode",
                         "imprint_setdefaults", "tesselurlproxyname", "checkforupdates", "restorewindows",
                         "crashrecovery", "videoengine", "wiggletime", "default_template", "showpatcherstyle",
                         "prioritizepatchlines", "savesingletons"};
    // The array takes its size from its initialiser, so this catches a name added to or dropped
    // from the list above.
    ASSERT_EQ(std::size(all), 45u);
    for (const char *name : all) EXPECT_EQ(attrAttr(name, "save"), 1) << name;
    struct Case {
        const char *name;
        bool invisible;
        const char *label;
        const char *category;
        const char *style;
        bool basic;
    } cases[] = {
        {"overdrive", false, "Overdrive", "Scheduler", "onoff", false},
        {"autofixwidth", true, "Auto Fix Width", "Patching", "onoff", false},
        {"tesselatstartup", true, "Tessel Window at Startup", "Windows", "onoff", false},
        {"nativetextrendering", true, "Native Text Rendering", "Font", "onoff", false},
        {"imprint_setdefaults", false, "Import Patches Using Default Values", "Files and Folders", "onoff", false},
        {"setmixergbitmode", false, "Enable Mixer Crossfade (Adds Latency)", "Mixer", "enumindex", true},
        {"default_template", false, "Default Patcher Template", "Files and Folders", "enum", true},
        {"export_dpi", false, "Export Image Resolution (DPI)", "Interface", "enum", false},
    };
    for (const Case &c : cases) {
        // Comparing with 1 turns both 0 and -1 into false: a preference that has no "invisible"
        // mark counts as shown, as one marked 0 does. The "basic" check below works alike.
        EXPECT_EQ(attrAttr(c.name, "invisible") == 1, c.invisible) << c.name;
        EXPECT_EQ(attrAttrSym(c.name, "label"), gensym(c.label)) << c.name;
        EXPECT_EQ(attrAttrSym(c.name, "category"), gensym(c.category)) << c.name;
        EXPECT_EQ(attrAttrSym(c.name, "style"), gensym(c.style)) << c.name;
        EXPECT_EQ(attrAttr(c.name, "basic") == 1, c.basic) << c.name;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The call allocates the atom array and the caller frees it. The values are counted from 0, so
    // the third and last is at av + 2.
    ASSERT_EQ(object_attr_attr_getvalueof(tesselOb(), gensym("setscrollbarmode"), gensym("enumvals"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getsym(av + 2), gensym("System Default"));
    sysmem_freeptr(av);
}

TEST(Preferences, DefaultsAndValuesLiveWhereTheyBelong) {
    EXPECT_EQ(preferences_getlong("export_dpi"), 96);
    EXPECT_EQ(preferences_getlong("wiggletime"), 350);
    EXPECT_EQ(preferences_getsym("videoengine"), gensym("viviru"));
    EXPECT_EQ(preferences_getsym("crashrecovery"), gensym("Ask"));
    EXPECT_EQ(preferences_getsym("default_template"), gensym("")); // "<none>" records nothing
    EXPECT_EQ(preferences_getchar("assistance"), 1);
    EXPECT_EQ(preferences_getchar("disablewindowanimation"), 0); // undecided reads as a current system
    // An unknown name is no error: the numeric getter gives 0 and the symbol getter null, which
    // differs from the empty symbol of a preference that records nothing.
    EXPECT_EQ(preferences_getchar("no_such_preference"), 0);
    EXPECT_EQ(preferences_getsym("no_such_preference"), nullptr);
    // The mixer preferences stand for attributes of tessel.
    preferences_setlong("setmixergbitmode", 2);
    // The value is read from the attribute without the "set" prefix, which shows that the
    // preference passes it on and does not just keep a copy.
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("mixergbitmode")), 2);
    preferences_setlong("setmixergbitmode", 0);
    // "Never" tells the editing history not to recover.
    preferences_setsym("crashrecovery", gensym("Never"));
    EXPECT_TRUE(crashRecoveryNever());
    // Put back, because the setting is process-wide and would reach the tests that follow.
    preferences_setsym("crashrecovery", gensym("Ask"));
    EXPECT_FALSE(crashRecoveryNever());
    // Native text rendering is the drawing layer's switch.
    preferences_setchar("nativetextrendering", 1);
    // The two switches run opposite ways: with native rendering at 1 the drawing layer reports 0
    // for antialiasing on a transparent background, and with 0 it reports 1.
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 0);
    EXPECT_EQ(preferences_getchar("nativetextrendering"), 1);
    preferences_setchar("nativetextrendering", 0);
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
}

TEST(Preferences, SchedulerSettingsAreClampedOrLeftAsTheyWere) {
    // The rows run in order and build on each other, so they can't be sorted or shuffled. A
    // refused value leaves what the row before it stored: setslop takes 12.5, then -1 reads back
    // as 12.5. Others are clamped instead: seteventinterval turns 0 and -5 into 1, and setinterval
    // raises 0.5 to 1.
    struct Case {
        const char *name;
        double set;
        double expected; // what reading it back gives
    } cases[] = {
        {"setinterval", 0.5, 1.0}, {"setinterval", 2.0, 2.0}, {"setinterval", 1.0, 1.0},
        {"seteventinterval", 0, 1}, {"seteventinterval", -5, 1}, {"seteventinterval", 4, 4},
        {"seteventinterval", 2, 2}, {"setslop", 12.5, 12.5}, {"setslop", -1, 12.5},
        {"setslop", 25, 25},       {"setpollthrottle", 7, 7}, {"setpollthrottle", -1, 7},
        {"setpollthrottle", 30, 30}, {"setqueuethrottle", 3, 3}, {"setqueuethrottle", -1, 3},
        {"setqueuethrottle", 10, 10}, {"setsysqelemthrottle", 5, 5}, {"setsysqelemthrottle", -1, 5},
        {"setsysqelemthrottle", 1000, 1000},
        // A throttle of no count would stop its queue for good (a queue
        // throttle of 0 and the application can no longer quit).
        {"setpollthrottle", 0, 30}, {"setqueuethrottle", 0, 10}, {"setqueuethrottle", -7, 10},
        {"setqueuethrottle", 4294967296.0, 10}, {"setsysqelemthrottle", 0, 1000}, {"setsysqelemthrottle", -2, 1000},
    };
    for (const Case &c : cases) {
        t_atom a;
        // A float atom carries whole and fractional settings alike through one loop. It also holds
        // 4294967296, which is 2 to the power 32 and would become 0 if cut to 32 bits; the
        // expected 10 shows that it is refused and not cut.
        atom_setfloat(&a, c.set);
        preferences_setatoms(c.name, 1, &a);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(preferences_getatoms(c.name, &ac, &av), 0) << c.name;
        ASSERT_EQ(ac, 1);
        EXPECT_DOUBLE_EQ(atom_getfloat(av), c.expected) << c.name << " " << c.set;
        sysmem_freeptr(av);
    }
    // The last seteventinterval row set 2, and the attribute without the prefix must hold the
    // same.
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("eventinterval")), 2);
}

// The storage behind the option defined below: the preference writes straight into this byte. It
// has static lifetime because the definition stays on the global object after the test ends.
uint8_t testByte = 0;
std::vector<t_atom_long> notified;
// Keeps each value it is told, so the test can check both how often it was called and with what.
void testNotifier(t_object *, t_atom_long v) { notified.push_back(v); }

TEST(Preferences, OnOffValuesAreOneByteAndTellTheirNotifier) {
    t_object *attr = preferences_defineoption("tessel_test_onoff", "Test", "Testing", &testByte,
                                              reinterpret_cast<method>(testNotifier), PREFERENCE_NOSAVE);
    ASSERT_NE(attr, nullptr);
    // -1 and not 0: an option defined as not saved has no "save" mark at all.
    EXPECT_EQ(attrAttr("tessel_test_onoff", "save"), -1);
    struct Case {
        // Only the low eight bits are kept: 300 is 256 + 44 and is stored as 44, and -1 is stored
        // as 255.
        t_atom_long set;
        uint8_t byte;
    } cases[] = {{1, 1}, {300, 44}, {0, 0}, {255, 255}, {-1, 255}};
    for (const Case &c : cases) {
        notified.clear();
        preferences_setlong("tessel_test_onoff", int32_t(c.set));
        EXPECT_EQ(testByte, c.byte) << c.set;
        // One call per set, even when the byte does not change: the last two rows both store 255
        // and each is told.
        ASSERT_EQ(notified.size(), 1u);
        // The notifier gets the byte as a signed number while the getter reads it unsigned. After
        // 255 is set, the notifier sees -1 and preferences_getlong gives 255; for 44 the two
        // agree.
        EXPECT_EQ(notified[0], t_atom_long(int8_t(c.byte)));
        EXPECT_EQ(preferences_getlong("tessel_test_onoff"), c.byte);
    }
    // No atom at all stores 0.
    preferences_setatoms("tessel_test_onoff", 0, nullptr);
    EXPECT_EQ(testByte, 0);
}

TEST(Preferences, UiFontNamesFollowTheFlagsThatAreExactlyOne) {
    // A flag counts only when it equals 1, not whenever it is nonzero. So bold 2 with italic 1
    // gives "Lato Italic", and bold 1 with italic 2 gives "Lato Heavy".
    struct Case {
        int32_t bold, italic;
        const char *name;
    } cases[] = {{0, 0, "Lato Regular"}, {1, 0, "Lato Heavy"}, {0, 1, "Lato Italic"},
                 {1, 1, "Lato Heavy Italic"}, {2, 1, "Lato Italic"}, {1, 2, "Lato Heavy"}};
    for (const Case &c : cases) EXPECT_EQ(preferences_uifontname_styled(c.bold, c.italic), gensym(c.name));
    EXPECT_EQ(preferences_uifontname(), gensym("Lato Regular"));
}

TEST(PreferenceFile, UnknownKeysAreCarriedToTheNextWriteAndSkippedKeysAreDropped) {
    watchEvents();
    tessel::test::PrivateConfigFolder config;
    std::string file = config.prefs() + "/tesselpreferences.tesselpref";
    // Four kinds of key in one file: one that nothing defines, a defined preference, one that is
    // skipped, and a font name that is looked up by key.
    writeFile(file, R"({"preferences": {"tessel_test_mystery": [1, "two", 3.5], "wiggletime": 500,)"
                    R"( "politeautocompletion": 1, "fallback_fontname": "Comic"}})");
    events.clear();
    preferences_read();
    EXPECT_EQ(events, std::vector<int32_t>{1});
    EXPECT_EQ(preferences_getlong("wiggletime"), 500);
    // An unknown key becomes an attribute of the application object, hidden from the user but
    // marked as saved. That mark is what takes it into the next write.
    EXPECT_EQ(attrAttr("tessel_test_mystery", "invisible"), 1);
    EXPECT_EQ(attrAttr("tessel_test_mystery", "save"), 1);
    // A skipped key gets no such placeholder, so the save below has nothing to write for it.
    EXPECT_EQ(object_attr_get(tesselOb(), gensym("politeautocompletion")), nullptr);
    t_atom a;
    ASSERT_EQ(preferences_getatomforkey("fallback_fontname", &a), 0);
    EXPECT_EQ(atom_getsym(&a), gensym("Comic")); // the file's value, as a symbol
    preferences_setlong("wiggletime", 600);
    ASSERT_EQ(preferences_getatomforkey("wiggletime", &a), 0);
    EXPECT_EQ(atom_getlong(&a), 500); // what the file held, not the current value
    events.clear();
    preferences_save();
    EXPECT_EQ(events, std::vector<int32_t>{2});
    std::string text = readFile(file);
    // The writer's exact spacing is part of the check, as is the mixed list: a whole number, a
    // string and a fraction come back in their order and types.
    EXPECT_NE(text.find("\"tessel_test_mystery\" : [ 1, \"two\", 3.5 ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"wiggletime\" : 600"), std::string::npos);
    EXPECT_EQ(text.find("politeautocompletion"), std::string::npos);
    // The file must have line ends of carriage return and line feed.
    EXPECT_EQ(text.find("\n", 0) != std::string::npos && text.find("\r\n") != std::string::npos, true);
    EXPECT_EQ(text.find("default_fontname"), std::string::npos); // nothing defines it: not saved
    // The private folder goes away with the test but the attribute does not, so the default is put
    // back by hand.
    preferences_setlong("wiggletime", 350);
}

TEST(PreferenceFile, OnlySavedPreferencesAreSetFromTheFile) {
    tessel::test::PrivateConfigFolder config;
    std::string file = config.prefs() + "/tesselpreferences.tesselpref";
    // Taken before the read, since the file tries to replace it with a dictionary.
    t_object *active = tessel_get_activewindow();
    // The first three name state of the running application and not saved preferences, so the read
    // must pass over them. The wiggletime entry proves that the file was read at all; without it,
    // a read that did nothing would pass the checks before it.
    writeFile(file, R"({"preferences": {"activewindow": {"b": 2}, "quitting": 1, "isruntime": 1, "wiggletime": 450}})");
    preferences_read();
    EXPECT_EQ(tessel_get_activewindow(), active);
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("quitting")), 0);
    EXPECT_EQ(preferences_getlong("wiggletime"), 450) << "a saved preference is still read";
    preferences_setlong("wiggletime", 350);
}

TEST(PreferenceFile, MembersAreWrittenInOneOrder) {
    tessel::test::PrivateConfigFolder config;
    preferences_save();
    t_dictionary *d = nullptr;
    ASSERT_EQ(preferences_readdictionary("tesselpreferences.tesselpref", &d), 0);
    t_object *inner = nullptr;
    // The inner dictionary belongs to the outer one, so only d is freed below.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("preferences"), &inner), 0);
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(reinterpret_cast<t_dictionary *>(inner), &n, &names), 0);
    std::vector<std::string> keys;
    // The names are copied into strings, because the key array is given back before the order is
    // checked.
    for (t_atom_long i = 0; i < n; ++i) keys.push_back(names[i]->s_name);
    dictionary_freekeys(reinterpret_cast<t_dictionary *>(inner), n, names);
    object_free(d);
    // The application's preferences in the order they are defined.
    auto at = [&](const char *k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    const char *defined[] = {"export_dpi", "overdrive", "autofixwidth", "refreshrate", "setinterval",
                             "defaultprojectsfolder", "restorewindows", "crashrecovery", "wiggletime", "savesingletons"};
    // Compares neighbours only, which is enough to fix the order of the whole list. Keys that are
    // not listed here may stand between them. The loop stops one short of the end because each
    // step looks at entry i + 1.
    for (size_t i = 0; i + 1 < std::size(defined); ++i) {
        ASSERT_LT(at(defined[i + 1]), t_atom_long(keys.size())) << defined[i + 1];
        EXPECT_LT(at(defined[i]), at(defined[i + 1])) << defined[i] << " before " << defined[i + 1];
    }
}

int32_t definedSetterCalls = 0;
t_atom_long definedSetterValue = 0;
// Stands in for a preference's own setter: it counts its calls and keeps the value, with -1 for a
// call without atoms. The test can so tell "never called" from "called with nothing".
t_max_err countingSetter(void *, t_object *, t_atom_long argc, t_atom *argv) {
    ++definedSetterCalls;
    definedSetterValue = argc > 0 ? atom_getlong(argv) : -1;
    return 0;
}

TEST(PreferenceFile, ALaterDefinitionTakesThePlaceholdersValueOnce) {
    tessel::test::PrivateConfigFolder config;
    writeFile(config.prefs() + "/tesselpreferences.tesselpref",
              R"({"preferences": {"tessel_test_later": 42, "tessel_test_option": 7}})");
    preferences_read();
    // Before the definition the key is only a hidden placeholder that holds 42.
    EXPECT_EQ(attrAttr("tessel_test_later", "invisible"), 1);
    definedSetterCalls = 0;
    // Defining the name must hand the placeholder's value to the new setter during this very call,
    // because nothing else sets it before the checks.
    preferences_define("tessel_test_later", "long", "Later", nullptr, "Testing", 0, nullptr,
                       reinterpret_cast<method>(countingSetter), 0);
    EXPECT_EQ(definedSetterCalls, 1);
    EXPECT_EQ(definedSetterValue, 42);
    EXPECT_EQ(attrAttr("tessel_test_later", "invisible"), 0); // visible now
    EXPECT_EQ(attrAttrSym("tessel_test_later", "label"), gensym("Later"));
    // An on/off definition leaves a placeholder's value and accessors alone.
    uint8_t byte = 0;
    // The placeholder keeps its own storage, so the getter still gives the file's 7 while the byte
    // offered here stays 0.
    preferences_defineoption("tessel_test_option", "Option", "Testing", &byte, nullptr, 0);
    EXPECT_EQ(preferences_getlong("tessel_test_option"), 7);
    EXPECT_EQ(byte, 0);
}

TEST(PreferenceFile, AnUnusableFileIsReportedKeptAsABackupAndTheDefaultsApply) {
    watchEvents();
    // Four ways to be unusable: JSON that is cut off, valid JSON that is a list and not a
    // dictionary, a dictionary without "preferences", and an empty file.
    struct Case {
        const char *contents;
    } cases[] = {{"{ \"preferences\": { \"wiggletime\": 5"}, {"[1, 2, 3]"}, {"{\"other\": {}}"}, {""}};
    for (const Case &c : cases) {
        tessel::test::PrivateConfigFolder config;
        std::string file = config.prefs() + "/tesselpreferences.tesselpref";
        writeFile(file, c.contents);
        // 123 is neither the default 350 nor the 5 in the cut-off file, so reading 350 afterwards
        // shows that the defaults were applied, not that the old value stayed or a partial one was
        // taken.
        preferences_setlong("wiggletime", 123);
        tessel::test::ConsoleCapture cap;
        events.clear();
        preferences_read();
        EXPECT_EQ(preferences_getlong("wiggletime"), 350) << c.contents;
        // The watchers hear of the read even though it failed, and hear of it once.
        EXPECT_EQ(events, std::vector<int32_t>{1});
        // The backup has to hold the same bytes as the unusable file, so nothing the user had in
        // it is lost.
        EXPECT_EQ(readFile(file + ".bak"), c.contents);
        EXPECT_TRUE(cap.mentions("tesselpreferences.tesselpref could not be read")) << c.contents;
        // The next write replaces the unusable file with a whole one.
        preferences_save();
        EXPECT_EQ(readFile(file).rfind("{", 0), 0u);
        // Saving must not touch the backup, which by now is the only copy of the old contents.
        EXPECT_EQ(readFile(file + ".bak"), c.contents);
    }
}

TEST(PreferenceFile, AMissingFileIsNoErrorAndLeavesNoBackup) {
    tessel::test::PrivateConfigFolder config;
    // Moved off the default first, so the 350 below can only come from the read applying the
    // defaults.
    preferences_setlong("wiggletime", 123);
    tessel::test::ConsoleCapture cap;
    preferences_read();
    EXPECT_EQ(preferences_getlong("wiggletime"), 350);
    // A first start has no file yet, so the console stays quiet.
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(config.prefs() + "/tesselpreferences.tesselpref.bak"));
}

// A read that runs out of memory at any of its allocations says so and
// keeps the file as it is: neither taken for missing nor for unusable, and
// not written over with the defaults it had to fall back on.
TEST(PreferenceFile, AReadThatRunsOutOfMemoryIsReportedAndKeepsTheFile) {
    using tessel::kernel::FailureMode;
    tessel::test::PrivateConfigFolder config;
    std::string file = config.prefs() + "/tesselpreferences.tesselpref";
    // Kept in a variable so that the file can be compared with it byte for byte after each failed
    // read.
    const std::string contents = "{\r\n\t\"preferences\" : \t{\r\n\t\t\"wiggletime\" : 500\r\n\t}\r\n\r\n}\r\n";
    writeFile(file, contents);
    // This first pass refuses nothing and only counts. The count is the upper bound of the loop
    // below, which refuses the allocations one at a time.
    tessel::kernel::watchAllocations(FailureMode::None, 0);
    preferences_read();
    const uint64_t count = tessel::kernel::allocationsCounted();
    tessel::kernel::stopWatchingAllocations();
    // With the file's 500 in place after a whole read, 500 can serve below as the sign of success.
    // A read that fails falls back on the default, 350.
    ASSERT_EQ(preferences_getlong("wiggletime"), 500);
    int refused = 0;
    for (uint64_t point = 1; point <= count; ++point) {
        tessel::test::ConsoleCapture cap;
        // Refuses just the allocation with this number and lets the others through, so each pass
        // fails at another point of the read.
        tessel::kernel::watchAllocations(FailureMode::Once, point);
        preferences_read();
        tessel::kernel::stopWatchingAllocations();
        // Some allocations can be refused without harm to the result, and such a pass has nothing
        // more to check.
        if (preferences_getlong("wiggletime") == 500) continue; // read whole
        ++refused;
        EXPECT_TRUE(cap.mentions("tesselpreferences.tesselpref could not be read, out of memory")) << point;
        EXPECT_FALSE(cap.mentions("kept as tesselpreferences.tesselpref.bak")) << point;
        // The attributes hold defaults at this point. A save that went through would replace the
        // user's 500 with 350, so it must leave the file as it is.
        preferences_save();
        EXPECT_EQ(readFile(file), contents) << point;
        EXPECT_FALSE(fs::exists(file + ".bak")) << point;
    }
    // Without this the test could pass with each loop pass skipped, and the checks above would
    // never have run.
    EXPECT_GT(refused, 0);
    // A read that succeeds lets the file be written again.
    preferences_read();
    preferences_setlong("wiggletime", 350);
    preferences_save();
    EXPECT_NE(readFile(file).find("\"wiggletime\" : 350"), std::string::npos);
}

TEST(PreferenceFile, ABurstOfChangesGivesOneWrite) {
    watchEvents();
    tessel::test::PrivateConfigFolder config;
    preferences_read(); // no file: defaults
    // Earlier changes may still have a write waiting; it is let out here, so that it is not
    // counted as part of the burst.
    runQueue();
    events.clear();
    // Three changes to two preferences, one of them set twice. The single write must hold the last
    // value, 352, and not the 351 that came first.
    preferences_setlong("wiggletime", 351);
    preferences_setlong("export_dpi", 150);
    preferences_setlong("wiggletime", 352);
    EXPECT_TRUE(events.empty()); // nothing written before the queue runs
    runQueue();
    EXPECT_EQ(events, std::vector<int32_t>{2});
    EXPECT_NE(readFile(config.prefs() + "/tesselpreferences.tesselpref").find("\"wiggletime\" : 352"),
              std::string::npos);
    // An attribute that is not saved writes nothing.
    events.clear();
    // The setting goes through the same object, so what keeps it from queueing a write is that it
    // is not a saved attribute.
    object_attr_setlong(tesselOb(), gensym("islib"), 0);
    runQueue();
    EXPECT_TRUE(events.empty());
    preferences_setlong("wiggletime", 350);
    preferences_setlong("export_dpi", 96);
    // The write that the restored values ask for is run while the private folder still exists, so
    // it does not wait for a later test.
    runQueue();
}

TEST(PreferenceFile, AWriteErrorIsReportedAndTheWatchersAreStillTold) {
    watchEvents();
    tessel::test::PrivateConfigFolder config;
    // A folder where the file should be: it cannot be opened as a file.
    fs::create_directories(config.prefs() + "/tesselpreferences.tesselpref");
    tessel::test::ConsoleCapture cap;
    events.clear();
    preferences_save();
    EXPECT_TRUE(cap.mentions("writing tesselpreferences.tesselpref"));
    // Event 2 means that a write was tried, not that it worked: watchers get it after a failure as
    // well.
    EXPECT_EQ(events, std::vector<int32_t>{2});
}

TEST(PreferenceFile, AWriteThatFailsHalfWayKeepsTheOldFile) {
    tessel::test::PrivateConfigFolder config;
    std::string file = config.prefs() + "/tesselpreferences.tesselpref";
    preferences_save();
    std::string before = readFile(file);
    // The whole file must be longer than the limit used below, or the limit would not interrupt
    // the write.
    ASSERT_GT(before.size(), 256u);
    tessel::test::ConsoleCapture cap;
    {
        // The limit holds only within this block, so it is lifted before the file is read and
        // compared.
        tessel::test::FileSizeLimit limit(256);
        preferences_save();
    }
    EXPECT_TRUE(cap.mentions("writing tesselpreferences.tesselpref"));
    EXPECT_EQ(readFile(file), before);
    // No half-written copy is left beside it (the inspector's recent
    // attributes are written with the preference file: they may be there).
    for (const auto &entry : fs::directory_iterator(config.prefs()))
        EXPECT_TRUE(entry.path().filename() == "tesselpreferences.tesselpref" ||
                    entry.path().filename() == "inspector_recent.tesselpref")
            << entry.path();
}

TEST(PreferenceFile, AShorterWriteLeavesNoOldTail) {
    tessel::test::PrivateConfigFolder config;
    std::string file = config.prefs() + "/tesselpreferences.tesselpref";
    // 200004 bytes, far longer than the preferences written over them. If the file were
    // overwritten without being replaced or cut, the word "tail" would still stand at its end.
    writeFile(file, std::string(200000, ' ') + "tail");
    preferences_save();
    std::string text = readFile(file);
    EXPECT_EQ(text.find("tail"), std::string::npos);
    EXPECT_LT(text.size(), 200000u);
    // The last three bytes are the closing brace and one line end, so nothing follows the JSON.
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
}

TEST(PreferenceFile, RunOptionsSetPreferencesThroughTheirAttributes) {
    t_atom m[2];
    atom_setsym(m, gensym("overdrive"));
    atom_setlong(m + 1, 1);
    // An option arrives as a name and a value, and setting it must reach the running scheduler as
    // well as the preference, which is why both are checked.
    typedmess(tesselOb(), gensym("setoption"), 2, m);
    EXPECT_EQ(preferences_getchar("overdrive"), 1);
    EXPECT_TRUE(tessel::kernel::overdrive());
    // The array still holds the value 1, but the count of 1 passes the name alone.
    typedmess(tesselOb(), gensym("setoption"), 1, m); // no value: off
    EXPECT_EQ(preferences_getchar("overdrive"), 0);
    EXPECT_FALSE(tessel::kernel::overdrive());
    // This option goes by another name than the preference it changes, tesselatstartup.
    atom_setsym(m, gensym("tesselwindowvisible"));
    atom_setlong(m + 1, 0);
    typedmess(tesselOb(), gensym("setoption"), 2, m);
    EXPECT_EQ(preferences_getchar("tesselatstartup"), 0);
    atom_setlong(m + 1, 1);
    typedmess(tesselOb(), gensym("setoption"), 2, m);
    EXPECT_EQ(preferences_getchar("tesselatstartup"), 1);
    // The console window it showed goes, so that no later test finds a
    // window of its own open.
    ASSERT_NE(tessel::inspector::postwindow_current(), nullptr);
    EXPECT_TRUE(tessel::inspector::consoleSettings().visible);
    tessel::inspector::postwindow_free();
}

// The object header comes first, so that a pointer to a Thing can be used as an object. The two
// numbers are reached by their offsets, and only one of them gets the "save" mark.
struct Thing {
    t_object ob;
    int32_t a, b;
};

TEST(PreferenceFile, AttributesOfAnyObjectGoToJsonBySaveMarkOrAgainstThePrototype) {
    // Registered once for the process through the initialiser of the static. Only "a" is marked as
    // saved, which is the difference the two kinds of output below depend on.
    static t_class *c = [] {
        t_class *k = class_new("tessel_test_thing", nullptr, nullptr, int32_t(sizeof(Thing)), nullptr, 0);
        class_addattr(k, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, a))));
        class_addattr(k, attr_offset_new("b", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Thing, b))));
        class_attr_addattr_parse(k, "a", "save", gensym("long"), 0, "1");
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Thing *>(object_alloc(c));
    x->a = 5;
    x->b = 6;
    // Turns the object into text with the given flags. The text comes back in a handle, a pointer
    // to a pointer, which the caller frees; no handle gives an empty string.
    auto json = [&](int32_t flags) {
        t_handle text = nullptr;
        EXPECT_EQ(preferences_attrs_tojson(&x->ob, "things", &text, flags), 0);
        std::string s = text ? std::string(*text) : "";
        if (text) sysmem_freehandle(text);
        return s;
    };
    // With flags 0 only the marked "a" is written; with flags 1 "b" appears as well, although it
    // has no mark.
    std::string saved = json(0), every = json(1);
    EXPECT_NE(saved.find("\"a\" : 5"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"b\""), std::string::npos);
    EXPECT_NE(every.find("\"b\" : 6"), std::string::npos) << every;
    EXPECT_NE(every.find("\"things\""), std::string::npos);
    // Reading back into another object of the class, with an unknown key
    // becoming an attribute of that object only.
    tessel::test::PrivateConfigFolder config;
    t_pathid folder = 0;
    // Asked for after the private folder is in place, so that the files below land in it.
    ASSERT_EQ(preferences_path(nullptr, 1, &folder), 0);
    // Written with flags 1, so that "b" is in the file and can be checked on the second object
    // too.
    ASSERT_EQ(preferences_attrs_tofile(&x->ob, "things", "things.json", folder, 1), 0);
    writeFile(config.prefs() + "/extra.json", R"({"things": {"a": 9, "zz": 4}})");
    auto *y = static_cast<Thing *>(object_alloc(c));
    EXPECT_EQ(preferences_attrs_fromfile(&y->ob, "things.json", "things", folder, nullptr, nullptr), 0);
    EXPECT_EQ(y->a, 5);
    EXPECT_EQ(y->b, 6);
    // A second read into the same object replaces "a", 5 becoming 9, and adds "zz", which the
    // class does not have.
    EXPECT_EQ(preferences_attrs_fromfile(&y->ob, "extra.json", "things", folder, nullptr, nullptr), 0);
    EXPECT_EQ(y->a, 9);
    EXPECT_EQ(object_attr_getlong(&y->ob, gensym("zz")), 4);
    // The added attribute belongs to the one object; had it gone to the class, x would show it
    // too.
    EXPECT_EQ(object_attr_get(&x->ob, gensym("zz")), nullptr);
    // Both a file that does not exist and a file without the requested top-level name give -1.
    EXPECT_EQ(preferences_attrs_fromfile(&y->ob, "missing.json", "things", folder, nullptr, nullptr), -1);
    EXPECT_EQ(preferences_attrs_fromfile(&y->ob, "extra.json", "nothing", folder, nullptr, nullptr), -1);
    object_free(x);
    object_free(y);
}

TEST(PreferenceFile, DictionariesGoToTheFolderByName) {
    tessel::test::PrivateConfigFolder config;
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("n"), 3);
    ASSERT_EQ(preferences_writedictionary(d, "d.json"), 0);
    // Freed before the read, so the 3 that comes back can only be from the file.
    object_free(d);
    t_dictionary *back = nullptr;
    // On success the caller owns the new dictionary and frees it.
    ASSERT_EQ(preferences_readdictionary("d.json", &back), 0);
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong(back, gensym("n"), &n), 0);
    EXPECT_EQ(n, 3);
    object_free(back);
    EXPECT_TRUE(fs::exists(config.prefs() + "/d.json"));
}

// The preference files are written at every quit: one that already holds
// what would be written is left alone, and any change is written.
TEST(PreferenceFile, AnUnchangedDictionaryLeavesItsFileAlone) {
    tessel::test::PrivateConfigFolder config;
    const std::string file = config.prefs() + "/d.json";
    // A file written in place keeps its inode, and a new file moved into its place has another.
    // The number therefore shows whether the file was replaced, which equal contents alone could
    // not.
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        return st.st_ino;
    };
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("n"), 3);
    ASSERT_EQ(preferences_writedictionary(d, "d.json"), 0);
    auto first = inode();
    std::string text = readFile(file);
    // The dictionary is the same as at the first write, so the call succeeds without replacing the
    // file.
    ASSERT_EQ(preferences_writedictionary(d, "d.json"), 0);
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(readFile(file), text);
    // Appending under a key that is already there replaces its value: the read below gives 4. The
    // text now differs by one digit, which is enough for a write.
    dictionary_appendlong(d, gensym("n"), 4);
    ASSERT_EQ(preferences_writedictionary(d, "d.json"), 0);
    EXPECT_NE(inode(), first);
    t_dictionary *back = nullptr;
    ASSERT_EQ(preferences_readdictionary("d.json", &back), 0);
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong(back, gensym("n"), &n), 0);
    EXPECT_EQ(n, 4);
    object_free(back);
    object_free(d);
}

} // namespace
