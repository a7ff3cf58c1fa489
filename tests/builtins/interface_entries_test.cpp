// The table interface over a stand-in "tabledata" class, and the retired
// entries of the exported interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/builtins/retired.h"
#include "tessel/builtins/table.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::test::ConsoleCapture;

namespace {

// A table of four elements as the plug-in class would hold it.
struct InterfaceTable {
    // The header comes first so that a pointer to the table is also a pointer to a t_object.
    t_object ob;
    void *obex;
    int32_t *elements;
    int32_t size;
};
t_class *tableClass = nullptr;
// Shared by the tables newTable makes, so a write through one table's handle would be seen in the
// next.
int32_t storage[4] = {10, 20, 30, 40};

// The caller gets the address of the elements field, so (*h)[2] goes through the object to
// storage[2], which is 30.
void tableHandle(InterfaceTable *x, int32_t ***h) { *h = &x->elements; }
void tableSize(InterfaceTable *x, int32_t *n) { *n = x->size; }

// Registers the class on the first call and reuses it afterwards. The new object is bound to name,
// which is how table_get finds it. The caller has to clear the symbol's s_thing and free the
// object, as both table tests do at their end.
InterfaceTable *newTable(t_symbol *name) {
    if (!tableClass) {
        tableClass = class_new("tabledata", nullptr, nullptr, int32_t(sizeof(InterfaceTable)), nullptr, 0);
        class_obexoffset_set(tableClass, int32_t(offsetof(InterfaceTable, obex)));
        class_addmethod(tableClass, reinterpret_cast<method>(tableHandle), "gettabhandle", ATOMTYPE_CANT, 0);
        class_addmethod(tableClass, reinterpret_cast<method>(tableSize), "getsize", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), tableClass);
    }
    auto *t = static_cast<InterfaceTable *>(object_alloc(tableClass));
    t->elements = storage;
    t->size = 4;
    name->s_thing = t;
    return t;
}

// A client of the table, counting its "modified" notices.
struct Watcher {
    t_object ob;
    void *obex;
    // Not set anywhere before counting, so the tests rely on object_alloc returning zeroed memory.
    int modified;
};
t_class *watcherClass = nullptr;
void watcherNotify(Watcher *x, t_symbol *, t_symbol *msg, void *, void *) {
    // gensym gives one symbol for one text, so comparing pointers compares names. Other notices
    // are ignored and don't disturb the count.
    if (msg == gensym("modified")) ++x->modified;
}

TEST(TableInterface, FindsATableByNameOrLeavesTheOutputsAlone) {
    t_symbol *name = gensym("interface_entries_table");
    InterfaceTable *t = newTable(name);
    int32_t **h = nullptr;
    int32_t size = -5;
    EXPECT_EQ(table_get(name, &h, &size), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ((*h)[2], 30);
    // This address is compared but not followed. When table_get fails, both outputs must be as the
    // caller left them.
    int32_t **untouched = reinterpret_cast<int32_t **>(0x10);
    size = -5;
    EXPECT_EQ(table_get(gensym("interface_entries_nothing"), &untouched, &size), -1);
    EXPECT_EQ(untouched, reinterpret_cast<int32_t **>(0x10));
    EXPECT_EQ(size, -5);
    // Borrows whatever object is bound to the symbol tessel: a name that is bound still isn't
    // enough, as the object's class has to match.
    gensym("interface_entries_other")->s_thing = gensym("tessel")->s_thing;
    EXPECT_EQ(table_get(gensym("interface_entries_other"), &untouched, &size), -1) << "another class is no table";
    gensym("interface_entries_other")->s_thing = nullptr;
    EXPECT_EQ(tabfromhandle(nullptr), 0);
    name->s_thing = nullptr;
    object_free(t);
}

TEST(TableInterface, DirtyTellsTheTablesClients) {
    t_symbol *name = gensym("interface_entries_dirty");
    InterfaceTable *t = newTable(name);
    if (!watcherClass) {
        watcherClass = class_new("interface_entries_watcher", nullptr, nullptr, int32_t(sizeof(Watcher)), nullptr, 0);
        class_obexoffset_set(watcherClass, int32_t(offsetof(Watcher, obex)));
        class_addmethod(watcherClass, reinterpret_cast<method>(watcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), watcherClass);
    }
    auto *w = static_cast<Watcher *>(object_alloc(watcherClass));
    // Attaching makes the watcher a client of the table. The count is read right after
    // table_dirty, so the notice has to arrive before that call returns.
    object_attach_byptr_register(w, t, gensym("nobox"));
    EXPECT_EQ(table_dirty(name), 0);
    EXPECT_EQ(w->modified, 1);
    EXPECT_EQ(table_dirty(gensym("interface_entries_nothing")), -1);
    // Detached while both objects still exist, so neither keeps a link to a freed one.
    object_detach_byptr(w, t);
    object_free(w);
    name->s_thing = nullptr;
    object_free(t);
}

TEST(RetiredEntries, EachSaysItIsGoneAndDoesNothingElse) {
    ConsoleCapture console;
    EXPECT_EQ(patchbox(nullptr), nullptr);
    EXPECT_EQ(ed_new(nullptr), nullptr);
    ed_vis(nullptr);
    ed_settext(nullptr, "text");
    EXPECT_EQ(off_new(nullptr), nullptr);
    off_free(nullptr);
    off_copy(nullptr);
    off_copyrect(nullptr);
    off_tooff(nullptr);
    off_maxrect(nullptr);
    off_size(nullptr);
    const std::vector<std::string> expected = {
        "patchbox: no longer supported!", "ed_new: no longer supported", "ed_vis: no longer supported",
        "ed_settext: no longer supported", "off_new: not supported",   "off_free: not supported",
        "off_copy: not supported",         "off_copyrect: not supported", "off_tooff: not supported",
        "off_maxrect: not supported",      "off_size: not supported"};
    // Comparing the whole list fixes the number and order of the messages, so an entry that posted
    // twice or posted something else would fail. For the entries that return nothing this is the
    // only check.
    EXPECT_EQ(console.texts(), expected);
}

} // namespace
