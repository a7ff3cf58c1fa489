/*
 * Checks who hears an object's notification, in what order, and what happens when a listener
 * detaches, frees or attaches objects while it is still running. A test registers a server,
 * attaches listeners to its name, calls object_notify and compares the shared heardLog with what
 * it expects. Reactions are plain functions set in a listener's react field, and they reach the
 * test's other objects through a Context on the test's stack. The log outlives each test, so it is
 * cleared around every test and again wherever a test counts a second notification.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "listener_support.h"

using tessel::object::isLiveObject;
using tessel::test::heardAs;
using tessel::test::heardLog;
using tessel::test::Heard;
using tessel::test::Listener;
using tessel::test::newListener;

namespace {

class Notify : public ::testing::Test {
protected:
    void SetUp() override { heardLog().clear(); }
    // Tests and reactions may already have freed some listeners, so only those still live are
    // freed here. Freeing a server can log "willfree" and "free" entries, so the log is cleared
    // after the loop and not before it.
    void TearDown() override {
        for (Listener *l : made)
            if (isLiveObject(l)) freeobject(&l->ob);
        heardLog().clear();
    }
    // The counter is static, so each call gives a new symbol: notify_test_1, then notify_test_2. A
    // registration left from one case can then never be found by the next.
    t_symbol *name() {
        static int n = 0;
        return gensym(("notify_test_" + std::to_string(++n)).c_str());
    }
    // The fixture keeps what this returns and frees it in TearDown. A test may free a listener
    // earlier but need not.
    Listener *listener(int id, int which = 0) {
        Listener *l = newListener(id, which);
        made.insert(l); // a freed address may come back: each is freed once
        return l;
    }
    // A registered server with `n` clients (ids 1..n), in attach order.
    Listener *serverWith(int n, t_symbol *s, std::vector<Listener *> &clients) {
        // Id 0 keeps the server apart from its clients in the log, where client 1 shows up as
        // "1:ping".
        Listener *server = listener(0);
        object_register(gensym("nobox"), s, server);
        for (int i = 1; i <= n; ++i) {
            clients.push_back(listener(i));
            object_attach(gensym("nobox"), s, clients.back());
        }
        return server;
    }
    // The ids in the order the clients table hands them out.
    std::vector<std::string> tableOrder(t_symbol *s, const char *msg) {
        // The clients table is keyed by the client objects themselves, cast to symbols, so a key
        // can be cast back to a Listener and asked for its id.
        t_reg_object *rec = reg_object_findregistered(gensym("nobox"), s);
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(rec->clients, &n, &keys);
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(std::to_string(reinterpret_cast<Listener *>(keys[i])->id) + ":" + msg);
        // Only the array of keys is freed; the listeners it pointed to stay.
        sysmem_freeptr(keys);
        return out;
    }
    std::set<Listener *> made;
};

// Holds pointers only, so the names, lists and objects behind them must last as long as a listener
// may still react.
struct Context {
    t_symbol *name;
    std::vector<Listener *> *clients;
    Listener *server;
};

// Leaves self as the one client of the name. Its own reaction is then cleared so that a later
// notification is simply logged.
void detachOthers(Listener *self, const Heard &) {
    auto *c = static_cast<Context *>(self->context);
    for (Listener *l : *c->clients)
        if (l != self) object_detach(gensym("nobox"), c->name, l);
    self->react = nullptr;
}

// Self is skipped because it is the object now running this reaction; freeing it would take the
// ground from under its own call.
void freeOthers(Listener *self, const Heard &) {
    auto *c = static_cast<Context *>(self->context);
    for (Listener *l : *c->clients)
        if (l != self && isLiveObject(l)) freeobject(&l->ob);
    self->react = nullptr;
}

// Attaches the last entry of the list, so the context must point to the list that ends with the
// newcomer.
void attachNewcomer(Listener *self, const Heard &) {
    auto *c = static_cast<Context *>(self->context);
    object_attach(gensym("nobox"), c->name, c->clients->back());
    self->react = nullptr;
}

// Freeing the server sends its clients more messages. Every reaction is cleared first, or a
// listener hearing "willfree" would come back here and free the same server again.
void freeServer(Listener *self, const Heard &) {
    auto *c = static_cast<Context *>(self->context);
    for (Listener *l : *c->clients) l->react = nullptr;
    freeobject(&c->server->ob);
}

} // namespace

TEST_F(Notify, ClientsHearInTheirTableOrderWithTheSenderAndItsName) {
    for (int n : {1, 5, 40}) {
        heardLog().clear();
        t_symbol *s = name();
        std::vector<Listener *> clients;
        Listener *server = serverWith(n, s, clients);
        int data = 0;
        EXPECT_EQ(object_notify(server, gensym("ping"), &data), KERNEL_ERR_NONE);
        // The expected order is read from the table and not taken to be 1..n, because a hash table
        // need not hand out its keys in the order they were added.
        EXPECT_EQ(heardAs(), tableOrder(s, "ping")) << n << " clients";
        for (const Heard &h : heardLog()) {
            EXPECT_EQ(h.name, s);
            EXPECT_EQ(h.sender, server);
            EXPECT_EQ(h.data, &data);
        }
    }
}

TEST_F(Notify, AnObjectAttachedToItselfHearsFirst) {
    t_symbol *s = name();
    std::vector<Listener *> clients;
    Listener *server = serverWith(2, s, clients);
    EXPECT_EQ(object_attach(gensym("nobox"), s, server), server);
    object_notify(server, gensym("ping"), nullptr);
    // Two clients and the server itself make three entries; after the detach below, two are left.
    ASSERT_EQ(heardLog().size(), 3u);
    EXPECT_EQ(heardLog()[0].listener, server);
    EXPECT_EQ(heardLog()[0].name, s);
    EXPECT_EQ(object_detach(gensym("nobox"), s, server), KERNEL_ERR_NONE);
    heardLog().clear();
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(heardLog().size(), 2u);
}

TEST_F(Notify, ChangesMadeByAListenerAreSeenByTheRestOfTheNotification) {
    struct Case {
        const char *what;
        void (*react)(Listener *, const Heard &);
        size_t heardThisTime;
        size_t heardNextTime;
    };
    // Each case starts with six clients. The first to hear removes the other five, so one entry is
    // logged in that round and one in the next. A newcomer attached during the round does not hear
    // it, so six are logged; next time it is heard once, though six listeners attached it, which
    // makes seven.
    const Case cases[] = {
        {"detaching the others", detachOthers, 1, 1},
        {"freeing the others", freeOthers, 1, 1},
        {"attaching a newcomer", attachNewcomer, 6, 7},
    };
    for (const Case &c : cases) {
        heardLog().clear();
        t_symbol *s = name();
        std::vector<Listener *> clients;
        Listener *server = serverWith(6, s, clients);
        Listener *newcomer = listener(99);
        std::vector<Listener *> withNewcomer = clients;
        // The newcomer goes into a copy, so the loops over clients below still cover only the six
        // that were attached at the start.
        withNewcomer.push_back(newcomer);
        Context ctx{s, c.react == attachNewcomer ? &withNewcomer : &clients, server};
        for (Listener *l : clients) {
            l->react = c.react;
            l->context = &ctx;
        }
        object_notify(server, gensym("ping"), nullptr);
        EXPECT_EQ(heardLog().size(), c.heardThisTime) << c.what;
        // A listener that was detached before its turn still holds its reaction, and the context
        // it points to ends with this pass of the loop.
        for (Listener *l : clients)
            if (isLiveObject(l)) l->react = nullptr;
        heardLog().clear();
        object_notify(server, gensym("ping"), nullptr);
        EXPECT_EQ(heardLog().size(), c.heardNextTime) << c.what;
    }
}

TEST_F(Notify, AServerFreedByItsListenerStopsTheNotification) {
    t_symbol *s = name();
    std::vector<Listener *> clients;
    Listener *server = serverWith(5, s, clients);
    Context ctx{s, &clients, server};
    for (Listener *l : clients) {
        l->react = freeServer;
        l->context = &ctx;
    }
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_FALSE(isLiveObject(server));
    // The first heard "ping", then everyone "willfree" and "free" while it
    // was freed; nobody heard "ping" from the freed server after that.
    EXPECT_EQ(heardAs("ping").size(), 1u);
    EXPECT_EQ(heardAs("free").size(), 5u);
    for (Listener *l : clients) EXPECT_EQ(object_obex_getreginfo(l)->attached_count, 0);
}

TEST_F(Notify, PointersThatAreNoObjectsAreRefused) {
    int notAnObject[8] = {};
    EXPECT_EQ(object_notify(nullptr, gensym("ping"), nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_notify(notAnObject, gensym("ping"), nullptr), KERNEL_ERR_GENERIC);
    // A live object that was never registered has nobody to tell, which counts as success and not
    // as the error given for the two pointers above.
    Listener *lonely = listener(1);
    EXPECT_EQ(object_notify(lonely, gensym("ping"), nullptr), KERNEL_ERR_NONE);
    EXPECT_TRUE(heardLog().empty());
}

namespace {
// The lambda runs on the first call only, so the class is made and registered once and then
// shared.
t_class *boxedClass() {
    static t_class *c = [] {
        t_class *k = class_new("notify_test_boxed", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}
} // namespace

TEST_F(Notify, ABoxClassObjectPassesItsNotificationsToItsBox) {
    t_symbol *s = name();
    std::vector<Listener *> clients;
    Listener *box = serverWith(1, s, clients);
    auto *inside = static_cast<t_object *>(object_alloc(boxedClass()));
    ASSERT_TRUE(class_is_box(object_class(inside)));
    // The object inside is never registered and has no clients of its own. The "#B" entry leads to
    // the box, whose one client hears the message with the box as its sender.
    object_obex_store(inside, gensym("#B"), box);
    object_notify(inside, gensym("ping"), nullptr);
    ASSERT_EQ(heardLog().size(), 1u);
    EXPECT_EQ(heardLog()[0].sender, box);
    // This object was not made through listener(), so TearDown does not know of it.
    freeobject(inside);
}

TEST_F(Notify, HashTablesTellTheirClientsOfNewEntries) {
    t_hashtab *t = hashtab_new(0);
    t_symbol *s = name();
    ASSERT_EQ(object_register(gensym("nobox"), s, t), t);
    Listener *client = listener(1);
    object_attach(gensym("nobox"), s, client);
    // The key is new to the table, so the store itself notifies the client, with the key as the
    // data.
    hashtab_storelong(t, gensym("k"), 5);
    EXPECT_EQ(heardAs(), std::vector<std::string>{"1:hashtab_entry_new"});
    EXPECT_EQ(heardLog()[0].data, gensym("k"));
    heardLog().clear();
    freeobject(reinterpret_cast<t_object *>(t));
    // The registration ends before the table's own free notification.
    EXPECT_EQ(heardAs(), (std::vector<std::string>{"1:willfree", "1:free"}));
}
