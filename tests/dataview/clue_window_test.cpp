// The clue window: texts set before it exists shown when it opens, on the
// colour of their mode; clearing with mode -1 keeping the colour; its text
// attributes read-only; its place never smaller than 50 a side; the start-up
// preference following a close by hand but not a quit; and the layout of
// its two boxes in the view's mode. The comment boxes it holds come with the
// application's container; a small class of the tests' own stands in.
#include <gtest/gtest.h>

#include <vector>

#include "dataview/sidebar/clue_state.h"
#include "support/queue_drain.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/clue.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::dataview::clueState;
using tessel::dataview::t_jclue;

// A comment box: a text field, a background and a text colour.
struct Comment {
    // The box header comes first, so a Comment pointer can be passed wherever a box or object
    // pointer is expected.
    t_jbox b;
    double bgcolor[4];
    // Set by the "textcolor" message, while bgcolor is an attribute that is reached by its offset
    // in the struct.
    double textcolor[4];
};

// Filled in once by registerComment; commentNew allocates from it.
t_class *commentClass = nullptr;

// The steps have a fixed order: the box part is set up first, then the attributes from the
// dictionary are applied if one was passed, and jbox_ready comes last. If jbox_new fails, the
// object is freed and null returned; if the allocation fails, there is nothing to free.
void *commentNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Comment *>(object_alloc(commentClass));
    if (!x || jbox_new(&x->b, JBOX_TEXTFIELD, argc, argv) != KERNEL_ERR_NONE) {
        if (x) object_free(x);
        return nullptr;
    }
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void *commentTextcolor(Comment *x, t_symbol *, t_atom_long ac, t_atom *av) {
    // Takes at most four numbers; a shorter list leaves the remaining components as they were.
    for (t_atom_long i = 0; i < ac && i < 4; ++i) x->textcolor[i] = atom_getfloat(av + i);
    return nullptr;
}

void registerComment() {
    // SetUp calls this before every test, but the class lasts for the whole run and must be
    // registered just once.
    if (commentClass) return;
    commentClass = class_new("comment", reinterpret_cast<method>(commentNew),
                             reinterpret_cast<method>(+[](Comment *x) { jbox_free(&x->b); }),
                             int32_t(sizeof(Comment)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(commentClass, JBOX_TEXTFIELD);
    class_addattr(commentClass, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                                      int32_t(offsetof(Comment, bgcolor))));
    class_addmethod(commentClass, reinterpret_cast<method>(commentTextcolor), "textcolor", ATOMTYPE_GIMME, 0);
    // The "box" name space is where box classes are found by name, so this makes "comment"
    // available to the window.
    class_register(gensym("box"), commentClass);
}

// Starting from a zero count and a null pointer lets the attribute call allocate the array, which
// is freed here after copying. An error gives an empty vector, so a comparison with a colour
// fails.
std::vector<double> numbers(t_object *o, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

std::vector<double> rgba(const t_jrgba &c) { return {c.red, c.green, c.blue, c.alpha}; }

// The clue window and its texts are global, so they are closed and emptied both before and after
// each test. The comment class is registered first because the window needs it to make its boxes.
class ClueWindow : public ::testing::Test {
protected:
    void SetUp() override {
        registerComment();
        jclue_close();
        jclue_settext(0, "", "");
    }
    void TearDown() override {
        jclue_close();
        jclue_settext(0, "", "");
    }
    // Null while no window exists, so tests check it before they read the fields.
    static t_jclue *clue() { return reinterpret_cast<t_jclue *>(jclue_get()); }
    static t_symbol *text(const char *attribute) { return object_attr_getsym(jclue_get(), gensym(attribute)); }
    // The window shown and its view attached.
    static t_jclue *show() {
        jclue_show();
        // Attaching the view is left to the queue, so x->view can be relied on only after the
        // queue has run.
        tessel::test::drainQueue();
        return clue();
    }
};

TEST_F(ClueWindow, TextsSetBeforeItExistsOpenWithItOnTheColourOfTheirMode) {
    jclue_settext(1, "A headline", "A body text");
    EXPECT_EQ(jclue_get(), nullptr) << "setting a text opens nothing";
    t_jclue *x = show();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->headlinebox, nullptr);
    EXPECT_EQ(text("headline"), gensym("A headline"));
    EXPECT_EQ(text("text"), gensym("A body text"));
    EXPECT_EQ(numbers(x->patcher, "locked_bgcolor"), rgba(clueState().userbackground));
    EXPECT_EQ(x->colormode, 1);
    // Mode 0 selects the system colour. The window is already open here, so the text call itself
    // must recolour it.
    jclue_settext(0, "System", "clue");
    EXPECT_EQ(numbers(x->patcher, "locked_bgcolor"), rgba(clueState().systembackground));
    // textbox is the box in the patcher; the object behind it is a Comment, whose fields can be
    // read directly because the class is defined above.
    const auto *body = reinterpret_cast<Comment *>(jbox_get_object(x->textbox));
    EXPECT_EQ(std::vector<double>(body->textcolor, body->textcolor + 4), rgba(clueState().textcolor));
}

TEST_F(ClueWindow, ClearingWithModeMinusOneKeepsTheColourOfTheLastClue) {
    t_jclue *x = show();
    ASSERT_NE(x, nullptr);
    jclue_settext(1, "Hint", "of a box");
    // Mode -1 is not stored: the mode stays 1, and with it the user background.
    jclue_settext(-1, "", "");
    EXPECT_EQ(text("headline"), gensym(""));
    EXPECT_EQ(text("text"), gensym(""));
    EXPECT_EQ(jclue_getmode(), 1);
    EXPECT_EQ(numbers(x->patcher, "locked_bgcolor"), rgba(clueState().userbackground));
}

TEST_F(ClueWindow, ItsTextAttributesCannotBeSet) {
    show();
    jclue_settext(0, "Kept", "kept too");
    t_atom a;
    atom_setsym(&a, gensym("other"));
    // Both the error and the unchanged text matter, as a setter could report failure and still
    // have written the value.
    EXPECT_NE(object_attr_setvalueof(jclue_get(), gensym("headline"), 1, &a), KERNEL_ERR_NONE);
    EXPECT_NE(object_attr_setvalueof(jclue_get(), gensym("text"), 1, &a), KERNEL_ERR_NONE);
    EXPECT_EQ(text("headline"), gensym("Kept"));
    EXPECT_EQ(text("text"), gensym("kept too"));
}

TEST_F(ClueWindow, ItsPlaceNeverHasASideBelow50) {
    t_atom a[4];
    // x and y are 10 and the two sides 20. Only the sides are raised, so 10, 10, 20, 20 is read
    // back as 10, 10, 50, 50.
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, i < 2 ? 10 : 20);
    ASSERT_EQ(preferences_setatoms("cluewindow_rect", 4, a), KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(preferences_getatoms("cluewindow_rect", &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ((std::vector<double>{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)}),
              (std::vector<double>{10, 10, 50, 50}));
    sysmem_freeptr(av);
    // Stores a place of ordinary size again, since the preference outlasts this test.
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, std::vector<double>{200, 200, 140, 300}[size_t(i)]);
    preferences_setatoms("cluewindow_rect", 4, a);
}

TEST_F(ClueWindow, ClosingItByHandTurnsTheStartUpPreferenceOffAndQuittingDoesNot) {
    t_jclue *x = show();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->view, nullptr) << "the view is attached a moment after the show";
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1);
    // The "invis" message to the view stands for closing the window; the same message is sent
    // below while the application is quitting.
    object_method(x->view, gensym("invis"));
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 0) << "closed by hand";
    // Showing the window turns the preference on again, so the second close starts from 1.
    show();
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1);
    // The application object is the one bound to the symbol "tessel".
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    object_attr_setchar(app, gensym("quitting"), 1);
    object_method(x->view, gensym("invis"));
    // Reset straight away, because the attribute belongs to the shared application object and
    // later tests would otherwise run as if quitting.
    object_attr_setchar(app, gensym("quitting"), 0);
    EXPECT_EQ(preferences_getchar("cluewindow_startup"), 1) << "closed by quitting";
}

