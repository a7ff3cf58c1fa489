/*
 * Checks the registry through which one object binds itself to a name and others find it by that
 * name and its class name. A client may reference a name before anything is bound to it; it then
 * gets null and is told later through its notify method. Each reference is paired with a
 * dereference, because an entry lives as long as it is referenced or bound, and entries outlast a
 * single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/globalsymbol.h"

#include "support/console_capture.h"

namespace {

// An object that records the notifications it gets, as "message:data".
struct Listener {
    // Must stay the first member: the same address is used both as a Listener and as a t_object.
    t_object ob;
    void *obex;
    // Borrowed from the test, and null for objects that only bind.
    std::vector<std::string> *heard;
};

// Uses heard without a check, so an object made with a null list must never be the one notified.
void *listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
    x->heard->push_back(std::string(msg->s_name) + ":" + (data ? "obj" : "null"));
    return nullptr;
}

// Looks the class up before making it, so that a name is registered once however many objects and
// tests use it. The size given covers the whole Listener, and the obex offset tells the class
// where that field lies.
t_class *classNamed(const char *name) {
    t_class *c = class_findbyname(gensym("nobox"), gensym(name));
    if (c) return c;
    c = class_new(name, nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
    class_obexoffset_set(c, int32_t(offsetof(Listener, obex)));
    class_addmethod(c, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// object_alloc runs no C++ constructor, so heard is set by hand before any message can arrive.
Listener *make(const char *cls, std::vector<std::string> *heard) {
    auto *x = static_cast<Listener *>(object_alloc(classNamed(cls)));
    x->heard = heard;
    return x;
}

} // namespace

TEST(GlobalSymbol, AClientThatReferencesFirstHearsOfTheLaterBinding) {
    std::vector<std::string> heard;
    Listener *client = make("gs_client", &heard);
    Listener *server = make("gs_server", nullptr);
    EXPECT_EQ(globalsymbol_reference(&client->ob, "early", "gs_server"), nullptr);
    ASSERT_EQ(globalsymbol_bind(&server->ob, "early"), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"globalsymbol_binding:obj"}));
    EXPECT_EQ(globalsymbol_reference(&client->ob, "early", "gs_server"), server);

    // A second object of the class takes the name over; clients hear of it.
    Listener *other = make("gs_server", nullptr);
    ASSERT_EQ(globalsymbol_bind(&other->ob, "early"), 0);
    EXPECT_EQ(heard.size(), 2u);
    // A reference without a client only counts and returns the bound object; nobody is notified
    // for it.
    EXPECT_EQ(globalsymbol_reference(nullptr, "early", "gs_server"), other);
    globalsymbol_dereference(nullptr, "early", "gs_server");

    EXPECT_EQ(globalsymbol_notify(&other->ob, "early", gensym("custom"), nullptr), 0);
    EXPECT_EQ(heard.back(), "custom:null");

    // Unbinds while the client still holds its references, since otherwise it would not hear of
    // it.
    globalsymbol_unbind(&other->ob, "early");
    EXPECT_EQ(heard.back(), "globalsymbol_unbinding:obj");
    // Two calls, because the client referenced the name twice.
    globalsymbol_dereference(&client->ob, "early", "gs_server");
    globalsymbol_dereference(&client->ob, "early", "gs_server");
    for (Listener *x : {client, server, other}) object_free(x);
}

TEST(GlobalSymbol, NamesArePairedWithClassNames) {
    Listener *a = make("gs_class_a", nullptr);
    ASSERT_EQ(globalsymbol_bind(&a->ob, "shared"), 0);
    EXPECT_EQ(globalsymbol_reference(nullptr, "shared", "gs_class_b"), nullptr); // another entry
    EXPECT_EQ(globalsymbol_reference(nullptr, "shared", "gs_class_a"), a);
    globalsymbol_dereference(nullptr, "shared", "gs_class_a");
    globalsymbol_dereference(nullptr, "shared", "gs_class_b");
    globalsymbol_unbind(&a->ob, "shared");
    EXPECT_EQ(globalsymbol_bind(&a->ob, ""), -1);
    EXPECT_EQ(globalsymbol_bind(nullptr, "x"), -1);
    object_free(a);
}

TEST(GlobalSymbol, KeysThatMeetAcrossNamesAndClassesAreRefused) {
    // "a_b" bound by class "gs_c" and "a" by class "b_gs_c" make one key.
    Listener *first = make("gs_c", nullptr);
    Listener *second = make("b_gs_c", nullptr);
    // The key is the name, an underscore and the class: "a_b" with "gs_c" and "a" with "b_gs_c"
    // both give "a_b_gs_c". The first binding keeps it.
    ASSERT_EQ(globalsymbol_bind(&first->ob, "a_b"), 0);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(globalsymbol_bind(&second->ob, "a"), -1);
    EXPECT_TRUE(console.contains("a: already bound to a gs_c")) << ::testing::PrintToString(console.texts());
    globalsymbol_unbind(&first->ob, "a_b");
    object_free(first);
    object_free(second);
}

TEST(GlobalSymbol, AnEntryLastsWhileItIsReferencedOrBound) {
    Listener *server = make("gs_lasting", nullptr);
    // This reference keeps the entry alive through the unbind below.
    globalsymbol_reference(nullptr, "kept", "gs_lasting");
    ASSERT_EQ(globalsymbol_bind(&server->ob, "kept"), 0);
    globalsymbol_unbind(&server->ob, "kept");
    // Unbound but still referenced: the entry stays, with nothing bound.
    {
        std::vector<std::string> heard;
        // The probe is freed inside the block, before the list it points to goes out of scope.
        Listener *probe = make("gs_probe", &heard);
        EXPECT_EQ(globalsymbol_reference(&probe->ob, "kept", "gs_lasting"), nullptr);
        globalsymbol_dereference(&probe->ob, "kept", "gs_lasting");
        object_free(probe);
    }
    globalsymbol_dereference(nullptr, "kept", "gs_lasting"); // the last: freed
    // A fresh reference makes a new, empty entry.
    EXPECT_EQ(globalsymbol_reference(nullptr, "kept", "gs_lasting"), nullptr);
    globalsymbol_dereference(nullptr, "kept", "gs_lasting");
    object_free(server);
}
