// The console's entry point: every posted text of the system arrives here,
// on any thread, already formatted. Before the console exists posts wait in
// the early list; once it exists they go to its ring. The switch from one to
// the other happens under the early list's lock, which a post takes only
// while no console is there, so no post overtakes one made before it. The
// posts are also mirrored to the debugger output (the "setmirrortoconsole"
// switch), printed to the echo stream, and copied into an open record.
#include "inspector/console/console_entry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "app/translations.h"
#include "inspector/console/postwindow.h"
#include "kernel/posting.h"
#include "object/liveness.h"
#include "platform/debug_output.h"
#include "runtime/post.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

namespace {

// One early post, its text in place after the record. The records are
// plain heap blocks rather than kernel ones: a post must survive the kernel
// allocator's failures (the failure is itself reported), and what waits for
// the console is nobody's to free but the console's.
struct EarlyPost {
    EarlyPost *next;
    t_object *object;
    int32_t kind;
    int32_t flags;
    char text[1];
};

struct EarlyList {
    EarlyPost *head = nullptr, *tail = nullptr;
    int32_t count = 0;
    bool dropped = false; // posts were dropped since the list was last empty
};

// What stands before the newest posts once older ones were dropped.
std::string cutNotice() {
    // The translated format reads what the English one reads, but its text
    // may be of any length: it is cut to the notice's room.
    char text[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text,
                  app::translatedFormat(
                      "Too many lines (more than %ld) were posted to the Tessel Console at once; output truncated."),
                  long(kMostEarlyPosts));
#pragma GCC diagnostic pop
    return text;
}

// Guards the early list and the switch to the console. Recursive: a
// posting object asked for its name while the list is flushed may post.
platform::RecursiveMutex &earlyLock() {
    static auto *lock = new platform::RecursiveMutex(kRingLockSpin); // kept for the run: posts come until the end
    return *lock;
}
EarlyList early; // guarded by earlyLock()

// The console posts go to, and the posts appending to its ring right now.
std::atomic<t_postwindow *> current{nullptr};
std::atomic<int32_t> appending{0};

std::mutex echoLock;
std::atomic<FILE *> echo{nullptr};

std::mutex recordLock;
std::atomic<int32_t> openRecords{0};
std::vector<ConsoleEntry> &record() {
    static auto *r = new std::vector<ConsoleEntry>; // kept for the run
    return *r;
}

const char *kindPrefix(int32_t kind) {
    switch (kind) {
    case 1: return "error: ";
    case 2: return "warning: ";
    case 3: return "bug: ";
    default: return "";
    }
}

void echoPost(int32_t kind, const char *text) {
    FILE *f = echo.load(std::memory_order_acquire);
    if (!f) return;
    // The console shows one line per post: a trailing newline is dropped.
    size_t length = std::strlen(text);
    if (length && text[length - 1] == '\n') --length;
    std::lock_guard<std::mutex> g(echoLock);
    fprintf(f, "%s%.*s\n", kindPrefix(kind), int(length), text);
    fflush(f);
}

void recordPost(t_object *x, int32_t kind, int32_t flags, const char *text) {
    if (openRecords.load(std::memory_order_acquire) <= 0) return;
    std::lock_guard<std::mutex> g(recordLock);
    record().push_back({x, kind, flags, text});
}

// Appends to the console's ring when there is a console; false when there
// is none. Counted while it appends, so that the console is not freed under
// it (postwindow_unpublish waits for the count to fall to zero).
bool appendToConsole(t_object *x, int32_t kind, int32_t flags, const char *text) {
    appending.fetch_add(1, std::memory_order_seq_cst);
    t_postwindow *console = current.load(std::memory_order_seq_cst);
    if (console) postwindow_append(console, x, postwindow_objectname(x), kind, flags, text);
    appending.fetch_sub(1, std::memory_order_seq_cst);
    return console != nullptr;
}

void freeEarly(EarlyList &list) {
    for (EarlyPost *p = list.head; p;) {
        EarlyPost *next = p->next;
        std::free(p);
        p = next;
    }
    list = EarlyList{};
}

} // namespace

t_postwindow *postwindow_current() { return current.load(std::memory_order_acquire); }

t_symbol *postwindow_objectname(t_object *x) {
    static t_symbol *const sEmpty = gensym(""), *const sPostname = gensym("postname");
    if (!x || !object::isLiveObject(x)) return sEmpty;
    if (method m = zgetfn(x, sPostname)) {
        t_symbol *name = nullptr;
        reinterpret_cast<void *(*)(t_object *, t_symbol **)>(m)(x, &name);
        if (name && name->s_name[0]) return name;
    }
    t_symbol *cls = object_classname(x);
    return cls ? cls : sEmpty;
}