TEST_F(ClueWindow, TheBoxesAreLaidOutInTheRectanglesOfTheViewsMode) {
    t_jclue *x = show();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->view, nullptr);
    t_rect view{};
    object_attr_get_rect(x->view, gensym("rect"), &view);
    // Setting a text lays the boxes out again, so the rectangles are read after it.
    jclue_settext(0, "Laid", "out");
    t_rect head{}, body{};
    object_attr_get_rect(x->headlinebox, gensym("patching_rect"), &head);
    object_attr_get_rect(x->textbox, gensym("patching_rect"), &body);
    EXPECT_EQ(head.width, view.width);
    EXPECT_EQ(head.height, 18);
    // The body starts 2 below the headline, so with a height of 18 it is 20 lower.
    EXPECT_EQ(body.y, head.y + head.height + 2);
    object_attr_setlong(x->view, gensym("presentation"), 1);
    // Kept because body is overwritten with the presentation rectangle below; the last check needs
    // the patching rectangle from before the switch.
    const t_rect before = body;
    jclue_settext(0, "In", "presentation");
    object_attr_get_rect(x->headlinebox, gensym("presentation_rect"), &head);
    object_attr_get_rect(x->textbox, gensym("presentation_rect"), &body);
    EXPECT_EQ(head.width, view.width) << "the presentation rectangles take the layout";
    EXPECT_EQ(body.y, head.y + head.height + 2);
    t_rect still{};
    object_attr_get_rect(x->textbox, gensym("patching_rect"), &still);
    EXPECT_EQ(still.y, before.y);
}

TEST_F(ClueWindow, AClosedWindowIsMadeAgainWithTheCurrentTexts) {
    show();
    jclue_close();
    EXPECT_EQ(jclue_get(), nullptr);
    // No window exists at this point; the text is only stored, and the window made by show() takes
    // it up.
    jclue_settext(0, "Again", "made");
    show();
    EXPECT_EQ(text("headline"), gensym("Again"));
}

} // namespace
