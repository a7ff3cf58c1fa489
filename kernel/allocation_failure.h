// Allocation failure on demand: the switch the kernel's block allocator and
// the JSON read region ask before each allocation, so that a test can run a
// loader with its n-th allocation failing and see the program's own paths
// handle it. Off, it costs the allocators one predictable branch. It is not
// part of the plug-in interface: only code linked into the runtime sees it.
//
// Every kernel block (sysmem_newptr, sysmem_newptrclear, the resizes, handles
// and their growth) and every chunk of a JSON read's region passes it. A
// watch started on a thread counts that thread's allocations from 1 and fails
// the n-th (FailureMode::Once) or the n-th and every later one
// (FailureMode::FromThenOn); a failed one goes the program's own way:
// "sysmem_newptr: unable to allocate block of size %d!" to the debugger
// output, the kernel's out-of-memory flag set, null returned. While a watch
// is on, the blocks its thread makes are tracked until freed, so a test can
// tell that a run left nothing behind without a sanitizer; blocks a structure
// keeps for its life (the symbol table's pools, a hash table's slot lists, a
// loaded plug-in's record) are marked lasting where they are made and not
// counted. The out-of-memory flag (tessel::kernel::outOfMemory) is the
// loaders': a top-level patcher load clears it as it begins, and a patcher
// made while it is set is freed and refused with "%s: can't load, out of
// memory"; abstractions and creations by name refuse while it is set during a
// load, and a patcher being read makes no more boxes or cords once it is set.
// The JSON reader clears it for its parse (and sets it again after when it
// was set), so a parse that failed for want of memory says "out of memory"
// rather than naming a syntax error.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tessel::kernel {

namespace allocation_watch_detail {
extern std::atomic<bool> watching;
}

// True while a watch is on (counting, failing or tracking allocations).
inline bool allocationsWatched() { return allocation_watch_detail::watching.load(std::memory_order_relaxed); }

enum class FailureMode {
    None,      // count and track only
    Once,      // the n-th allocation fails, the ones after it succeed
    FromThenOn // the n-th allocation and every one after it fail
};

// Starts a watch on the calling thread: from now its allocations are
// counted from 1, and the one numbered failAt fails as the mode says. Only
// that thread's allocations are counted and failed, so a worker allocating
// at its own pace cannot move the count; frees are seen from any thread.
void watchAllocations(FailureMode mode, uint64_t failAt);
// No allocation fails from now on; counting and tracking go on.
void stopFailingAllocations();
// Ends the watch; the counts stay readable until the next one starts.
void stopWatchingAllocations();

uint64_t allocationsCounted(); // asked for on the watching thread
uint64_t allocationsFailed();  // of those, failed by the switch
// Blocks made on the watching thread during the watch and not freed yet.
size_t watchedBlocksLive();
// Those, less the blocks made before the watch that its thread freed: a
// run that replaced kept state (a list rebuilt) and leaked nothing has a
// balance of 0.
int64_t watchedBlockBalance();

// With TESSEL_ALLOCATION_TRACE in the environment when the watch began:
// the stacks that made the blocks still tracked, on the standard error
// (the failed allocation's own stack is written as it fails).
void printWatchedBlocks();

// For the allocators, only while allocationsWatched(): counts one
// allocation and answers whether it must fail.
bool watchedAllocationFails();
// Tracking of the blocks made during the watch.
void noteWatchedBlock(void *p);
void noteWatchedFree(void *p);
void noteWatchedMove(void *from, void *to);
// A block that a structure keeps for its own life once made (a table's
// slot list): not the run's to free, so no longer tracked.
void noteLastingBlock(void *p);

} // namespace tessel::kernel
