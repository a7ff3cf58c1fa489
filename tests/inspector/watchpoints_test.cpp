// Watchpoints on real patch cords: their numbers, the forms in which they
// keep messages while trace mode is on (set here through the trace state,
// as the tracer sets it), their history, the watch and break modes, the end
// of trace mode with the last one, the "removeallwiretaps" enabler, and a
// sending thread storing messages while the main thread reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/trace_mode.h"
#include "inspector/watchpoints/wiretap.h"
#include "support/patcher_json.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::app::traceState;
using tessel::inspector::t_wiretap;

// Every box has one inlet and one outlet, so it can stand at either end of a cord. The id lands
// between the quotes of the raw strings, and y is written in decimal form, 20 as 20.000000.
std::string box(const char *id, double y) {
    return std::string(R"({"box": {"id": ")") + id +
           R"(", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, )" + std::to_string(y) +
           R"(, 60.0, 22.0], "numinlets": 1, "numoutlets": 1}})";
}

// A patcher of boxes a, b, c, d, and a cord from a to b and one from c to d,
// each with the watchpoint keys given ("" for none).
t_object *twoCords(const std::string &first, const std::string &second) {
    // The keys follow the closed destination array directly, so a non-empty string has to bring
    // its own leading comma, as keys() does.
    auto cord = [](const char *from, const char *to, const std::string &keys) {
        return std::string(R"({"patchline": {"source": [")") + from + R"(", 0], "destination": [")" + to + R"(", 0])" +
               keys + "}}";
    };
    return tessel::test::patcherOfJsonText(R"({"patcher": {"rect": [0, 0, 400, 300], "boxes": [)" + box("a", 20) +
                                           ", " + box("b", 80) + ", " + box("c", 140) + ", " + box("d", 200) +
                                           R"(], "lines": [)" + cord("a", "b", first) + ", " + cord("c", "d", second) +
                                           "]}}");
}

// keys(5, 1) gives two more members for the cord's object, watchpoint_id 5 and watchpoint_flags 1,
// with a comma in front.
std::string keys(int id, int flags) {
    return ", \"watchpoint_id\": " + std::to_string(id) + ", \"watchpoint_flags\": " + std::to_string(flags);
}

// Finds a cord by its source box and returns the first match, which is enough because no box here
// sends through more than one cord. The result is null when no cord starts there.
t_object *cordFrom(t_object *patcher, const char *id) {
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == jpatcher_getboxbyid(patcher, gensym(id))) return l;
    return nullptr;
}

// A null cord gives a null pointer to asWiretap instead of being asked for its watchpoint.
t_wiretap *tapOf(t_object *cord) { return tessel::inspector::asWiretap(cord ? jpatchline_get_wiretap(cord) : nullptr); }

// Sending from the source object's own outlet takes the message along the real path through the
// cord, rather than calling the watchpoint directly.
t_outlet *sourceOutlet(t_object *cord) { return outlet_nth(jbox_get_object(jpatchline_get_box1(cord)), 0); }

// Returns the kept message as text, or an empty string when there is none. The atoms and the text
// arrive in two separate blocks that belong to the caller, so both are freed here.
std::string lastMessage(t_wiretap *w) {
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    std::string text;
    if (object_attr_getvalueof(w, gensym("lastmessage"), &n, &atoms) == KERNEL_ERR_NONE && n > 0) {
        char *s = nullptr;
        t_atom_long size = 0;
        atom_gettext(n, atoms, &size, &s, 0);
        text = s ? s : "";
        sysmem_freeptr(s);
    }
    sysmem_freeptr(atoms);
    return text;
}

// The number of atoms shows what the text cannot: "1 2 3" could be one symbol or three numbers,
// and only the latter gives 3.
t_atom_long lastCount(t_wiretap *w) {
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    object_attr_getvalueof(w, gensym("lastmessage"), &n, &atoms);
    sysmem_freeptr(atoms);
    return n;
}

class Watchpoints : public ::testing::Test {
protected:
    // The patcher goes first because freeing its watchpoints can itself change the trace state;
    // the reset afterwards leaves trace mode off for the next test.
    void TearDown() override {
        if (patcher_) object_free(patcher_);
        traceState() = {};
    }
    // Overwrites patcher_ without freeing it, so a test that loads twice must free the earlier
    // patcher itself.
    void load(const std::string &first, const std::string &second) {
        patcher_ = twoCords(first, second);
        ASSERT_NE(patcher_, nullptr);
        ab_ = cordFrom(patcher_, "a");
        cd_ = cordFrom(patcher_, "c");
        ASSERT_NE(ab_, nullptr);
        ASSERT_NE(cd_, nullptr);
    }
    t_object *patcher_ = nullptr;
    t_object *ab_ = nullptr;
    t_object *cd_ = nullptr;
};

