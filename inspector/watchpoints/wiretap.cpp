// The watchpoint object and its history ring. A watchpoint registers as the
// monitor of its cord's connection; while trace mode is on and its watch bit
// is set it keeps the last message, counts the messages and appends their
// atoms to the history, then sets its "lastmessage" attribute on itself so
// that its clients (the cord, the window's row) hear of it. The value is
// kept under the watchpoint's lock and handed out only as copies: the
// sending thread may store the next message while the window reads.
#include "inspector/watchpoints/wiretap.h"

#include <atomic>
#include <cstring>

#include "app/trace_mode.h"
#include "inspector/watchpoints/remove_all.h"
#include "inspector/watchpoints/tap_window.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/patchline.h"

namespace tessel::inspector {

namespace {

// Making a watchpoint takes a number, hooks it to the connection as a monitor and files it in the
// shared list. From then on wiretapMonitor runs on the sending thread for that connection's
// messages, while the window reads the results through the wiretap_ functions. The two sides meet
// only under the watchpoint's lock, except for the flags, which are read and written atomically
// there. wiretap_initclass has to run before anything else, because it makes the classes, the list
// and the number table the rest relies on.
t_class *s_wiretapClass = nullptr;
t_class *s_historyClass = nullptr;
t_linklist *s_list = nullptr;
// Slot n - 1 is nonzero while number n is taken, so watchpoint 1 uses slot 0.
uint8_t s_numbers[kWatchpointNumbers] = {};

// Holds a watchpoint's lock for one scope. It keeps its own copy of the handle, so leaving the
// scope doesn't read the watchpoint again. Copying is deleted because a second destructor would
// leave the lock twice.
class Locked {
public:
    explicit Locked(t_wiretap *x) : lock_(x->lock) { critical_enter(lock_); }
    ~Locked() { critical_exit(lock_); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    t_critical lock_;
};

// The trace flag is a plain byte, so atomic_ref makes it readable from a sending thread. Relaxed
// order is enough, as the answer guards no other data.
bool tracing() { return std::atomic_ref<uint8_t>(app::traceState().on).load(std::memory_order_relaxed) != 0; }

// Empty for no atoms and also when the conversion fails. The kernel allocates the text, which is
// copied into the string and then freed here.
std::string textOf(t_atom_long n, const t_atom *atoms) {
    if (n <= 0 || !atoms) return "";
    char *text = nullptr;
    t_atom_long size = 0;
    if (atom_gettext(n, atoms, &size, &text, 1) != KERNEL_ERR_NONE || !text) return "";
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

// --- the history ---

void *historyNew(t_atom_long capacity) {
    auto *h = static_cast<t_history *>(object_alloc(s_historyClass));
    if (!h) return nullptr;
    // A capacity of zero or less falls back to kHistoryCapacity.
    h->capacity = int32_t(capacity > 0 ? capacity : kHistoryCapacity);
    h->start = h->count = 0;
    h->storage = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * uint64_t(h->capacity)));
    // Without storage the capacity drops to 0, which makes history_append do nothing. The count
    // then stays 0 and readers find an empty history.
    if (!h->storage) h->capacity = 0;
    return h;
}

void historyFree(t_history *h) {
    sysmem_freeptr(h->storage);
    h->storage = nullptr;
}

// --- numbers and the list ---

int32_t takeNumber(t_atom_long requested) {
    // A requested number is honoured only when in range and free. With 1, 2 and 5 taken, asking
    // for 7 gives 7, while asking for 5 or 0 falls through to the scan and gives 3, the lowest
    // free one.
    if (requested >= 1 && requested <= kWatchpointNumbers && !s_numbers[requested - 1]) {
        s_numbers[requested - 1] = 1;
        return int32_t(requested);
    }
    for (int32_t n = 1; n <= kWatchpointNumbers; ++n)
        if (!s_numbers[n - 1]) {
            s_numbers[n - 1] = 1;
            return n;
        }
    return 0;
}

// Goes in before the first watchpoint with a higher number: 3 entering 1, 2, 5 lands at index 2.
// Unnumbered watchpoints hold 0 and so stand ahead of the numbered ones, in the order they were
// made.
void insertInOrder(t_wiretap *x) {
    const t_atom_long n = linklist_getsize(s_list);
    for (t_atom_long i = 0; i < n; ++i) {
        auto *w = static_cast<t_wiretap *>(linklist_getindex(s_list, i));
        if (w && w->number > x->number) {
            linklist_insertindex(s_list, x, i);
            return;
        }
    }
    linklist_append(s_list, x);
}

// --- the object ---

void *wiretapNew(t_outlet *outlet, t_object *source, t_object *destination, void *receiver, t_object *patcher,
                 t_object *cord, t_atom_long requested, t_atom_long flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto *x = static_cast<t_wiretap *>(object_alloc(s_wiretapClass));
    if (!x) return nullptr;
    // The lock, the counters and the history are set up before outlet_addmonitor, since a sending
    // thread may call wiretapMonitor once the connection knows this object.
    critical_new(&x->lock);
    x->number = takeNumber(requested);
    x->outlet = outlet;
    x->patcher = patcher;
    x->source = source;
    x->senderclass = source ? object_classname(source) : gensym("");
    x->cord = cord;
    x->destination = destination;
    x->receiver = receiver;
    x->lastmessage = nullptr;
    x->lastcount = 0;
    x->count = 0;
    x->historyon = 1;
    x->history = static_cast<t_history *>(object_new(gensym("nobox"), gensym("history"), t_atom_long(kHistoryCapacity)));
    if (outlet) outlet_addmonitor(outlet, &x->ob, receiver, gensym("monitor"), int32_t(flags));
    object_register(gensym("nobox"), symbol_unique(), x);
    insertInOrder(x);
    x->flags = int32_t(flags);
    tapviewer_addwatchpoint(x);
    return x;
}

void wiretapFree(t_wiretap *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Number 0 has no slot in the table, so there is nothing to give back.
    if (x->number >= 1 && x->number <= kWatchpointNumbers) s_numbers[x->number - 1] = 0;
    {
        Locked held(x);
        sysmem_freeptr(x->lastmessage);
        x->lastmessage = nullptr;
        x->lastcount = 0;
    }
    // Takes the entry out of the list without freeing the object, which is already being freed.
    linklist_chuckobject(s_list, x);
    {
        Locked held(x);
        if (x->history) object_free(x->history);
        x->history = nullptr;
    }
    critical_free(x->lock);
    // Freeing the last watchpoint also ends tracing.
    if (linklist_getsize(s_list) == 0) trace_end();
}

// The atoms a message is kept as: a value as itself, a bang as the symbol,
// a list of numbers as it is, anything else led by its selector.
int32_t keptForm(t_symbol *s, t_atom_long argc, const t_atom *argv, t_atom *first, const t_atom **rest) {
    *rest = argv;
    if (s == gensym("bang")) {
        atom_setsym(first, gensym("bang"));
        return 1;
    }
    if (s == gensym("int")) {
        atom_setlong(first, argc > 0 ? atom_getlong(argv) : 0);
        return 1;
    }
    if (s == gensym("float")) {
        atom_setfloat(first, argc > 0 ? atom_getfloat(argv) : 0);
        return 1;
    }
    // Only the first atom decides: "list 1 foo" is kept as 1 foo, but "list foo 1" keeps its
    // selector and becomes three atoms. A return of 0 tells the caller that `first` is unset and
    // the arguments stand alone.
    const bool numbers = argc > 0 && (atom_gettype(argv) == ATOMTYPE_LONG || atom_gettype(argv) == ATOMTYPE_FLOAT);
    if ((s == gensym("list") || !s || !*s->s_name) && numbers) return 0;
    atom_setsym(first, s ? s : gensym(""));
    return 1;
}

void *wiretapMonitor(t_wiretap *x, t_symbol *s, intptr_t argc, t_atom *argv) {
    // A break-only connection's messages are never kept.
    if (!(std::atomic_ref<int32_t>(x->flags).load(std::memory_order_relaxed) & kWatchBit) || !tracing()) return nullptr;
    // A negative count or a missing array is treated as a message without arguments.
    if (argc < 0 || (argc > 0 && !argv)) argc = 0;
    t_atom first;
    const t_atom *rest = nullptr;
    const int32_t lead = keptForm(s, argc, argv, &first, &rest);
    // A value kept as one atom takes none of the arguments after it.
    const bool value = s == gensym("bang") || s == gensym("int") || s == gensym("float");
    const t_atom_long tail = value ? 0 : argc;
    // For example, "int 5" gives 1 + 0 atoms, "set 5" gives 1 + 1, and the list 1 2 gives 0 + 2.
    const t_atom_long n = lead + tail;
    {
        // This scope ends before the attribute is set, so clients hear of the change without this
        // lock being held and can read the value back through lastmessageGet.
        Locked held(x);
        // A message with as many atoms as the last one reuses its block, so a steady stream of
        // equal-sized messages doesn't allocate.
        if (!(x->lastmessage && x->lastcount == n)) {
            sysmem_freeptr(x->lastmessage);
            x->lastmessage = nullptr;
            x->lastcount = 0;
            if (n > 0) x->lastmessage = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(n)));
        }
        // If the block couldn't be made, the last message stays null with a count of 0. The
        // message is still counted below but leaves nothing in the history.
        if (x->lastmessage) {
            if (lead) x->lastmessage[0] = first;
            if (tail) std::memcpy(x->lastmessage + lead, rest, sizeof(t_atom) * size_t(tail));
            x->lastcount = int32_t(n);
        }
        ++x->count;
        if (x->historyon && x->history && x->lastmessage) history_append(x->history, n, x->lastmessage);
    }
    // The setter keeps nothing: setting tells the clients.
    object_attr_setvalueof(x, gensym("lastmessage"), 0, nullptr);
    return nullptr;
}

