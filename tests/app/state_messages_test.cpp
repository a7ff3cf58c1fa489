/*
 * Exercises the messages that read and change the running state of the tessel object: timing,
 * overdrive, repainting, debugging, version and system. A test sends a selector with atoms to that
 * one object; a getter gets the name of a receiver and answers by sending a message to whatever is
 * bound to that name. The fixture binds such a receiver, whose method appends to a shared list
 * that ask() reads back. The object outlives each test, so most tests end by setting values again
 * for those that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state_messages.h"
#include "app/tessel_object.h"
#include "kernel/diagnostics.h"
#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::tesselOb;

// A receiver bound to a name, recording each message with its first atom.
struct Answer {
    // Kept beside the value because some replies carry their answer in the selector itself, such
    // as "linux".
    std::string selector;
    double value;
};
// The list is global because the receiver's method is a plain function with no access to the
// fixture. SetUp and ask() clear it, so a test sees only the replies to its own messages.
std::vector<Answer> answers;
struct Receiver {
    t_object ob;
};
void *record(Receiver *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // A reply without atoms is recorded with 0.0, so the value alone does not show whether a
    // number came.
    answers.push_back({s->s_name, argc > 0 ? atom_getfloat(argv) : 0.0});
    return nullptr;
}
constexpr const char *kReceiver = "state_test_receiver";

class StateMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // The static local builds and registers the class on the first SetUp only; later tests
        // allocate new instances of the same class.
        static t_class *c = [] {
            t_class *k = class_new("state_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
            // The selectors the receiver understands. A getter that answers with another selector
            // needs it added here, or the reply won't reach the list.
            for (const char *sel : {"int", "float", "x64", "linux", "windows"})
                class_addmethod(k, reinterpret_cast<method>(record), sel, ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        receiver = static_cast<t_object *>(object_alloc(c));
        // Getters find the receiver through this binding, so it must be in place before the first
        // message that names it.
        gensym(kReceiver)->s_thing = receiver;
        answers.clear();
    }
    void TearDown() override {
        // The name is unbound before the object is freed, so the symbol never points at freed
        // memory.
        gensym(kReceiver)->s_thing = nullptr;
        object_free(receiver);
    }
    void send(const char *selector, std::vector<t_atom> atoms = {}) {
        // The atoms vector lives until the call returns, which covers the whole dispatch.
        typedmess(tesselOb(), gensym(selector), int16_t(atoms.size()), atoms.data());
    }
    void sendNumber(const char *selector, double v) {
        t_atom a;
        atom_setfloat(&a, v);
        send(selector, {a});
    }
    void sendLong(const char *selector, t_atom_long v) {
        t_atom a;
        atom_setlong(&a, v);
        send(selector, {a});
    }
    // The value a getter replies with.
    double ask(const char *selector) {
        answers.clear();
        t_atom a;
        atom_setsym(&a, gensym(kReceiver));
        send(selector, {a});
        // No reply, or more than one, gives -12345.0, a number none of the expected values here
        // equals. The replies stay in the list, so a test can look at the selector afterwards.
        return answers.size() == 1 ? answers[0].value : -12345.0;
    }
    t_object *receiver = nullptr;
};

TEST_F(StateMessages, SettersAcceptTheirRangeAndIgnoreTheRest) {
    struct Case {
        const char *setter;
        const char *getter;
        double value;
        bool accepted;
    } cases[] = {
        {"interval", "sendinterval", 20, true},       {"interval", "sendinterval", 20.5, false},
        {"interval", "sendinterval", 0.5, false},     {"interval", "sendinterval", 3, true},
        {"setslop", "getslop", 0.5, false},           {"setslop", "getslop", 1, true},
        {"setslop", "getslop", 40, true},             {"setpollthrottle", "getpollthrottle", 0, false},
        {"setpollthrottle", "getpollthrottle", 55, true}, {"setqueuethrottle", "getqueuethrottle", -3, false},
        {"setqueuethrottle", "getqueuethrottle", 12, true},
        {"setsysqelemthrottle", "getsysqelemthrottle", 0, false},
        {"setsysqelemthrottle", "getsysqelemthrottle", 700, true},
        {"seteventinterval", "geteventinterval", 0, false}, {"seteventinterval", "geteventinterval", 7, true},
        // Above 0, but nothing or less in the low 32 bits a throttle keeps:
        // such a throttle would stop the queue it paces.
        {"setpollthrottle", "getpollthrottle", 4294967296.0, false},
        {"setqueuethrottle", "getqueuethrottle", 2147483648.0, false},
        {"setsysqelemthrottle", "getsysqelemthrottle", 8589934592.0, false},
        {"seteventinterval", "geteventinterval", 4294967296.0, false},
    };
    for (const Case &k : cases) {
        // Read anew for every row, as rows build on each other: after interval 20 is accepted, the
        // refused 20.5 must leave 20 and not some default.
        double before = ask(k.getter);
        // These two are sent as floats so that fractions such as 20.5 and 0.5 reach the setter
        // uncut. The others go as integers, which hold 4294967296 whole.
        bool integer = std::string(k.setter) != "interval" && std::string(k.setter) != "setslop";
        // 4294967296 is 2^32 and 8589934592 is 2^33, both with 0 in the low 32 bits. 2147483648 is
        // 2^31, which reads as -2147483648 in a signed 32-bit number.
        if (integer) sendLong(k.setter, t_atom_long(k.value));
        else sendNumber(k.setter, k.value);
        EXPECT_EQ(ask(k.getter), k.accepted ? k.value : before) << k.setter << " " << k.value;
    }
    // The rows leave their last accepted values behind, so all six settings are set once more for
    // the tests that follow.
    sendNumber("interval", 1);
    sendNumber("setslop", 25);
    sendLong("setpollthrottle", 30);
    sendLong("setqueuethrottle", 10);
    sendLong("setsysqelemthrottle", 1000);
    sendLong("seteventinterval", 2);
}

TEST_F(StateMessages, GettersReplyWithTheRightSelector) {
    // Called for the reply it leaves in the list; the returned number is not needed.
    ask("getslop");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].selector, "float");
    ask("getpollthrottle");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].selector, "int");
    EXPECT_EQ(ask("getruntime"), 1);
    answers.clear();
    t_atom a;
    atom_setsym(&a, gensym(kReceiver));
    // Sent directly because the answer is the selector, while ask() returns just the number.
    send("getsystem", {a});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].selector, "linux") << "the system this build runs on";
}

TEST_F(StateMessages, RefreshRateOfZeroKeepsTheIntervalButStillHandsItOn) {
    sendNumber("refreshrate", 50);
    EXPECT_NEAR(ask("getrefreshrate"), 50, 1e-9);
    // The rate is per second and the interval in milliseconds: 1000 / 50 = 20.
    EXPECT_NEAR(tessel::app::desktopSwitches().repaintInterval, 20, 1e-9);
    // Dividing by a rate of 0 has no usable result, so both the rate and the interval must still
    // be those of 50.
    sendNumber("refreshrate", 0);
    EXPECT_NEAR(ask("getrefreshrate"), 50, 1e-9);
    EXPECT_NEAR(tessel::app::desktopSwitches().repaintInterval, 20, 1e-9);
    sendNumber("refreshrate", 30);
    sendLong("enablerefresh", 0);
    EXPECT_EQ(ask("getenablerefresh"), 0);
    sendLong("enablerefresh", 9);
    // Nonzero input is stored as 1, so 9 does not come back as 9.
    EXPECT_EQ(ask("getenablerefresh"), 1);
}

TEST_F(StateMessages, DesktopSwitchesAndTheSecondaryThreadWarning) {
    tessel::test::ConsoleCapture cap;
    sendLong("debugrepaints", 4);
    sendLong("coalescerepaintrectangles", 1);
    sendNumber("setscrollmultiplier", 2.5);
    // Checked before the next message so that the warning below can be put down to that message
    // alone.
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    sendLong("triggerrepaintsfrommainthread", 0);
    EXPECT_TRUE(cap.mentions("warning: triggering repaints from secondary thread!"));
    const auto &d = tessel::app::desktopSwitches();
    EXPECT_TRUE(d.debugRepaints);
    EXPECT_TRUE(d.coalesceRepaintRectangles);
    EXPECT_FALSE(d.triggerRepaintsFromMainThread);
    EXPECT_FLOAT_EQ(d.scrollMultiplier, 2.5f);
    // Repaints go back to the main thread and both debugging switches to off, as they are shared
    // by the process.
    sendLong("triggerrepaintsfrommainthread", 1);
    sendLong("debugrepaints", 0);
    sendLong("coalescerepaintrectangles", 0);
}

TEST_F(StateMessages, PreemptSetsTheOverdrivePreference) {
    sendLong("preempt", 5);
    // One message is seen from three sides: the attribute, the reply to "checkpreempt" and the
    // kernel's own flag. The 5 is stored as 1.
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("overdrive")), 1);
    EXPECT_EQ(ask("checkpreempt"), 1);
    EXPECT_TRUE(tessel::kernel::overdrive());
    sendLong("preempt", 0);
    EXPECT_EQ(ask("checkpreempt"), 0);
    EXPECT_FALSE(tessel::kernel::overdrive());
}

TEST_F(StateMessages, OverdriveLocksNestAndTheLastUnlockRestoresTheSavedState) {
    auto lock = [](const char *sel, t_atom_long f) {
        // The flag travels as a pointer-sized argument of an untyped call, not as an atom.
        object_method(tesselOb(), gensym(sel), reinterpret_cast<void *>(f));
    };
    // Starting from on, the first lock saves 1 and switches to 0. "preempt" then switches on again
    // under the lock, the second lock leaves it on, and only the unlock that brings the count from
    // 1 to 0 puts the saved 1 back.
    sendLong("preempt", 1);
    lock("lockoverdrive", 0);
    EXPECT_EQ(ask("checkpreempt"), 0); // the first lock takes the flag as given
    EXPECT_EQ(tessel::app::overdriveLockCount(), 1);
    sendLong("preempt", 1);
    lock("lockoverdrive", 0); // on and locked: 0 is taken as 1
    EXPECT_EQ(ask("checkpreempt"), 1);
    lock("unlockoverdrive", 0);
    EXPECT_EQ(ask("checkpreempt"), 1);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 1);
    lock("unlockoverdrive", 0);
    EXPECT_EQ(ask("checkpreempt"), 1); // the state saved by the first lock
    EXPECT_EQ(tessel::app::overdriveLockCount(), 0);
    sendLong("preempt", 0);
    // An unlock without a lock held changes nothing: the count does not
    // wrap round and so keep the overdrive command greyed for good.
    lock("unlockoverdrive", 0);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 0);
    EXPECT_EQ(ask("checkpreempt"), 0);
}

TEST_F(StateMessages, LoadBangSuspensionAnswersZeroAndNests) {
    t_atom rv;
    // The 99 shows that the method really writes its 0 and does not just leave the atom alone.
    atom_setlong(&rv, 99);
    ASSERT_EQ(object_method_typed(tesselOb(), gensym("loadbangsuspend"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 0);
    atom_setlong(&rv, 99);
    ASSERT_EQ(object_method_typed(tesselOb(), gensym("loadbangresume"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 0);
}

TEST_F(StateMessages, VersionAndTheOlderVersionWarning) {
    EXPECT_EQ(ask("getversion"), tessel::app::versionCode());
    // The low twelve bits hold one hex digit per version part: 0x735 is 7.3.5, the text the
    // warning prints.
    EXPECT_EQ(tessel::app::versionCode() & 0xfff, 0x735);
    tessel::test::ConsoleCapture quiet;
    // A patcher made with the running major version, 7, is accepted silently; 8 is newer and
    // brings the warning.
    object_method(tesselOb(), gensym("checkpatcherversion"), reinterpret_cast<void *>(t_atom_long(7)));
    EXPECT_THAT(quiet.texts(), ::testing::IsEmpty());
    tessel::test::ConsoleCapture cap;
    object_method(tesselOb(), gensym("checkpatcherversion"), reinterpret_cast<void *>(t_atom_long(8)));
    ASSERT_EQ(cap.texts().size(), 5u);
    EXPECT_TRUE(cap.mentions("created with Tessel 8 in an older"));
    EXPECT_TRUE(cap.mentions("version of the software (7.3.5)."));
    EXPECT_TRUE(cap.mentions("is available from "));
}

TEST_F(StateMessages, SystemAndRuntimeForwardOnlyTheirOwnForms) {
    auto atoms = [](std::vector<std::string> words) {
        std::vector<t_atom> v(words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            // The "runtime" message takes its flag as a number, so "0" and "1" become integer
            // atoms and every other word a symbol.
            if (words[i] == "0" || words[i] == "1") atom_setlong(&v[i], std::stol(words[i]));
            else atom_setsym(&v[i], gensym(words[i].c_str()));
        }
        return v;
    };
    struct Case {
        const char *selector;
        std::vector<std::string> words;
        // The first word is the condition and the rest is the message to forward. "runtime 1
        // getarch" is passed on and brings one reply, "system windows getarch" brings none, and a
        // condition with nothing after it has nothing to send.
        size_t answered;
    } cases[] = {
        {"runtime", {"0", "getarch", kReceiver}, 0},  {"runtime", {"1", "getarch", kReceiver}, 1},
        {"system", {"linux", "getarch", kReceiver}, 1},   {"system", {"windows", "getarch", kReceiver}, 0},
        {"system", {"macintosh", "getarch", kReceiver}, 0}, {"system", {"linux"}, 0},
        {"runtime", {"1"}, 0},
    };
    for (const Case &k : cases) {
        answers.clear();
        send(k.selector, atoms(k.words));
        EXPECT_EQ(answers.size(), k.answered) << k.selector << " " << k.words[0];
    }
}

TEST_F(StateMessages, DebugPostsItsStateAndFlagsFollowTheirMessages) {
    tessel::test::ConsoleCapture cap;
    sendLong("debug", 1);
    EXPECT_TRUE(cap.mentions("turning on debugging"));
    EXPECT_TRUE(tessel::app::debugSwitch());
    EXPECT_TRUE(tessel::kernel::diagnosticsOn()) << "the kernel's diagnostics follow the switch";
    sendLong("debug", 0);
    EXPECT_TRUE(cap.mentions("turning off debugging"));
    EXPECT_FALSE(tessel::kernel::diagnosticsOn());
    sendLong("debugipc", 3);
    // As with the other switches, a nonzero number such as 3 simply means on.
    EXPECT_TRUE(tessel::app::ipcDebug());
    sendLong("debugipc", 0);
    sendLong("usecontext", 1);
    EXPECT_EQ(utils_contextinuse(), 1);
    sendLong("usecontext", 0);
    EXPECT_EQ(utils_contextinuse(), 0);
}

TEST_F(StateMessages, SetMovesTheSystemTimersClock) {
    double before = systimer_gettime();
    sendNumber("set", before + 123456.0);
    // The timer keeps running between the calls, so up to 1000 ms of drift is allowed.
    EXPECT_NEAR(systimer_gettime(), before + 123456.0, 1000.0);
    systimer_settime(before); // clocks of other tests keep their times
}

} // namespace
