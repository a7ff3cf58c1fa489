// Patch-cord watchpoints: the `wiretap` object a cord owns, which the
// outlet path hands every message of the cord's connection, and the ring of
// atoms it keeps as the watchpoint's history. Watchpoints are numbered 1 to
// 1000 (0 when none is free) and stand in one process-wide list in the
// order of their numbers, which the Watchpoints window shows.
//
// "monitor" runs on the sending thread (the scheduler's, when it has its
// own) while the window reads on the main thread: the last message, the
// count and the history are written and read under the watchpoint's own
// lock, and readers take copies. Making, freeing, the number table and the
// list are the main thread's.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

// A ring of atoms; entry 0 is the oldest.
struct t_history {
    t_object ob;
    int32_t capacity;
    int32_t start; // storage index of the oldest entry once full, else 0
    int32_t count;
    t_atom *storage; // `capacity` atoms, owned
};

struct t_wiretap {
    t_object ob;
    t_symbol *senderclass; // the source's class name, or the empty symbol
    t_object *patcher;     // not owned
    t_object *source;
    t_object *destination;
    t_object *cord; // the owner
    t_outlet *outlet;
    int32_t number; // 1 to 1000; 0 when none was free
    int32_t lastcount;
    t_atom *lastmessage; // owned, or null
    void *receiver;      // names the connection among the outlet's
    int32_t count;
    t_history *history; // owned
    int32_t historyon;
    int32_t flags; // bit 0 watch, bit 1 break
    t_critical lock; // guards lastcount, lastmessage, count and history
};

constexpr int32_t kWatchBit = 1, kBreakBit = 2;
constexpr int32_t kWatchpointNumbers = 1000;
constexpr int32_t kHistoryCapacity = 2048;

// Registers "wiretap", "history" and the Watchpoints window's classes, binds
// "tapcontroller_show", defines "tapwindow_rect", makes the list.
void wiretap_initclass();
// Leaves trace stepping: every watched cord repaints, so does the window.
void wiretap_traceend();

// The watchpoints in the order of their numbers (not owned). Main thread.
t_linklist *watchpointList();
t_wiretap *asWiretap(void *o);

// The history ring (the caller holds the watchpoint's lock when it has one).
void history_append(t_history *h, t_atom_long n, const t_atom *atoms);
const t_atom *history_entry(const t_history *h, int32_t i);
void history_clear(t_history *h);
// The History cell: the three entries before the newest, newest first.
std::string history_recenttext(const t_history *h);
// Every entry, oldest first.
std::string history_wholetext(const t_history *h);

// Read under the watchpoint's lock.
int32_t wiretap_count(t_wiretap *x);
int32_t wiretap_historysize(t_wiretap *x);
std::string wiretap_recenttext(t_wiretap *x);
std::string wiretap_wholetext(t_wiretap *x);
void wiretap_resetcount(t_wiretap *x);
void wiretap_clearhistory(t_wiretap *x);

} // namespace tessel::inspector