TEST_F(Watchpoints, TakeTheNumberAskedForWhenFreeElseTheLowestFree) {
    struct Case {
        int first, second;
        int wantFirst, wantSecond;
    } cases[] = {
        {5, 5, 5, 1},    // the second of two cords with one number
        {0, 3, 1, 3},    // 0 asks for the lowest free one
        {1001, 1, 1, 2}, // above 1000 likewise, which leaves 1 taken for the second
    };
    for (const Case &c : cases) {
        load(keys(c.first, 1), keys(c.second, 1));
        // The cords are made in order; the second's number is chosen after the first's.
        ASSERT_NE(tapOf(ab_), nullptr);
        ASSERT_NE(tapOf(cd_), nullptr);
        const int a = tapOf(ab_)->number, b = tapOf(cd_)->number;
        EXPECT_EQ(a, c.wantFirst) << c.first << " " << c.second;
        EXPECT_EQ(b, c.wantSecond) << c.first << " " << c.second;
        EXPECT_EQ(object_attr_getlong(jpatchline_get_wiretap(ab_), gensym("id")), a);
        // Freeing gives the numbers back before the next case. Were 5 and 1 still taken, the case
        // {0, 3} could not get its expected 1. The pointer is cleared so that TearDown does not
        // free the patcher again.
        object_free(patcher_);
        patcher_ = nullptr;
    }
}

TEST_F(Watchpoints, KeepEachMessageInItsStoredForm) {
    load(keys(1, 1), "");
    t_wiretap *w = tapOf(ab_);
    ASSERT_NE(w, nullptr);
    t_outlet *o = sourceOutlet(ab_);
    traceState().on = 1;
    t_atom a[3];

    // A bang has no arguments, so its selector is kept as the single atom.
    outlet_bang(o);
    EXPECT_EQ(lastMessage(w), "bang");
    EXPECT_EQ(lastCount(w), 1);

    outlet_int(o, 7);
    EXPECT_EQ(lastMessage(w), "7");

    atom_setlong(a, 1), atom_setlong(a + 1, 2), atom_setlong(a + 2, 3);
    // The null selector and the name "list" used below both send a list; what decides the stored
    // form is whether the first atom is a number or a symbol.
    outlet_list(o, nullptr, 3, a);
    EXPECT_EQ(lastMessage(w), "1 2 3");
    EXPECT_EQ(lastCount(w), 3) << "a list of numbers is kept as the numbers";

    atom_setsym(a, gensym("foo")), atom_setlong(a + 1, 1);
    outlet_list(o, gensym("list"), 2, a);
    EXPECT_EQ(lastMessage(w), "list foo 1");
    EXPECT_EQ(lastCount(w), 3) << "a list led by a symbol keeps its selector";

    atom_setlong(a, 5);
    outlet_anything(o, gensym("set"), 1, a);
    EXPECT_EQ(lastMessage(w), "set 5");
    // Counts messages, not atoms: bang, 7, two lists and set make 5.
    EXPECT_EQ(tessel::inspector::wiretap_count(w), 5);
}

TEST_F(Watchpoints, RecordNothingWithTraceModeOffOrInBreakMode) {
    // Flags 1 puts the first cord in watch mode and flags 2 the second in break mode.
    load(keys(1, 1), keys(2, 2));
    t_wiretap *watch = tapOf(ab_), *brk = tapOf(cd_);
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(brk, nullptr);
    // Sent before trace mode is switched on, so the watch mode alone must not be enough to record.
    outlet_int(sourceOutlet(ab_), 1);
    EXPECT_EQ(tessel::inspector::wiretap_count(watch), 0) << "trace mode off";
    EXPECT_EQ(lastCount(watch), 0);

    traceState().on = 1;
    outlet_int(sourceOutlet(cd_), 1);
    EXPECT_EQ(tessel::inspector::wiretap_count(brk), 0) << "break mode never calls monitor";
    EXPECT_EQ(lastCount(brk), 0);
    EXPECT_EQ(tessel::inspector::wiretap_historysize(brk), 0);

    // Switched to watch, it records.
    object_attr_setlong(jpatchline_get_wiretap(cd_), gensym("flags"), 3);
    outlet_int(sourceOutlet(cd_), 4);
    EXPECT_EQ(lastMessage(brk), "4");
}

