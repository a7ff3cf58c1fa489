// A double click on a menubar opens its script in the modal editor beside
// the box; OK applies the edited script, Escape leaves the script as it
// was. The test acts inside the editor's modal loop, as a user would.
#include <gtest/gtest.h>

#include <functional>

#include "files/file_dialogs_internal.h"
#include "patcherview/box_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/modal_editor_window.h"

namespace {

using tessel::uikit::ModalEditorWindow;

using tessel::test::kLeft;

class MenubarEditor : public tessel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        tessel::files::setDialogSuppression(0);
    }
    void TearDown() override {
        tessel::files::setDialogSuppression(1);
        WindowTest::TearDown();
    }

    // A shown patcher holding "menubar 5" with a menu 5 "Tools".
    t_object *menubar() {
        t_object *p = make(tessel::test::patcherJson(
            {R"({"id": "mb", "tesselclass": "newobj", "text": "menubar 5", "patching_rect": [60.0, 50.0, 80.0, 22.0],
                 "numinlets": 1, "numoutlets": 5})"},
            {}));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        box_ = tessel::test::boxComponentOf(p, "mb");
        t_object *mb = jbox_get_object(tessel::test::boxOf(p, "mb"));
        t_atom a[2];
        atom_setsym(a, gensym("Program"));
        typedmess(mb, gensym("about"), 1, a);
        atom_setlong(a, 5);
        atom_setsym(a + 1, gensym("Tools"));
        typedmess(mb, gensym("menutitle"), 2, a);
        typedmess(mb, gensym("end"), 0, nullptr);
        return mb;
    }

    // The assistance text of menu 5's outlet: its title's.
    static std::string menu5Title(t_object *mb) {
        char text[512] = "";
        object_method(mb, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(4), text);
        return text;
    }

    // Double-clicks the menubar; `inEditor` runs inside the editor's modal
    // loop. Without an editor the loop is never entered and nothing runs.
    void editWith(t_object *mb, std::function<void(ModalEditorWindow &)> inEditor) {
        bool ran = false;
        juce::MessageManager::callAsync([&] {
            auto *w = dynamic_cast<ModalEditorWindow *>(juce::Component::getCurrentlyModalComponent());
            ran = true;
            if (!w) {
                ADD_FAILURE() << "no editor is modal";
                if (juce::Component *c = juce::Component::getCurrentlyModalComponent()) c->exitModalState(0);
                return;
            }
            inEditor(*w);
        });
        object_method(mb, gensym("dblclick"));
        if (!ran) tessel::test::runFor(20);
        EXPECT_TRUE(ran);
    }

    tessel::patcherview::BoxComponent *box_ = nullptr;
};

} // namespace

TEST_F(MenubarEditor, OkAppliesTheEditedScript) {
    t_object *mb = menubar();
    ASSERT_NE(mb, nullptr);
    ASSERT_NE(box_, nullptr);
    EXPECT_EQ(menu5Title(mb), "Tools Menu Item Index Chosen");
    editWith(mb, [this](ModalEditorWindow &w) {
        const juce::String script = w.getText();
        EXPECT_TRUE(script.contains("menutitle 5 Tools")) << script;
        EXPECT_TRUE(script.contains("about Program")) << script;
        // Beside the box: 25 pixels right of and below its top-left.
        EXPECT_EQ(w.getPosition(), box_->getScreenPosition() + juce::Point<int>(25, 25));
        w.content().editor().setText(script.replace("Tools", "Stuff"));
        tessel::test::saveSnapshot(w, "editor");
        tessel::test::clickAt(w, w.content().okButton().getScreenBounds().getCentre(), kLeft);
    });
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(menu5Title(mb), "Stuff Menu Item Index Chosen");
}

TEST_F(MenubarEditor, EscapeLeavesTheScriptAsItWas) {
    t_object *mb = menubar();
    ASSERT_NE(mb, nullptr);
    editWith(mb, [](ModalEditorWindow &w) {
        juce::TextEditor &editor = w.content().editor();
        editor.setText(w.getText().replace("Tools", "Stuff"));
        editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    tessel::test::runFor(20);
    EXPECT_EQ(menu5Title(mb), "Tools Menu Item Index Chosen");
}
