// Message-list evaluation in both forms: receivers named by symbols and
// dollars, ';' and ',' separators, $-argument substitution, the selectors a
// message goes out with, the error texts, and atom_substarg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/atom_makers.h"
#include "kernel/binbuf.h"
#include "support/console_capture.h"
#include "tests/kernel/message_recorder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::kernel::binbufStore;
using Lines = std::vector<std::string>;

namespace {

// Turns text into atoms. atom_setparse hands back an array that the caller must free, so the atoms
// are copied into a vector first.
std::vector<t_atom> parse(const char *text) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}


// A frame addressed from 1: element 0 is the caller's.
std::vector<t_atom> frame(std::vector<t_atom> args) {
    // With this in front, $1 is found at index 1, so a dollar's number serves directly as its
    // index.
    args.insert(args.begin(), L(0));
    return args;
}

// Packed stores the atoms in a binbuf and evaluates its bytes; Array evaluates the atoms as they
// are. Where the two word an error differently, the tests choose the text by form.
enum class Form { Packed, Array };

// Evaluates a text's atoms in one form with the arguments.
void *evaluate(Form form, const char *text, std::vector<t_atom> args, t_object *receiver = nullptr) {
    std::vector<t_atom> atoms = parse(text);
    std::vector<t_atom> f = frame(args);
    // The count leaves out the frame's element 0: for two arguments the frame has three atoms and
    // argc is 2.
    t_atom_long argc = t_atom_long(args.size());
    if (form == Form::Array) return atombuf_eval_imp(t_atom_long(atoms.size()), atoms.data(), argc, f.data(), receiver);
    t_binbuf *b = binbuf_new();
    // The last argument asks for conversion, by which a ";" symbol becomes a separator; with false
    // it would stay a symbol.
    binbufStore(b, t_atom_long(atoms.size()), atoms.data(), true);
    void *r = binbuf_evaluate(b->handle, b->typesize, argc, f.data(), receiver);
    object_free(b);
    return r;
}

class MessageEval : public ::testing::TestWithParam<Form> {
protected:
    // The log is shared by all recorders and outlives a test, so lines from an earlier test would
    // otherwise be counted here.
    void SetUp() override { receivedLog().clear(); }
    BoundRecorder r{"evaltest_r"};
    BoundRecorder s{"evaltest_s"};
};

} // namespace

// A symbol after the receiver is itself the selector. A number is not, so one is supplied: int or
// float for a number alone, list as soon as more atoms follow, as in "2.5 3".
TEST_P(MessageEval, SelectorsFollowTheFirstAtom) {
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"evaltest_r 5", "evaltest_r int 5"},
        {"evaltest_r 5 6", "evaltest_r list 5 6"},
        {"evaltest_r 2.5", "evaltest_r float 2.50"},
        {"evaltest_r 2.5 3", "evaltest_r list 2.50 3"},
        {"evaltest_r foo 1", "evaltest_r foo 1"},
        {"evaltest_r bang", "evaltest_r bang"},
    };
    for (auto &c : cases) {
        receivedLog().clear();
        evaluate(GetParam(), c.text, {});
        EXPECT_EQ(describeReceived(), Lines{c.expected}) << c.text;
    }
}

TEST_P(MessageEval, SemicolonsClearTheReceiverAndCommasKeepIt) {
    evaluate(GetParam(), "evaltest_r a , b ; evaltest_s c", {});
    EXPECT_EQ(describeReceived(), (Lines{"evaltest_r a", "evaltest_r b", "evaltest_s c"}));

    receivedLog().clear();
    // A receiver with nothing after it sends no message, not even an empty one.
    evaluate(GetParam(), "evaltest_r ;", {});
    EXPECT_TRUE(receivedLog().empty());

    // A first receiver serves until a ';' clears it.
    receivedLog().clear();
    // With a receiver passed in, the first atom is already the selector: x is sent to r and not
    // looked up as a name.
    evaluate(GetParam(), "x 1 , y ; evaltest_s z", {}, r.object());
    EXPECT_EQ(describeReceived(), (Lines{"evaltest_r x 1", "evaltest_r y", "evaltest_s z"}));
}

