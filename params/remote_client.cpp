// The remote object client: a proxy ("remoteobject") stands for an object of
// a peer process and holds the peer's address and the id the peer's server
// gave the object. Every operation opens a connection of its own, writes one
// request, reads one response and closes it; freeing a proxy frees the
// remote object.
//
// What the peer sends is data: an object result is made only of a class this
// side allows ("dictionary", "atomarray", "string": the kinds whose
// serialised form the server sends) and filled from the peer's bytes, never
// of whatever class the peer names.
#include <cstring>
#include <vector>

#include "params/remote_connection.h"
#include "params/remote_internal.h"
#include "params/remote_limits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace tessel::params {

namespace {

struct RemoteObject {
    t_object ob;
    t_symbol *url;
    t_atom_long id; // 0 until the peer has named the object
};

constexpr const char *kTcpScheme = "tesselremote://";
constexpr const char *kResultClasses[] = {"dictionary", "atomarray", "string"};

t_class *proxyClass = nullptr;

bool isAllowedResultClass(t_symbol *name) {
    for (const char *allowed : kResultClasses)
        if (name == gensym(allowed)) return true;
    return false;
}

RemoteObject *remoteobject_new(const char *url) {
    tesselremote_initclasses();
    auto *x = static_cast<RemoteObject *>(object_alloc(proxyClass));
    if (!x) return nullptr;
    x->url = gensym(url);
    return x;
}

t_object *remoteobject_createconnection(RemoteObject *x) {
    const RemoteSymbols &sym = remoteSymbols();
    bool tcp = std::strstr(x->url->s_name, kTcpScheme) != nullptr;
    auto *connection = static_cast<t_object *>(object_new(sym.nobox, tcp ? sym.tcpconnection : sym.namedpipeconnection));
    if (!connection) return nullptr;
    tesselremote_trace(0, "remoteobject_createconnection: calling connect\n");
    static t_symbol *const connect = gensym("connect");
    if (reinterpret_cast<t_atom_long>(object_method(connection, connect, x->url)) != 0) {
        object_free(connection);
        return nullptr;
    }
    return connection;
}

// The answer to one request.
struct Response {
    t_max_err err = -1; // -1: no fitting response
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    int32_t contentlength = 0;
    char *content = nullptr;
    ~Response() {
        sysmem_freeptr(argv);
        sysmem_freeptr(content);
    }
};

// One request on a connection of its own: the id first where the request
// names one, then the name, then the caller's atoms. The response must carry
// the request's response selector and at least minArgs arguments; its error
// code is the first.
void request(RemoteObject *x, t_symbol *selector, t_symbol *answer, const t_atom_long *id, t_symbol *name,
             t_atom_long argc, const t_atom *argv, int32_t flags, int32_t contentlength, const char *content,
             t_atom_long minArgs, bool wantContent, Response *r) {
    t_object *connection = remoteobject_createconnection(x);
    if (!connection) return;
    std::vector<t_atom> args;
    t_atom a;
    if (id) {
        atom_setlong(&a, *id);
        args.push_back(a);
    }
    if (name) {
        atom_setsym(&a, name);
        args.push_back(a);
    }
    if (argc > 0 && argv) args.insert(args.end(), argv, argv + argc);
    t_symbol *got = nullptr;
    if (tesselremote_sendmessage(connection, selector, t_atom_long(args.size()), args.data(), flags, contentlength,
                                 content) == 0)
        tesselremote_readmessage(connection, &got, &r->argc, &r->argv, nullptr, wantContent ? &r->contentlength : nullptr,
                                 wantContent ? &r->content : nullptr);
    object_free(connection);
    if (got == answer && r->argc >= minArgs && r->argv) {
        r->err = atom_getlong(&r->argv[0]);
    } else {
        // An answer out of turn carries nothing the caller may use.
        sysmem_freeptr(r->argv);
        r->argv = nullptr;
        r->argc = 0;
    }
}

t_object *makeProxy(const char *url, t_symbol *selector, t_symbol *answer, t_symbol *name, t_atom_long argc,
                    const t_atom *argv, int32_t flags, int32_t contentlength, const char *content) {
    if (!url) return nullptr;
    RemoteObject *x = remoteobject_new(url);
    if (!x) return nullptr;
    Response r;
    request(x, selector, answer, nullptr, name, argc, argv, flags, contentlength, content, 2, false, &r);
    if (r.err != 0) {
        object_free(x); // its id is 0: nothing is sent
        return nullptr;
    }
    x->id = atom_getlong(&r.argv[1]);
    return &x->ob;
}

RemoteObject *proxyOf(t_object *proxy) {
    auto *x = reinterpret_cast<RemoteObject *>(proxy);
    return x && x->id ? x : nullptr;
}

// An object result made from the peer's bytes, of an allowed class only.
t_max_err objectFromContent(t_symbol *classname, int32_t length, char *content, t_atom *rv) {
    if (!classname || classname == remoteSymbols().empty || !isAllowedResultClass(classname)) return -1;
    auto *o = static_cast<t_object *>(object_new(remoteSymbols().nobox, classname));
    if (!o) return -1;
    auto answer = reinterpret_cast<t_atom_long>(
        object_method(o, remoteSymbols().deserializeblob, reinterpret_cast<void *>(t_atom_long(length)), content));
    if (answer != 0) {
        object_free(o);
        return answer;
    }
    atom_setobj(rv, o);
    return 0;
}

void remoteobject_free(RemoteObject *x) {
    if (!x->id) return;
    Response r;
    request(x, remoteSymbols().object_free, remoteSymbols().object_free_response, &x->id, nullptr, 0, nullptr, 0, 0,
            nullptr, 1, false, &r);
    x->id = 0;
}

} // namespace

