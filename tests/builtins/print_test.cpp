// print: one console line per message under the print's name; and the
// error object, an error subscriber that sends errors on as messages.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "tessel/builtins/errors.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Checks what reaches the console and what the error object sends on. The Print tests capture the
// console and pick out the entries of the print under test, or ask it for its name. The
// ErrorObject tests raise errors with error() or object_error() and read them back as messages,
// through out() for the rigged box or through probeLog() when several subscribers listen.
// Subscribing lasts until it is switched off or the object is freed, so the order in which boxes
// are made and removed matters there.
class Print : public BuiltinRig {
protected:
    // The texts the print object posted since the capture began.
    Lines postedBy(const ConsoleCapture &console, t_object *x) {
        Lines texts;
        // Entries of other objects are skipped, so unrelated console lines can't upset the
        // comparison.
        for (const auto &e : console.entries())
            if (e.object == x) texts.push_back(e.text);
        return texts;
    }
    std::string postname(t_object *x) {
        // The method writes its answer through the pointer. A symbol left null shows as "(none)",
        // which keeps it apart from an empty name.
        t_symbol *s = nullptr;
        object_method(x, gensym("postname"), &s);
        return s ? s->s_name : "(none)";
    }
};

TEST_F(Print, EachMessageBecomesOneLineUnderThePrintsName) {
    ASSERT_TRUE(rig("print"));
    t_object *p = objectOf(tested);
    ConsoleCapture console;
    // The format depends on the message: a lone float gets six decimals, 0.5 giving "0.500000",
    // while in a list it stays "0.5". A selector without arguments keeps a space after it, "foo ",
    // but bang doesn't. Quotes that hold a symbol together are not printed.
    struct Case {
        const char *message, *text;
    } const cases[] = {
        {"int 3", "3"},           {"float 0.5", "0.500000"}, {"list 0.5 1", "0.5 1"}, {"bang", "bang"},
        {"hello world", "hello world"}, {"foo", "foo "},     {"list a \"b c\"", "a b c"},
    };
    for (const Case &c : cases) in(0, c.message);
    // All lines are compared at once, so an extra line or a changed order fails as well.
    Lines expected;
    for (const Case &c : cases) expected.push_back(c.text);
    EXPECT_EQ(postedBy(console, p), expected);
    EXPECT_EQ(postname(p), "") << "the console then shows the class name";
}

TEST_F(Print, TheNameIsTheFirstArgumentOfAnyKind) {
    // An attribute is no name: "@popup 1" alone leaves the name empty, and after "bar" it isn't
    // added to it.
    struct Case {
        const char *box, *name;
    } const cases[] = {{"print foo", "foo"}, {"print 5", "5"}, {"print @popup 1", ""}, {"print bar @popup 1", "bar"}};
    for (const Case &c : cases) {
        t_object *b = box(c.box);
        ASSERT_NE(b, nullptr) << c.box;
        EXPECT_EQ(postname(objectOf(b)), c.name) << c.box;
    }
    t_object *popup = box("print @popup 1");
    EXPECT_EQ(object_attr_getlong(objectOf(popup), gensym("popup")), 1);
    object_attr_setlong(objectOf(popup), gensym("popup"), 0);
    EXPECT_EQ(object_attr_getlong(objectOf(popup), gensym("popup")), 0);
}

// A print on another thread while the main thread turns "popup" on and off:
// the element the print sets is never one being freed.
TEST_F(Print, PrintingOnAnotherThreadWhilePopupTurnsOffAndOn) {
    t_object *b = box("print @popup 1");
    ASSERT_NE(b, nullptr);
    t_object *x = objectOf(b);
    ConsoleCapture console;
    std::atomic<bool> done{false};
    std::thread printer([&] {
        while (!done.load()) typedmess(x, gensym("bang"), 0, nullptr);
    });
    // The last round has i = 1999, so popup ends at 1, the value checked below.
    for (int i = 0; i < 2000; ++i) object_attr_setlong(x, gensym("popup"), i % 2);
    // The flag has to be set before join(), since the printing loop ends on nothing else.
    done = true;
    printer.join();
    // Lets work that was put off to the queue run while the object still exists.
    tessel::test::drainQueue();
    EXPECT_EQ(object_attr_getlong(x, gensym("popup")), 1);
}