// Only takes the monitor off the connection. The number, the list entry and the kept values last
// until wiretapFree.
void *wiretapRemove(t_wiretap *x) {
    if (x->outlet) outlet_removemonitor(x->outlet, x->receiver, gensym("monitor"), x->flags);
    return nullptr;
}

t_max_err lastmessageGet(t_wiretap *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    Locked held(x);
    const t_atom_long n = x->lastmessage ? x->lastcount : 0;
    // No message yet is a success with zero atoms, not an error.
    if (n == 0) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    char alloc = 0;
    // The caller may pass its own array, so the size is checked too: an array shorter than the
    // message gets an error rather than a cut-off value.
    if (atom_alloc_array(n, ac, av, &alloc) != KERNEL_ERR_NONE || !*av || *ac < n) {
        *ac = 0;
        return KERNEL_ERR_GENERIC;
    }
    std::memcpy(*av, x->lastmessage, sizeof(t_atom) * size_t(n));
    *ac = n;
    return KERNEL_ERR_NONE;
}

// Must report success for zero atoms and a null array, because that is how wiretapMonitor calls
// it.
t_max_err lastmessageSet(t_wiretap *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_NONE; }

// A new mode goes to the connection's flags, and the cord repaints.
t_max_err flagsSet(t_wiretap *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    const auto mode = int32_t(atom_getlong(av));
    if (x->outlet) outlet_addmonitor(x->outlet, &x->ob, x->receiver, gensym("monitor"), mode);
    // Being a custom setter, this has to store the field itself. The atomic store pairs with the
    // load in wiretapMonitor, which may be running on a sending thread.
    std::atomic_ref<int32_t>(x->flags).store(mode, std::memory_order_relaxed);
    if (x->cord && object::isLiveObject(x->cord)) jpatchline_invalidate(x->cord);
    return KERNEL_ERR_NONE;
}

} // namespace

