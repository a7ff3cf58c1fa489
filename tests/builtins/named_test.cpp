// send, receive and value: messages and values shared by name, through the
// relay bound to the name.
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Checks that objects given the same name in their box text find each other through the symbol's
// s_thing. Boxes are made from text by the rig; in() drives the box under test and out() gives its
// answers, while bprobe boxes write labelled lines to the shared probeLog(). The tests follow a
// name from its first binding through rebinding to the removal of its last object.
class Named : public BuiltinRig {
protected:
    // A receive of the name patched into a probe of the label.
    t_object *listener(const std::string &name, const std::string &label) {
        t_object *r = box("r " + name);
        t_object *p = box("bprobe " + label + " 1 1");
        EXPECT_NE(r, nullptr);
        connect(r, 0, p, 0);
        return r;
    }
};

TEST_F(Named, EverySendOfANameReachesEveryReceiveTheNewestFirst) {
    ASSERT_TRUE(rig("send named_test_foo"));
    listener("named_test_foo", "first");
    // Made after the first listener, so its line comes first for every message. The long and short
    // spellings of the class share one name.
    t_object *second = box("receive named_test_foo");
    connect(second, 0, box("bprobe second 1 1"), 0);
    in(0, "bang");
    in(0, "int 3");
    in(0, "foo 1 2");
    in(0, "list 1.5 2");
    EXPECT_EQ(probeLog(), (Lines{"second0: bang", "first0: bang", "second0: int 3", "first0: int 3", "second0: foo 1 2",
                                 "first0: foo 1 2", "second0: list 1.5 2", "first0: list 1.5 2"}));
}

TEST_F(Named, AReceiveWithoutANameHasAnInletAndListensOnceSet) {
    t_object *r = box("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(inlet_count(objectOf(r)), 1);
    t_object *named = box("r named_test_set");
    EXPECT_EQ(inlet_count(objectOf(named)), 0);
    connect(r, 0, box("bprobe late 1 1"), 0);
    t_object *s = box("s named_test_set");
    // The unnamed receive is not bound yet, so its probe must stay silent.
    tessel::test::sendTo(objectOf(s), "int 1");
    EXPECT_TRUE(probeLog().empty());
    tessel::test::sendTo(objectOf(r), "set named_test_set");
    tessel::test::sendTo(objectOf(r), "set named_test_set");
    tessel::test::sendTo(objectOf(s), "int 2");
    EXPECT_EQ(probeLog(), (Lines{"late0: int 2"})) << "set twice with the same name binds once";
    probeLog().clear();
    // A set without a name unbinds the receive, so the following int 3 gets no further.
    tessel::test::sendTo(objectOf(r), "set");
    tessel::test::sendTo(objectOf(s), "int 3");
    EXPECT_TRUE(probeLog().empty());
}

TEST_F(Named, ANameBoundToAnotherObjectMakesNoSend) {
    tessel::test::ConsoleCapture console;
    // The symbol tessel already has the application object as its s_thing, and a send must not
    // replace it.
    EXPECT_EQ(box("s tessel"), nullptr);
    EXPECT_TRUE(console.contains("tessel: already exists"));
    EXPECT_EQ(box("v tessel"), nullptr);
}

TEST_F(Named, TheBindingGoesWithItsLastObject) {
    t_object *s = box("s named_test_gone");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(gensym("named_test_gone")->s_thing, nullptr);
    remove(s);
    // The symbol itself lives on, so a pointer left in s_thing would lead later messages to a
    // freed object.
    EXPECT_EQ(gensym("named_test_gone")->s_thing, nullptr);
}

TEST_F(Named, ValuesOfANameShareOneStoredMessage) {
    t_object *a = box("v named_test_x 1 2 3");
    ASSERT_TRUE(rig("value named_test_x"));
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: list 1 2 3"}));
    // An argument overwrites the shared value at creation: the stored 1 2 3 becomes 5 for the
    // older boxes as well.
    t_object *c = box("v named_test_x 5");
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: int 5"}));
    for (const char *stored : {"symbol foo", "foo 1 2", "float 2.5", "list 4 5"}) {
        // Stored through one box and read by a bang to another, which shows that the message is
        // shared with its selector kept.
        tessel::test::sendTo(objectOf(a), stored);
        in(0, "bang");
        std::string expected = std::string("0: ") + stored;
        EXPECT_EQ(out(), (Lines{expected})) << stored;
    }
    // All three users of the name have to go, the box under test included, before a new one can
    // show that nothing was kept.
    remove(a);
    remove(c);
    remove(tested);
    ASSERT_TRUE(rig("v named_test_x"));
    in(0, "bang");
    EXPECT_TRUE(out().empty()) << "the value went with the last object of the name";
}

TEST_F(Named, AValueWithoutANameIsNotMade) {
    tessel::test::ConsoleCapture console;
    // A number cannot serve as the name, so creation fails.
    EXPECT_EQ(box("value 3"), nullptr);
    EXPECT_TRUE(console.contains("value: new: missing or bad arguments"));
}

TEST_F(Named, AssistNamesTheName) {
    t_object *s = box("s named_test_assist"), *r = box("r"), *v = box("v named_test_assist");
    char text[512] = "";
    auto assist = [&](t_object *b, long direction) {
        // Direction 1 asks about an inlet and 2 about an outlet. It is cast to a pointer to travel
        // as an untyped method argument, and the answer is copied out before the next call
        // overwrites the buffer.
        object_method(objectOf(b), gensym("assist"), nullptr, reinterpret_cast<void *>(direction), nullptr, text);
        return std::string(text);
    };
    EXPECT_EQ(assist(s, 1), "Message to Send to receive named_test_assist");
    EXPECT_EQ(assist(r, 1), "set Changes Receive Source (currently not assigned)");
    EXPECT_EQ(assist(v, 2), "Value Shared by All value named_test_assist Objects");
}

} // namespace
