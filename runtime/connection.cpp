// Named connections: the connection of a name hangs on the symbol
// "<name>.connect" and holds the server and the first client; the clients'
// own code links them into a chain through its next-client function.
#include "tessel/runtime/connection.h"

#include <cstdio>

#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct t_connection {
    t_object ob;
    t_symbol *name;
    t_object *server;
    void *first;
    t_connection_next next;
    t_symbol *bound; // the symbol it hangs on
};

t_class *connectionClass = nullptr;

void connectionFree(t_connection *x) {
    if (x->bound && x->bound->s_thing == x) x->bound->s_thing = nullptr;
}

t_class *theClass() {
    if (!connectionClass) {
        t_class *c = class_new("connection", nullptr, reinterpret_cast<method>(connectionFree),
                               int32_t(sizeof(t_connection)), nullptr, 0);
        if (c && class_register(gensym("nobox"), c) == KERNEL_ERR_NONE) connectionClass = c;
    }
    return connectionClass;
}

t_symbol *boundSymbol(t_symbol *name) {
    char text[256];
    std::snprintf(text, sizeof text, "%.246s.connect", name->s_name);
    return gensym(text);
}

t_connection *find(t_symbol *name) {
    if (!name) return nullptr;
    auto *x = static_cast<t_connection *>(boundSymbol(name)->s_thing);
    return x && object_classname(x) == gensym("connection") ? x : nullptr;
}

t_connection *findOrMake(t_symbol *name) {
    if (!name) return nullptr;
    if (t_connection *x = find(name)) return x;
    t_class *c = theClass();
    auto *x = c ? static_cast<t_connection *>(object_alloc(c)) : nullptr;
    if (!x) return nullptr;
    x->name = name;
    x->bound = boundSymbol(name);
    x->bound->s_thing = x;
    return x;
}

// Calls the message's method of every client in chain order. The next
// client is read before the call, so a client may leave the chain there.
void sendAll(t_connection *x, t_object *server, t_symbol *mess, void *arg) {
    if (!x->next) return;
    void *client = x->first;
    while (client) {
        void **link = nullptr;
        void *following = x->next(client, &link);
        method m = getfn(static_cast<t_object *>(client), mess); // reports corrupt clients and unknown messages
        if (m && m != reinterpret_cast<method>(nullfn)) m(client, server, arg);
        client = following;
    }
}

// Whether x is in the connection's chain of clients.
bool isClient(t_connection *c, t_object *x) {
    for (void *client = c->first; client;) {
        if (client == x) return true;
        void **link = nullptr;
        client = c->next(client, &link);
    }
    return false;
}

} // namespace

void connection_server(t_object *x, t_symbol *name) {
    t_connection *c = find(name);
    if (!c) {
        if ((c = findOrMake(name))) c->server = x;
        return;
    }
    if (c->server) sendAll(c, c->server, gensym("freeserver"), nullptr);
    c->server = x;
    sendAll(c, x, gensym("newserver"), nullptr);
}

t_object *connection_client(t_object *x, t_symbol *name, t_symbol *classname, t_connection_next next) {
    t_connection *c = findOrMake(name);
    if (!c || !x) return nullptr;
    if (c->server && classname && object_classname(c->server) != classname) return reinterpret_cast<t_object *>(-1);
    c->next = next;
    // A client already in the chain stays where it is: cutting its link
    // would drop the clients after it and, relinked at the end, make the
    // chain a loop that no send ever leaves.
    if (next && isClient(c, x)) return c->server;
    if (next) {
        void **own = nullptr;
        next(x, &own);
        if (own) *own = nullptr; // the new last client
    }
    if (!c->first) {
        c->first = x;
    } else if (next) {
        void *client = c->first;
        for (;;) {
            void **link = nullptr;
            void *following = next(client, &link);
            if (!following) {
                if (link) *link = x;
                break;
            }
            client = following;
        }
    }
    return c->server;
}

void connection_send(t_object *server, t_symbol *name, t_symbol *mess, void *arg) {
    t_connection *c = find(name);
    if (c && server && c->server == server && mess) sendAll(c, server, mess, arg);
}

void connection_delete(t_object *x, t_symbol *name) {
    t_connection *c = find(name);
    if (!c || !x) return;
    if (c->server == x) {
        if (!c->first) {
            object_free(c);
        } else {
            sendAll(c, x, gensym("freeserver"), nullptr);
            c->server = nullptr;
        }
        return;
    }
    if (!c->next) {
        if (c->first == x) c->first = nullptr;
        return;
    }
    void **previous = &c->first;
    void *client = c->first;
    while (client) {
        void **link = nullptr;
        void *following = c->next(client, &link);
        if (client == x) {
            *previous = following;
            return;
        }
        previous = link;
        client = following;
    }
}
