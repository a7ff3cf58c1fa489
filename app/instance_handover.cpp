// The single-instance lock and the hand-over of a second launch's command
// line. The lock file's holder is the running instance; only it touches the
// socket file, so a stale socket left by a crash is replaced without a race.
// Messages are bounded and checked before anything is taken from them, and
// the arguments travel as a list, so blanks inside them survive.
//
// The first launch of an executable path on a display holds a lock file in
// the user's runtime folder and listens on a local socket beside it; a later
// launch of the same path on that display sends its current folder and
// arguments there and ends with 0 (1 when the running instance could not be
// reached). Both ends check the peer's credentials. A second lock, keyed on
// the program's name alone, says which running instance has the temporary
// folders named after the program.
#include "app/instance_handover.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/display_identity.h"
#include "platform/local_socket.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace tessel::app {

namespace {

constexpr char kMagic[4] = {'T', 'S', 'H', 'O'};
constexpr uint32_t kMaxTexts = 65536;
constexpr uint32_t kMaxMessage = 16u << 20;
constexpr int kConnectTries = 50; // the running instance may be binding its socket
constexpr int kTimeoutMs = 5000;

void putLength(std::string &out, uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((n >> shift) & 0xff));
}

bool takeLength(const std::string &in, size_t &at, uint32_t *n) {
    if (in.size() - at < 4) return false;
    *n = 0;
    for (int i = 0; i < 4; ++i) *n = (*n << 8) | uint8_t(in[at + size_t(i)]);
    at += 4;
    return true;
}

uint64_t fnv1a(const std::string &s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Instance {
    std::mutex lock;
    platform::ProcessLock *processLock = nullptr;
    platform::ProcessLock *temporaryFolders = nullptr; // held: the shared folders are this run's
    std::string runFolderTag;                          // set once, at the claim
    platform::LocalListener *listener = nullptr;
    std::thread thread;
    std::string appName;
    std::deque<HandedOver> waiting;
    std::function<void(HandedOver)> deliver;
};

Instance &instance() {
    static Instance *i = new Instance; // lives to the end of the process
    return *i;
}

void give(HandedOver h) {
    Instance &in = instance();
    std::function<void(HandedOver)> deliver;
    {
        std::lock_guard<std::mutex> g(in.lock);
        if (!in.deliver) {
            in.waiting.push_back(std::move(h));
            return;
        }
        deliver = in.deliver;
    }
    deliver(std::move(h));
}

// Reads one message from a connection: its 8-byte head first, so nothing
// is allocated for a length that is out of bounds.
bool receiveMessage(platform::LocalConnection *c, std::string *bytes) {
    std::string head(8, '\0');
    if (!platform::localReceive(c, head.data(), head.size(), kTimeoutMs)) return false;
    size_t at = 4;
    uint32_t total = 0;
    if (head.compare(0, 4, kMagic, 4) != 0 || !takeLength(head, at, &total) || total > kMaxMessage) return false;
    std::string body(total, '\0');
    if (total && !platform::localReceive(c, body.data(), body.size(), kTimeoutMs)) return false;
    *bytes = head + body;
    return true;
}

void listen(platform::LocalListener *listener, std::string appName) {
    while (platform::LocalConnection *c = platform::localAccept(listener, -1)) {
        std::string bytes;
        std::optional<HandedOver> h;
        if (receiveMessage(c, &bytes)) h = decodeHandOver(bytes, appName);
        // The sender waits for the answer: 1 taken, 0 refused.
        char answer = h ? 1 : 0;
        platform::localSend(c, &answer, 1, kTimeoutMs);
        platform::localClose(c);
        if (h) give(std::move(*h));
    }
}

bool handOver(const std::string &socketPath, const std::string &message) {
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        if (platform::LocalConnection *c = platform::localConnect(socketPath, nullptr)) {
            char answer = 0;
            bool ok = platform::localSend(c, message.data(), message.size(), kTimeoutMs) &&
                      platform::localReceive(c, &answer, 1, kTimeoutMs) && answer == 1;
            platform::localClose(c);
            return ok;
        }
        platform::sleepMs(100);
    }
    return false;
}

} // namespace

std::string encodeHandOver(const std::string &appName, const HandedOver &h) {
    std::string body;
    putLength(body, uint32_t(h.arguments.size() + 2));
    auto text = [&](const std::string &s) {
        putLength(body, uint32_t(s.size()));
        body += s;
    };
    text(appName);
    text(h.folder);
    for (const std::string &a : h.arguments) text(a);
    std::string out(kMagic, 4);
    putLength(out, uint32_t(body.size()));
    return out + body;
}

