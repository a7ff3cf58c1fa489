#include "params/remote_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <juce_core/juce_core.h>

#include "params/remote_connection.h"
#include "platform/local_socket.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace tessel::test {

namespace {

// Made when the program loads, before any test opens a socket.
struct RuntimeFolder {
    std::string path;
    RuntimeFolder() {
        char pattern[] = "/tmp/tessel-remote-tests-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};
RuntimeFolder runtimeFolder;

// What a connection end has written is there once it has been quiet this long.
constexpr int kQuietMs = 30;

t_object *tesselObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

constexpr int kMaxValues = 8;

struct TestObject {
    t_object ob;
    t_atom values[kMaxValues];
    t_atom_long count;
    t_symbol *name;
};

t_class *testClass = nullptr;
int alive = 0;

t_max_err sizeGet(TestObject *x, t_object *, t_atom_long *ac, t_atom **av) {
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * kMaxValues));
    *ac = x->count;
    for (t_atom_long i = 0; i < x->count; ++i) (*av)[i] = x->values[i];
    return 0;
}
t_max_err sizeSet(TestObject *x, t_object *, t_atom_long ac, t_atom *av) {
    x->count = ac > kMaxValues ? kMaxValues : ac;
    for (t_atom_long i = 0; i < x->count; ++i) x->values[i] = av[i];
    return 0;
}

t_max_err echo(TestObject *, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (ac > 0) *rv = av[0];
    return 0;
}
t_max_err makedict(TestObject *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("answer"), 42);
    atom_setobj(rv, d);
    return 0;
}
t_max_err content(TestObject *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    int32_t length = 0;
    char *bytes = nullptr;
    t_max_err err = tesselserver_getcontent(&length, &bytes);
    atom_setsym(rv, gensym(err == 0 ? std::string(bytes, size_t(length)).c_str() : "none"));
    return err;
}
t_max_err stopserver(TestObject *, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    typedmess(tesselObject(), gensym("stoptesselserver"), 0, nullptr);
    return 0;
}
t_max_err nothing(TestObject *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    rv->a_type = ATOMTYPE_NOTHING;
    return 0;
}
t_max_err failing(TestObject *, t_symbol *, t_atom_long, t_atom *, t_atom *) { return 7; }

void *testNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<TestObject *>(object_alloc(testClass));
    if (x) ++alive;
    return x;
}
void testFree(TestObject *x) {
    if (x->name && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
    --alive;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

t_class *testObjectClass() {
    if (testClass) return testClass;
    t_class *c = class_new("remotetestobject", fn(testNew), fn(testFree), int32_t(sizeof(TestObject)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addattr(c, attribute_new("size", gensym("atom"), 0, fn(sizeGet), fn(sizeSet)));
    class_addmethod(c, fn(echo), "echo", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(makedict), "makedict", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(content), "content", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(stopserver), "stopserver", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(nothing), "nothing", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(failing), "failing", ATOMTYPE_GIMMEBACK, 0);
    class_register(gensym("nobox"), c);
    testClass = c;
    return c;
}

} // namespace

const std::string &remoteRuntimeFolder() { return runtimeFolder.path; }

void startServer(const std::vector<t_atom> &args) {
    typedmess(tesselObject(), gensym("starttesselserver"), int16_t(args.size()), const_cast<t_atom *>(args.data()));
    drainQueue();
}

void stopServer() { typedmess(tesselObject(), gensym("stoptesselserver"), 0, nullptr); }

std::string pipeServerAddress() { return "tfl64_735_LS"; }
std::string tcpServerAddress(int port) { return "tesselremote://127.0.0.1:" + std::to_string(port); }

int freePort() {
    juce::StreamingSocket probe;
    if (!probe.createListener(0, "127.0.0.1")) return 0;
    return probe.getBoundPort();
}

bool serveUntil(const std::function<bool()> &done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        sched_queue_service();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    drainQueue();
    return true;
}

WrappedPair::WrappedPair() {
    platform::LocalConnection *mine = nullptr;
    if (!platform::localConnectionPair(&mine, &raw)) return;
    object = params::namedpipeconnection_wrap(mine);
}

WrappedPair::~WrappedPair() {
    if (object) object_free(object);
    rawClose();
}

std::string WrappedPair::rawRead(size_t count) {
    std::string out;
    char buf[4096];
    while (out.size() < count) {
        int64_t n = platform::localReceiveSome(raw, buf, std::min(sizeof buf, count - out.size()), kQuietMs);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

void WrappedPair::rawWrite(const std::string &bytes) { platform::localSend(raw, bytes.data(), bytes.size(), 5000); }

void WrappedPair::rawClose() {
    platform::localClose(raw);
    raw = nullptr;
}

t_object *newRemoteTestObject(const char *boundName) {
    testObjectClass();
    auto *x = static_cast<TestObject *>(object_new(gensym("nobox"), gensym("remotetestobject")));
    if (!x) return nullptr;
    if (boundName) {
        x->name = gensym(boundName);
        x->name->s_thing = &x->ob;
    }
    return &x->ob;
}

int remoteTestObjectsAlive() { return alive; }

std::string atomsText(t_atom_long argc, const t_atom *argv) {
    std::string out;
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) out += ' ';
        const t_atom &a = argv[i];
        if (a.a_type == ATOMTYPE_LONG) out += std::to_string(a.a_w.w_long);
        else if (a.a_type == ATOMTYPE_FLOAT) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", a.a_w.w_float);
            out += number;
        }
        else if (a.a_type == ATOMTYPE_SYM) out += a.a_w.w_sym->s_name;
        else if (a.a_type == ATOMTYPE_OBJ) out += std::string("obj:") + object_classname(a.a_w.w_obj)->s_name;
        else out += "type" + std::to_string(a.a_type);
    }
    return out;
}

} // namespace tessel::test
