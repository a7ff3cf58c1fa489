// The asynchronous file I/O thread. Requests are carried out one at a time
// in submission order; each submission gets a ticket, so a synchronous
// submitter waits for its own request to be done rather than for a ring
// entry that a later request may reuse. The ring lock is never held during
// file work.
#include "tessel/kernel/fileio.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "kernel/file_services.h"
#include "kernel/posting.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"

using tessel::kernel::debugPost;
using tessel::kernel::fileClose;
using tessel::kernel::fileCreate;
using tessel::kernel::fileLength;
using tessel::kernel::fileOpen;
using tessel::kernel::fileReadDirect;
using tessel::kernel::fileSetLength;
using tessel::kernel::fileSetPosition;
using tessel::kernel::fileWriteDirect;
using tessel::kernel::kFileFromStart;
using tessel::kernel::postError;

namespace {

constexpr size_t kRingSize = 4096;
// How long the shutdown waits for the I/O thread to take its stop request.
constexpr auto kStopWait = std::chrono::milliseconds(2000);

struct Entry {
    uint64_t ticket;
    t_asyncfile_params *request;
};

std::mutex ringLock;
std::condition_variable ringChanged;
std::deque<Entry> ring; // pending requests
uint64_t nextTicket = 1;
uint64_t doneThrough = 0; // every ticket up to this one is done
t_systhread ioThread = 0;
bool initialised = false;
bool stopping = false;
bool threadEnded = false;

void markDone(uint64_t ticket) {
    std::lock_guard<std::mutex> g(ringLock);
    doneThrough = ticket;
    ringChanged.notify_all();
}

void carryOut(t_asyncfile_params *p) {
    t_asyncfile *h = p->file;
    t_sysfile *f = h ? h->file : nullptr;
    switch (p->operation) {
    case ASYNCFILE_READ:
    case ASYNCFILE_WRITE: {
        if (!f) {
            p->result = -1;
            break;
        }
        // A request whose position cannot be reached fails: nothing is
        // transferred at another offset.
        t_max_err err = fileSetPosition(f, kFileFromStart, p->position);
        if (err) {
            p->result = err;
            p->count = p->transferred = 0;
            break;
        }
        uint64_t n = p->count;
        p->result = p->operation == ASYNCFILE_READ ? fileReadDirect(f, &n, p->buffer)
                                                   : fileWriteDirect(f, &n, p->buffer);
        p->count = p->transferred = n;
        break;
    }
    case ASYNCFILE_CLOSE:
        if (!f) {
            p->result = -1;
            break;
        }
        p->result = fileClose(f);
        if (p->result == 0) h->file = nullptr;
        break;
    case ASYNCFILE_GETEOF: {
        uint64_t len = 0;
        p->result = f ? fileLength(f, &len) : -1;
        if (f && p->result == 0) p->position = int64_t(len);
        break;
    }
    case ASYNCFILE_SETEOF:
        p->result = f && p->position >= 0 ? fileSetLength(f, uint64_t(p->position)) : -1;
        break;
    default:
        p->result = -1;
    }
}

void *ioLoop(void *) {
    for (;;) {
        Entry e;
        {
            std::unique_lock<std::mutex> g(ringLock);
            ringChanged.wait(g, [] { return !ring.empty(); });
            e = ring.front();
            ring.pop_front();
        }
        t_asyncfile_params *p = e.request;
        if (p->operation == ASYNCFILE_STOP) {
            if (p->callback) p->callback(p);
            std::lock_guard<std::mutex> g(ringLock);
            doneThrough = e.ticket;
            threadEnded = true;
            ringChanged.notify_all();
            return nullptr;
        }
        carryOut(p);
        if (p->callback) p->callback(p);
        markDone(e.ticket);
    }
}

// Queues a request; a synchronous one is waited for (without limit, or up
// to the given bound). 0, or -1 when refused.
t_max_err submit(t_asyncfile_params *p, bool mayStop = false) {
    if (!p) return -1;
    std::unique_lock<std::mutex> g(ringLock);
    if (!initialised || !ioThread || threadEnded) return -1;
    if (stopping && !mayStop) return -1;
    if (ring.size() >= kRingSize) return -1;
    uint64_t ticket = nextTicket++;
    ring.push_back({ticket, p});
    ringChanged.notify_all();
    if (p->flags & ASYNCFILE_FLAG_SYNC) {
        if (mayStop) ringChanged.wait_for(g, kStopWait, [&] { return doneThrough >= ticket; });
        else ringChanged.wait(g, [&] { return doneThrough >= ticket; });
    }
    return 0;
}

t_max_err syncRequest(t_asyncfile *h, int32_t op, int64_t position, int64_t *out) {
    t_asyncfile_params p{};
    p.file = h;
    p.operation = op;
    p.flags = ASYNCFILE_FLAG_SYNC;
    p.position = position;
    if (submit(&p) != 0) return -1;
    if (out) *out = p.position;
    return p.result;
}

void *stopTask(void *) {
    t_systhread thread;
    {
        std::lock_guard<std::mutex> g(ringLock);
        if (!initialised) return nullptr;
        stopping = true;
        thread = ioThread;
    }
    t_asyncfile_params stop{};
    stop.operation = ASYNCFILE_STOP;
    stop.flags = ASYNCFILE_FLAG_SYNC;
    submit(&stop, true);
    bool ended;
    {
        std::lock_guard<std::mutex> g(ringLock);
        ended = threadEnded;
    }
    // A thread held up by a slow file past the wait is asked to stop and
    // given a bounded time (a forced end is never done); one that does not
    // end is left behind, so shutdown completes.
    if (thread) {
        if (ended) systhread_join(thread, nullptr);
        else if (systhread_terminate(thread) != 0) debugPost("asyncfile: the I/O thread did not stop; left behind\n");
    }
    std::lock_guard<std::mutex> g(ringLock);
    ioThread = 0;
    return nullptr;
}

} // namespace

