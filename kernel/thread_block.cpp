// The one owner of a thread's blocks: a single thread_local object with a
// destructor, whatever the number of blocks, frees them newest first.
#include "kernel/thread_block.h"

namespace tessel::kernel {
namespace {

constinit thread_local ThreadBlockLink *newest = nullptr;
constinit thread_local bool blocksFreed = false;

struct ThreadBlocksOwner {
    ~ThreadBlocksOwner() {
        blocksFreed = true;
        // A block's destructor may ask for another block: it gets null and
        // the list stays whole while it runs.
        while (ThreadBlockLink *l = newest) {
            newest = l->next;
            *l->slot = nullptr;
            l->release(l);
        }
    }
};
thread_local ThreadBlocksOwner owner;

} // namespace

bool threadBlocksFreed() { return blocksFreed; }

void adoptThreadBlock(ThreadBlockLink *link) {
    // The owner's destructor is registered with its first use.
    [[maybe_unused]] volatile ThreadBlocksOwner *registered = &owner;
    link->next = newest;
    newest = link;
}

} // namespace tessel::kernel
