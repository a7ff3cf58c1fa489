// The sound-device watcher over the ALSA sequencer: a port of its own
// subscribed to the system announce port, read on a thread that also waits
// on a pipe, so that stopping wakes it at once.
#include "platform/device_watch.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tessel::platform {

namespace {

// A non-null `seq` marks the watcher as running; start and stop both test and change it under
// `lock`. The thread gets its own copies of what it needs and never takes the lock.
struct Watch {
    std::mutex lock;
    std::thread thread;
    snd_seq_t *seq = nullptr;
    int wake[2] = {-1, -1};
    DeviceNoticeHandler handler = nullptr;
};

Watch &watch() {
    static Watch *w = new Watch; // the thread may outlive static destruction
    return *w;
}

// False for other event types, with *out left unwritten.
bool noticeOf(const snd_seq_event_t &e, DeviceNotice *out) {
    switch (e.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_PORT_START: *out = DeviceNotice::Arrival; return true;
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_PORT_EXIT: *out = DeviceNotice::RemoveComplete; return true;
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_CHANGE: *out = DeviceNotice::NodesChanged; return true;
    default: return false;
    }
}

void run(snd_seq_t *seq, int wake, DeviceNoticeHandler handler) {
    const int n = snd_seq_poll_descriptors_count(seq, POLLIN);
    std::vector<pollfd> fds(size_t(n) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), unsigned(n), POLLIN);
    // The pipe takes the last slot, after the n sequencer descriptors.
    fds[size_t(n)] = pollfd{wake, POLLIN, 0};
    for (;;) {
        // A failed wait, such as one interrupted by a signal, is simply tried again.
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[size_t(n)].revents) return;
        snd_seq_event_t *e = nullptr;
        // Drains the queued events; the sequencer is open non-blocking, so an empty queue returns
        // an error and control goes back to poll, where the pipe is seen too.
        while (snd_seq_event_input(seq, &e) >= 0 && e) {
            DeviceNotice notice;
            if (noticeOf(*e, &notice)) handler(notice);
        }
    }
}

} // namespace

bool deviceWatchStart(DeviceNoticeHandler handler) {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    // A second start keeps the first handler.
    if (w.seq) return true;
    snd_seq_t *seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_set_client_name(seq, "Tessel device watch");
    const int port = snd_seq_create_simple_port(seq, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    // The pipe is made last, so a failure at any step leaves only the sequencer to close.
    if (port < 0 || snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0 ||
        pipe(w.wake) != 0) {
        snd_seq_close(seq);
        return false;
    }
    w.seq = seq;
    w.handler = handler;
    w.thread = std::thread(run, seq, w.wake[0], handler);
    return true;
}

void deviceWatchStop() {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.seq) return;
    const char stop = 1;
    (void)!write(w.wake[1], &stop, 1);
    // Waits for a handler call in progress while holding the lock, so the handler must not call
    // start or stop. The descriptors are closed only afterwards, since the thread polls them until
    // it ends.
    w.thread.join();
    close(w.wake[0]);
    close(w.wake[1]);
    w.wake[0] = w.wake[1] = -1;
    snd_seq_close(w.seq);
    w.seq = nullptr;
}

} // namespace tessel::platform