TEST_P(MessageEval, TheResultIsThatOfTheLastMessageSent) {
    // A recorder's answer to a message is its own object, so the result shows which message went
    // last. Where nothing is sent the result is null.
    EXPECT_EQ(evaluate(GetParam(), "evaltest_r a ; evaltest_s b", {}), s.object());
    EXPECT_EQ(evaluate(GetParam(), "", {}), nullptr);
}

TEST_P(MessageEval, DollarsTakeTheArguments) {
    ConsoleCapture console;
    std::vector<t_atom> args = {L(7), S("foo")};
    // There are two arguments, so $3 has no value: it is reported, yet the message still goes out
    // with $3 left in place.
    evaluate(GetParam(), "evaltest_r $1 $2 $3", args);
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r list 7 foo $3"});
    EXPECT_TRUE(console.contains(GetParam() == Form::Array ? "\"$\" variable out of range (3)"
                                                           : "\"$\" variable out of range"));

    receivedLog().clear();
    evaluate(GetParam(), "evaltest_r x $2-bar", args);
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r x foo-bar"});

    receivedLog().clear();
    // A new capture is needed because the first one already holds an out of range text, which in
    // the packed form is the very text expected below.
    ConsoleCapture one;
    evaluate(GetParam(), "evaltest_r x $2-bar", {L(7)});
    // Without an argument for it, a dollar symbol loses only its dollar sign and is sent as 2-bar.
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r x 2-bar"});
    EXPECT_TRUE(one.contains(GetParam() == Form::Array ? "\"$\" symbol variable out of range"
                                                       : "\"$\" variable out of range"));
}

TEST_P(MessageEval, DollarsCanNameTheReceiver) {
    std::vector<t_atom> args = {S("evaltest_s"), L(3), S("evaltest")};
    // $3_r is argument 3 followed by the rest of the symbol, "evaltest" and "_r", which names the
    // bound recorder.
    evaluate(GetParam(), "$1 hello ; $3_r bye", args);
    EXPECT_EQ(describeReceived(), (Lines{"evaltest_s hello", "evaltest_r bye"}));

    // Four ways for a receiver to fail: $2 is the number 3, $4 and $4-x lie beyond the three
    // arguments, and $3_q expands well but names nothing bound. In each case the message after the
    // ';' must still arrive.
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"$2 x ; evaltest_r after", "3: not a symbol"},
        {"$4 x ; evaltest_r after", "$4: argument out of range"},
        {"$4-x y ; evaltest_r after", "$4-x: argument out of range"},
        {"$3_q y ; evaltest_r after", "evaltest_q: no such object"},
    };
    for (auto &c : cases) {
        receivedLog().clear();
        ConsoleCapture console;
        evaluate(GetParam(), c.text, args);
        EXPECT_TRUE(console.contains(c.error)) << c.text;
        EXPECT_EQ(describeReceived(), Lines{"evaltest_r after"}) << c.text;
    }
}

TEST_P(MessageEval, AnUnboundReceiverCostsOnlyItsMessage) {
    ConsoleCapture console;
    evaluate(GetParam(), "evaltest_nobody 1 2 , 3 ; evaltest_r still", {});
    EXPECT_TRUE(console.contains("evaltest_nobody: no such object"));
    // The comma keeps no receiver: its message names one.
    EXPECT_TRUE(console.contains("3: not a symbol"));
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r still"});
}

TEST_P(MessageEval, BadAtomsDropTheirMessage) {
    ConsoleCapture console;
    // The atoms are made by hand to put an object atom among the arguments, with a separator and a
    // good message after it.
    std::vector<t_atom> atoms = {S("evaltest_r"), S("x"), typed(ATOMTYPE_OBJ, 0), typed(ATOMTYPE_SEMI, 0),
                                 S("evaltest_r"), S("ok")};
    if (GetParam() == Form::Array) {
        atombuf_eval_imp(t_atom_long(atoms.size()), atoms.data(), 0, nullptr, nullptr);
        EXPECT_TRUE(console.contains("bad argument (4)"));
    } else {
        t_binbuf *b = binbuf_new();
        binbufStore(b, t_atom_long(atoms.size()), atoms.data(), true);
        binbuf_evaluate(b->handle, b->typesize, 0, nullptr, nullptr);
        object_free(b);
        EXPECT_TRUE(console.contains("NULL: bad argument"));
    }
    // The whole message is dropped, not just the bad atom: x does not go out with fewer arguments.
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r ok"});
}

