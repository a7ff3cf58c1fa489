// The box classes that ship for help patchers and the About box, in a host
// that links only libTesselAPI: each is loaded from its plug-in by class name
// the first time a patcher makes such a box, takes the attributes it is made
// with, and answers the messages the help header sends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/queue_drain.h"
#include "tessel/tessel.h"

namespace {

// Starts the runtime once for the whole test program, then checks boxes that are made from
// attribute text and found through the plug-in search path. Each HelpBoxes test gets a fresh
// patcher, makes its boxes in it, sends them messages and reads the results back through
// attributes or the text field. Notifications travel the other way, from a box to an attached
// listener, which appends to a vector that outlives the test. A test therefore clears that vector
// just before the action it checks, and detaches its listener before freeing it.
class HelpBoxRuntime : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        path_addnamed(PATHLIST_SEARCH, HELP_BOX_PLUGIN_DIR, 0);
    }
    void TearDown() override { runtime_shutdown(); }
};
// The pointer is never read; its initializer makes the registration happen during static
// initialization, before the tests run. GoogleTest owns the environment from then on and deletes
// it.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new HelpBoxRuntime);

// An attribute that cannot be read gives an empty vector, so callers notice it by the size. The
// array filled in by the getter belongs to the caller and is released here once its values are
// copied.
std::vector<double> numbers(t_object *o, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// The colour's four components as the attribute holds them, within single
// precision of the ones given.
::testing::AssertionResult colourIs(t_object *o, const char *name, std::vector<double> want) {
    const std::vector<double> got = numbers(o, name);
    // Comparing sizes first keeps got[i] in range below, and reports an unreadable attribute as
    // having 0 numbers.
    if (got.size() != want.size()) return ::testing::AssertionFailure() << name << " has " << got.size() << " numbers";
    // A component such as 0.27 changes by roughly 1e-8 when held as a float, so the 1e-6 margin
    // accepts the rounding but not a different colour.
    for (size_t i = 0; i < want.size(); ++i)
        if (std::abs(got[i] - want[i]) > 1e-6) return ::testing::AssertionFailure() << name << "[" << i << "] is " << got[i];
    return ::testing::AssertionSuccess();
}

// A box without a text field gives the same empty string as a field without text. The characters
// are copied before returning, so the result does not depend on the field's buffer.
std::string fieldText(t_object *box) {
    const char *text = nullptr;
    if (t_object *field = jbox_get_textfield(box)) object_method(field, gensym("gettextptr"), &text, nullptr);
    return text ? text : "";
}

// Hears the notifications of the boxes it is attached to.
struct Listener {
    // The object header has to come first, because the tests use the allocated listener as a plain
    // t_object.
    t_object ob;
};
// Shared by all Listener instances, and it keeps only message names: with several boxes attached,
// an entry does not tell which box sent it.
std::vector<std::string> heard;
t_class *listenerClass() {
    // The class is built and registered on the first call only. That call comes from inside a
    // test, when the environment has already started the runtime.
    static t_class *c = [] {
        t_class *k = class_new("help_box_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        // The unary plus turns the lambda into an ordinary function pointer, which the cast to
        // method needs. This works only while the lambda captures nothing, hence the vector at
        // namespace scope.
        class_addmethod(k, reinterpret_cast<method>(+[](Listener *, t_symbol *, t_symbol *msg, void *, void *) {
                            heard.push_back(msg->s_name);
                            return static_cast<void *>(nullptr);
                        }),
                        "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class HelpBoxes : public ::testing::Test {
protected:
    void SetUp() override { patcher = jpatcher_new_untitled(); }
    // The boxes are not freed one by one in the tests; they are left to the patcher. The queue is
    // drained after the patcher is gone, so that work still queued by one test does not run into
    // the next.
    void TearDown() override {
        if (patcher) object_free(patcher);
        tessel::test::drainQueue();
    }
    // The text goes in as an argument to "%s", so a percent sign in it is not taken as a format
    // directive.
    t_object *make(const char *text) { return newobject_sprintf(patcher, "%s", text); }
    t_object *patcher = nullptr;
};

TEST_F(HelpBoxes, EachClassComesFromItsPlugInWithTheAttributesItWasMadeWith) {
    t_object *panel = make("@tesselclass panel @patching_rect 5 5 495 52 @varname p @mode 1 @border 0 "
                           "@grad1 0.27 0.35 0.47 1 @grad2 0.85 0.85 0.85 1");
    ASSERT_NE(panel, nullptr) << "the panel plug-in is found by its class name";
    EXPECT_EQ(object_classname(panel), gensym("panel"));
    EXPECT_TRUE(colourIs(panel, "grad1", {0.27, 0.35, 0.47, 1}));
    EXPECT_EQ(object_attr_getlong(panel, gensym("mode")), 1);

    t_object *button = make("@tesselclass textbutton @patching_rect 0 0 20 20 @fontlink 1 @text \"open print reference\"");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(object_attr_getsym(button, gensym("text")), gensym("open print reference"));
    EXPECT_EQ(object_attr_getlong(button, gensym("fontlink")), 1);
    // No text colour was given when the button was made, so this checks the setter rather than the
    // creation attributes.
    t_jrgba link{0.27, 0.35, 0.47, 1};
    object_attr_setcolor(button, gensym("textcolor"), &link);
    EXPECT_TRUE(colourIs(button, "textcolor", {0.27, 0.35, 0.47, 1})) << "the button's own text colour";

    // The box must exist although its file does not, and "pic" must still report the name it was
    // given.
    t_object *picture = make("@tesselclass fpic @patching_rect 14 11 23 23 @autofit 1 @pic no-such-picture.svg");
    ASSERT_NE(picture, nullptr) << "a picture that cannot be found leaves the box empty";
    EXPECT_EQ(object_attr_getsym(picture, gensym("pic")), gensym("no-such-picture.svg"));
    EXPECT_EQ(object_attr_getlong(picture, gensym("autofit")), 1);
}

TEST_F(HelpBoxes, ACommentShowsTheTextItWasMadeWithAndTheOneItIsSet) {
    t_object *comment = make("@tesselclass comment @patching_rect 10 8 100 20 @text ObjectName @fontsize 20");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(fieldText(comment), "ObjectName");
    // Atoms of mixed types are joined with single spaces, and the integer is written without a
    // decimal point.
    t_atom words[3];
    atom_setsym(words, gensym("posts"));
    atom_setlong(words + 1, 2);
    atom_setsym(words + 2, gensym("lines"));
    object_method_typed(comment, gensym("set"), 3, words, nullptr);
    EXPECT_EQ(fieldText(comment), "posts 2 lines");
    t_jrgba title{0.93, 0.93, 0.97, 1};
    object_attr_setcolor(comment, gensym("textcolor"), &title);
    EXPECT_TRUE(colourIs(comment, "textcolor", {0.93, 0.93, 0.97, 1}));
}

TEST_F(HelpBoxes, AMenuKeepsItsItemsAndItsChoice) {
    t_object *menu = make("@tesselclass umenu @patching_rect 5 24 130 20");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(object_attr_getlong(menu, gensym("activeindex")), -1) << "nothing chosen yet";
    // Four items take the indices 0 to 3. The separator and the last entry, a backslash and a
    // hyphen in the C++ literal, must count as items too, or choosing 3 below would be out of
    // range.
    for (const char *item : {"(Objects:)", "metro", "<separator>", "\\-"}) {
        t_atom a;
        atom_setsym(&a, gensym(item));
        object_method_typed(menu, gensym("append"), 1, &a, nullptr);
    }
    t_atom index;
    atom_setlong(&index, 3);
    object_method_typed(menu, gensym("int"), 1, &index, nullptr);
    EXPECT_EQ(object_attr_getlong(menu, gensym("activeindex")), 3);
    atom_setlong(&index, 4); // past the last item
    // An index out of range is ignored: the choice stays at 3 and is neither cleared nor clamped
    // by a rule that would hide an off-by-one.
    object_method_typed(menu, gensym("int"), 1, &index, nullptr);
    EXPECT_EQ(object_attr_getlong(menu, gensym("activeindex")), 3);
    object_method_typed(menu, gensym("clear"), 0, nullptr, nullptr);
    EXPECT_EQ(object_attr_getlong(menu, gensym("activeindex")), -1) << "an empty menu has no choice";
}

TEST_F(HelpBoxes, APressOnAButtonTellsTheObjectsAttachedToIt) {
    t_object *button = make("@tesselclass textbutton @patching_rect 0 0 80 20 @text Open");
    ASSERT_NE(button, nullptr);
    auto *listener = static_cast<t_object *>(object_alloc(listenerClass()));
    ASSERT_EQ(object_attach_byptr_register(listener, button, gensym("box")), KERNEL_ERR_NONE);
    // Cleared after attaching, so that only what the press causes is examined.
    heard.clear();
    object_method(button, gensym("mousedown"), nullptr, nullptr, nullptr);
    // Searches instead of comparing the whole vector, since other notifications may accompany the
    // press.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "mousedown"), heard.end());
    // The button lives on until TearDown frees the patcher, so the listener must be detached
    // before it is freed.
    object_detach_byptr(listener, button);
    object_free(listener);
}

// The object explorer's category buttons and search field.
TEST_F(HelpBoxes, AToggleButtonFlipsItsStateOnReleaseAndASearchFieldTellsEachText) {
    t_object *toggle = make("@tesselclass textbutton @patching_rect 0 0 80 20 @mode 1 @border 0 @text All @texton All");
    t_object *plain = make("@tesselclass textbutton @patching_rect 0 30 80 20 @text Open");
    t_object *search = make("@tesselclass searchentry @patching_rect 0 60 120 20 @deboss 1 @indent 3 @emptytext Filter");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(search, nullptr) << "the search field plug-in is found by its class name";
    EXPECT_EQ(object_attr_getsym(toggle, gensym("texton")), gensym("All"));
    EXPECT_EQ(object_attr_getlong(toggle, gensym("border")), 0);
    auto *listener = static_cast<t_object *>(object_alloc(listenerClass()));
    for (t_object *box : {toggle, plain, search})
        ASSERT_EQ(object_attach_byptr_register(listener, box, gensym("box")), KERNEL_ERR_NONE);
    using Mouse = void (*)(t_object *, t_object *, t_pt, long);
    auto release = [](t_object *box, double x, double y) {
        // The point is a struct passed by value, so the method is fetched and called through its
        // real signature instead of through object_method. The Mouse type must match that
        // signature exactly.
        reinterpret_cast<Mouse>(object_method_direct_getmethod(box, gensym("mouseup")))(box, nullptr, t_pt{x, y}, 0);
    };
    // The order matters, because the toggle carries its state from one row to the next: 0 becomes
    // 1, stays 1 after the release at x 500 outside its 80-wide box, then returns to 0.
    struct Case {
        t_object *box;
        double x, y;
        t_atom_long state;
    } cases[] = {
        {toggle, 5, 5, 1},   // released over it: on
        {toggle, 500, 5, 1}, // released outside: unchanged
        {toggle, 5, 5, 0},   // over it again: off
        {plain, 5, 5, 0},    // a plain button keeps no state
    };
    for (const Case &c : cases) {
        // Clearing for each row lets the comparison below demand exactly one notification; a
        // second one, or none for the outside release, would fail.
        heard.clear();
        release(c.box, c.x, c.y);
        EXPECT_EQ(object_attr_getlong(c.box, gensym("state")), c.state) << c.x;
        EXPECT_EQ(heard, std::vector<std::string>{"mouseup"}) << "every release is told";
    }

    heard.clear();
    object_method(search, gensym("settext"), gensym("pri"));
    EXPECT_EQ(fieldText(search), "pri");
    EXPECT_NE(std::find(heard.begin(), heard.end(), "searchtext"), heard.end());
    t_object *field = jbox_get_textfield(search);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(textfield_get_emptytext(field), gensym("Filter"));
    EXPECT_EQ(textfield_get_editonclick(field), 1) << "a click edits it in a locked patcher";
    for (t_object *box : {toggle, plain, search}) object_detach_byptr(listener, box);
    object_free(listener);
}

// The inspector windows' tab bar: a tab chosen by number, by name or by a
// press tells the objects attached to it with the name already in
// "activetabname"; a press on the tab already chosen goes to the owner's
// callback with the tab's name and left edge, its release with no name.
std::vector<std::string> called;
// Writes each call as one string: a non-null owner, a name and a left edge of 300.0 give "owner",
// the name and "300", while a null name becomes "none". Only the owner's presence is recorded, not
// its identity.
void tabCallback(t_object *owner, t_object *, t_symbol *name, double left) {
    called.push_back(std::string(owner ? "owner " : "") + (name ? name->s_name : "none") + " " +
                     std::to_string(int(left)));
}

TEST_F(HelpBoxes, ATabBarChoosesItsTabsAndHandsASecondPressToItsOwner) {
    // The quoted name contains a space and must remain a single tab, which makes four. Over a
    // width of 400 each tab takes 100, so the last one starts at 300 and a press at 350 lands in
    // it.
    t_object *tabs = make("@tesselclass tab @patching_rect 0 0 400 30 @tabs Basic Layout Recent \"All \xE2\x96\xBE\" "
                          "@mode 1 @segmented 1");
    ASSERT_NE(tabs, nullptr) << "the tab plug-in is found by its class name";
    t_atom_long n = 0;
    t_atom *names = nullptr;
    object_attr_getvalueof(tabs, gensym("tabs"), &n, &names);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getsym(names + 3), gensym("All \xE2\x96\xBE"));
    sysmem_freeptr(names);
    struct Hears {
        t_object ob;
    };
    // Static storage lets the notify lambda below use the vector without capturing it, which its
    // conversion to a function pointer forbids.
    static std::vector<std::string> told;
    static t_class *hearsClass = [] {
        t_class *k = class_new("help_box_tab_listener", nullptr, nullptr, int32_t(sizeof(Hears)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](Hears *, t_symbol *, t_symbol *msg, void *sender, void *data) {
                            if (msg != gensym("attr_modified")) return static_cast<void *>(nullptr);
                            // For "attr_modified" the data argument is the attribute object, so
                            // its name tells which attribute changed. Symbols are interned, so
                            // comparing pointers is enough.
                            auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
                            if (name == gensym("activetab"))
                                told.push_back(std::to_string(object_attr_getlong(sender, gensym("activetab"))) + " " +
                                               object_attr_getsym(sender, gensym("activetabname"))->s_name);
                            return static_cast<void *>(nullptr);
                        }),
                        "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *listener = static_cast<t_object *>(object_alloc(hearsClass));
    ASSERT_EQ(object_attach_byptr_register(listener, tabs, gensym("box")), KERNEL_ERR_NONE);
    told.clear();
    // Tabs count from 0, so 2 selects Recent and the name Layout selects 1. The unknown name and
    // the index 9 must not even send a notification, as the vector is compared whole.
    object_method(tabs, gensym("int"), t_atom_long(2));
    object_method(tabs, gensym("symbol"), gensym("Layout"));
    object_method(tabs, gensym("symbol"), gensym("Nothing"));
    object_method(tabs, gensym("int"), t_atom_long(9));
    EXPECT_EQ(told, (std::vector<std::string>{"2 Recent", "1 Layout"})) << "unknown tabs change nothing";

    // The listener doubles as the owner and comes back as the callback's first argument.
    object_method(tabs, gensym("setdragcallback"), reinterpret_cast<void *>(&tabCallback), listener);
    using Mouse = void (*)(t_object *, t_object *, t_pt, long);
    auto mouse = [tabs](const char *which, double x) {
        reinterpret_cast<Mouse>(object_method_direct_getmethod(tabs, gensym(which)))(tabs, nullptr, t_pt{x, 10}, 0);
    };
    told.clear();
    called.clear();
    mouse("mousedown", 350); // the All tab: chosen
    mouse("mouseup", 350);
    mouse("mousedown", 350); // again: the owner's
    mouse("mouseup", 350);
    // Both presses notify, even though the second leaves the index at 3. The callback hears three
    // of the four events: the first release without a name, the second press with the name and
    // 300, and the second release without a name.
    EXPECT_EQ(told, (std::vector<std::string>{"3 All \xE2\x96\xBE", "3 All \xE2\x96\xBE"}));
    EXPECT_EQ(called, (std::vector<std::string>{"owner none 0", "owner All \xE2\x96\xBE 300", "owner none 0"}));
    object_detach_byptr(listener, tabs);
    object_free(listener);
}

} // namespace