t_linklist *watchpointList() { return s_list; }

t_wiretap *asWiretap(void *o) {
    auto *x = static_cast<t_object *>(o);
    // Liveness is tested before the class is read, so a stale pointer gives null, as do a null
    // pointer and an object of another class.
    return x && s_wiretapClass && object::isLiveObject(x) && object_class(x) == s_wiretapClass
               ? reinterpret_cast<t_wiretap *>(x)
               : nullptr;
}

// Fills the storage from index 0 first, then overwrites the oldest atom and moves `start` on, with
// `count` staying at the capacity. With capacity 4 holding a b c d, adding e writes index 0 and
// sets start to 1, so b is now the oldest.
void history_append(t_history *h, t_atom_long n, const t_atom *atoms) {
    if (!h || !h->storage || h->capacity <= 0) return;
    for (t_atom_long i = 0; i < n; ++i) {
        if (h->start + h->count < h->capacity) {
            h->storage[h->count++] = atoms[i];
        } else {
            h->storage[h->start] = atoms[i];
            h->start = h->start + 1 >= h->capacity ? 0 : h->start + 1;
        }
    }
}

// Points into the ring, so it is good only until the next append; keep the lock while using it.
// With capacity 4 and start 1, entry 3 is storage index 0, the newest.
const t_atom *history_entry(const t_history *h, int32_t i) {
    if (!h || !h->storage || i < 0 || i >= h->count) return nullptr;
    return &h->storage[(h->start + i) % h->capacity];
}

