// The code box in patcher views of a stand-in kind: its code shown, edited,
// replaced and saved, the clicks it keeps for its editor, its layout at a
// zoom, its read-only rule, marked ranges and error annotations.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "dataview/codebox_component.h"
#include "dataview/text_editor.h"
#include "support/mouse_events.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::dataview::CodeBoxComponent;

// A patcher view's side of hosting a box's component: it owns what it is
// given, and has the view attributes the box reads.
struct CodeBoxView {
    // The object header comes first, so a pointer to a CodeBoxView also serves as the t_object
    // pointer the object calls expect.
    t_object ob;
    char locked, presentation;
    double zoomfactor;
    // A plain pointer to the fixture's vector. object_alloc runs no C++ constructor, so the struct
    // holds no vector of its own, and view() must fill this in before the box is told of the view.
    std::vector<std::unique_ptr<juce::Component>> *shown;
};

// The class is built inside the initializer of a function static, so it is made and registered
// once per process, however many tests ask for it.
t_class *codeBoxViewClass() {
    static t_class *k = [] {
        t_class *c = class_new("codeboxtest_view", nullptr, nullptr, int32_t(sizeof(CodeBoxView)), nullptr, 0);
        // The unary plus turns the lambda into a plain function pointer, which is what the cast to
        // method needs. The component is owned by the vector from here on, and components lie in
        // it in the order they arrive.
        auto take = +[](CodeBoxView *v, t_object *, juce::Component *component) {
            v->shown->emplace_back(component);
            return (void *)nullptr;
        };
        // ATOMTYPE_CANT marks a method that takes raw C arguments, here a component pointer, which
        // can't be sent as a message of atoms.
        class_addmethod(c, reinterpret_cast<method>(take), "setcontainedcomponent", ATOMTYPE_CANT, 0);
        // The three attributes are tied to the struct by offset, so setting a field and setting
        // the attribute change the same value. Type names must fit the fields: "char" for the two
        // flags, "float64" for the double.
        class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr,
                                         int32_t(offsetof(CodeBoxView, locked))));
        class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                         int32_t(offsetof(CodeBoxView, presentation))));
        class_addattr(c, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(CodeBoxView, zoomfactor))));
        class_register(gensym("nobox"), c);
        return c;
    }();
    return k;
}

class CodeBox : public ::testing::Test {
protected:
    void SetUp() override { tessel::dataview::textEditorClassInit(); }
    // The order matters. The box lets go of its views while it still exists, the components are
    // destroyed next, then the patcher goes and takes its box along, and the views are freed last.
    // A test that has emptied views_ itself makes both loops do nothing.
    void TearDown() override {
        for (CodeBoxView *v : views_) object_method(box_, gensym("freepatcherview"), v);
        shown_.clear();
        if (patcher_) object_free(patcher_);
        for (CodeBoxView *v : views_) object_free(v);
    }
    // Loads a patcher with one 200 by 200 code box and returns the box, or null when the load
    // fails. The extra text is spliced in right after the patching_rect value, so it has to begin
    // with a comma, as in , "code": "var a = 1;".
    t_object *make(const char *extra = "") {
        const std::string text = std::string(R"({"patcher": {"fileversion": 1, "rect": [0, 0, 400, 400], "boxes": [)") +
                                 R"({"box": {"id": "obj-1", "tesselclass": "codebox", "patching_rect": [0, 0, 200, 200])" +
                                 extra + R"(}}], "lines": []}})";
        patcher_ = jpatcher_load_frombuffer("code.tesselpat", 0, text.c_str(), t_atom_long(text.size()), 0, nullptr);
        box_ = patcher_ ? jpatcher_get_firstobject(patcher_) : nullptr;
        return box_;
    }
    CodeBoxView *view(bool locked = false) {
        auto *v = static_cast<CodeBoxView *>(object_alloc(codeBoxViewClass()));
        // All fields are set before "newpatcherview" goes out, because the box may read the
        // attributes and hand over its component during that call, and the handler for it follows
        // shown.
        v->locked = locked ? 1 : 0;
        v->presentation = 0;
        v->zoomfactor = 1;
        v->shown = &shown_;
        // Patcher views are registered, so the box can attach to them.
        object_register(gensym("nobox"), symbol_unique(), v);
        views_.push_back(v);
        object_method(box_, gensym("newpatcherview"), v);
        return v;
    }
    // Gives null for an index past the end as well as for a component of another type, so a test
    // can assert on the result before using it.
    CodeBoxComponent *component(size_t i) {
        return i < shown_.size() ? dynamic_cast<CodeBoxComponent *>(shown_[i].get()) : nullptr;
    }
    // Uses component(i) unchecked, so the view at that index must already have delivered its code
    // box.
    std::string shownText(size_t i) { return component(i)->editor().getText().toStdString(); }
    // Has the box save into a fresh dictionary and reads "code" back. The text is copied into a
    // std::string before the dictionary is freed. "(none)" tells a key that was not written from a
    // code that is empty.
    std::string savedCode() {
        t_dictionary *d = dictionary_new();
        object_method(box_, gensym("jsave"), d);
        const char *code = nullptr;
        std::string out = dictionary_getstring(d, gensym("code"), &code) == KERNEL_ERR_NONE && code ? code : "(none)";
        object_free(d);
        return out;
    }

