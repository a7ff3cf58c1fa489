/*
 * Checks how errors posted through object_error and error reach objects registered with
 * error_subscribe. The probe's handler turns the atoms it gets into tagged strings and appends
 * them to a shared log, which the tests clear after subscribing and before posting. Each test also
 * unsubscribes its probe, since a subscription outlives the object and would carry over into the
 * next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/builtins/errors.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

std::vector<std::vector<std::string>> received;
bool reportBack = false;

// The L and F prefixes keep a number's type visible, so 42 sent as an integer (L42) can't pass for
// a float (F42.000000).
std::string text(const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_LONG: return "L" + std::to_string(a.a_w.w_long);
    case ATOMTYPE_FLOAT: return "F" + std::to_string(a.a_w.w_float);
    case ATOMTYPE_SYM: return a.a_w.w_sym->s_name;
    default: return "?";
    }
}

// The call is logged before reportBack posts a further error, so a second delivery would show up
// as a second entry in received.
void *onError(t_object *x, t_symbol *, int16_t argc, t_atom *argv) {
    std::vector<std::string> atoms;
    for (int i = 0; i < argc; ++i) atoms.push_back(text(argv[i]));
    received.push_back(atoms);
    if (reportBack) object_error(x, "subscriber saw it");
    return nullptr;
}

t_class *subscriberClass() {
    static t_class *c = [] {
        t_class *k = class_new("error_subscriber_probe", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(onError), "error", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(ErrorSubscribers, ReceiveTheErrorAsAtomsAfterTheReportersName) {
    auto *sub = static_cast<t_object *>(object_alloc(subscriberClass()));
    // The reporter shares the probe's class but isn't subscribed. Its class name and a colon
    // become the first atom, while error has no object to name and starts with the text itself.
    auto *reporter = static_cast<t_object *>(object_alloc(subscriberClass()));
    error_subscribe(sub);
    received.clear();
    object_error(reporter, "bad value 42 at 1.5");
    error("plain words");
    error_unsubscribe(sub);
    error("not delivered");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"error_subscriber_probe:", "bad", "value", "L42", "at",
                                                     "F" + std::to_string(1.5)}));
    EXPECT_EQ(received[1], (std::vector<std::string>{"plain", "words"}));
    freeobject(reporter);
    freeobject(sub);
}

TEST(ErrorSubscribers, AFreedSubscriberIsSkippedWithAWarning) {
    auto *sub = static_cast<t_object *>(object_alloc(subscriberClass()));
    error_subscribe(sub);
    freeobject(sub);
    received.clear();
    tessel::test::ConsoleCapture console;
    error("after the free");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(console.contains("method error called on invalid object"));
    // The warning shows that the freed object was still on the subscriber list; this takes it off.
    error_unsubscribe(sub);
}

TEST(ErrorSubscribers, AnErrorPostedByASubscriberIsNotSentRoundAgain) {
    auto *sub = static_cast<t_object *>(object_alloc(subscriberClass()));
    error_subscribe(sub);
    received.clear();
    reportBack = true;
    tessel::test::ConsoleCapture console;
    error("first");
    reportBack = false;
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(console.contains("subscriber saw it"));
    error_unsubscribe(sub);
    freeobject(sub);
}