void postwindow_buffer_early(t_object *object, int32_t kind, int32_t flags, const char *text) {
    const size_t length = std::strlen(text);
    auto *p = static_cast<EarlyPost *>(std::malloc(sizeof(EarlyPost) + length));
    std::lock_guard<platform::RecursiveMutex> g(earlyLock());
    if (!p) {
        early.dropped = true;
        return;
    }
    p->next = nullptr;
    p->object = object;
    p->kind = kind;
    p->flags = flags;
    std::memcpy(p->text, text, length + 1);
    if (early.tail) early.tail->next = p;
    else early.head = p;
    early.tail = p;
    // A run that never makes a console (one without a display) keeps only
    // the newest posts, as many as the console's ring would hold.
    if (++early.count > kMostEarlyPosts) {
        EarlyPost *oldest = early.head;
        early.head = oldest->next;
        std::free(oldest);
        --early.count;
        early.dropped = true;
    }
}

void postwindow_flushearly(t_postwindow *x) {
    std::lock_guard<platform::RecursiveMutex> g(earlyLock());
    bool moved = false;
    // A name asked for here may post: such a post joins the list again and
    // is moved in the next round, still before the console takes posts.
    while (early.head) {
        EarlyList taken = early;
        early = EarlyList{};
        EarlyPost *p = taken.head;
        if (taken.dropped) {
            // The notice of the cut first; the oldest posts kept make room
            // for it in the ring.
            x->ring->append(nullptr, gensym(""), kernel::kPostError, kEntryOneRow, cutNotice().c_str());
            for (int32_t n = taken.count; p && n > kRingSize - 1; --n) p = p->next;
        }
        for (; p; p = p->next) {
            x->ring->append(p->object, postwindow_objectname(p->object), p->kind, p->flags, p->text);
            moved = true;
        }
        freeEarly(taken);
    }
    early = EarlyList{};
    current.store(x, std::memory_order_seq_cst);
    if (moved && x->drain) qelem_set(x->drain);
}

void postwindow_unpublish(t_postwindow *x) {
    {
        std::lock_guard<platform::RecursiveMutex> g(earlyLock());
        if (current.load(std::memory_order_seq_cst) != x) return;
        current.store(nullptr, std::memory_order_seq_cst);
    }
    while (appending.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
}

std::vector<ConsoleEntry> pendingConsoleEntries() {
    std::lock_guard<platform::RecursiveMutex> g(earlyLock());
    std::vector<ConsoleEntry> out;
    out.reserve(size_t(early.count) + 1);
    if (early.dropped) out.push_back({nullptr, kernel::kPostError, 0, cutNotice()});
    for (EarlyPost *p = early.head; p; p = p->next) out.push_back({p->object, p->kind, p->flags, p->text});
    return out;
}

void clearPendingConsoleEntries() {
    std::lock_guard<platform::RecursiveMutex> g(earlyLock());
    freeEarly(early);
}

void openConsoleRecord() {
    std::lock_guard<std::mutex> g(recordLock);
    record().clear();
    openRecords.fetch_add(1, std::memory_order_release);
}

void closeConsoleRecord() {
    std::lock_guard<std::mutex> g(recordLock);
    if (openRecords.fetch_sub(1, std::memory_order_acq_rel) <= 1) {
        openRecords.store(0, std::memory_order_release);
        record().clear();
        record().shrink_to_fit();
    }
}

std::vector<ConsoleEntry> consoleRecord() {
    std::lock_guard<std::mutex> g(recordLock);
    return record();
}

void setConsoleEcho(FILE *stream) { echo.store(stream, std::memory_order_release); }

} // namespace tessel::inspector

using namespace tessel::inspector;

void object_poststring(t_object *x, int32_t kind, int32_t flags, const char *text) {
    if (!text) text = "";
    if (tessel::runtime::mirrorToConsole()) {
        std::string line = std::string(text) + "\n";
        tessel::platform::debugOutput(line.c_str());
    }
    echoPost(kind, text);
    recordPost(x, kind, flags, text);
    if (appendToConsole(x, kind, flags, text)) return;
    std::lock_guard<tessel::platform::RecursiveMutex> g(earlyLock());
    // The console may have been made meanwhile; its flush held this lock.
    if (!appendToConsole(x, kind, flags, text)) postwindow_buffer_early(x, kind, flags, text);
}
