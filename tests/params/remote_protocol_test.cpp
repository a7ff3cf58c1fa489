#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/allocation_failure.h"
#include "params/remote_limits.h"
#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

using namespace tessel::test;
using namespace std::string_literals;

namespace {

t_atom commaAtom() { return typed(ATOMTYPE_COMMA); }
t_atom emptyAtom() { return typed(ATOMTYPE_NOTHING); }

struct WriteCase {
    const char *name;
    const char *selector;
    std::vector<t_atom> args;
    int32_t flags;
    int32_t contentLength;
    const char *content;
    std::string bytes;
};

class ProtocolWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProtocolWriter, PutsTheExactBytesOnTheConnection) {
    const WriteCase &c = GetParam();
    WrappedPair pair;
    ASSERT_NE(pair.object, nullptr);
    std::vector<t_atom> args = c.args;
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym(c.selector), t_atom_long(args.size()), args.data(), c.flags,
                                       c.contentLength, c.content),
              0);
    EXPECT_EQ(pair.rawRead(c.bytes.size() + 16), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolWriter,
    ::testing::Values(
        WriteCase{"Request", "object_attr_getvalueof", {L(7), S("size")}, 0, 0, nullptr,
                  "remote message object_attr_getvalueof 7 \"size\"\0\r\n"s},
        WriteCase{"NoArgumentsNoSpaceNoZero", "object_get_response", {}, 0, 0, nullptr,
                  "remote message object_get_response\r\n"},
        WriteCase{"Flags", "x", {}, 1, 0, nullptr, "remote flags 1 message x\r\n"},
        WriteCase{"ContentAfterTheLine", "x", {}, 0, 3, "abc", "remote content-length 3 message x\r\nabc\r\n"},
        WriteCase{"FlagsThenContentLength", "x", {L(1)}, -5, 2, "hi",
                  "remote flags -5 content-length 2 message x 1\0\r\nhi\r\n"s},
        WriteCase{"LengthWithoutBytesSendsNeither", "x", {}, 0, 3, nullptr, "remote message x\r\n"},
        WriteCase{"SymbolsQuotedFloatsShort", "x", {S("12"), F(2.0), F(2.5), S("a\"b\\c")}, 0, 0, nullptr,
                  "remote message x \"12\" 2. 2.5 \"a\\\"b\\\\c\"\0\r\n"s},
        WriteCase{"EmptyTypeIsUnknown", "x", {L(0), emptyAtom()}, 0, 0, nullptr,
                  "remote message x 0 <unknown>\0\r\n"s},
        WriteCase{"NoSpaceBeforeAComma", "x", {L(1), commaAtom(), L(2)}, 0, 0, nullptr,
                  "remote message x 1, 2\0\r\n"s}),
    [](const ::testing::TestParamInfo<WriteCase> &i) { return std::string(i.param.name); });

TEST(ProtocolWriter, AStringObjectIsItsRawText) {
    WrappedPair pair;
    t_string *text = string_new("hello world");
    t_atom a;
    atom_setobj(&a, text);
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym("x"), 1, &a, 0, 0, nullptr), 0);
    EXPECT_EQ(pair.rawRead(), "remote message x hello world\0\r\n"s);
    object_free(text);
}

TEST(ProtocolWriter, RefusesWhatThePeerWouldNotReadAndWritesNothing) {
    WrappedPair pair;
    std::string longSelector(tessel::params::kLineHeadBytes, 's');
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym(longSelector.c_str()), 0, nullptr, 0, 0, nullptr), -1);
    std::vector<t_atom> many(tessel::params::kMaxLineBytes / 4, L(12345));
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym("x"), t_atom_long(many.size()), many.data(), 0, 0, nullptr),
              -1);
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym("x"), 0, nullptr, 0,
                                       int32_t(tessel::params::kMaxContentBytes + 1), "x"),
              -1);
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym("x"), 0, nullptr, 0, -1, "x"), -1);
    EXPECT_EQ(pair.rawRead(), "");
}