void history_clear(t_history *h) {
    if (h) h->start = h->count = 0;
}

std::string history_recenttext(const t_history *h) {
    if (!h || h->count < 2) return "";
    t_atom picked[3];
    t_atom_long n = 0;
    // Entries are single atoms, not messages. With five entries this picks 3, 2 and 1, leaving out
    // entry 4, the newest.
    for (int32_t i = h->count - 2; i >= 0 && n < 3; --i) picked[n++] = *history_entry(h, i);
    std::string text = textOf(n, picked);
    if (text.size() > 255) text.resize(255);
    return text;
}

std::string history_wholetext(const t_history *h) {
    if (!h || h->count == 0) return "";
    // A nonzero start means the ring is full, so the text is the part from start to the end
    // followed by the part before start. A full ring whose start has come round to 0 is already in
    // order.
    const bool wrapped = h->start > 0;
    if (!wrapped) return textOf(h->count, h->storage);
    return textOf(h->capacity - h->start, h->storage + h->start) + " " + textOf(h->start, h->storage);
}

// Like the functions below, it needs a non-null watchpoint, since the lock is read from it at
// once.
int32_t wiretap_count(t_wiretap *x) {
    Locked held(x);
    return x->count;
}

int32_t wiretap_historysize(t_wiretap *x) {
    Locked held(x);
    return x->history ? x->history->count : 0;
}

std::string wiretap_recenttext(t_wiretap *x) {
    Locked held(x);
    return history_recenttext(x->history);
}

// The text is built while the lock is held, so a message arriving meanwhile waits in
// wiretapMonitor until it is done.
std::string wiretap_wholetext(t_wiretap *x) {
    Locked held(x);
    return history_wholetext(x->history);
}

// The history is left alone; likewise, clearing the history leaves this count.
void wiretap_resetcount(t_wiretap *x) {
    Locked held(x);
    x->count = 0;
}

void wiretap_clearhistory(t_wiretap *x) {
    Locked held(x);
    history_clear(x->history);
}

void wiretap_traceend() {
    if (!s_list) return;
    const t_atom_long n = linklist_getsize(s_list);
    // The list can hold watchpoints whose cord is gone, so each cord is checked before it
    // repaints.
    for (t_atom_long i = 0; i < n; ++i)
        if (auto *w = static_cast<t_wiretap *>(linklist_getindex(s_list, i)); w && w->cord && object::isLiveObject(w->cord))
            jpatchline_invalidate(w->cord);
    tapviewer_redrawall();
}

void wiretap_initclass() {
    // A second call returns here, which keeps the list and the number table from being reset under
    // existing watchpoints.
    if (s_wiretapClass) return;
    t_class *h = class_new("history", M(historyNew), M(historyFree), int32_t(sizeof(t_history)), nullptr,
                           ATOMTYPE_LONG, 0);
    class_register(gensym("nobox"), h);
    s_historyClass = h;

    t_class *k = class_new("wiretap", M(wiretapNew), M(wiretapFree), int32_t(sizeof(t_wiretap)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(k, M(wiretapMonitor), "monitor", ATOMTYPE_CANT, 0);
    class_addmethod(k, M(wiretapRemove), "remove", ATOMTYPE_CANT, 0);
    constexpr int32_t kNoUserSet = ATTR_FLAG_USER_NO_SET;
    class_addattr(k, attribute_new("lastmessage", gensym("atom"), kNoUserSet, M(lastmessageGet), M(lastmessageSet)));
    // Reads straight from the struct field, as does "flags" below, which replaces only the setter
    // so that a change also reaches the connection.
    class_addattr(k, attr_offset_new("id", gensym("int32"), kNoUserSet, nullptr, nullptr,
                                     int32_t(offsetof(t_wiretap, number))));
    class_addattr(k, attr_offset_new("flags", gensym("int32"), kNoUserSet, nullptr, M(flagsSet),
                                     int32_t(offsetof(t_wiretap, flags))));
    class_register(gensym("nobox"), k);
    s_wiretapClass = k;

    std::memset(s_numbers, 0, sizeof s_numbers);
    // The list has to exist before it is handed on below and before the window's classes are set
    // up.
    s_list = linklist_new();
    app::setWatchpointTraceEnd(wiretap_traceend);
    app::setWatchpointList(s_list);
    app::setWatchpointRemoval(wiretap_removeall);
    tapwindow_initclasses();
}

} // namespace tessel::inspector
