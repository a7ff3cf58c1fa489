// The local object server's six requests, answered on the main thread by
// methods of the request's context: object_new_typed, object_get,
// object_free, object_method_typed, object_attr_setvalueof and
// object_attr_getvalueof. Each sends exactly one response whose first
// argument is the error code (0 for success), also when it refuses.
//
// A name reaches an object only when it is bound to a live one (names bound
// to functions or to nothing are refused), and an object a method hands back
// crosses as its serialised copy ("serializeblob"), never as a pointer.
#include <vector>

#include "object/liveness.h"
#include "params/remote_internal.h"
#include "params/remote_server.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/registry.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"
#include "tessel/runtime/post.h"

namespace tessel::params {

namespace {

// Tries to make an object this many times, the audio engine being loaded
// between the tries (audio classes come with it).
constexpr int kCreationAttempts = 2;

// Class of the table's entries; null until serverobject_initclass has registered it, after which
// that same class is handed back.
t_class *entryClass = nullptr;

// A name argument: a symbol, or a string object's text; else the empty symbol.
t_symbol *nameOf(const t_atom &a) {
    // A string's text goes through gensym, so both forms of a name end as the same interned symbol
    // and can be compared by pointer or followed to s_thing. A number or any other atom yields the
    // empty symbol, which isName turns down.
    if (atom_gettype(&a) == ATOMTYPE_SYM) return atom_getsym(&a);
    if (atomisstring(&a)) return gensym(string_getptr(reinterpret_cast<t_string *>(atom_getobj(&a))));
    return remoteSymbols().empty;
}

bool isName(t_symbol *s) { return s && s->s_name[0]; }

// The current server, unless the request's own handler has stopped it.
TesselServer *serverOf(ServerContext *x) {
    // Null also when the context has no state. Handlers ask again after running code that may stop
    // the server, and treat null as a refusal.
    return x->state && !x->state->released ? x->server : nullptr;
}

// The vector is taken by value, so the message is sent from an array this call owns. Callers pass
// no content unless they have a blob, and the length is then 0.
void respond(ServerContext *x, t_symbol *selector, std::vector<t_atom> args, int32_t contentlength = 0,
             const char *content = nullptr) {
    tesselremote_sendmessage(x->connection, selector, t_atom_long(args.size()), args.data(), 0, contentlength,
                             content);
}

t_atom longAtom(t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

// Gives the error code both ways: in the return atom, when the caller supplied one, and as the
// method's own result.
t_max_err finish(t_atom *rv, t_atom_long err) {
    if (rv) atom_setlong(rv, err);
    return err;
}

// Returns null once both tries have failed. The engine is only loaded after a failed try, so a
// class that is already known costs nothing extra.
t_object *newObject(t_symbol *ns, t_symbol *classname, t_atom_long argc, t_atom *argv) {
    for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
        if (auto *o = static_cast<t_object *>(object_new_typed_imp(ns, classname, argc, argv, 0))) return o;
        cpost("loading audio lib!\n");
        // An object bound to "dsp" is taken as the sign that the engine is up; the next try then
        // runs without loading anything.
        if (!gensym("dsp")->s_thing) {
            // The cycle~ box is made only for the loading it brings about, hence freed at once.
            if (auto *engine = static_cast<t_object *>(object_new(gensym("box"), gensym("cycle~"))))
                object_free(engine);
        }
    }
    return nullptr;
}

// Arguments are namespace, class name, then the constructor's own: 5 atoms leave 3 for the new
// object. With fewer than 2 atoms, or an unusable name, nothing is made and the answer is -1 with
// id 0.
t_max_err tesselservercontext_object_new_typed(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv,
                                               t_atom *rv) {
    t_atom_long err = -1, id = 0;
    t_symbol *ns = argc >= 2 ? nameOf(argv[0]) : nullptr;
    t_symbol *classname = argc >= 2 ? nameOf(argv[1]) : nullptr;
    if (isName(ns) && isName(classname)) {
        if (t_object *o = newObject(ns, classname, argc - 2, argv + 2)) {
            // Looked up after the object is made, since its constructor can run code that stops
            // the server. In that case err is still -1 and the clean-up below frees the object.
            TesselServer *server = serverOf(x);
            t_symbol *unique = server ? symbol_unique() : nullptr;
            if (unique) {
                // Bound before the entry is stored, because the entry reaches its object only
                // through the symbol.
                unique->s_thing = o;
                err = serverStore(server, unique, true, &id);
            }
            if (err != 0) {
                // Unbound before the object is freed, so the symbol never points to freed memory.
                if (unique) unique->s_thing = nullptr;
                object_free(o);
                id = 0;
            }
        }
    }
    respond(x, remoteSymbols().object_new_typed_response, {longAtom(err), longAtom(id)});
    return finish(rv, err);
}

// Stored as not owned: the entry refers to an object that belongs to others, and freeing the id
// later leaves that object alive and its name bound.
t_max_err tesselservercontext_object_get(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    t_atom_long err = -1, id = 0;
    t_symbol *name = argc >= 1 ? nameOf(argv[0]) : nullptr;
    TesselServer *server = serverOf(x);
    if (server && isName(name) && object::isLiveObject(name->s_thing)) {
        err = serverStore(server, name, false, &id);
        // A failed store may still have used up an id; the peer must see 0.
        if (err != 0) id = 0;
    }
    respond(x, remoteSymbols().object_get_response, {longAtom(err), longAtom(id)});
    return finish(rv, err);
}

t_max_err tesselservercontext_object_free(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    TesselServer *server = serverOf(x);
    // A request without an id, or one reaching a stopped server, gets -1 and the table is not
    // touched.
    t_atom_long err = argc >= 1 && server ? serverDelete(server, atom_getlong(&argv[0])) : -1;
    respond(x, remoteSymbols().object_free_response, {longAtom(err)});
    return finish(rv, err);
}

t_max_err tesselservercontext_object_method_typed(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv,
                                                  t_atom *rv) {
    const RemoteSymbols &sym = remoteSymbols();
    t_atom_long err = -1;
    t_atom result;
    // Set beforehand so that the response has its two atoms, error and result, even when the id
    // leads to no object and no method runs.
    result.a_type = ATOMTYPE_NOTHING;
    result.a_w.w_long = 0;
    t_handle blob = nullptr;
    t_object *o = argc >= 2 ? tesselserver_getobjectfromid(atom_getlong(&argv[0])) : nullptr;
    if (o) {
        t_symbol *selector = nameOf(argv[1]);
        tesselremote_trace(0, "tesselservercontext_object_method_typed: calling %s method on %p\n", selector->s_name,
                           static_cast<void *>(o));
        err = object_method_typed(o, selector, argc - 2, argv + 2, &result);
        if (atom_gettype(&result) == ATOMTYPE_OBJ) {
            auto *returned = static_cast<t_object *>(atom_getobj(&result));
            // The peer gets a copy, never the object.
            if (object::isLiveObject(returned) && object_getmethod(returned, sym.serializeblob)) {
                // Overwrites the object atom with the class name, which tells the peer what kind
                // of object the blob describes; the pointer lives on in `returned`.
                atom_setsym(&result, object_classname(returned));
                object_method(returned, sym.serializeblob, &blob);
            } else {
                tesselremote_trace(0, "tesselservercontext_object_method_typed: object atom but no serializeblob\n");
                atom_setlong(&result, 0);
            }
            if (object::isLiveObject(returned)) object_free(returned);
        }
    }
    // Both the handle and the block it points to may be null; either way the response carries no
    // content.
    int32_t length = blob && *blob ? int32_t(sysmem_handlesize(blob)) : 0;
    respond(x, sym.object_method_typed_response, {longAtom(err), result}, length, blob ? *blob : nullptr);
    // Only after the response is sent, which reads from the blob's memory.
    if (blob) sysmem_freehandle(blob);
    return finish(rv, err);
}

t_max_err tesselservercontext_object_attr_setvalueof(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv,
                                                     t_atom *rv) {
    t_atom_long err = -1;
    t_object *o = argc >= 2 ? tesselserver_getobjectfromid(atom_getlong(&argv[0])) : nullptr;
    if (o) {
        t_symbol *name = nameOf(argv[1]);
        tesselremote_trace(0, "tesselservercontext_object_attr_setvalueof: attrname=%s and obj=%p\n", name->s_name,
                           static_cast<void *>(o));
        // The atoms after the id and the name are the value: for 7, "gain", 0.5 the attribute gets
        // one atom, 0.5.
        err = object_attr_setvalueof(o, name, argc - 2, argv + 2);
    }
    respond(x, remoteSymbols().object_attr_setvalueof_response, {longAtom(err)});
    return finish(rv, err);
}

t_max_err tesselservercontext_object_attr_getvalueof(ServerContext *x, t_symbol *, t_atom_long argc, t_atom *argv,
                                                     t_atom *rv) {
    t_atom_long err = -1;
    std::vector<t_atom> answer;
    t_object *o = argc >= 2 ? tesselserver_getobjectfromid(atom_getlong(&argv[0])) : nullptr;
    // A zero count and null pointer leave it to the getter to allocate the array, which this
    // method then frees.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (o) {
        t_symbol *name = nameOf(argv[1]);
        tesselremote_trace(0, "tesselservercontext_object_attr_getvalueof: attrname=%s obj=%p\n", name->s_name,
                           static_cast<void *>(o));
        err = object_attr_getvalueof(o, name, &ac, &av);
    }
    answer.push_back(longAtom(err));
    // Three values make a response of four atoms, the error first; a failed read sends the error
    // alone. The values are copied here, so the array can go afterwards.
    if (err == 0 && av) answer.insert(answer.end(), av, av + ac);
    respond(x, remoteSymbols().object_attr_getvalueof_response, answer);
    sysmem_freeptr(av);
    return finish(rv, err);
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// Runs when an entry is freed. An entry from object_get stops at the first line, leaving object
// and binding as they were. For an owned one the binding is cleared first, and the liveness check
// covers an object that was already freed by other means.
void serverobjectFree(ServerObject *x) {
    if (!x->owned || !x->symbol) return;
    auto *o = static_cast<t_object *>(x->symbol->s_thing);
    x->symbol->s_thing = nullptr;
    if (object::isLiveObject(o)) object_free(o);
}

} // namespace

// Symbols are interned, so comparing pointers compares names. This list and the methods added in
// tesselservercontext_addhandlers name the same six requests and have to change together.
bool tesselservercontext_ishandler(t_symbol *selector) {
    const RemoteSymbols &sym = remoteSymbols();
    return selector && (selector == sym.object_new_typed || selector == sym.object_get ||
                        selector == sym.object_free || selector == sym.object_method_typed ||
                        selector == sym.object_attr_setvalueof || selector == sym.object_attr_getvalueof);
}

void tesselservercontext_addhandlers(t_class *c) {
    // ATOMTYPE_GIMMEBACK fits the handlers' shared signature: selector, atom count, atoms, and an
    // atom for the result.
    class_addmethod(c, fn(tesselservercontext_object_new_typed), "object_new_typed", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(tesselservercontext_object_get), "object_get", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(tesselservercontext_object_free), "object_free", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(tesselservercontext_object_method_typed), "object_method_typed", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, fn(tesselservercontext_object_attr_setvalueof), "object_attr_setvalueof", ATOMTYPE_GIMMEBACK,
                    0);
    class_addmethod(c, fn(tesselservercontext_object_attr_getvalueof), "object_attr_getvalueof", ATOMTYPE_GIMMEBACK,
                    0);
}

t_class *serverobject_initclass() {
    if (entryClass) return entryClass;
    t_class *c = class_new("serverobject", nullptr, fn(serverobjectFree), int32_t(sizeof(ServerObject)), nullptr, 0);
    class_register(remoteSymbols().nobox, c);
    entryClass = c;
    return c;
}

} // namespace tessel::params