    // The patcher owns the box, so box_ is only borrowed and is no longer valid once patcher_ is
    // freed.
    t_object *patcher_ = nullptr, *box_ = nullptr;
    std::vector<CodeBoxView *> views_;
    std::vector<std::unique_ptr<juce::Component>> shown_;
};

TEST_F(CodeBox, ItsCodeIsShownEditedReplacedAndSaved) {
    ASSERT_NE(make(R"(, "code": "var a = 1;")"), nullptr);
    view();
    ASSERT_NE(component(0), nullptr);
    EXPECT_EQ(shownText(0), "var a = 1;");
    // Checked before anything is typed: filling the editor with the saved code must not count as a
    // change made by the user.
    EXPECT_EQ(object_attr_getlong(patcher_, gensym("dirty")), 0) << "showing the code is no edit";
    EXPECT_TRUE(component(0)->editor().codeEditor().hasTokeniser()) << "JavaScript by default";
    // The caret goes to the end first, so the insertion appends and the saved text is the old code
    // followed by " a++;".
    component(0)->editor().codeEditor().moveCaretToEnd(false);
    component(0)->editor().codeEditor().insertTextAtCaret(" a++;");
    EXPECT_EQ(object_attr_getlong(box_, gensym("dirty")), 1);
    EXPECT_EQ(object_attr_getlong(patcher_, gensym("dirty")), 1) << "an edit of the patcher";
    EXPECT_EQ(savedCode(), "var a = 1; a++;");
    view();
    EXPECT_EQ(shownText(1), "var a = 1; a++;") << "a new view shows the code as it stands";
    t_atom code;
    atom_setsym(&code, gensym("post(1);"));
    // One message to the box has to reach both open editors, which until now show the edited text.
    object_method_typed(box_, gensym("setcode"), 1, &code, nullptr);
    EXPECT_EQ(shownText(0), "post(1);");
    EXPECT_EQ(shownText(1), "post(1);");
    // Every view gone: the code stays as last taken.
    for (CodeBoxView *v : views_) object_method(box_, gensym("freepatcherview"), v);
    // The same order as in TearDown: components first, then the views. Emptying views_ afterwards
    // keeps TearDown from detaching and freeing them a second time.
    shown_.clear();
    for (CodeBoxView *v : views_) object_free(v);
    views_.clear();
    EXPECT_EQ(savedCode(), "post(1);");
}

TEST_F(CodeBox, ANewBoxWithoutCodeShowsAnEmptyEditorAndSavesNone) {
    ASSERT_NE(make(), nullptr);
    // Asked before any view exists, so the missing key comes from the box alone and not from an
    // editor's text.
    EXPECT_EQ(savedCode(), "(none)");
    view();
    EXPECT_EQ(shownText(0), "");
}

