/*
 * A cache of answers is tested that belongs to each thread separately. A record and a name pick
 * the slot, keep() stores a question with its answer and generation, and answers() accepts only
 * the same question under the same generation.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kernel/kept_answers.h"

namespace {

// Only the addresses of these elements matter, as distinct keys.
int records[2], names[2];

struct Question {
    const int *record;
    const int *name;
    const int *through;
    bool operator==(const Question &) const = default;
};
using Kept = tessel::kernel::KeptAnswers<Question, int>;

struct Case {
    const char *what;
    Question asked;
    uint64_t generation;
    bool answered;
};

} // namespace

TEST(KeptAnswers, ASlotAnswersOnlyTheQuestionItKeptUnderItsGeneration) {
    const Question kept{&records[0], &names[0], &records[1]};
    const Case cases[] = {
        {"the same question under the same generation", kept, 7, true},
        {"the same question once the generation moved", kept, 8, false},
        {"the same question under an earlier generation", kept, 6, false},
        {"another field of the question", {&records[0], &names[0], &records[0]}, 7, false},
    };
    for (const Case &c : cases) {
        Kept::Slot *slot = Kept::slotFor(kept.record, kept.name);
        ASSERT_NE(slot, nullptr);
        // Kept anew for each case, so that no case depends on what the one before left in the
        // slot.
        slot->keep(kept, 42, 7);
        // The question asked falls in the same slot: its record and name are the kept ones.
        EXPECT_EQ(Kept::slotFor(c.asked.record, c.asked.name), slot) << c.what;
        EXPECT_EQ(slot->answers(c.asked, c.generation), c.answered) << c.what;
        if (c.answered) {
            EXPECT_EQ(slot->answer, 42) << c.what;
        }
    }
}

TEST(KeptAnswers, AnotherThreadHasNoneOfThisThreadsAnswers) {
    const Question q{&records[1], &names[1], nullptr};
    Kept::Slot *mine = Kept::slotFor(q.record, q.name);
    ASSERT_NE(mine, nullptr);
    mine->keep(q, 5, 1);
    bool theyAnswered = true;
    std::thread t([&] {
        Kept::Slot *theirs = Kept::slotFor(q.record, q.name);
        // A null slot or the other thread's slot also counts as a failure, so false means the
        // thread had a slot of its own that held no answer.
        theyAnswered = !theirs || theirs == mine || theirs->answers(q, 1);
    });
    t.join();
    EXPECT_FALSE(theyAnswered);
    EXPECT_TRUE(Kept::slotFor(q.record, q.name)->answers(q, 1));
}
