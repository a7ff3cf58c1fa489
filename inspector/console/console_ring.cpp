// The console ring. Posting threads hold the lock only to fill one slot (the
// text is copied before the lock is taken) and the drain only to take one;
// the scheduling fields share the lock so that a post and the drain agree on
// whether the throttle is armed.
#include "inspector/console/console_ring.h"

#include <cstring>
#include <mutex>

#include "tessel/kernel/memory.h"

namespace tessel::inspector {

namespace {

using Guard = std::lock_guard<platform::RecursiveMutex>;

// The text without one trailing newline, in a zero-filled block of its
// length plus one.
char *copyText(const char *text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length && text[length - 1] == '\n') --length;
    auto *copy = static_cast<char *>(sysmem_newptrclear(length + 1));
    if (copy && length) std::memcpy(copy, text, length);
    return copy;
}

} // namespace

PostRing::PostRing() {
    entries_ = reinterpret_cast<t_postentry *>(sysmem_newptrclear(sizeof(t_postentry) * (kRingSize + kRingSlack)));
}

PostRing::~PostRing() {
    discard();
    if (entries_) sysmem_freeptr(entries_);
}

bool PostRing::storeLocked(t_object *object, t_symbol *name, int32_t kind, int32_t flags, char *copy) {
    // Another thread may have filled the ring while the text was copied.
    if (overflow_ || pending_ >= size_) {
        overflow_ = true;
        dropping_.store(true, std::memory_order_relaxed);
        sysmem_freeptr(copy);
        return false;
    }
    t_postentry &e = entries_[write_];
    e.object = object;
    e.name = name;
    e.text = copy;
    e.kind = uint8_t(kind);
    e.flags = uint8_t(flags);
    write_ = write_ + 1 == size_ ? 0 : write_ + 1;
    ++pending_;
    return true;
}

bool PostRing::append(t_object *object, t_symbol *name, int32_t kind, int32_t flags, const char *text) {
    if (!entries_) return false;
    // While posts are being dropped, a flood costs no copy of its texts.
    if (dropping_.load(std::memory_order_relaxed)) return false;
    char *copy = copyText(text);
    if (!copy) return false;
    Guard g(lock_);
    return storeLocked(object, name, kind, flags, copy);
}

PostRing::Schedule PostRing::post(t_object *object, t_symbol *name, int32_t kind, int32_t flags, const char *text,
                                  double (*clock)()) {
    if (!entries_) return {};
    char *copy = dropping_.load(std::memory_order_relaxed) ? nullptr : copyText(text);
    // The clock before the lock, unless the throttle looks armed.
    const bool armedBefore = armedHint_.load(std::memory_order_relaxed);
    double now = armedBefore ? 0 : clock();
    Guard g(lock_);
    if (copy) storeLocked(object, name, kind, flags, copy);
    if (throttleArmed_) return {};
    if (armedBefore) now = clock();
    return scheduleLocked(now);
}

bool PostRing::take(t_postentry &out, bool &reportOverflow) { return takeSome(&out, 1, reportOverflow) == 1; }

int32_t PostRing::takeSome(t_postentry *out, int32_t max, bool &reportOverflow) {
    reportOverflow = false;
    if (!entries_ || max <= 0) return 0;
    Guard g(lock_);
    if (pending_ == 0) {
        throttleArmed_ = false;
        armedHint_.store(false, std::memory_order_relaxed);
        return 0;
    }
    const int32_t n = pending_ < max ? pending_ : max;
    for (int32_t i = 0; i < n; ++i) {
        t_postentry &e = entries_[read_];
        out[i] = e;
        e.text = nullptr;
        read_ = read_ + 1 == size_ ? 0 : read_ + 1;
    }
    pending_ -= n;
    if (pending_ == 0 && overflow_) {
        overflow_ = false;
        dropping_.store(false, std::memory_order_relaxed);
        reportOverflow = true;
    }
    return n;
}

int32_t PostRing::pending() const {
    Guard g(lock_);
    return pending_;
}

bool PostRing::overflowed() const {
    Guard g(lock_);
    return overflow_;
}

PostRing::Schedule PostRing::schedule(double now) {
    Guard g(lock_);
    return scheduleLocked(now);
}

PostRing::Schedule PostRing::scheduleLocked(double now) {
    Schedule s;
    if (now >= nextDrain_) {
        nextDrain_ = now + kDrainInterval;
        s.drainNow = true;
    } else if (!throttleArmed_) {
        throttleArmed_ = true;
        armedHint_.store(true, std::memory_order_relaxed);
        s.throttleDelay = nextDrain_ - now;
    }
    return s;
}

void PostRing::throttleFired(double now) {
    Guard g(lock_);
    nextDrain_ = now + kDrainInterval;
}

void PostRing::discard() {
    if (!entries_) return;
    Guard g(lock_);
    for (; pending_ > 0; --pending_) {
        t_postentry &e = entries_[read_];
        if (e.text) sysmem_freeptr(e.text);
        e.text = nullptr;
        read_ = read_ + 1 == size_ ? 0 : read_ + 1;
    }
    read_ = write_ = 0;
    overflow_ = false;
    dropping_.store(false, std::memory_order_relaxed);
}

} // namespace tessel::inspector
