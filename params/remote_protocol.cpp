// The remote object protocol: one message is one line,
//   "remote " ["flags " N " "] ["content-length " N " "] "message " selector
//   [" " argument text NUL] CR LF
// followed, when a length was announced, by the content and CR LF. Argument
// atoms are written with every symbol quoted, so a symbol "12" reads back as
// a symbol.
//
// The peer is another program: a line must begin with "remote " (a request
// of another protocol that merely holds the word is refused), lines and
// contents are bounded (kMaxLineBytes, kMaxContentBytes) on both sides, and a
// content that does not arrive whole fails the message.
//
// A read on the main thread hands the blocking read to a reader thread and
// meanwhile serves the local server's requests, waking on a condition (a
// request arrived, or the answer did) rather than polling.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "params/remote_internal.h"
#include "params/remote_limits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace tessel::params {

namespace {

constexpr std::string_view kKeyword = "remote ";
constexpr std::string_view kFlagsField = "flags ";
constexpr std::string_view kContentField = "content-length ";
constexpr std::string_view kMessageField = "message ";
// atom_gettext's option that writes every symbol quoted.
constexpr int32_t kQuoteEverySymbol = 4;

struct ReadOut {
    t_symbol **s;
    t_atom_long *argc;
    t_atom **argv;
    int32_t *flags;
    int32_t *contentlength;
    char **content;
};

// The context of one main-thread read, shared with its reader thread.
struct ClientContext {
    t_object ob;
    t_object *connection;
    ReadOut out;
    t_max_err result;
    int32_t done; // under remoteWake().lock
};

t_class *clientContextClass = nullptr;
std::atomic<int> readCount{0};

t_atom_long callLong(t_object *x, t_symbol *s, void *a, void *b) {
    return reinterpret_cast<t_atom_long>(object_method(x, s, a, b));
}

// A signed decimal of 32 bits at the start of text (after blanks, as %ld
// reads it); false when there is none or it does not fit.
bool readNumber(std::string_view text, int32_t *value) {
    std::string digits(text.substr(0, std::min<size_t>(text.size(), 32)));
    const char *begin = digits.c_str();
    char *end = nullptr;
    long long v = std::strtoll(begin, &end, 10);
    if (end == begin || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

// Reads the content whole into a new zero-terminated block; null when the
// peer stops early.
char *readContent(t_object *connection, int32_t length) {
    auto *block = static_cast<char *>(sysmem_newptr(uint64_t(length) + 1));
    if (!block) return nullptr;
    int32_t got = 0;
    while (got < length) {
        t_atom_long n = callLong(connection, remoteSymbols().read, block + got,
                                 reinterpret_cast<void *>(t_atom_long(length - got)));
        if (n <= 0) break;
        got += int32_t(n);
    }
    if (got < length) {
        sysmem_freeptr(block);
        return nullptr;
    }
    block[length] = 0;
    return block;
}

// One message from the connection into the out-parameters.
t_max_err readLine(t_object *connection, const ReadOut &o) {
    char *line = nullptr;
    t_atom_long length = 0;
    for (;;) {
        t_atom_long err = callLong(connection, remoteSymbols().readline, &line, &length);
        if (err != 0 || !line) {
            sysmem_freeptr(line);
            return err != 0 ? err : -1;
        }
        if (length > 0 && line[0]) break;
        sysmem_freeptr(line); // empty lines before a message are skipped
        line = nullptr;
    }
    // The line's text ends at its first zero byte.
    std::string_view text(line, std::strlen(line));
    t_max_err result = -1;
    int32_t flags = 0, contentLength = 0;
    bool contentRead = false;
    if (text.starts_with(kKeyword)) {
        std::string_view rest = text.substr(kKeyword.size());
        bool ok = true;
        if (rest.starts_with(kFlagsField)) {
            size_t space = rest.find(' ', kFlagsField.size());
            ok = space != std::string_view::npos && readNumber(rest.substr(kFlagsField.size()), &flags);
            if (ok) rest = rest.substr(space + 1);
        }
        if (ok && rest.starts_with(kContentField) && !readNumber(rest.substr(kContentField.size()), &contentLength))
            contentLength = 0;
        if (ok && contentLength > kMaxContentBytes) ok = false;
        size_t message = ok ? rest.find(kMessageField) : std::string_view::npos;
        if (message != std::string_view::npos) {
            std::string_view selector = rest.substr(message + kMessageField.size());
            size_t space = selector.find(' ');
            const char *arguments = space == std::string_view::npos ? nullptr : selector.data() + space + 1;
            if (space != std::string_view::npos) selector = selector.substr(0, space);
            if (selector.size() > kMaxSelectorBytes) selector = selector.substr(0, kMaxSelectorBytes);
            if (o.s) *o.s = gensym(std::string(selector).c_str());
            if (arguments && o.argc && o.argv && atom_setparse(o.argc, o.argv, arguments) != 0) {
                *o.argc = 0;
                *o.argv = nullptr;
            }
            result = 0;
        }
        if (ok && contentLength > 0) {
            // Read also for a line that failed, so the stream stays whole.
            char *content = readContent(connection, contentLength);
            contentRead = content != nullptr;
            if (!content) {
                result = -1;
            } else if (o.content && result == 0) {
                *o.content = content;
            } else {
                sysmem_freeptr(content);
            }
        }
        if (result != 0 && o.argv && *o.argv) {
            sysmem_freeptr(*o.argv);
            *o.argv = nullptr;
            if (o.argc) *o.argc = 0;
        }
    }
    if (result == 0) {
        if (o.flags) *o.flags = flags;
        if (o.contentlength) *o.contentlength = contentRead ? contentLength : 0;
    }
    sysmem_freeptr(line);
    return result;
}

void clearOut(const ReadOut &o) {
    if (o.s) *o.s = nullptr;
    if (o.argc) *o.argc = 0;
    if (o.argv) *o.argv = nullptr;
    if (o.flags) *o.flags = 0;
    if (o.contentlength) *o.contentlength = 0;
    if (o.content) *o.content = nullptr;
}

// The threads that do the main thread's reads. One that has finished waits
// for the next read, so a read does not start a thread each; a read that
// begins while every one is busy (a request served during a wait makes a
// remote call of its own) gets a new one. Made once and never destroyed:
// its threads wait in it for the program's whole run.
struct ReaderPool {
    std::mutex lock;
    std::condition_variable cond;
    std::vector<ClientContext *> reads;
    int idle = 0;
};

ReaderPool &readers() {
    static ReaderPool *pool = new ReaderPool;
    return *pool;
}

void *readerThread(void *) {
    ReaderPool &pool = readers();
    std::unique_lock<std::mutex> g(pool.lock);
    for (;;) {
        ++pool.idle;
        pool.cond.wait(g, [&] { return !pool.reads.empty(); });
        --pool.idle;
        ClientContext *ctx = pool.reads.front();
        pool.reads.erase(pool.reads.begin());
        g.unlock();
        t_max_err result = readLine(ctx->connection, ctx->out);
        RemoteWake &w = remoteWake();
        {
            std::lock_guard<std::mutex> done(w.lock);
            ctx->result = result;
            ctx->done = 1;
        }
        w.cond.notify_all(); // the main thread, in whichever wait of its own
        g.lock();
    }
}

// Hands the read to a waiting reader, or to a new one; false when no
// thread can be had.
bool startRead(ClientContext *ctx) {
    ReaderPool &pool = readers();
    std::unique_lock<std::mutex> g(pool.lock);
    pool.reads.push_back(ctx);
    if (pool.idle >= int(pool.reads.size())) {
        pool.cond.notify_one();
        return true;
    }
    g.unlock();
    t_systhread id = 0;
    // Never joined: a reader waits for reads until the program ends.
    bool started = systhread_create(reinterpret_cast<method>(readerThread), nullptr, 0, 0, 0, &id) == 0;
    g.lock();
    if (started) return true;
    auto it = std::find(pool.reads.begin(), pool.reads.end(), ctx);
    if (it == pool.reads.end()) return true; // a reader that came free took it
    pool.reads.erase(it);
    return false;
}

void clientContextFree(ClientContext *) {}

ClientContext *newClientContext() {
    if (!clientContextClass) {
        t_class *c = class_new("tesselremote_clientcontext", nullptr, reinterpret_cast<method>(clientContextFree),
                               int32_t(sizeof(ClientContext)), nullptr, 0);
        class_register(remoteSymbols().nobox, c);
        clientContextClass = c;
    }
    return static_cast<ClientContext *>(object_alloc(clientContextClass));
}

// The read on the main thread: the blocking part on a thread of its own,
// the local server served until the answer is there.
t_max_err readOnMainThread(t_object *connection, const ReadOut &o, int count) {
    ClientContext *ctx = newClientContext();
    if (!ctx) return -1;
    ctx->connection = connection;
    ctx->out = o;
    tesselremote_trace(0, "tesselremote_readmessage in(%d): called on main thread\n", count);
    if (!startRead(ctx)) {
        object_free(ctx);
        return -1;
    }
    RemoteWake &w = remoteWake();
    std::unique_lock<std::mutex> g(w.lock);
    while (!ctx->done) {
        uint64_t seen = w.requests;
        g.unlock();
        tesselserver_serviceconnections(true);
        g.lock();
        w.cond.wait(g, [&] { return ctx->done || w.requests != seen; });
    }
    g.unlock();
    t_max_err result = ctx->result;
    object_free(ctx);
    return result;
}

} // namespace

} // namespace tessel::params

using namespace tessel::params;

t_max_err tesselremote_sendmessage(t_object *connection, t_symbol *s, t_atom_long argc, t_atom *argv, int32_t flags,
                                   int32_t contentlength, const char *content) {
    if (!connection || !s || contentlength < 0 || contentlength > kMaxContentBytes) return -1;
    bool withContent = contentlength != 0 && content;
    char head[kLineHeadBytes];
    int n = std::snprintf(head, sizeof head, "remote ");
    if (flags) n += std::snprintf(head + n, sizeof head - size_t(n), "flags %ld ", long(flags));
    if (withContent) n += std::snprintf(head + n, sizeof head - size_t(n), "content-length %ld ", long(contentlength));
    n += std::snprintf(head + n, sizeof head - size_t(n), "message %s", s->s_name);
    if (n >= int(sizeof head)) return -1; // a selector this system cannot send
    char *text = nullptr;
    t_atom_long textSize = 0;
    if (argc > 0 && argv) {
        // Sending the line without its arguments would ask for another request.
        if (atom_gettext(argc, argv, &textSize, &text, kQuoteEverySymbol) != 0 || !text) {
            sysmem_freeptr(text);
            return -1;
        }
    }
    std::string line(head, size_t(n));
    if (text) line += ' ';
    tesselremote_trace(0, "tesselremote_sendmessage: (%s thread) [%s%s]\n",
                       systhread_ismainthread() ? "main" : "secondary", line.c_str(), text ? text : "");
    if (text) line.append(text, std::strlen(text) + 1); // its zero byte belongs to the wire form
    sysmem_freeptr(text);
    if (line.size() > kMaxLineBytes) return -1; // the peer would refuse it
    line += "\r\n";
    auto write = [&](const char *bytes, size_t count) {
        return reinterpret_cast<t_atom_long>(object_method(connection, remoteSymbols().write, bytes,
                                                           reinterpret_cast<void *>(t_atom_long(count)))) ==
               t_atom_long(count);
    };
    bool ok = write(line.data(), line.size());
    if (ok && withContent) ok = write(content, size_t(contentlength)) && write("\r\n", 2);
    t_max_err err = ok ? 0 : -1;
    tesselremote_trace(0, "tesselremote_sendmessage: out err=%d\n", int(err));
    return err;
}

t_max_err tesselremote_readmessage(t_object *connection, t_symbol **s, t_atom_long *argc, t_atom **argv,
                                   int32_t *flags, int32_t *contentlength, char **content) {
    ReadOut o{s, argc, argv, flags, contentlength, content};
    clearOut(o);
    if (!connection) return -1;
    int count = ++readCount;
    t_max_err result;
    if (systhread_ismainthread()) {
        result = readOnMainThread(connection, o, count);
    } else {
        tesselremote_trace(0, "tesselremote_readmessage in(%d): called on secondary thread\n", count);
        result = readLine(connection, o);
    }
    tesselremote_trace(0, "tesselremote_readmessage out(%d): err=%d s=%s argc=%d flags=%d contentlength=%d\n", count,
                       int(result), s && *s ? (*s)->s_name : "(null)", argc ? int(*argc) : 0, flags ? int(*flags) : 0,
                       contentlength ? int(*contentlength) : 0);
    return result;
}

void tesselremote_resetcontent(int32_t *contentlength, char **content) {
    if (contentlength) *contentlength = 0;
    if (content) *content = nullptr;
}
