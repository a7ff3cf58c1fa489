// New From Clipboard (the application's "newfromclipboard"): boxes on the
// clipboard become a new unlocked, unsaved window named like the other
// untitled ones, whose load-bangs have run and whose one undo takes the
// pasted boxes away; plain text opens in a new text window instead.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tessel_support.h"
#include "tessel/kernel/memory.h"
#include "editing/patcher_controller.h"
#include "graphics/gui_support.h"
#include "platform/window_manager_atoms.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/clipboard.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

// A box that counts the load-bangs it is sent.
struct LoadCounter {
    // The box header stands first, so the pointer from object_alloc can be used both as a
    // LoadCounter and as a plain box.
    t_jbox b;
};
int loadbangs = 0;
// Null until registerCounter has run; it is both the guard against a second registration and the
// class the constructor allocates from.
t_class *counterClass = nullptr;

// SetUp calls this before each test, so the early return keeps the class registered once per
// process.
void registerCounter() {
    if (counterClass) return;
    t_class *c = class_new("nfc_counter", reinterpret_cast<method>(+[](t_symbol *, t_atom_long ac, t_atom *av) -> void * {
        // The constructor reads the global and not the local c, because a lambda with a capture
        // could not become a plain function pointer. The global is set at the end of registration,
        // before a box is made.
        auto *x = static_cast<LoadCounter *>(object_alloc(counterClass));
        if (!x || jbox_new(&x->b, 0, ac, av) != KERNEL_ERR_NONE) return nullptr;
        jbox_ready(&x->b);
        return x;
    }), reinterpret_cast<method>(+[](LoadCounter *x) { jbox_free(&x->b); }), int32_t(sizeof(LoadCounter)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(+[](LoadCounter *) { ++loadbangs; }), "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    counterClass = c;
}

// The callback is a plain function, so the vector reaches it through the void pointer.
std::vector<t_object *> patchers() {
    std::vector<t_object *> out;
    patcher_eachdo(
        [](t_object *p, void *arg) -> t_atom_long {
            static_cast<std::vector<t_object *> *>(arg)->push_back(p);
            return 0;
        },
        &out);
    return out;
}

// Walks the patcher's list of boxes from its first one; an empty patcher gives 0.
long boxCount(t_object *p) {
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
    return n;
}

// The length is passed in bytes, without the closing null.
void putText(const std::string &text) { clipboard_settext(text.c_str(), t_atom_long(text.size())); }

class NewFromClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::platform::ensureWindowManagerAtoms();
        TESSEL_REQUIRE_DISPLAY();
        registerCounter();
    }
};

TEST_F(NewFromClipboard, BoxesOpenAsANewUntitledWindowWhoseOneUndoTakesThemAway) {
    // Both boxes name the class registered in SetUp, so the paste should give a box count of 2 and
    // a load-bang count of 2.
    putText(R"({"boxes": [{"box": {"id": "obj-1", "tesselclass": "nfc_counter", "patching_rect": [10, 10, 40, 20]}},
                          {"box": {"id": "obj-2", "tesselclass": "nfc_counter", "patching_rect": [10, 60, 40, 20]}}],
                "lines": []})");
    // The new window is found by what this list lacks, so windows left open earlier can't be taken
    // for it.
    const std::vector<t_object *> before = patchers();
    loadbangs = 0;
    typedmess(tessel::test::tesselOb(), gensym("newfromclipboard"), 0, nullptr);
    tessel::test::runFor(50);
    t_object *made = nullptr;
    for (t_object *p : patchers())
        if (std::find(before.begin(), before.end(), p) == before.end()) made = p;
    ASSERT_NE(made, nullptr) << "a new window";
    EXPECT_EQ(boxCount(made), 2);
    const std::string name = object_attr_getsym(made, gensym("name"))->s_name;
    // With a start position of 0, rfind can only match at the beginning: 0 means the name has the
    // prefix, npos that it has not.
    EXPECT_EQ(name.rfind("Untitled", 0), 0u) << name;
    t_object *view = jpatcher_get_firstview(made);
    ASSERT_NE(view, nullptr) << "shown";
    EXPECT_EQ(object_attr_getlong(view, gensym("locked")), 0) << "open for editing";
    EXPECT_EQ(object_attr_getlong(made, gensym("dirty")), 1) << "not saved yet";
    EXPECT_EQ(loadbangs, 2) << "its load-bangs ran, once each";
    // A single call has to bring the count from 2 to 0; an undo step per box would leave 1.
    jpatchercontroller_undo(jpatcher_get_controller(made));
    EXPECT_EQ(boxCount(made), 0) << "one undo takes the pasted boxes away";
    object_free(made);
}

TEST_F(NewFromClipboard, TextOpensInANewTextWindow) {
    putText("just some words");
    // Calls the clipboard object directly instead of sending the application's command, because
    // the method hands back the editor that the checks below need.
    auto *clipboard = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
    ASSERT_NE(clipboard, nullptr);
    auto *editor = static_cast<t_object *>(object_method(clipboard, gensym("newfrom")));
    // Freed before the editor is looked at, so the editor must not depend on the clipboard object.
    object_free(clipboard);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(object_classname(editor), gensym("jed"));
    const std::string title = object_attr_getsym(editor, gensym("title"))->s_name;
    EXPECT_EQ(title.rfind("Untitled", 0), 0u) << title;
    // A bare "Untitled" has 8 characters and fails here; something must follow it.
    EXPECT_GT(title.size(), std::string("Untitled").size()) << "with its running number";
    char *text = nullptr;
    object_method(editor, gensym("gettext"), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "just some words");
    sysmem_freeptr(text); // the editor's text is the caller's copy
    object_free(editor);
}

} // namespace
