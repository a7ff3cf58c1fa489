// The view's messages that reach into its canvas: the tinge another view
// asks for, and beginning, ending or feeding a box's text editing.
#include <gtest/gtest.h>

#include "app/trace_mode.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

using tessel::patcherview::PatcherComponent;

class ViewMessages : public tessel::test::WindowTest {
protected:
    // Shows an unlocked patcher with two pads and the text box "n", and remembers it in patcher_.
    // The other helpers and the tests rely on that, so this must be called first.
    PatcherComponent *show() {
        t_object *p = make(tessel::test::patcherJson(
            {tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 140, 90, 60, 40),
             "{\"id\": \"n\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [40.0, 200.0, "
             "60.0, 22.0], \"numinlets\": 1, \"numoutlets\": 2}"},
            {}, false));
        if (!p) return nullptr;
        patcher_ = p;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return tessel::test::canvasOf(p);
    }
    // The names are taken by value, so the array lives until the message returns. The answer is a
    // handle to the tinge when keep is set, and null otherwise or when no box is found.
    void *tinge(std::vector<t_atom> names, bool keep) {
        return object_method(tessel::test::firstView(patcher_), gensym("tinge"),
                             reinterpret_cast<void *>(intptr_t(names.size())), names.data(), nullptr, nullptr, nullptr,
                             reinterpret_cast<void *>(intptr_t(keep ? 1 : 0)));
    }
    // Waits (up to a bound, never on a fixed time) until the canvas has no tinge.
    bool tingesGone(PatcherComponent &c) {
        // The count is read again after each wait, so the loop ends as soon as the tinge is gone,
        // or after 100 turns of 50 if it stays.
        for (int i = 0; i < 100 && c.tingeCount() > 0; ++i) tessel::test::runFor(50);
        return c.tingeCount() == 0;
    }
    t_object *patcher_ = nullptr;
};

TEST_F(ViewMessages, ATingeCoversTheNamedBoxesAndFadesByItselfOrWhenTold) {
    PatcherComponent *c = show();
    ASSERT_NE(c, nullptr);
    t_atom a, b, unknown;
    atom_setsym(&a, gensym("a"));
    atom_setsym(&b, gensym("b"));
    atom_setsym(&unknown, gensym("nosuchbox"));
    EXPECT_EQ(tinge({unknown}, true), nullptr) << "nothing found, nothing shown";
    EXPECT_EQ(c->tingeCount(), 0u);

    void *kept = tinge({a, b}, true);
    ASSERT_NE(kept, nullptr);
    // Two named boxes still make a single tinge.
    ASSERT_EQ(c->tingeCount(), 1u);
    tessel::test::saveSnapshot(*c, "tinge");
    // A kept tinge is ended through its handle, which is not used again afterwards.
    object_method(tessel::test::firstView(patcher_), gensym("fadetinge"), kept);
    EXPECT_TRUE(tingesGone(*c));

    EXPECT_EQ(tinge({a}, false), nullptr) << "an unkept tinge answers nothing";
    EXPECT_EQ(c->tingeCount(), 1u);
    EXPECT_TRUE(tingesGone(*c)) << "it fades after its second";
}

TEST_F(ViewMessages, EndeditboxEndsTheEditAndAnswersTheBoxInsertboxtextTypesIntoIt) {
    PatcherComponent *c = show();
    ASSERT_NE(c, nullptr);
    t_object *view = tessel::test::firstView(patcher_), *box = tessel::test::boxOf(patcher_, "n");
    EXPECT_EQ(object_method(view, gensym("endeditbox")), nullptr) << "nothing being edited";
    // While the debugger holds the message flow no box starts editing.
    tessel::app::TraceState &trace = tessel::app::traceState();
    // This state is shared by the whole program, so it has to be cleared again below, or the later
    // steps and other tests would be held too.
    trace.on = trace.paused = 1;
    EXPECT_EQ(object_method(view, gensym("begineditbox"), box), nullptr);
    // Typing would start an edit by itself, so this way in has to be held as well.
    object_method(view, gensym("insertboxtext"), box, gensym("held"));
    EXPECT_EQ(c->editingBox(), nullptr) << "held by the debugger";
    trace.on = trace.paused = 0;
    EXPECT_NE(object_method(view, gensym("begineditbox"), box), nullptr) << "it answers that editing began";
    EXPECT_NE(object_method(view, gensym("endeditbox")), nullptr);
    // No edit is open at this point; the message begins one before it types.
    object_method(view, gensym("insertboxtext"), box, gensym("hello"));
    ASSERT_NE(c->editingBox(), nullptr);
    EXPECT_EQ(c->editingBox()->box(), box);
    tessel::patcherview::TextfieldComponent *field = c->editingBox()->textfieldComponent();
    ASSERT_TRUE(field && field->editor());
    EXPECT_TRUE(field->editor()->getText().contains("hello"));
    // The changed text makes the box anew; the answer is the box the typing
    // left, which keeps the old one's id.
    void *ended = object_method(view, gensym("endeditbox"));
    ASSERT_NE(ended, nullptr);
    // Compared with a fresh lookup by id, because the box pointer taken at the start belongs to
    // the box that was replaced.
    EXPECT_EQ(ended, tessel::test::boxOf(patcher_, "n"));
    EXPECT_EQ(c->editingBox(), nullptr);
}

} // namespace
