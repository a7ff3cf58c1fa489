// Inside view of the main queue and the redraw list: start-up, the
// throttles the application sets, and what the deferred calls share.
#pragma once

#include "tessel/kernel/qelem.h"

// A queue element is a header-only object: the two header words, then its
// fields.
struct _qelem {
    t_messlist *o_messlist;
    uint64_t o_magic;
    t_qelem *next;
    void *owner;
    method fn;
    int16_t queued;
    void *purge_owner; // freeing it removes the element while it waits
    t_qelem *prev;
};

namespace tessel::kernel {

// The "idlepriority" symbol, the hidden hooks "qelem_setowner" and
// "sched_disablequeue", the sysqelem class and the redraw list.
void queueInit();

int32_t redrawThrottle();
void setRedrawThrottle(int32_t n);

// The queue pass's count (for the application's statistics).
uint64_t queuePassCount();

// The service pass counter: raised at the start of every pass over the
// low-priority queue and of every pass over the redraw list, so that work
// asked for twice within one pass (a patcher's load pass) runs once.
uint32_t servicePassCount();

// Whether a pointer is a live deferred call (the owner of its element).
bool isDeferredCall(const void *p);
// Start-up of the deferred-call class.
void deferInit();

} // namespace tessel::kernel