t_max_err asyncfile_init(void) {
    std::lock_guard<std::mutex> g(ringLock);
    if (initialised) return 0;
    initialised = true;
    t_max_err err = systhread_create((method)ioLoop, nullptr, 0, 0, 0, &ioThread);
    if (err) {
        postError("asyncfile thread could not be created: %d", int(err));
        ioThread = 0;
        return -1;
    }
    quittask_install((method)stopTask, nullptr);
    return 0;
}

int16_t asyncfile_create(const char *name, t_pathid path, int32_t permission, t_fourcc type, t_asyncfile **out,
                         uint32_t value) {
    if (!out) return -1;
    *out = nullptr;
    asyncfile_init();
    auto *h = reinterpret_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
    if (!h) return -1;
    h->value = value;
    h->permission = permission;
    int16_t result = permission == 2 || permission == 3 ? int16_t(fileCreate(name, path, type, &h->file))
                                                        : fileOpen(name, path, &h->file, int16_t(permission));
    if (result != 0 || !h->file) {
        sysmem_freeptr(h);
        return result ? result : int16_t(-1);
    }
    *out = h;
    return 0;
}

t_max_err asyncfile_close(t_asyncfile *f) {
    if (!f) return -1;
    if (f->file) syncRequest(f, ASYNCFILE_CLOSE, 0, nullptr);
    sysmem_freeptr(f);
    return 0;
}

t_max_err asyncfile_read(t_asyncfile_params *p) {
    if (!p) return -1;
    p->operation = ASYNCFILE_READ;
    return submit(p);
}

t_max_err asyncfile_write(t_asyncfile_params *p) {
    if (!p) return -1;
    p->operation = ASYNCFILE_WRITE;
    return submit(p);
}

t_max_err asyncfile_geteof(t_asyncfile *f, uint64_t *length) {
    int64_t len = 0;
    t_max_err r = syncRequest(f, ASYNCFILE_GETEOF, 0, &len);
    if (length && r == 0) *length = uint64_t(len);
    return r;
}

t_max_err asyncfile_seteof(t_asyncfile *f, uint64_t length) {
    if (length > uint64_t(INT64_MAX)) return -1;
    return syncRequest(f, ASYNCFILE_SETEOF, int64_t(length), nullptr);
}

t_asyncfile_params *asyncfile_params_new(void) {
    return reinterpret_cast<t_asyncfile_params *>(sysmem_newptrclear(sizeof(t_asyncfile_params)));
}

void asyncfile_params_default(t_asyncfile_params *p) {
    if (p) std::memset(p, 0, sizeof *p);
}

void asyncfile_params_free(t_asyncfile_params *p) {
    if (p) sysmem_freeptr(p);
}

method asyncfile_callback_new(method fn) { return fn; }
void asyncfile_callback_free(method) {}
