/*
 * Sends settings messages to the application object and checks the answers, the stored settings
 * and the console. A fixture binds a receiver object to a symbol, and getter messages are given
 * that symbol's name so that their reply lands in the receiver's method. That method logs
 * selectors and values in two file-level vectors, which the fixture empties before each test. The
 * settings themselves outlast a test, so many tests put back what they changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/container_record.h"
#include "app/interface_colours.h"
#include "app/settings_messages.h"
#include "support/console_capture.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/boxcolor.h"
#include "app/tessel_support.h"

#include "tests/support/atom_makers.h"

using tessel::test::F;
using tessel::test::L;
using tessel::test::S;

namespace {

using tessel::app::interfaceSettings;
using tessel::test::ConsoleCapture;

using tessel::test::tesselOb;

struct Receiver {
    t_object ob;
};
// Both vectors grow together in record, but ask empties replies alone. Their indexes match only
// until the first ask of a test.
std::vector<std::vector<double>> replies;
std::vector<std::string> selectors;
// Reads each argument as a double, so integer and float replies can be compared in the same way.
void *record(Receiver *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    selectors.push_back(s->s_name);
    std::vector<double> v;
    for (t_atom_long i = 0; i < argc; ++i) v.push_back(atom_getfloat(argv + i));
    replies.push_back(v);
    return nullptr;
}
constexpr const char *kReceiver = "settings_test_receiver";

class SettingsMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // The static initialiser registers the class once per process, while each test gets a
        // fresh object of it.
        static t_class *c = [] {
            t_class *k = class_new("settings_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
            // A reply arrives under one of these selectors. "eventinterval" is among them because
            // sendattr uses the attribute's name as the selector.
            for (const char *sel : {"int", "float", "list", "eventinterval"})
                class_addmethod(k, reinterpret_cast<method>(record), sel, ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        receiver_ = static_cast<t_object *>(object_alloc(c));
        gensym(kReceiver)->s_thing = receiver_;
        replies.clear();
        selectors.clear();
    }
    void TearDown() override {
        // Unbound first, so that the name never leads to a freed object.
        gensym(kReceiver)->s_thing = nullptr;
        object_free(receiver_);
    }
    static void send(const char *selector, std::vector<t_atom> atoms = {}) {
        typedmess(tesselOb(), gensym(selector), int16_t(atoms.size()), atoms.data());
    }
    // Sends a getter with the receiver's name appended as the last atom and returns the values of
    // its reply. The reply must come before send returns. No reply, or more than one, gives an
    // empty vector, which is how a refused index shows up.
    std::vector<double> ask(const char *selector, std::vector<t_atom> before = {}) {
        replies.clear();
        before.push_back(S(kReceiver));
        send(selector, before);
        return replies.size() == 1 ? replies[0] : std::vector<double>{};
    }
    t_object *receiver_ = nullptr;
};

TEST_F(SettingsMessages, BoxColoursChangeFromOneToFifteenOnly) {
    t_rgbcolor before{};
    box_getcolor(nullptr, 0, &before);
    send("boxcolor", {L(0), L(1), L(2), L(3), L(0)});
    send("boxcolor", {L(16), L(1), L(2), L(3), L(0)});
    // An index beyond 32 bits is out of range too, not the entry its low
    // bits name.
    t_rgbcolor seven{};
    box_getcolor(nullptr, 7, &seven);
    // 4294967303 is 2^32 + 7, so cutting it to 32 bits would wrongly change entry 7.
    send("boxcolor", {L(4294967303LL), L(1), L(2), L(3), L(0)});
    t_rgbcolor c{};
    box_getcolor(nullptr, 7, &c);
    EXPECT_EQ(c.red, seven.red);
    box_getcolor(nullptr, 0, &c);
    EXPECT_EQ(c.red, before.red);
    send("boxcolor", {L(3), L(10), L(20), L(30), L(0)});
    box_getcolor(nullptr, 3, &c);
    // Components come in as 8-bit values and are stored in the high byte of 16 bits: 10 becomes
    // 0x0A00, 20 becomes 0x1400.
    EXPECT_EQ(c.red, 0x0A00);
    EXPECT_EQ(c.green, 0x1400);
    EXPECT_EQ(c.blue, 0x1E00);
    ConsoleCapture cap;
    // The message answers with 8-bit components again, unlike box_getcolor, which gives 16-bit
    // ones.
    EXPECT_EQ(ask("getboxcolor", {L(15)}), (std::vector<double>{255, 138, 215}));
    EXPECT_EQ(selectors.back(), "list");
    EXPECT_TRUE(cap.mentions("box_getcolor: we need a simple way to do this."));
    EXPECT_TRUE(ask("getboxcolor", {L(16)}).empty());
    // Entry 3 is shared by the whole process, so the test's colour must not stay in it.
    send("boxcolor", {L(3), L(0xCC), L(0x8C), L(0x8C), L(0)});
}

TEST_F(SettingsMessages, DefaultPatcherSizesTakeOnlyValuesAboveOneHundred) {
    struct Case {
        t_atom_long value;
        t_atom_long stored;
    } cases[] = {{100, 600}, {101, 101}, {65636, 101}, {-5, 101}, {640, 640}};
    for (const Case &k : cases) {
        send("setdefaultpatcherwidth", {L(k.value)});
        EXPECT_EQ(ask("getdefaultpatcherwidth"), std::vector<double>{double(k.stored)}) << k.value;
    }
    send("setdefaultpatcherwidth", {L(600)});
    send("setdefaultpatcherheight", {L(99)});
    // 99 is refused, so the height is still the 400 it had before.
    EXPECT_EQ(ask("getdefaultpatcherheight"), std::vector<double>{400});
}

TEST_F(SettingsMessages, SwitchesAnswerWhatWasSet) {
    struct Case {
        const char *setter;
        const char *getter;
    } cases[] = {{"autoboxedit", "getautoboxedit"},
                 {"autoboxedit_patching", "getautoboxedit_patching"},
                 {"selecttextonclick_patching", "getselecttextonclick_patching"},
                 {"setmirrortoconsole", "getmirrortoconsole"},
                 {"setdlgtofilepath", "getsetdlgtofilepath"}};
    for (const Case &k : cases) {
        // 7 must come back as 1: a switch keeps whether the value was non-zero, not the number.
        send(k.setter, {L(7)});
        EXPECT_EQ(ask(k.getter), std::vector<double>{1}) << k.setter;
        send(k.setter, {L(0)});
        EXPECT_EQ(ask(k.getter), std::vector<double>{0}) << k.setter;
    }
    // The loop ended with 0, and the attribute of the same name has to show the same state as the
    // message.
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("autoboxedit_patching")), 0);
    // The loop left this switch off, so it is turned on again here.
    send("setdlgtofilepath", {L(1)});
    send("fixwidthratio", {F(1.5)});
    EXPECT_EQ(ask("getfixwidthratio"), std::vector<double>{1.5});
    send("fixwidthratio", {F(1.0)});
    EXPECT_EQ(ask("getimportfontscale"), std::vector<double>{1.0});
    EXPECT_EQ(ask("getenablepathcache"), std::vector<double>{1});
    send("tesselinwmenu", {L(0)});
    // The stored flag is the reverse of the message's value: 0 leaves the console out, 1 brings it
    // back.
    EXPECT_TRUE(interfaceSettings().consoleLeftOutOfWindowMenu);
    send("tesselinwmenu", {L(1)});
    EXPECT_FALSE(interfaceSettings().consoleLeftOutOfWindowMenu);
}

TEST_F(SettingsMessages, DumpxpcollsTurnsOnTheContainersDirectoryDump) {
    send("dumpxpcolls", {L(1)});
    EXPECT_TRUE(tessel::files::dumpingDirectories());
    send("dumpxpcolls", {L(0)});
    EXPECT_FALSE(tessel::files::dumpingDirectories());
}

TEST_F(SettingsMessages, ThePointerFlagFlipsOncePerState) {
    send("hidecursor");
    // The second hide must not be counted, since a single showcursor has to bring the pointer
    // back.
    send("hidecursor");
    EXPECT_FALSE(interfaceSettings().pointerShown);
    send("showcursor");
    EXPECT_TRUE(interfaceSettings().pointerShown);
    send("movecursor", {L(10), L(20)});
    send("pupdate", {L(10), L(20)});
}

TEST_F(SettingsMessages, SetcolorNeedsFiveAtomsAndAKnownColour) {
    tessel::app::interfaceColourDefine(gensym("settings_test_colour"), {0.5, 0.5, 0.5, 1}, {0, 0, 0, 1}, 0);
    // Points at the live table entry, so later messages are seen through it. The copy in before
    // serves both the comparison and the final restore.
    t_jcolor *colour = jcolor_lookup(gensym("settings_test_colour"));
    ASSERT_NE(colour, nullptr);
    t_jrgba before = colour->oncolor;
    // One atom short: a name needs four components after it.
    send("setcolor", {S("settings_test_colour"), F(0.1), F(0.2), F(0.3)});
    send("setcolor", {S("no_such_colour_name"), F(0.1), F(0.2), F(0.3), F(0.4)});
    {
        ConsoleCapture cap;
        // The bad component comes after a valid red of 0.1. Red must still be unchanged
        // afterwards, so nothing may be stored before all components are checked.
        send("setcolor", {S("settings_test_colour"), F(0.1), S("green"), F(0.3), F(0.4)});
        EXPECT_TRUE(cap.mentions("setcolor: the colour's components must be numbers"));
    }
    EXPECT_EQ(colour->oncolor.red, before.red);
    EXPECT_EQ(colour->oncolor.green, before.green);
    send("setcolor", {S("settings_test_colour"), F(0.1), F(0.2), F(0.3), F(0.4)});
    EXPECT_DOUBLE_EQ(colour->oncolor.alpha, 0.4);
    colour->oncolor = before;
}

TEST_F(SettingsMessages, JargonShowsStoredCluesOnly) {
    // A reference, so each check below reads the current clue rather than a copy.
    const auto &clue = tessel::app::lastClue();
    // The first atom is the word and the rest are joined with spaces to make its text, "a patch
    // cord".
    send("definejargon", {S("cord"), S("a"), S("patch"), S("cord")});
    send("definejargon", {S("lonely")});
    int shown = clue.shownCount;
    send("jargon", {S("lonely")});
    EXPECT_EQ(clue.shownCount, shown) << "a word without text leaves the clue window alone";
    send("jargon", {S("cord")});
    EXPECT_EQ(clue.title, "cord");
    EXPECT_EQ(clue.text, "a patch cord");
    send("jargon", {S("clear")});
    EXPECT_EQ(clue.title, "");
    // Drops the stored texts, so asking for "cord" again must not raise the shown count.
    send("killjargon");
    shown = clue.shownCount;
    send("jargon", {S("cord")});
    EXPECT_EQ(clue.shownCount, shown);
}

TEST_F(SettingsMessages, ModeBadgesAndAttributeReplies) {
    send("setpbs", {S("development")});
    // Symbols are unique per name, so comparing the returned pointer with gensym's result compares
    // the names.
    EXPECT_EQ(object_method(tesselOb(), gensym("getpbs")), gensym("development"));
    // A mode it doesn't know falls back to "production" instead of keeping "development".
    send("setpbs", {S("staging")});
    EXPECT_EQ(object_method(tesselOb(), gensym("getpbs")), gensym("production"));
    send("setbadgeforcategory", {S("Math"), S("new")});
    EXPECT_EQ(tessel::app::categoryBadge(gensym("Math")), gensym("new"));
    send("addobjecttocategory", {S("plus"), S("Math")});
    ASSERT_NE(tessel::app::categoryObjects(gensym("Math")), nullptr);
    EXPECT_EQ(tessel::app::categoryObjects(gensym("Math"))->back(), gensym("plus"));
    replies.clear();
    send("sendattr", {S("eventinterval"), S(kReceiver)});
    // This test hasn't used ask, so the log still holds just what sendattr sent.
    ASSERT_EQ(selectors.size(), 1u);
    EXPECT_EQ(selectors[0], "eventinterval");
    EXPECT_EQ(replies[0], std::vector<double>{double(object_attr_getlong(tesselOb(), gensym("eventinterval")))});
}

} // namespace