// A request without its arguments would be another request.
TEST(ProtocolWriter, ArgumentsThatCannotBeWrittenFailTheMessage) {
    WrappedPair pair;
    std::vector<t_atom> args = {L(7), S("size")};
    t_max_err err = 0;
    std::thread writer([&] {
        tessel::kernel::watchAllocations(tessel::kernel::FailureMode::FromThenOn, 1);
        err = tesselremote_sendmessage(pair.object, gensym("object_attr_getvalueof"), 2, args.data(), 0, 0, nullptr);
        tessel::kernel::stopWatchingAllocations();
    });
    writer.join();
    EXPECT_EQ(err, -1);
    EXPECT_EQ(pair.rawRead(), "");
}

TEST(ProtocolWriter, AClosedPeerFailsTheWrite) {
    WrappedPair pair;
    pair.rawClose();
    t_atom a = L(1);
    EXPECT_EQ(tesselremote_sendmessage(pair.object, gensym("x"), 1, &a, 0, 0, nullptr), -1);
}

struct Read {
    t_max_err err = -2;
    t_symbol *s = nullptr;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    int32_t flags = -1, contentLength = -1;
    char *content = nullptr;
    ~Read() {
        sysmem_freeptr(argv);
        sysmem_freeptr(content);
    }
    std::string selector() const { return s ? s->s_name : "(null)"; }
    std::string args() const { return atomsText(argc, argv); }
};

// What a reader makes of the bytes, the peer closing after them.
void readFrom(const std::string &bytes, Read *r, bool onMainThread = true) {
    WrappedPair pair;
    pair.rawWrite(bytes);
    pair.rawClose();
    auto read = [&] {
        r->err = tesselremote_readmessage(pair.object, &r->s, &r->argc, &r->argv, &r->flags, &r->contentLength,
                                          &r->content);
    };
    if (onMainThread) {
        read();
    } else {
        std::thread t(read);
        t.join();
    }
}

struct ReadCase {
    const char *name;
    std::string bytes;
    t_max_err err;
    const char *selector;
    const char *args;
    int32_t flags;
    std::string content;
};

class ProtocolReader : public ::testing::TestWithParam<std::tuple<ReadCase, bool>> {};

TEST_P(ProtocolReader, TakesOneMessageOffTheConnection) {
    const ReadCase &c = std::get<0>(GetParam());
    Read r;
    readFrom(c.bytes, &r, std::get<1>(GetParam()));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.selector(), c.selector);
    EXPECT_EQ(r.args(), c.args);
    if (c.err == 0) {
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.contentLength, int32_t(c.content.size()));
        EXPECT_EQ(r.content ? std::string(r.content, size_t(r.contentLength)) : std::string(), c.content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolReader,
    ::testing::Combine(
        ::testing::Values(
            ReadCase{"Response", "remote message object_attr_getvalueof_response 0 3 2.5\0\r\n"s, 0,
                     "object_attr_getvalueof_response", "0 3 2.5", 0, ""},
            ReadCase{"EmptyLinesFirst", "\r\n\n\r\nremote message a\r\n", 0, "a", "", 0, ""},
            ReadCase{"FlagsAndContent",
                     "remote flags 3 content-length 5 message object_method_typed_response 0 \"dictionary\"\0\r\n"
                     "hello\r\n"s,
                     0, "object_method_typed_response", "0 dictionary", 3, "hello"},
            ReadCase{"QuotedNumberIsASymbolAndTwoPointIsAFloat", "remote message x \"12\" 2. <unknown>\0\r\n"s, 0,
                     "x", "12 2 <unknown>", 0, ""},
            ReadCase{"EveryCarriageReturnDropped", "remote mess\rage a\r\n", 0, "a", "", 0, ""},
            ReadCase{"TheZeroByteEndsTheText", "remote message a b\0 c d\r\n"s, 0, "a", "b", 0, ""},
            ReadCase{"NegativeLengthReadsNoContent", "remote content-length -4 message a\r\n", 0, "a", "", 0, ""},
            ReadCase{"JunkBeforeTheKeywordIsRefused", "GET / HTTP/1.1 remote message a\r\n", -1, "(null)", "", 0, ""},
            ReadCase{"NoMessageField", "remote flags 1 selector a\r\n", -1, "(null)", "", 0, ""},
            ReadCase{"FlagsWithoutTheirSpace", "remote flags 3\r\n", -1, "(null)", "", 0, ""},
            ReadCase{"ContentTooLarge", "remote content-length 16777217 message a\r\n", -1, "(null)", "", 0, ""},
            ReadCase{"ContentCutShort", "remote content-length 10 message a\r\nabc", -1, "a", "", 0, ""},
            ReadCase{"NoLineEnd", "remote message a", -1, "(null)", "", 0, ""}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ReadCase, bool>> &i) {
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "OnMain" : "Elsewhere");
    });