TEST_P(MessageEval, AMessageMustStartWithASymbolOrANumber) {
    ConsoleCapture console;
    std::vector<t_atom> args = {S("x")};
    std::vector<t_atom> atoms = {S("evaltest_r"), typed(ATOMTYPE_DOLLAR, 1), S("y")};
    // The argument is an object atom here: no selector can be made of it.
    t_atom obj = typed(ATOMTYPE_OBJ, 0);
    // The atom points to a live object, so it is refused for its place at the head of the message
    // and not for being empty.
    obj.a_w.w_obj = r.object();
    std::vector<t_atom> f = frame({obj});
    if (GetParam() == Form::Array) {
        atombuf_eval_imp(3, atoms.data(), 1, f.data(), nullptr);
    } else {
        t_binbuf *b = binbuf_new();
        binbufStore(b, 3, atoms.data(), true);
        binbuf_evaluate(b->handle, b->typesize, 1, f.data(), nullptr);
        object_free(b);
    }
    EXPECT_TRUE(console.contains("badly formed message"));
    EXPECT_TRUE(receivedLog().empty());
}

TEST_P(MessageEval, NonSymbolReceiversAreRefused) {
    ConsoleCapture console;
    // A number written in the receiver's place fails with the same wording as one that a dollar
    // brings there.
    evaluate(GetParam(), "5 x ; evaltest_r ok", {});
    EXPECT_TRUE(console.contains("5: not a symbol"));
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r ok"});
}

// Runs every TEST_P above once per form; the lambda puts the form's name at the end of the test's
// name.
INSTANTIATE_TEST_SUITE_P(BothForms, MessageEval, ::testing::Values(Form::Packed, Form::Array),
                         [](const auto &info) { return info.param == Form::Packed ? "Packed" : "Array"; });

TEST(MessageEvalArray, PlaceholderSymbolsBecomeZero) {
    receivedLog().clear();
    BoundRecorder r("evaltest_r");
    // #i1 becomes an integer atom and #f2x a float, whatever text follows the digit. With the
    // number 0, or another letter as in #g1, the symbol is left alone.
    std::vector<t_atom> atoms = parse("evaltest_r set #i1 #f2x #i0 #g1");
    atombuf_eval_imp(t_atom_long(atoms.size()), atoms.data(), 0, nullptr, nullptr);
    ASSERT_EQ(receivedLog().size(), 1u);
    auto &got = receivedLog()[0].atoms;
    // The log keeps the selector apart from the atoms, so "set" is not among these four.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(got[1].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(got[2].a_w.w_sym, gensym("#i0"));
    EXPECT_EQ(got[3].a_w.w_sym, gensym("#g1"));
}

TEST(MessageEvalPacked, AFullStackDropsTheMessageWithAnAlert) {
    receivedLog().clear();
    BoundRecorder r("evaltest_r");
    std::vector<t_atom> atoms = {S("evaltest_r"), S("a"), L(1), L(2), typed(ATOMTYPE_SEMI, 0), S("evaltest_r"),
                                 S("b")};
    t_binbuf *b = binbuf_new();
    binbufStore(b, t_atom_long(atoms.size()), atoms.data(), true);
    // Room for two atoms only. The first message, a 1 2, does not fit and is dropped whole; b
    // after the separator does.
    t_atom stack[2];
    ConsoleCapture console;
    tessel::kernel::binbufEvaluateImp(b->handle, b->typesize, 0, nullptr, nullptr, stack, 2);
    object_free(b);
    EXPECT_TRUE(console.contains("Message stack overflow"));
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r b"});
}

