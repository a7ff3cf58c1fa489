// Named connections join one server and a chain of clients; the server's
// messages reach every client, and servers come and go under the name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/connection.h"

namespace {

// Log shared by all peers, in the order they were called. Entries read label:what:server, as in
// a:new:s1, and a test that checks the log clears it first.
std::vector<std::string> heard;

// The object header has to come first, because the code casts freely between Peer and t_object.
// The link to the next client lives in the client itself, so a peer can stand in only one chain at
// a time.
struct Peer {
    t_object ob;
    Peer *nextClient;
    const char *label;
};

// Lets the connection code walk and relink the chain without knowing the layout of Peer: the
// return value is the next client, and link receives the address of the field that holds it, so
// that it can be overwritten.
void *nextOf(void *client, void ***link) {
    auto *p = static_cast<Peer *>(client);
    *link = reinterpret_cast<void **>(&p->nextClient);
    return p->nextClient;
}

// A null server is logged as a dash.
void hear(Peer *p, const char *what, t_object *server) {
    auto *s = reinterpret_cast<Peer *>(server);
    heard.push_back(std::string(p->label) + ":" + what + ":" + (s ? s->label : "-"));
}
void newServer(Peer *p, t_object *server, void *) { hear(p, "new", server); }
void freeServer(Peer *p, t_object *server, void *) { hear(p, "free", server); }
// Logs the argument itself as the event, so whoever sends hello must pass a C string.
void hello(Peer *p, t_object *server, void *arg) { hear(p, static_cast<const char *>(arg), server); }

// Registers the class on first use and finds it again afterwards, so each name is registered once
// however many peers are made. The connection code calls newserver and freeserver by name; hello
// is there for the tests to send.
t_class *peerClass(const char *name) {
    t_class *c = class_findbyname(gensym("nobox"), gensym(name));
    if (c) return c;
    c = class_new(name, nullptr, nullptr, int32_t(sizeof(Peer)), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(newServer), "newserver", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(freeServer), "freeserver", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(hello), "hello", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// Owns one peer for the length of a scope. The destructor frees the object but does not take it
// off a connection, so the tests call connection_delete for each joined peer before the scope
// ends.
struct Made {
    Peer *p;
    Made(const char *label, const char *cls = "connection_test_peer")
        : p(static_cast<Peer *>(object_alloc(peerClass(cls)))) {
        p->label = label;
    }
    ~Made() { object_free(p); }
    t_object *ob() const { return &p->ob; }
};

// Joins a client and returns what it is given as server. The class name is the one the client
// requires of the server, not its own.
t_object *asked(Made &client, t_symbol *name, const char *cls = "connection_test_peer") {
    return connection_client(client.ob(), name, gensym(cls), nextOf);
}

} // namespace

TEST(Connection, ClientsHearServersComeAndGoInChainOrder) {
    heard.clear();
    t_symbol *name = gensym("conn_test_a");
    Made a("a"), b("b"), s1("s1"), s2("s2");
    // Joining works before there is a server: the result is null, but the connection now exists,
    // bound to the name with .connect added.
    EXPECT_EQ(asked(a, name), nullptr); // no server yet
    EXPECT_NE(gensym("conn_test_a.connect")->s_thing, nullptr);
    connection_server(s1.ob(), name);
    EXPECT_EQ(asked(b, name), s1.ob());
    // A second server replaces the first. The clients first hear that s1 goes and then that s2 has
    // come, each time in the order they joined.
    connection_server(s2.ob(), name);
    // b joined after s1 came; "freeserver" names the server that goes.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:new:s1", "a:free:s1", "b:free:s1", "a:new:s2", "b:new:s2"}));
    heard.clear();
    connection_send(s1.ob(), name, gensym("hello"), const_cast<char *>("hi")); // not the server: nothing
    connection_send(s2.ob(), name, gensym("hello"), const_cast<char *>("hi"));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:hi:s2", "b:hi:s2"}));

    heard.clear();
    // The log was cleared just before this, so the check below also shows that a client's leaving
    // is not announced to anyone.
    connection_delete(a.ob(), name); // a leaves the chain
    connection_send(s2.ob(), name, gensym("hello"), const_cast<char *>("hi"));
    EXPECT_EQ(heard, (std::vector<std::string>{"b:hi:s2"}));

    heard.clear();
    connection_delete(s2.ob(), name); // clients remain: kept for a later server
    EXPECT_EQ(heard, (std::vector<std::string>{"b:free:s2"}));
    EXPECT_NE(gensym("conn_test_a.connect")->s_thing, nullptr);
    // The last client leaves while there is no server, so that s1 below ends up on a connection
    // without clients.
    connection_delete(b.ob(), name);
    connection_server(s1.ob(), name);
    connection_delete(s1.ob(), name); // no clients: the connection goes
    EXPECT_EQ(gensym("conn_test_a.connect")->s_thing, nullptr);
}

// Joining again keeps the chain as it was: every client hears a send once.
TEST(Connection, AClientJoiningAgainKeepsItsPlace) {
    heard.clear();
    t_symbol *name = gensym("conn_test_again");
    Made server("srv"), d("d"), e("e");
    connection_server(server.ob(), name);
    EXPECT_EQ(asked(d, name), server.ob());
    EXPECT_EQ(asked(e, name), server.ob());
    // Each peer has a single link field, so appending d again behind e would turn the chain into a
    // loop from d to e and back to d.
    EXPECT_EQ(asked(d, name), server.ob());
    EXPECT_EQ(asked(e, name), server.ob());
    connection_send(server.ob(), name, gensym("hello"), const_cast<char *>("hi"));
    EXPECT_EQ(heard, (std::vector<std::string>{"d:hi:srv", "e:hi:srv"}));
    connection_delete(d.ob(), name);
    connection_delete(e.ob(), name);
    connection_delete(server.ob(), name);
    EXPECT_EQ(gensym("conn_test_again.connect")->s_thing, nullptr);
}

TEST(Connection, AClientOfTheWrongServerClassDoesNotJoin) {
    heard.clear();
    t_symbol *name = gensym("conn_test_b");
    Made server("srv", "connection_test_other"), c("c");
    connection_server(server.ob(), name);
    // The -1 pointer means refused and must be told apart from null, which means joined but with
    // no server yet. It must not be dereferenced.
    EXPECT_EQ(asked(c, name), reinterpret_cast<t_object *>(-1));
    // The refusal leaves nothing behind: the same client can join once it names the right class.
    EXPECT_EQ(asked(c, name, "connection_test_other"), server.ob());
    tessel::test::ConsoleCapture console;
    // The client has no such method, so the failed send shows up as a console message.
    connection_send(server.ob(), name, gensym("nothing_like_it"), nullptr);
    EXPECT_TRUE(console.mentions("doesn't understand \"nothing_like_it\""));
    connection_delete(c.ob(), name);
    connection_delete(server.ob(), name);
    EXPECT_EQ(gensym("conn_test_b.connect")->s_thing, nullptr);
}

TEST(Connection, LongNamesAreCutBeforeTheSuffix) {
    std::string longName(300, 'n');
    Made s("s");
    connection_server(s.ob(), gensym(longName.c_str()));
    // The name is cut to 246 characters before the 8 of .connect are added, 254 in all. Cutting
    // after adding would lose the suffix.
    t_symbol *bound = gensym((std::string(246, 'n') + ".connect").c_str());
    EXPECT_NE(bound->s_thing, nullptr);
    // Deleting has to shorten the name in the same way, or it would not find the connection.
    connection_delete(s.ob(), gensym(longName.c_str()));
    EXPECT_EQ(bound->s_thing, nullptr);
}
