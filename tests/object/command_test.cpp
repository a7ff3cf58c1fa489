/*
 * Exercises commands registered on a class: looking them up, asking whether they are enabled,
 * running them directly, and running them as ordinary messages. The handlers append what they were
 * called with to one shared log, and the tests that read that log clear it before sending. The
 * classes are built on first use and then shared, while objects are allocated and freed inside the
 * test that needs them. A separate class with a value-returning method shows how a plain send
 * differs for a method that is not a command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "support/console_capture.h"

namespace {

// The t_object has to stay the first member, because the same address is used as a Doc by the
// handlers and as a t_object by the kernel. The first test reads enabled before writing it and
// expects 0, so it relies on object_alloc returning zeroed memory.
struct Doc {
    t_object ob;
    int enabled;
};

std::vector<std::string> ran;

// Serves both save and close, so the log entry carries the name it was called by. The first
// argument is logged as an integer: 3 gives "command save 3" and a null pointer gives "command
// close 0". The 7 is there to be recognised when object_handlecommand hands the result back.
void *saveCommand(Doc *, t_symbol *s, void *a, void *, void *) {
    ran.push_back(std::string("command ") + s->s_name + " " + std::to_string(intptr_t(a)));
    return reinterpret_cast<void *>(7);
}
// The different prefix lets a test tell which of the two functions registered for save was run.
void *saveMessage(Doc *, t_symbol *s, t_atom_long, t_atom *, t_atom *) {
    ran.push_back(std::string("message ") + s->s_name);
    return nullptr;
}
t_atom_long saveEnabled(Doc *x, t_symbol *) { return x->enabled; }

t_class *docClass() {
    // The static local runs the lambda once per process, so repeated calls do not register the
    // name again.
    static t_class *c = [] {
        t_class *k = class_new("command_test_doc", nullptr, nullptr, int32_t(sizeof(Doc)), nullptr, 0);
        class_addcommand(k, reinterpret_cast<method>(saveCommand), reinterpret_cast<method>(saveEnabled),
                         reinterpret_cast<method>(saveMessage), "save");
        // With no enabler and no message function, close covers the fallbacks: it is reported as
        // not enabled, and a message of that name runs the command itself.
        class_addcommand(k, reinterpret_cast<method>(saveCommand), nullptr, nullptr, "close");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// An answering method that is not a command: its answer is its caller's.
t_max_err squareMessage(Doc *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    // Logged before the argument check, so an empty log proves that the method was not entered.
    ran.push_back("square");
    if (argc > 0) atom_setlong(rv, atom_getlong(argv) * atom_getlong(argv));
    return KERNEL_ERR_NONE;
}

t_class *answeringClass() {
    static t_class *c = [] {
        t_class *k = class_new("command_test_answering", nullptr, nullptr, int32_t(sizeof(Doc)), nullptr, 0);
        // This type hands the method an rv to write its answer to, which a plain send cannot
        // offer.
        class_addmethod(k, reinterpret_cast<method>(squareMessage), "square", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *plainClass() {
    static t_class *c = [] {
        t_class *k = class_new("command_test_plain", nullptr, nullptr, int32_t(sizeof(Doc)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(Command, CommandsRunWithTheirArgumentsAndAskTheirEnabler) {
    ran.clear();
    auto *x = static_cast<Doc *>(object_alloc(docClass()));
    method f = nullptr;
    EXPECT_EQ(object_getcommand(&x->ob, gensym("save"), &f), KERNEL_ERR_NONE);
    EXPECT_EQ(f, reinterpret_cast<method>(saveCommand));
    EXPECT_EQ(object_getenabler(&x->ob, gensym("save"), &f), KERNEL_ERR_NONE);
    EXPECT_EQ(f, reinterpret_cast<method>(saveEnabled));
    EXPECT_EQ(object_commandenabled(&x->ob, gensym("save")), 0);
    x->enabled = 1;
    EXPECT_EQ(object_commandenabled(&x->ob, gensym("save")), 1);
    EXPECT_EQ(object_handlecommand(&x->ob, gensym("save"), reinterpret_cast<void *>(3), nullptr, nullptr),
              reinterpret_cast<void *>(7));
    EXPECT_EQ(ran, std::vector<std::string>{"command save 3"});
    freeobject(&x->ob);
}

TEST(Command, ACommandIsAlsoAMessageOfItsClass) {
    ran.clear();
    auto *x = static_cast<Doc *>(object_alloc(docClass()));
    t_atom rv;
    // With a message function the message runs it; without, the command.
    object_method_typed(x, gensym("save"), 0, nullptr, &rv);
    object_method_typed(x, gensym("close"), 0, nullptr, &rv);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], "message save");
    // Compares the beginning alone, since the test does not fix which argument is logged when a
    // message runs the command.
    EXPECT_EQ(ran[1].rfind("command close", 0), 0u);
    freeobject(&x->ob);
}

TEST(Command, ACommandSentWithoutAnAnswerSlotStillRuns) {
    // A plain send (a cord, a message box, a script) keeps no answer.
    struct Case {
        const char *how;
        std::function<void(t_object *, t_symbol *)> send;
    };
    const std::vector<Case> cases = {
        {"typedmess", [](t_object *x, t_symbol *s) { typedmess(x, s, 0, nullptr); }},
        {"typed method with an answer slot",
         [](t_object *x, t_symbol *s) {
             t_atom answer;
             object_method_typed(x, s, 0, nullptr, &answer);
         }},
    };
    for (const Case &c : cases) {
        ran.clear();
        auto *x = static_cast<Doc *>(object_alloc(docClass()));
        c.send(&x->ob, gensym("save"));
        c.send(&x->ob, gensym("close"));
        ASSERT_EQ(ran.size(), 2u) << c.how;
        EXPECT_EQ(ran[0], "message save") << c.how;
        EXPECT_EQ(ran[1].rfind("command close", 0), 0u) << c.how;
        freeobject(&x->ob);
    }
}

TEST(Command, APlainSendOfAnAnsweringMethodThatIsNoCommandIsRefused) {
    auto *x = static_cast<Doc *>(object_alloc(answeringClass()));
    t_atom three;
    atom_setlong(&three, 3);
    struct Case {
        t_atom_long argc;
        const char *posted;
    } cases[] = {{1, "bad arguments for message \"square\""}, {0, "missing arguments for message \"square\""}};
    for (const Case &c : cases) {
        ran.clear();
        tessel::test::ConsoleCapture console;
        // The atom is passed in both cases, so the count alone decides between "bad" (1) and
        // "missing" (0).
        EXPECT_EQ(typedmess(&x->ob, gensym("square"), int16_t(c.argc), &three), nullptr);
        EXPECT_TRUE(ran.empty()) << c.posted;
        EXPECT_TRUE(console.mentions(c.posted)) << c.posted;
    }
    // A caller with a slot gets the answer.
    ran.clear();
    t_atom rv;
    EXPECT_EQ(object_method_typed(x, gensym("square"), 1, &three, &rv), KERNEL_ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 9);
    EXPECT_EQ(ran, std::vector<std::string>{"square"});
    freeobject(&x->ob);
}

TEST(Command, ACommandWithoutEnablerRunsButIsNotEnabled) {
    ran.clear();
    auto *x = static_cast<Doc *>(object_alloc(docClass()));
    // Starts as a real function so that the null expected below shows the failed lookup clearing
    // it.
    method f = reinterpret_cast<method>(saveCommand);
    EXPECT_EQ(object_getenabler(&x->ob, gensym("close"), &f), KERNEL_ERR_GENERIC);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(object_commandenabled(&x->ob, gensym("close")), 0);
    object_handlecommand(&x->ob, gensym("close"), nullptr, nullptr, nullptr);
    EXPECT_EQ(ran, std::vector<std::string>{"command close 0"});
    freeobject(&x->ob);
}

TEST(Command, ObjectsWithoutCommandsAnswerNothing) {
    auto *x = static_cast<Doc *>(object_alloc(plainClass()));
    method f = nullptr;
    EXPECT_EQ(object_getcommand(&x->ob, gensym("save"), &f), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_handlecommand(&x->ob, gensym("save"), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(object_commandenabled(&x->ob, gensym("save")), 0);
    // A null object is an ordinary failure here, whereas registering on a null class has its own
    // error code.
    EXPECT_EQ(object_getcommand(nullptr, gensym("save"), &f), KERNEL_ERR_GENERIC);
    auto *d = static_cast<Doc *>(object_alloc(docClass()));
    EXPECT_EQ(object_getcommand(&d->ob, gensym("unknown"), &f), KERNEL_ERR_GENERIC);
    EXPECT_EQ(class_addcommand(nullptr, reinterpret_cast<method>(saveCommand), nullptr, nullptr, "x"),
              KERNEL_ERR_INVALID_PTR);
    freeobject(&d->ob);
    freeobject(&x->ob);
}