TEST(MessageEvalPacked, AMessageThatGrowsTheListDoesNotDisturbTheRest) {
    receivedLog().clear();
    BoundRecorder r("evaltest_r");
    t_binbuf *b = binbuf_new();
    // Binding the binbuf to a symbol lets the list name itself as a receiver, so its first message
    // appends to the very list being evaluated.
    gensym("evaltest_list")->s_thing = b;
    std::vector<t_atom> atoms =
        parse("evaltest_list append \\; evaltest_r tail 1 2 3 4 5 6 7 8 9 10 ; evaltest_r done 5");
    // The escaped ";" must reach append as an ordinary argument. Converted here, it would end the
    // first message early and nothing would be appended.
    binbufStore(b, t_atom_long(atoms.size()), atoms.data(), false); // no conversion: the ";" stays a symbol
    int32_t before = b->typesize;
    binbuf_eval(b, 0, nullptr, nullptr);
    EXPECT_GT(b->typesize, before);
    // The appended atoms land at the end of the list and evaluation runs on into them, so "done"
    // comes before "tail". Growth may move the stored bytes, so a position kept as a pointer into
    // them would go stale.
    EXPECT_EQ(describeReceived(), (Lines{"evaltest_r done 5", "evaltest_r tail 1 2 3 4 5 6 7 8 9 10"}));
    // The symbol outlives the test, so it must let go of the binbuf before that is freed.
    gensym("evaltest_list")->s_thing = nullptr;
    object_free(b);
}

// The symbol is written without its dollar: leading digits choose the argument and the rest is
// joined to its text, so 2-bar gives foo-bar. Null means it could not be expanded: a number past
// argc, no leading digits, no symbol or no arguments.
TEST(DollsymExpand, PrefixesTheArgumentsText) {
    std::vector<t_atom> f = frame({L(7), S("foo")});
    EXPECT_EQ(dollsym_expand(gensym("2-bar"), 2, f.data()), gensym("foo-bar"));
    EXPECT_EQ(dollsym_expand(gensym("1x"), 2, f.data()), gensym("7x"));
    // Number 0 gives the symbol back unchanged; the frame's element 0 is not put in.
    EXPECT_EQ(dollsym_expand(gensym("0-id"), 2, f.data()), gensym("0-id"));
    EXPECT_EQ(dollsym_expand(gensym("3-bar"), 2, f.data()), nullptr);
    EXPECT_EQ(dollsym_expand(gensym("x1"), 2, f.data()), nullptr);
    EXPECT_EQ(dollsym_expand(nullptr, 2, f.data()), nullptr);
    EXPECT_EQ(dollsym_expand(gensym("1"), 2, nullptr), nullptr);
}