TEST_F(Print, ASelectorThatFillsTheBufferIsPrintedCutAndAlone) {
    ASSERT_TRUE(rig("print"));
    std::string selector(3000, 'x');
    ConsoleCapture console;
    t_atom a;
    atom_setlong(&a, 1);
    typedmess(objectOf(tested), gensym(selector.c_str()), 1, &a);
    Lines posted = postedBy(console, objectOf(tested));
    ASSERT_EQ(posted.size(), 1u);
    // Of the 3000 characters 2047 are printed, and the argument 1 doesn't appear at all.
    EXPECT_EQ(posted[0], std::string(2047, 'x'));
}

class ErrorObject : public BuiltinRig {};

TEST_F(ErrorObject, ListeningSendsEveryErrorOnAsAMessage) {
    ASSERT_TRUE(rig("error 1"));
    t_object *accum = box("accum");
    // An error posted for an object carries its class name, so "accum:" arrives in front of the
    // words; a plain error() has no such prefix.
    object_error(objectOf(accum), "bad value 42 at 1.5");
    error("plain words");
    EXPECT_EQ(out(), (Lines{"0: error accum: bad value 42 at 1.5", "0: error plain words"}));
    in(0, "int 0");
    // Switching off a second time must do no harm, and the listener must still be able to come
    // back.
    in(0, "int 0");
    error("not heard");
    EXPECT_TRUE(out().empty());
    // A float switches it as well; 1.5 counts as on.
    in(0, "float 1.5");
    error("heard again");
    EXPECT_EQ(out(), (Lines{"0: error heard again"}));
}

TEST_F(ErrorObject, TheOneSwitchedOnLastHearsFirstAndAFreedOneNoMore) {
    t_object *first = box("error 1"), *second = box("error 1");
    connect(first, 0, box("bprobe first 1 1"), 0);
    connect(second, 0, box("bprobe second 1 1"), 0);
    error("once");
    EXPECT_EQ(probeLog(), (Lines{"second0: error once", "first0: error once"}));
    probeLog().clear();
    remove(second);
    error("twice");
    EXPECT_EQ(probeLog(), (Lines{"first0: error twice"}));
}

TEST_F(ErrorObject, ASubscriberFreedWithoutUnsubscribingIsReportedForEachError) {
    t_object *listening = box("error 1");
    connect(listening, 0, box("bprobe kept 1 1"), 0);
    // Made without a patcher and subscribed by hand, so nothing takes it off the list when it is
    // freed.
    auto *gone = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("bprobe"), 0, nullptr));
    error_subscribe(gone);
    object_free(gone);
    ConsoleCapture console;
    error("after the free");
    EXPECT_TRUE(console.contains("method error called on invalid object"));
    // The other subscriber gets the error once, and the complaint about the freed object isn't
    // sent to it as a further error.
    EXPECT_EQ(probeLog(), (Lines{"kept0: error after the free"}));
    // The old pointer still serves to find the entry and take it out.
    error_unsubscribe(gone);
    // A second capture is needed, as the first one already holds the complaint.
    ConsoleCapture later;
    error("after the unsubscribe");
    EXPECT_FALSE(later.contains("method error called on invalid object"));
}

TEST_F(ErrorObject, AnErrorOfManyWordsArrivesWhole) {
    ASSERT_TRUE(rig("error 1"));
    std::string text;
    // Gives 400 words, "w0" to "w399", 1890 characters with their spaces. Finding the last word
    // shows that nothing was cut off the end.
    for (int i = 0; i < 400; ++i) text += "w" + std::to_string(i) + " ";
    error("%s", text.c_str());
    Lines got = out();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("w399"), std::string::npos);
}

} // namespace
