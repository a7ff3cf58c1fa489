// Answers kept per thread for questions asked again and again (a lookup of
// a name in a table an object or class owns), each under the generation of
// the state it was read from: a slot answers only while its question and
// generation both match, so moving the generation forgets every answer at
// once. The slots are a block of the thread's own (kernel/thread_block.h),
// which keeps the library's static thread-local storage to one pointer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernel/thread_block.h"

namespace tessel::kernel {

// The answer of a cache that keeps only that a question had none.
struct NoAnswer {};

// Question is the key a slot keeps (compared with ==) and names the block:
// one per Question type and thread.
template <typename Question, typename Answer, size_t Slots = 256>
class KeptAnswers {
    static_assert(std::has_single_bit(Slots) && Slots > 1, "the slot is the product's top bits");

  public:
    struct Slot {
        Question question;
        [[no_unique_address]] Answer answer;
        uint64_t generation;

        bool answers(const Question &q, uint64_t g) const { return question == q && generation == g; }
        void keep(const Question &q, const Answer &a, uint64_t g) {
            question = q;
            answer = a;
            generation = g;
        }
    };

    // The calling thread's slot for a question on a record about a name,
    // or null when the thread has no block (it has ended, or no memory
    // could be had): the caller then asks the table itself. The record's
    // address and the name's shifted by a block's alignment are mixed and
    // the product's top bits pick the slot, so neighbouring records spread.
    static Slot *slotFor(const void *record, const void *name) {
        Block *kept = threadBlock<Block, Question>();
        if (!kept) return nullptr;
        const uintptr_t mix = reinterpret_cast<uintptr_t>(record) ^ (reinterpret_cast<uintptr_t>(name) >> 4);
        return &kept->slots[size_t((uint64_t(mix) * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(Slots)))];
    }

  private:
    struct Block {
        Slot slots[Slots];
    };
};

} // namespace tessel::kernel
