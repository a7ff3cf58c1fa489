// The console's ring of pending posts: posting threads fill slots under one
// short lock, the main thread's drain takes them in order. A flood is cut
// off at 10,000 pending entries; from the first post dropped until the drain
// has emptied the ring every post is dropped, and the drain then reports the
// loss once. The ring also decides when the drain is asked for: at once
// after a quiet spell, else once the 200 ms throttle has run out.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/mutex.h"
#include "tessel/kernel/types.h"

namespace tessel::inspector {

constexpr int32_t kRingSize = 10000;
// The slot block has room for a few more slots than the ring uses.
constexpr int32_t kRingSlack = 4;
constexpr int32_t kRingLockSpin = 200;
// The drain runs at most once per this many milliseconds while posts flow.
constexpr double kDrainInterval = 200;

// What each entry's flags tell the drain to do with the line being built.
enum EntryFlag : uint8_t {
    kEntryEndLine = 1,            // finish the line before this entry
    kEntryAppend = 2,             // add the text to the line, after a blank
    kEntryFlush = 4,              // emit the line now (a row left open)
    kEntryEndLineOnNewObject = 8, // end the line when the object changes
};
// What every posting call passes: one row per post.
constexpr int32_t kEntryOneRow = kEntryEndLine | kEntryAppend | kEntryFlush;

// One slot. The object may be null or stale by the time it is drained.
struct t_postentry {
    t_object *object;
    t_symbol *name; // shown for the object
    char *text;     // a kernel block owned by the slot until taken
    uint8_t kind;   // 0 post, 1 error, 2 warning, 3 bug
    uint8_t flags;
};
static_assert(sizeof(t_postentry) == 32);

class PostRing {
public:
    PostRing();
    ~PostRing();
    PostRing(const PostRing &) = delete;
    PostRing &operator=(const PostRing &) = delete;

    bool valid() const { return entries_ != nullptr; }

    // postwindow_append's slot fill: false when the post was dropped (the
    // ring is full, or has been since it was last empty) or its text could
    // not be copied. One trailing newline of the text is left out.
    bool append(t_object *object, t_symbol *name, int32_t kind, int32_t flags, const char *text);

    // The oldest entry, moved out (its text is the caller's to free);
    // false when the ring is empty, which also ends the throttle. With
    // reportOverflow set this was the last entry pending after a drop.
    bool take(t_postentry &out, bool &reportOverflow);
    // The same for up to max entries at once, in order; their count (0 when
    // the ring was empty). reportOverflow is about the last one.
    int32_t takeSome(t_postentry *out, int32_t max, bool &reportOverflow);

    int32_t pending() const;
    bool overflowed() const;

    // After a post: whether the drain is to be set now, else how many
    // milliseconds from now the throttle clock is to fire (0: it is armed
    // already, nothing to do).
    struct Schedule {
        bool drainNow = false;
        double throttleDelay = 0;
    };
    Schedule schedule(double now);
    // A post: the slot fill and the decision of schedule() in one hold of
    // the lock. The clock is read only when the throttle is not armed (while
    // it is, a drain is on its way and will take this entry too).
    Schedule post(t_object *object, t_symbol *name, int32_t kind, int32_t flags, const char *text,
                  double (*clock)());
    // The throttle clock fired: the next interval starts now.
    void throttleFired(double now);

    // Frees the texts of every pending entry and empties the ring.
    void discard();

private:
    // Fills the slot at the write index; the lock is held.
    bool storeLocked(t_object *object, t_symbol *name, int32_t kind, int32_t flags, char *copy);
    Schedule scheduleLocked(double now);

    t_postentry *entries_ = nullptr;
    int32_t size_ = kRingSize;
    int32_t read_ = 0;
    int32_t write_ = 0;
    int32_t pending_ = 0;
    bool overflow_ = false;
    double nextDrain_ = 0; // milliseconds of system time
    bool throttleArmed_ = false;
    // The overflow flag as posting threads may read it without the lock,
    // to skip copying a text that would be dropped; the lock decides.
    std::atomic<bool> dropping_{false};
    // The throttle's armed flag likewise, to skip reading the clock.
    std::atomic<bool> armedHint_{false};
    // Guards every field above; held for a slot fill or a slot take.
    mutable platform::RecursiveMutex lock_{kRingLockSpin};
};

} // namespace tessel::inspector