void remoteobject_initclass() {
    if (proxyClass) return;
    t_class *c = class_new("remoteobject", nullptr, reinterpret_cast<method>(remoteobject_free),
                           int32_t(sizeof(RemoteObject)), nullptr, 0);
    class_register(remoteSymbols().nobox, c);
    proxyClass = c;
}

} // namespace tessel::params

using namespace tessel::params;

t_object *remote_object_get_flags(const char *url, t_symbol *name, int32_t flags, int32_t contentlength,
                                  const char *content) {
    const RemoteSymbols &sym = remoteSymbols();
    return makeProxy(url, sym.object_get, sym.object_get_response, name ? name : sym.empty, 0, nullptr, flags,
                     contentlength, content);
}

t_object *remote_object_get(const char *url, t_symbol *name) { return remote_object_get_flags(url, name, 0, 0, nullptr); }

t_object *remote_object_new_typed_flags(const char *url, t_symbol *name_space, t_symbol *classname, t_atom_long argc,
                                        t_atom *argv, int32_t flags, int32_t contentlength, const char *content) {
    const RemoteSymbols &sym = remoteSymbols();
    std::vector<t_atom> args(2);
    atom_setsym(&args[0], name_space ? name_space : sym.empty);
    atom_setsym(&args[1], classname ? classname : sym.empty);
    if (argc > 0 && argv) args.insert(args.end(), argv, argv + argc);
    return makeProxy(url, sym.object_new_typed, sym.object_new_typed_response, nullptr, t_atom_long(args.size()),
                     args.data(), flags, contentlength, content);
}

t_object *remote_object_new_typed(const char *url, t_symbol *name_space, t_symbol *classname, t_atom_long argc,
                                  t_atom *argv) {
    return remote_object_new_typed_flags(url, name_space, classname, argc, argv, 0, 0, nullptr);
}

t_atom_long remote_object_method_typed_flags(t_object *proxy, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv,
                                             int32_t flags, int32_t contentlength, const char *content) {
    if (rv) {
        rv->a_type = ATOMTYPE_NOTHING;
        rv->a_w.w_long = 0;
    }
    RemoteObject *x = proxyOf(proxy);
    if (!x || !s) return -1;
    const RemoteSymbols &sym = remoteSymbols();
    Response r;
    request(x, sym.object_method_typed, sym.object_method_typed_response, &x->id, s, argc, argv, flags, contentlength,
            content, 1, true, &r);
    t_atom_long err = r.err;
    if (!rv || r.argc < 2) return err;
    if (r.contentlength != 0) {
        t_atom_long made = objectFromContent(atom_getsym(&r.argv[1]), r.contentlength, r.content, rv);
        if (made != 0) err = made;
    } else {
        *rv = r.argv[1];
    }
    return err;
}

t_atom_long remote_object_method_typed(t_object *proxy, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return remote_object_method_typed_flags(proxy, s, argc, argv, rv, 0, 0, nullptr);
}

t_atom_long remote_object_attr_setvalueof_flags(t_object *proxy, t_symbol *attrname, t_atom_long argc, t_atom *argv,
                                                int32_t flags, int32_t contentlength, const char *content) {
    RemoteObject *x = proxyOf(proxy);
    if (!x || !attrname) return -1;
    const RemoteSymbols &sym = remoteSymbols();
    Response r;
    request(x, sym.object_attr_setvalueof, sym.object_attr_setvalueof_response, &x->id, attrname, argc, argv, flags,
            contentlength, content, 1, false, &r);
    return r.err;
}

t_atom_long remote_object_attr_setvalueof(t_object *proxy, t_symbol *attrname, t_atom_long argc, t_atom *argv) {
    return remote_object_attr_setvalueof_flags(proxy, attrname, argc, argv, 0, 0, nullptr);
}

t_atom_long remote_object_attr_getvalueof_flags(t_object *proxy, t_symbol *attrname, t_atom_long *argc, t_atom **argv,
                                                int32_t flags, int32_t contentlength, const char *content) {
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
    RemoteObject *x = proxyOf(proxy);
    if (!x || !attrname || !argc || !argv) return -1;
    const RemoteSymbols &sym = remoteSymbols();
    Response r;
    request(x, sym.object_attr_getvalueof, sym.object_attr_getvalueof_response, &x->id, attrname, 0, nullptr, flags,
            contentlength, content, 1, false, &r);
    if (r.argc < 1) return r.err;
    t_atom_long values = r.argc - 1;
    if (values > 0) {
        *argv = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(values) * sizeof(t_atom)));
        if (!*argv) return -1;
        std::memcpy(*argv, r.argv + 1, size_t(values) * sizeof(t_atom));
        *argc = values;
    }
    return r.err;
}

t_atom_long remote_object_attr_getvalueof(t_object *proxy, t_symbol *attrname, t_atom_long *argc, t_atom **argv) {
    return remote_object_attr_getvalueof_flags(proxy, attrname, argc, argv, 0, 0, nullptr);
}
