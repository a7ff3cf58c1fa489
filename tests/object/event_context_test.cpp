/*
 * Checks event contexts, records that describe what is being handled and are chained per thread
 * from the newest to the oldest. Beginning a context takes a record from a shared pool, or from
 * the heap once the pool is used up, and makes it current; ending it restores the one before, so
 * begins and ends have to pair up on the same thread. The tests cover that chain, the pool under
 * several threads and the clearing of objects that are freed while a context names them. The last
 * test sends messages to an eventreporter object and compares what leaves its outlet with a list
 * of expected lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "object/event_context.h"
#include "support/console_capture.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/object/attribute.h"
#include "tessel/object/obex.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

using tessel::object::isPooledEventContext;

TEST(EventContext, ThreeHundredNestedContextsUseThePoolThenTheHeap) {
    ASSERT_EQ(eventcontext_get(), nullptr);
    std::vector<t_eventcontext *> begun;
    for (int i = 0; i < 300; ++i) {
        t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, i, nullptr);
        ASSERT_NE(ec, nullptr);
        // Each new context must link to the one begun just before it, and the first to nothing.
        EXPECT_EQ(ec->previous, begun.empty() ? nullptr : begun.back());
        begun.push_back(ec);
    }
    int pooled = 0;
    for (t_eventcontext *ec : begun) pooled += isPooledEventContext(ec);
    // The pool holds 256 records, so of the 300 contexts alive at once 44 must come from the heap.
    EXPECT_EQ(pooled, 256);
    EXPECT_EQ(eventcontext_get(), begun.back());
    EXPECT_EQ(eventcontext_get()->value, 299);
    for (int i = 0; i < 300; ++i) eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    // Every pool record is free again.
    std::vector<t_eventcontext *> again;
    // Makes records without making them current. All 256 can come from the pool only if every end
    // above gave its record back; a single one still held would push the last of these to the
    // heap.
    for (int i = 0; i < 256; ++i) again.push_back(eventcontext_new(1, 0, 0, nullptr));
    for (t_eventcontext *ec : again) EXPECT_TRUE(isPooledEventContext(ec));
    for (t_eventcontext *ec : again) eventcontext_free(ec);
}

TEST(EventContext, EndingWithNoContextLeavesNone) {
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST(EventContext, SetReplacesTheCurrentAndReturnsTheOldOne) {
    t_eventcontext *a = eventcontext_new(3, 0, 1, nullptr);
    // Setting swaps the current pointer and returns the old one without freeing it. A record made
    // with eventcontext_new therefore has to be taken out again and freed by whoever made it.
    EXPECT_EQ(eventcontext_set(a), nullptr);
    EXPECT_EQ(eventcontext_get(), a);
    EXPECT_EQ(eventcontext_set(nullptr), a);
    eventcontext_free(a);
}

TEST(EventContext, EachThreadHasItsOwnCurrentContext) {
    t_eventcontext *mine = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 1, nullptr);
    // seen starts as a non-null pointer, so finding null after the join proves that the thread
    // looked and found no context of its own.
    t_eventcontext *seen = mine, *theirs = nullptr;
    std::thread t([&] {
        seen = eventcontext_get();
        theirs = eventcontext_begin(EVENTCONTEXT_CLASS_AUDIO, 0, 2, nullptr);
        eventcontext_end();
    });
    t.join();
    EXPECT_EQ(seen, nullptr);
    // Compares addresses only, as the thread has already ended its context. The two must differ
    // because mine was still in use when the thread asked for a record.
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(eventcontext_get(), mine);
    eventcontext_end();
}

TEST(EventContext, ConcurrentBeginsNeverShareARecord) {
    // At the peak 8 threads times 64 levels make 512 live contexts, twice what the pool holds, so
    // the pool and the heap fallback are both used under contention.
    constexpr int kThreads = 8, kDepth = 64, kRounds = 200;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // The value encodes thread and depth, and with depths below 1000 no two agree:
                // thread 3 at depth 5 stores 3005.
                for (int d = 0; d < kDepth; ++d) eventcontext_begin(t, d, t * 1000 + d, nullptr);
                int d = kDepth - 1;
                // Walks from the newest context, depth 63, back to depth 0. If two threads had
                // been given the same record, one of them would find the other's value in it or a
                // broken chain.
                for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous, --d)
                    if (ec->value != t * 1000 + d) ++clashes;
                for (int k = 0; k < kDepth; ++k) eventcontext_end();
            }
        });
    for (auto &th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}

TEST(EventContext, FreeingAnObjectClearsTheContextsThatNameIt) {
    t_class *c = class_new("event_context_test_thing", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *x = static_cast<t_object *>(object_alloc(c));
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, x);
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 0, x);
    // Both contexts name x, so clearing just the current one would leave a dangling pointer
    // further down the chain. The contexts themselves stay and still have to be ended.
    freeobject(x);
    EXPECT_EQ(eventcontext_get()->object, nullptr);
    EXPECT_EQ(eventcontext_get()->previous->object, nullptr);
    eventcontext_end();
    eventcontext_end();
}

namespace {

struct Catcher {
    t_object ob;
};
std::vector<std::string> caught;

// Turns a message into one line of text, the message name followed by its arguments. Whatever is
// not a long is read as a symbol, so the arguments must be of these two types.
void *catcherAnything(Catcher *, t_symbol *s, t_atom_long ac, t_atom *av) {
    std::string line = s->s_name;
    for (t_atom_long i = 0; i < ac; ++i) {
        line += " ";
        line += av[i].a_type == ATOMTYPE_LONG ? std::to_string(av[i].a_w.w_long) : std::string(av[i].a_w.w_sym->s_name);
    }
    caught.push_back(line);
    return nullptr;
}

t_class *catcherClass() {
    // The static makes the class once, on first use, so that repeated calls do not register the
    // same name again.
    static t_class *c = [] {
        t_class *k = class_new("event_context_test_catcher", nullptr, nullptr, int32_t(sizeof(Catcher)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(catcherAnything), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A class with symbol attributes "filename" and "name", and an object
// attribute "project": stands in for a patcher and for a project.
struct Holder {
    // Must come first, because pointers to Holder and to t_object are cast into each other.
    t_object ob;
    t_symbol *filename;
    t_symbol *name;
    t_object *project;
};

// The class name matters to the test, as the reporter writes the class of the context's object
// into its line. The attributes sit at the offsets of the fields, so a test can set a field
// directly and have it read by attribute name.
t_class *holderClass(const char *name) {
    t_class *k = class_new(name, nullptr, nullptr, int32_t(sizeof(Holder)), nullptr, 0);
    class_addattr(k, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Holder, filename))));
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Holder, name))));
    class_addattr(k, attr_offset_new("project", gensym("object"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Holder, project))));
    class_register(gensym("nobox"), k);
    return k;
}

} // namespace

TEST(EventReporter, ReportsTheCurrentContextOutOfItsOutlet) {
    auto *reporter = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("eventreporter"), 0, nullptr));
    ASSERT_NE(reporter, nullptr);
    auto *catcher = static_cast<t_object *>(object_alloc(catcherClass()));
    ASSERT_EQ(outlet_add(outlet_nth(reporter, 0), catcher), 0);
    // The list is shared at file level, so lines from earlier messages have to go before the
    // comparison.
    caught.clear();
    {
        tessel::test::ConsoleCapture console;
        // With no context the reporter complains on the console and still sends a line, the first
        // of the expected ones.
        typedmess(reporter, gensym("bang"), 0, nullptr);
        EXPECT_TRUE(console.contains("no event context"));
    }
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 3, nullptr);
    typedmess(reporter, gensym("bang"), 0, nullptr);
    eventcontext_end();
    // Numbers without a name of their own are reported as class_other and variant_other. The
    // message name also differs here, to show that the reporter answers others besides bang.
    eventcontext_begin(12, 5, 0, nullptr);
    typedmess(reporter, gensym("whatever"), 0, nullptr);
    eventcontext_end();

    static t_class *patcherClass = holderClass("event_context_test_patcher");
    static t_class *projectClass = holderClass("project");
    auto *project = static_cast<Holder *>(object_alloc(projectClass));
    project->name = gensym("");
    auto *patcher = static_cast<Holder *>(object_alloc(patcherClass));
    patcher->filename = gensym("");
    patcher->project = &project->ob;
    auto *thing = static_cast<t_object *>(object_alloc(catcherClass()));
    // Ties thing to its patcher under #P. From there the reporter gets the filename, and through
    // the patcher's project attribute the name of the project.
    object_obex_store(thing, gensym("#P"), patcher);
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 1, thing);
    typedmess(reporter, gensym("bang"), 0, nullptr);
    // The names change while the same context stays current. The next line must show the new ones,
    // so they are looked up when reporting and not when the context begins.
    patcher->filename = gensym("main.tspat");
    project->name = gensym("rack");
    typedmess(reporter, gensym("bang"), 0, nullptr);
    eventcontext_end();
    // The context names the project itself, which has no patcher: the patcher column stays
    // empty-handed, yet the project's own name is reported.
    eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, &project->ob);
    typedmess(reporter, gensym("bang"), 0, nullptr);
    eventcontext_end();

    const std::vector<std::string> expected = {
        "event <none> <none> 0 <none> <none> <none>",
        "event class_ui variant_mouse 3 <none> <none> <none>",
        "event class_other variant_other 0 <none> <none> <none>",
        "event class_loading variant_construction 1 event_context_test_catcher patcher_untitled project_untitled",
        "event class_loading variant_construction 1 event_context_test_catcher main.tspat rack",
        "event class_queue variant_none 0 project <none> rack",
    };
    EXPECT_EQ(caught, expected);
    freeobject(thing);
    freeobject(&patcher->ob);
    freeobject(&project->ob);
    freeobject(reporter);
    freeobject(catcher);
}