// The box is 200 by 200, with bars 16 high and margins 4 wide at zoom 1. That leaves y below 200 -
// 16 = 184 and x below 200 - 4 = 196 to the editor, so (100, 183) is wanted while (100, 184) and
// (196, 20) are not.
TEST_F(CodeBox, ClicksBetweenTheBarsAndInsideTheMarginsAreTheEditors) {
    ASSERT_NE(make(), nullptr);
    CodeBoxView *v = view();
    const struct {
        double x, y;
        t_atom_long wanted;
    } cases[] = {{100, 10, 0}, {100, 20, 1}, {3, 20, 0}, {5, 20, 1}, {196, 20, 0}, {100, 184, 0}, {100, 183, 1}};
    using Wants = t_atom_long (*)(t_object *, t_object *, t_pt);
    // The point is passed by value as a struct, so the method is looked up and called through a
    // pointer of its exact signature instead of through object_method.
    auto wants = reinterpret_cast<Wants>(object_getmethod(box_, gensym("wantsunlockedinteraction")));
    ASSERT_NE(wants, nullptr);
    for (const auto &c : cases) EXPECT_EQ(wants(box_, &v->ob, t_pt{c.x, c.y}), c.wanted) << c.x << "," << c.y;
}

// Margin and bars grow with the zoom while the component keeps its size: 4 * 2 = 8 on each side
// and 16 * 2 = 32 above and below, leaving 200 - 16 = 184 by 200 - 64 = 136.
TEST_F(CodeBox, AtMarginFourAndZoomTwoTheEditorStartsEightInAndThirtyTwoDown) {
    ASSERT_NE(make(), nullptr);
    CodeBoxView *v = view();
    CodeBoxComponent *c = component(0);
    c->setSize(200, 200);
    // The field is written directly, so "notifyzoom" is what tells the box to lay its component
    // out again.
    v->zoomfactor = 2;
    object_method(box_, gensym("notifyzoom"), v);
    EXPECT_EQ(c->editor().annotations().getBounds(), juce::Rectangle<int>(8, 32, 184, 136));
}

TEST_F(CodeBox, InsideASidebarTheEditorIsReadOnlyEvenUnlocked) {
    ASSERT_NE(make(), nullptr);
    view(false);
    view(true);
    EXPECT_FALSE(component(0)->editor().codeEditor().isReadOnly());
    EXPECT_TRUE(component(1)->editor().codeEditor().isReadOnly()) << "a locked view";
    // Set after the first two views and before the third, so only the third is created with the
    // box already inside a sidebar.
    object_attr_setlong(box_, gensym("insidebar"), 1);
    CodeBoxView *inSidebar = view(false);
    EXPECT_TRUE(component(2)->editor().codeEditor().isReadOnly());
    // The view's lock decides from then on.
    object_attr_setlong(inSidebar, gensym("locked"), 1);
    EXPECT_TRUE(component(2)->editor().codeEditor().isReadOnly());
    // The box still has insidebar at 1 here, yet unlocking the view makes the editor writable: the
    // sidebar only decides the state a view starts with.
    object_attr_setlong(inSidebar, gensym("locked"), 0);
    EXPECT_FALSE(component(2)->editor().codeEditor().isReadOnly()) << "read-only only while locked";
}