TEST_F(Watchpoints, KeepAHistoryWhoseCellShowsTheThreeBeforeTheNewest) {
    load(keys(1, 1), "");
    t_wiretap *w = tapOf(ab_);
    ASSERT_NE(w, nullptr);
    traceState().on = 1;
    outlet_int(sourceOutlet(ab_), 1);
    EXPECT_EQ(tessel::inspector::wiretap_recenttext(w), "") << "one message: nothing before the newest";
    for (int i = 2; i <= 5; ++i) outlet_int(sourceOutlet(ab_), i);
    // With 1 to 5 sent, the newest, 5, is left out and the three before it are given newest first.
    EXPECT_EQ(tessel::inspector::wiretap_recenttext(w), "4 3 2");

    t_atom three[3];
    atom_setlong(three, 7), atom_setlong(three + 1, 8), atom_setlong(three + 2, 9);
    outlet_list(sourceOutlet(ab_), nullptr, 3, three);
    // The five integers take one entry each and the list 7 8 9 takes three, which makes 8.
    EXPECT_EQ(tessel::inspector::wiretap_historysize(w), 8) << "one entry per atom";

    // Only the history stops: 10 still replaces the last message, while the number of entries
    // stays at 8.
    w->historyon = 0;
    outlet_int(sourceOutlet(ab_), 10);
    EXPECT_EQ(tessel::inspector::wiretap_historysize(w), 8) << "history off keeps no atoms";
    EXPECT_EQ(lastMessage(w), "10");
}

TEST(WatchpointHistory, OverwritesTheOldestOnceFullAndReadsOldestFirst) {
    tessel::inspector::t_history h{};
    t_atom storage[4];
    // The history is given its storage from outside, so the capacity must match the length of the
    // array, here 4.
    h.capacity = 4;
    h.storage = storage;
    t_atom a[6];
    for (int i = 0; i < 6; ++i) atom_setlong(a + i, i + 1);
    tessel::inspector::history_append(&h, 3, a);
    EXPECT_EQ(tessel::inspector::history_wholetext(&h), "1 2 3");
    // Adds 4 5 6 to 1 2 3. Six atoms for four places overwrite 1 and 2, and the count stops at the
    // capacity.
    tessel::inspector::history_append(&h, 3, a + 3);
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(tessel::inspector::history_wholetext(&h), "3 4 5 6") << "the oldest remaining first";
    EXPECT_EQ(tessel::inspector::history_recenttext(&h), "5 4 3");
    tessel::inspector::history_clear(&h);
    EXPECT_EQ(tessel::inspector::history_wholetext(&h), "");
}

TEST_F(Watchpoints, TheLastOneFreedEndsTraceModeAndTheEnablerFollowsTheList) {
    load(keys(1, 1), keys(2, 1));
    // The count covers the whole program, so 2 also shows that earlier tests left no watchpoint
    // behind.
    EXPECT_EQ(tessel::app::watchpointCount(), 2);
    traceState().on = 1;
    object_method(ab_, gensym("removewiretap"));
    EXPECT_EQ(traceState().on, 1) << "one watchpoint is left";
    EXPECT_EQ(jpatchline_get_wiretap(ab_), nullptr);
    object_method(cd_, gensym("removewiretap"));
    EXPECT_EQ(traceState().on, 0) << "the last watchpoint ends trace mode";
    EXPECT_EQ(tessel::app::watchpointCount(), 0);
}

TEST_F(Watchpoints, ASendingThreadStoresWhileTheMainThreadReads) {
    load(keys(1, 1), "");
    t_wiretap *w = tapOf(ab_);
    ASSERT_NE(w, nullptr);
    traceState().on = 1;
    // Tells the reading loop when to stop; it is atomic because the sender sets it while the main
    // thread polls it.
    std::atomic<bool> done{false};
    // Messages of changing length, so that the kept block is freed and
    // made again while the reader copies it.
    std::thread sender([&] {
        // The atoms are 0 1 2 3, so a message of whatever length begins with 0, which is what the
        // reader checks.
        t_atom a[4];
        for (int i = 0; i < 4; ++i) atom_setlong(a + i, i);
        for (int i = 0; i < 4000; ++i) {
            // The length runs 1, 2, 3, 4 and starts over. The monitor method is called directly,
            // so the threads meet in the watchpoint and not in the outlet.
            object_method(w, gensym("monitor"), gensym("list"), reinterpret_cast<void *>(intptr_t(1 + i % 4)), a);
        }
        done = true;
    });
    int reads = 0;
    while (!done) {
        const std::string text = lastMessage(w);
        // Empty is allowed for reads before the first message is stored; after that a text not
        // starting with 0 would mean a torn or freed block was copied.
        EXPECT_TRUE(text.empty() || text[0] == '0') << text;
        (void)tessel::inspector::wiretap_recenttext(w);
        ++reads;
    }
    // The sender uses w and done by reference, so it must have ended before the final count is
    // read and before they go out of scope.
    sender.join();
    EXPECT_GT(reads, 0);
    // No message may be lost to the reads: each of the 4000 calls counts once, whatever its
    // length.
    EXPECT_EQ(tessel::inspector::wiretap_count(w), 4000);
}

} // namespace