TEST(ProtocolReader, TypesOfTheArgumentsReadBack) {
    Read r;
    readFrom("remote message x \"12\" 12 2. \"<unknown>\"\0\r\n"s, &r);
    ASSERT_EQ(r.err, 0);
    ASSERT_EQ(r.argc, 4);
    EXPECT_EQ(r.argv[0].a_type, ATOMTYPE_SYM);
    EXPECT_EQ(r.argv[1].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(r.argv[2].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(r.argv[3].a_w.w_sym, gensym("<unknown>"));
}

TEST(ProtocolReader, ALongSelectorIsCutAndALongLineRefused) {
    Read r;
    readFrom("remote message " + std::string(3000, 'q') + "\r\n", &r);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.selector(), std::string(tessel::params::kMaxSelectorBytes, 'q'));
    Read big;
    readFrom("remote message a " + std::string(tessel::params::kMaxLineBytes + 10, 'w') + "\r\n", &big);
    EXPECT_EQ(big.err, -1);
    EXPECT_EQ(big.s, nullptr);
}

TEST(ProtocolReader, OptionalOutParametersAndContentNotAskedFor) {
    WrappedPair pair;
    pair.rawWrite("remote content-length 3 message a 1 2\0\r\nxyz\r\n"s);
    pair.rawClose();
    t_symbol *s = nullptr;
    t_atom_long argc = 5;
    int32_t length = -1;
    // No array: no arguments; no content block: it is freed, its length told.
    EXPECT_EQ(tesselremote_readmessage(pair.object, &s, &argc, nullptr, nullptr, &length, nullptr), 0);
    EXPECT_EQ(s, gensym("a"));
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(length, 3);
}

TEST(ProtocolReader, WhatTheWriterWritesReadsBack) {
    WrappedPair writer;
    std::vector<t_atom> args = {L(-3), F(0.25), S("with space"), S("12"), emptyAtom()};
    ASSERT_EQ(tesselremote_sendmessage(writer.object, gensym("object_method_typed"), t_atom_long(args.size()),
                                       args.data(), 1, 4, "blob"),
              0);
    Read r;
    readFrom(writer.rawRead(), &r);
    ASSERT_EQ(r.err, 0);
    EXPECT_EQ(r.selector(), "object_method_typed");
    EXPECT_EQ(r.args(), "-3 0.25 with space 12 <unknown>");
    EXPECT_EQ(r.argv[3].a_type, ATOMTYPE_SYM);
    EXPECT_EQ(r.flags, 1);
    EXPECT_EQ(std::string(r.content, size_t(r.contentLength)), "blob");
}

TEST(ProtocolReader, NullConnectionAndResetContent) {
    t_symbol *s = gensym("stale");
    EXPECT_EQ(tesselremote_readmessage(nullptr, &s, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(s, nullptr);
    int32_t length = 9;
    char byte = 'b';
    char *content = &byte;
    tesselremote_resetcontent(&length, &content);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(content, nullptr);
}

} // namespace