TEST_F(CodeBox, HighlightsAndErrorsReachTheViews) {
    ASSERT_NE(make(R"(, "code": "first line\nsecond")"), nullptr);
    view();
    t_atom range[4];
    // Gives the atoms 0, 0, 0, 5; the last one comes back below as endIndex.
    for (int i = 0; i < 4; ++i) atom_setlong(range + i, i == 3 ? 5 : 0);
    object_method_typed(box_, gensym("highlight_range"), 4, range, nullptr);
    object_method_typed(box_, gensym("highlight_range"), 3, range, nullptr); // not four: nothing
    // Still one range after the message with three atoms. The assertion also guards the index on
    // the next line.
    ASSERT_EQ(component(0)->editor().codeEditor().highlightedRanges().size(), 1u);
    EXPECT_EQ(component(0)->editor().codeEditor().highlightedRanges()[0].endIndex, 5);
    object_method(box_, gensym("clear_highlights"));
    EXPECT_TRUE(component(0)->editor().codeEditor().highlightedRanges().empty());

    t_dictionary *error = dictionary_new();
    dictionary_appendlong(error, gensym("line"), 2);
    dictionary_appendstring(error, gensym("msg"), "unexpected end");
    t_atom arg;
    atom_setobj(&arg, error);
    object_method_typed(box_, gensym("seterror"), 1, &arg, nullptr);
    // The test gives up its dictionary before the second view is made, so the replay has to work
    // from what the box kept of the error.
    object_free(error);
    EXPECT_EQ(component(0)->editor().annotations().annotationCount(), 1);
    view();
    ASSERT_EQ(component(1)->editor().annotations().annotationCount(), 1) << "replayed into a new view";
    EXPECT_EQ(component(1)->editor().annotations().annotation(0).line(), 2);
    EXPECT_EQ(component(1)->editor().annotations().annotation(0).message().toStdString(), "unexpected end");
    object_method(box_, gensym("clearerrors"));
    EXPECT_EQ(component(0)->editor().annotations().annotationCount(), 0);
    EXPECT_EQ(component(1)->editor().annotations().annotationCount(), 0);
}

} // namespace

namespace {

// What a code box's driving object sees of its component: "compile".
struct CompileCounter {
    t_object ob;
    int compiles;
};
t_class *compileCounterClass() {
    static t_class *k = [] {
        t_class *c = class_new("codeboxtest_compiles", nullptr, nullptr, int32_t(sizeof(CompileCounter)), nullptr, 0);
        // The closing 0 ends the list of argument types, so "compile" is a message without
        // arguments.
        class_addmethod(c, reinterpret_cast<method>(+[](CompileCounter *o) -> void * {
                            ++o->compiles;
                            return nullptr;
                        }),
                        "compile", 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    return k;
}


} // namespace

// The button at the bottom left: released where it was pressed it asks for
// a compile, released elsewhere it asks nothing; Ctrl+Return in the code
// asks too.
TEST(CodeBoxButton, ACompileIsAskedOnlyWhenThePressEndsOnTheButton) {
    auto *owner = static_cast<CompileCounter *>(object_alloc(compileCounterClass()));
    ASSERT_NE(owner, nullptr);
    {
        // The component works straight on the counting object, with no box or view around it. The
        // inner block ends its life before the owner it points to is freed.
        CodeBoxComponent c(&owner->ob);
        c.setSize(200, 200);
        // Both points lie at the same height in the bottom bar and differ only in x, so the
        // button's width is what tells them apart.
        const juce::Point<float> button{15, 195}, elsewhere{100, 195};
        ASSERT_TRUE(c.inButton(button));
        ASSERT_FALSE(c.inButton(elsewhere));
        const struct {
            juce::Point<float> released;
            int compiles;
        } cases[] = {{elsewhere, 0}, {button, 1}};
        for (const auto &k : cases) {
            owner->compiles = 0;
            // Each case presses on the button; only the place of the release changes. The counter
            // is set back first, so a case sees its own compiles alone.
            c.mouseDown(tessel::test::mouseEventAt(c, button));
            c.mouseUp(tessel::test::mouseEventAt(c, k.released));
            EXPECT_EQ(owner->compiles, k.compiles) << k.released.toString();
        }
        owner->compiles = 0;
        // The key is handed to the code editor directly, so the test needs neither a window nor
        // keyboard focus.
        c.editor().codeEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
        EXPECT_EQ(owner->compiles, 1) << "Ctrl+Return";
    }
    object_free(owner);
}