TEST(AtomSubstarg, ReplacesMarkedAtomsFromArgumentsAddressedFromZero) {
    // Unlike the frames above, element 0 is a true argument here: #0 gives 100, and the count of 3
    // includes it.
    std::vector<t_atom> args = {L(100), L(7), S("foo")};
    struct Case {
        t_atom in;
        // '#' picks out symbols such as #1, and '$' picks out dollar atoms; a dollar atom under
        // '#' is left as it is.
        char marker;
        // Decides what becomes of a mark with no argument: 0 puts a zero in its place, so #5-x
        // becomes 0-x, and 1 keeps it as a symbol. A kept dollar atom is written with '#', so $4
        // becomes #4.
        int32_t keep;
        // The expected return value. It is 1 for a marked atom even when no argument was found and
        // the mark was kept.
        int32_t replaced;
        std::string expected; // atom_string of the result, with its type
        int type;
    } cases[] = {
        {S("#1"), '#', 0, 1, "7", ATOMTYPE_LONG},
        {S("#2"), '#', 0, 1, "foo", ATOMTYPE_SYM},
        {S("#0"), '#', 0, 1, "100", ATOMTYPE_LONG},
        {S("#5"), '#', 0, 1, "0", ATOMTYPE_LONG},
        {S("#5"), '#', 1, 1, "#5", ATOMTYPE_SYM},
        {S("#2-x"), '#', 0, 1, "foo-x", ATOMTYPE_SYM},
        {S("#5-x"), '#', 0, 1, "0-x", ATOMTYPE_SYM},
        {S("#5-x"), '#', 1, 1, "#5-x", ATOMTYPE_SYM},
        {S("plain"), '#', 0, 0, "plain", ATOMTYPE_SYM},
        {S("#x"), '#', 0, 0, "#x", ATOMTYPE_SYM},
        {typed(ATOMTYPE_DOLLAR, 1), '$', 0, 1, "7", ATOMTYPE_LONG},
        {typed(ATOMTYPE_DOLLAR, 4), '$', 1, 1, "#4", ATOMTYPE_SYM},
        {typed(ATOMTYPE_DOLLAR, 4), '$', 0, 1, "0", ATOMTYPE_LONG},
        {typed(ATOMTYPE_DOLLAR, -1), '$', 0, 1, "0", ATOMTYPE_LONG}, // never read before the arguments
        {typed(ATOMTYPE_DOLLAR, -2), '$', 1, 1, "#-2", ATOMTYPE_SYM},
        {typed(ATOMTYPE_DOLLAR, 1), '#', 0, 0, "$1", ATOMTYPE_DOLLAR},
        {L(5), '#', 0, 0, "5", ATOMTYPE_LONG},
    };
    for (auto &c : cases) {
        // The substitution rewrites the atom in place, so it works on a copy.
        t_atom a = c.in;
        EXPECT_EQ(atom_substarg(&a, 3, args.data(), c.marker, c.keep, 0), c.replaced) << c.expected;
        EXPECT_EQ(a.a_type, c.type) << c.expected;
        EXPECT_EQ(std::string(atom_string(&a)), c.expected);
    }
    t_atom named;
    named.a_type = ATOMTYPE_DOLLSYM;
    named.a_w.w_sym = gensym("2-y");
    EXPECT_EQ(atom_substarg(&named, 3, args.data(), '$', 0, 0), 1);
    EXPECT_EQ(named.a_w.w_sym, gensym("foo-y"));
    // The type is set again because the first substitution may have changed it along with the
    // symbol.
    named.a_type = ATOMTYPE_DOLLSYM;
    named.a_w.w_sym = gensym("5-y");
    atom_substarg(&named, 3, args.data(), '$', 1, 0);
    EXPECT_EQ(named.a_w.w_sym, gensym("#5-y"));
}

TEST(AtomSubstarg, StringObjectsAreReplacedByNewStrings) {
    std::vector<t_atom> args = {L(0), S("bar")};
    t_string *old = string_new("#1-suffix");
    t_atom a;
    atom_setobj(&a, old);
    EXPECT_EQ(atom_substarg(&a, 2, args.data(), '#', 0, 1), 1);
    ASSERT_TRUE(atomisstring(&a));
    EXPECT_NE(a.a_w.w_obj, reinterpret_cast<t_object *>(old));
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)), "bar-suffix");
    EXPECT_STREQ(string_getptr(old), "#1-suffix"); // kept: keepstring was set
    // The new string is the caller's to free. The old one is still live, so it can go back into
    // the atom for the second round.
    object_free(a.a_w.w_obj);

    atom_setobj(&a, old);
    EXPECT_EQ(atom_substarg(&a, 2, args.data(), '#', 0, 0), 1);
    EXPECT_TRUE(atomisstring(&a));
    object_free(a.a_w.w_obj); // the old string was freed by the substitution
}

TEST(MessageEvalArray, AMessageTooLongForDispatchIsReportedNotCut) {
    receivedLog().clear();
    BoundRecorder r("evaltest_r");
    std::vector<t_atom> atoms = {S("evaltest_r"), S("big")};
    // The selector and 40000 numbers are too many for one dispatch. The message must be dropped
    // whole and reported, with the one after the separator still sent.
    for (int i = 0; i < 40000; ++i) atoms.push_back(L(i));
    atoms.push_back(typed(ATOMTYPE_SEMI, 0));
    atoms.push_back(S("evaltest_r"));
    atoms.push_back(S("small"));
    ConsoleCapture console;
    atombuf_eval_imp(t_atom_long(atoms.size()), atoms.data(), 0, nullptr, nullptr);
    EXPECT_TRUE(console.contains("Message stack overflow"));
    EXPECT_EQ(describeReceived(), Lines{"evaltest_r small"});
}