std::optional<HandedOver> decodeHandOver(const std::string &bytes, const std::string &appName) {
    size_t at = 0;
    uint32_t total = 0, count = 0;
    if (bytes.size() < 4 || bytes.compare(0, 4, kMagic, 4) != 0) return std::nullopt;
    at = 4;
    if (!takeLength(bytes, at, &total) || total > kMaxMessage || bytes.size() - at != total) return std::nullopt;
    if (!takeLength(bytes, at, &count) || count < 2 || count > kMaxTexts) return std::nullopt;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        if (!takeLength(bytes, at, &n) || bytes.size() - at < n) return std::nullopt;
        texts.emplace_back(bytes, at, n);
        at += n;
    }
    if (at != bytes.size() || texts[0] != appName) return std::nullopt;
    HandedOver h;
    h.folder = texts[1];
    h.arguments.assign(texts.begin() + 2, texts.end());
    return h;
}

namespace {

// A file in the user's runtime folder named after the hash of a key.
std::string runtimeFileBase(const char *prefix, const std::string &key) {
    std::string folder = platform::userRuntimeFolder();
    if (folder.empty()) return {};
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
    return folder + "/" + prefix + hex;
}

// The program's name as its temporary folders are named: the executable's
// file name without its suffix.
std::string programName(const std::string &appName) {
    std::string name = appName.substr(appName.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Takes the temporary folders' lock when no other instance of a program of
// this name holds it; without it the run's folders carry its own tag.
void claimTemporaryFolders(Instance &in, const std::string &appName) {
    if (in.temporaryFolders || !in.runFolderTag.empty()) return; // settled by an earlier claim of this run
    const std::string base = runtimeFileBase("tessel-temp-", programName(appName));
    if (!base.empty()) in.temporaryFolders = platform::processLockTry(base + ".lock", nullptr);
    if (!base.empty() && !in.temporaryFolders)
        in.runFolderTag = "-" + std::to_string(platform::currentProcessId());
}

} // namespace

std::string instanceKeyPath(const std::string &appName, const std::string &display) {
    // The name and the display, kept apart by a character neither holds.
    return runtimeFileBase("tessel-", display.empty() ? appName : appName + '\n' + display);
}

std::string instanceKeyPath(const std::string &appName) {
    return instanceKeyPath(appName, platform::displayIdentity());
}

const std::string &runFolderTag() { return instance().runFolderTag; }

InstanceRole claimInstance(const std::string &appName, const HandedOver &mine) {
    std::string key = instanceKeyPath(appName);
    if (key.empty()) return InstanceRole::First;
    bool heldElsewhere = false;
    platform::ProcessLock *lock = platform::processLockTry(key + ".lock", &heldElsewhere);
    if (!lock) {
        if (!heldElsewhere) return InstanceRole::First; // no lock to be had: run alone
        return handOver(key + ".sock", encodeHandOver(appName, mine)) ? InstanceRole::HandedOn
                                                                      : InstanceRole::Failed;
    }
    Instance &in = instance();
    std::lock_guard<std::mutex> g(in.lock);
    in.processLock = lock;
    in.appName = appName;
    claimTemporaryFolders(in, appName);
    in.listener = platform::localListen(key + ".sock", nullptr);
    if (in.listener) in.thread = std::thread(listen, in.listener, appName);
    return InstanceRole::First;
}

void deliverHandOvers(std::function<void(HandedOver)> deliver) {
    Instance &in = instance();
    std::deque<HandedOver> early;
    {
        std::lock_guard<std::mutex> g(in.lock);
        in.deliver = deliver;
        early.swap(in.waiting);
    }
    for (HandedOver &h : early) deliver(std::move(h));
}

void releaseInstance() {
    Instance &in = instance();
    std::thread thread;
    platform::LocalListener *listener = nullptr;
    {
        std::lock_guard<std::mutex> g(in.lock);
        listener = in.listener;
        in.listener = nullptr;
        thread.swap(in.thread);
        in.deliver = nullptr;
    }
    if (listener) platform::localListenerWake(listener);
    if (thread.joinable()) thread.join();
    if (listener) platform::localListenerClose(listener);
    std::lock_guard<std::mutex> g(in.lock);
    platform::processLockRelease(in.processLock);
    in.processLock = nullptr;
    // The temporary folders' lock stays to the end of the process: the
    // shutdown removes those folders after this.
}

} // namespace tessel::app
