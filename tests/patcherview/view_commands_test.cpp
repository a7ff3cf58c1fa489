// The view's commands as the menus reach them: which edit commands are
// enabled as the selection, the lock, the focus and an open edit change;
// a hosting owner taking a command first; toolbar items shown by the
// patcher's kind; the menu of a subpatcher's parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

// An owner that hosts a view: it answers "cut" with the answer set, and
// "updatecommand" with its own answer when it has an opinion.
struct TestOwner {
    // The object header has to stay first, because makeOwner() hands the allocation out as a plain
    // t_object pointer.
    t_object ob;
    // Reached as an attribute of the same name. It is expected to hold the asking view only while
    // a command is being answered, so the handlers record it during the call.
    t_object *activeview;
};
// These variables are shared by all tests in the process. A test that sets an answer or an opinion
// has to put it back, and one that reads activeViewsSeen has to clear it first.
t_class *ownerClass = nullptr;
t_atom_long ownerCutAnswer = 0;
bool ownerHasOpinion = false;
t_atom_long ownerUpdateAnswer = 0;
std::vector<t_object *> activeViewsSeen;

// The answer to the command travels in rv, while the return value only reports an error. A caller
// may want no answer and pass a null rv, hence the check.
t_max_err ownerCut(TestOwner *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    activeViewsSeen.push_back(x->activeview);
    if (rv) atom_setlong(rv, ownerCutAnswer);
    return KERNEL_ERR_NONE;
}

// An opinion is given by writing to word. Without one, word is left as the caller set it, although
// the return value is ownerUpdateAnswer in both cases.
t_atom_long ownerUpdate(TestOwner *x, t_symbol *, int32_t *word) {
    activeViewsSeen.push_back(x->activeview);
    if (ownerHasOpinion && word) *word = int32_t(ownerUpdateAnswer);
    return ownerUpdateAnswer;
}

void *ownerNew() { return object_alloc(ownerClass); }

// The class is built and registered on the first call and kept in ownerClass, so later calls only
// allocate. The caller owns the result and frees it with object_free, after taking it off the
// view.
t_object *makeOwner() {
    if (!ownerClass) {
        t_class *c = class_new("pvtest_viewowner", reinterpret_cast<method>(ownerNew), nullptr,
                               int32_t(sizeof(TestOwner)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(ownerCut), "cut", ATOMTYPE_GIMMEBACK, 0);
        // ATOMTYPE_CANT marks a method called with raw C arguments, which lets ownerUpdate receive
        // a pointer to the caller's word; "cut" above is called with atoms and a result atom
        // instead.
        class_addmethod(c, reinterpret_cast<method>(ownerUpdate), "updatecommand", ATOMTYPE_CANT, 0);
        class_addattr(c, attr_offset_new("activeview", gensym("object"), 0, nullptr, nullptr,
                                         int32_t(offsetof(TestOwner, activeview))));
        class_register(gensym("nobox"), c);
        ownerClass = c;
    }
    return static_cast<t_object *>(object_alloc(ownerClass));
}

// Works on an unlocked or locked patcher with two pads, "a" and "b". show() has to succeed before
// the other helpers are used, because it sets the view_ they send to.
class ViewCommands : public tessel::test::WindowTest {
protected:
    t_object *show(bool locked) {
        t_object *p = make(tessel::test::patcherJson(
            {tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 140, 90, 60, 40)}, {},
            locked));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        view_ = tessel::test::firstView(p);
        return p;
    }
    // Calls the method through its real signature to get an integer back, and returns that rather
    // than word. The -1 for a view without the method matches neither 0 nor 1, so a check for
    // either fails instead of passing by accident.
    t_atom_long enabled(const char *command) {
        int32_t word = -1;
        using Update = t_atom_long (*)(t_object *, t_symbol *, int32_t *);
        method m = object_getmethod(view_, gensym("updatecommand"));
        return m ? reinterpret_cast<Update>(m)(view_, gensym(command), &word) : -1;
    }
    // Joins the enabled commands with spaces in a fixed order, so one string compares the whole
    // set and an empty one means that all six are disabled.
    std::string enabledSet() {
        std::string s;
        for (const char *c : {"cut", "copy", "copycompressed", "paste", "clr", "dup"})
            if (enabled(c)) s += std::string(s.empty() ? "" : " ") + c;
        return s;
    }
    // Replaces the selected boxes rather than adding to them, and leaves selected cords as they
    // are.
    void select(t_object *p, std::vector<const char *> ids) {
        std::vector<t_atom> atoms(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) atom_setobj(&atoms[i], tessel::test::boxOf(p, ids[i]));
        object_attr_setvalueof(view_, gensym("selectedboxes"), t_atom_long(atoms.size()), atoms.data());
    }
    t_object *view_ = nullptr;
};

TEST_F(ViewCommands, EditCommandsFollowTheSelectionTheLockAndTheFocus) {
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(tessel::test::canvasOf(p), nullptr);
    const std::string withoutSelection = enabledSet();
    // "copy" is also the start of "copycompressed", so its absence rules out both commands.
    EXPECT_EQ(withoutSelection.find("copy"), std::string::npos) << withoutSelection;
    EXPECT_EQ(withoutSelection.find("clr"), std::string::npos);
    EXPECT_EQ(withoutSelection.find("dup"), std::string::npos);

    select(p, {"a"});
    const std::string selected = enabledSet();
    for (const char *c : {"cut", "copy", "copycompressed", "clr", "dup"})
        EXPECT_NE(selected.find(c), std::string::npos) << c << " in: " << selected;

    // A text editor of another kind takes the commands itself.
    juce::TextEditor other;
    juce::Component *top = tessel::test::canvasOf(p)->getTopLevelComponent();
    top->addAndMakeVisible(other);
    other.setBounds(0, 0, 50, 20);
    other.grabKeyboardFocus();
    // If the editor did not really get the focus, the zeros below would say nothing about it. The
    // false asks about the editor itself, not its children.
    ASSERT_TRUE(other.hasKeyboardFocus(false));
    EXPECT_EQ(enabled("copy"), 0) << "even with a box selected";
    EXPECT_EQ(enabled("cut"), 0);
    EXPECT_EQ(enabled("paste"), 0);
    // Removing the editor also takes its focus away; otherwise the checks that follow could read 0
    // because of the editor and not because of the open edit or the lock.
    top->removeChildComponent(&other);

    // An open edit greys everything.
    auto *controller = static_cast<t_object *>(object_attr_getobj(p, gensym("controller")));
    ASSERT_NE(controller, nullptr);
    jpatchercontroller_begintransaction_tr(controller, "Move");
    EXPECT_EQ(enabledSet(), "");
    // The edit has to be closed before the lock is tested, since an open one disables all the
    // commands by itself.
    jpatchercontroller_canceltransaction(controller, 0);

    // Locked, the pads answer no box edit methods: only what needs none.
    object_method(view_, gensym("setlocked"), reinterpret_cast<void *>(1));
    // Confirms that the view really locked before the zeros below are put down to the lock.
    ASSERT_EQ(object_attr_getlong(view_, gensym("locked")), 1);
    EXPECT_EQ(enabled("copycompressed"), 0) << "never in a locked view";
    EXPECT_EQ(enabled("copy"), 0);
    EXPECT_EQ(enabled("dup"), 0);
    // An unknown name gets a plain 0, not the -1 that enabled() gives for a missing method.
    EXPECT_EQ(enabled("nosuchcommand"), 0);
}

// The same cut is sent twice with only the owner's answer changed. Pad "a" stays selected after
// the first, so the second needs no new selection.
TEST_F(ViewCommands, AnOwnerTakesACommandOnlyWhenItAnswersNonZero) {
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    t_object *owner = makeOwner();
    object_attr_setobj(view_, gensym("owner"), owner);
    activeViewsSeen.clear();

    select(p, {"a"});
    ownerCutAnswer = 1;
    t_atom rv;
    object_method_typed(view_, gensym("cut"), 0, nullptr, &rv);
    EXPECT_NE(tessel::test::boxOf(p, "a"), nullptr) << "the owner took it";

    ownerCutAnswer = 0;
    object_method_typed(view_, gensym("cut"), 0, nullptr, &rv);
    EXPECT_EQ(tessel::test::boxOf(p, "a"), nullptr) << "a zero answer lets the view cut";
    // The owner is asked both times, even when its answer of zero leaves the work to the view.
    ASSERT_EQ(activeViewsSeen.size(), 2u);
    EXPECT_EQ(activeViewsSeen[0], view_) << "the owner knows the view it answers for";
    EXPECT_EQ(object_attr_getobj(owner, gensym("activeview")), nullptr) << "and forgets it afterwards";

    // "command" names the command in its first atom.
    select(p, {"b"});
    // ownerCutAnswer is still 0 here, so the owner declines and the view cuts "b" itself.
    t_atom cut;
    atom_setsym(&cut, gensym("cut"));
    object_method_typed(view_, gensym("command"), 1, &cut, nullptr);
    EXPECT_EQ(tessel::test::boxOf(p, "b"), nullptr);

    // The owner's opinion on enabling wins; without one the view's own.
    ownerHasOpinion = false;
    EXPECT_EQ(enabled("dup"), 0) << "nothing selected any more";
    ownerHasOpinion = true;
    // Both pads are gone by now, so a 1 can come only from the owner and not from the selection.
    ownerUpdateAnswer = 1;
    EXPECT_EQ(enabled("dup"), 1);
    ownerHasOpinion = false;
    // The view has to let go of the owner before it is freed, or it would keep a pointer to a dead
    // object. The opinion is switched off as well, because later tests share that flag.
    object_attr_setobj(view_, gensym("owner"), nullptr);
    object_free(owner);
}

TEST_F(ViewCommands, ToolbarItemsShowByThePatchersKindAndItsOwnLists) {
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    // Makes a named command group from plain strings; the view finds the groups by these names
    // when asked about an item.
    auto group = [](const char *id, std::vector<const char *> names) {
        std::vector<t_atom> atoms(names.size());
        for (size_t i = 0; i < names.size(); ++i) atom_setsym(&atoms[i], gensym(names[i]));
        jcommandgroup_new(gensym(id), long(atoms.size()), atoms.data());
    };
    group("patchereditor_hidden", {"vct_hidden", "vct_readonlyshown"});
    group("readonlypatcher", {"vct_readonlyshown"});
    group("default_excluded", {"vct_excluded"});
    using Visible = t_atom_long (*)(t_object *, t_toolbaritem *, t_atom_long);
    // Each question gets its own toolbar item, freed once answered. As in enabled(), -1 stands for
    // a missing method and matches no expected value.
    auto visible = [&](const char *name, t_atom_long mode) {
        t_toolbaritem *item = toolbaritem_new(gensym(name));
        method m = object_getmethod(view_, gensym("toolbarcommandvisible"));
        const t_atom_long answer = m ? reinterpret_cast<Visible>(m)(view_, item, mode) : -1;
        object_free(item);
        return answer;
    };
    struct Case {
        const char *item;
        t_atom_long mode;
        t_atom_long shown;
    };
    // The two hidden items are in "patchereditor_hidden" and stay away from an editable patcher.
    // "default_excluded" counts only in mode 1, so "vct_excluded" shows in mode 0 and not in mode
    // 1.
    const Case editable[] = {{"vct_plain", 0, 1}, {"vct_hidden", 0, 0}, {"vct_readonlyshown", 0, 0},
                             {"vct_excluded", 0, 1}, {"vct_excluded", 1, 0}, {"vct_plain", 1, 1}};
    for (const Case &c : editable) EXPECT_EQ(visible(c.item, c.mode), c.shown) << c.item << " mode " << c.mode;

    object_attr_setlong(p, gensym("abstraction"), 1); // read-only now
    EXPECT_EQ(visible("vct_readonlyshown", 0), 1) << "its kind's group shows it again";
    EXPECT_EQ(visible("vct_hidden", 0), 0);
    // Makes the patcher editable again, so that the checks on its own lists below do not depend on
    // the read-only group.
    object_attr_setlong(p, gensym("abstraction"), 0);

    // The patcher's own lists work in both directions in mode 1: an addition brings back an item
    // excluded by default, and an exclusion removes one that no group mentions.
    object_method(p, gensym("includetoolbaritem"), gensym("vct_excluded"));
    EXPECT_EQ(visible("vct_excluded", 1), 1) << "the patcher's additions";
    object_method(p, gensym("excludetoolbaritem"), gensym("vct_plain"));
    EXPECT_EQ(visible("vct_plain", 1), 0) << "the patcher's exclusions";
    EXPECT_EQ(visible("vct_plain", 0), 1) << "mode 0 reads only the groups";

    // An owner without an opinion of its own leaves the answer to the groups.
    t_object *owner = makeOwner();
    object_attr_setobj(view_, gensym("owner"), owner);
    EXPECT_EQ(visible("vct_plain", 0), 1);
    EXPECT_EQ(visible("vct_hidden", 0), 0);
    object_attr_setobj(view_, gensym("owner"), nullptr);
    object_free(owner);
}

// Three patchers are nested: the outer one holds "obj-1", whose patcher holds "obj-2", whose
// patcher is empty. The object inside each of these boxes is itself the patcher, so boxOf() can
// search it for the next level.
TEST_F(ViewCommands, TheParentsMenuListsTheOuterPatchersOutermostFirst) {
    const std::string inner = "{\"boxes\": [], \"lines\": []}";
    const std::string middle = "{\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-2\", \"text\": "
                               "\"p inner\", \"patching_rect\": [20, 20, 60, 22], \"patcher\": " +
                               inner + "}}], \"lines\": []}";
    t_object *outer = make("{\"patcher\": {\"fileversion\": 1, \"rect\": [100, 100, 300, 200], \"boxes\": [{\"box\": "
                           "{\"tesselclass\": \"newobj\", \"id\": \"obj-1\", \"text\": \"p middle\", "
                           "\"patching_rect\": [20, 20, 60, 22], \"patcher\": " +
                           middle + "}}], \"lines\": []}}");
    ASSERT_NE(outer, nullptr);
    // The brackets are there to be stripped: the menu text read further down must be "Outer".
    object_attr_setsym(outer, gensym("title"), gensym("[Outer]"));
    t_object *mid = jbox_get_object(tessel::test::boxOf(outer, "obj-1"));
    ASSERT_NE(mid, nullptr);
    t_object *in = jbox_get_object(tessel::test::boxOf(mid, "obj-2"));
    ASSERT_NE(in, nullptr);

    t_jcommand *command = jcommand_new(gensym("vct_parent"), gensym("Parent"), nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                       nullptr);
    ASSERT_NE(command, nullptr);
    auto makeMenu = [](const char *name) {
        return jmenu_new(gensym(name), gensym("Parents"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                         0, nullptr);
    };

    // Only the innermost patcher is told to show itself here; the outer one follows at the end of
    // the test.
    object_method(in, gensym("vis"));
    tessel::test::runFor(20);
    t_object *view = tessel::test::firstView(in);
    ASSERT_NE(view, nullptr);
    t_jmenu *menu = makeMenu("vct_parents");
    ASSERT_NE(menu, nullptr);
    object_method(view, gensym("listparents"), menu, command);
    ASSERT_EQ(linklist_getsize(menu->items), 3) << "two parents and a separator";
    auto item = [&](long i) { return static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i)); };
    EXPECT_EQ(item(0)->command, command);
    // data holds the number of steps up less one, so the outermost of two parents has 1 and the
    // direct parent 0.
    EXPECT_EQ(item(0)->data, 1) << "the outermost first, two steps up";
    EXPECT_EQ(item(1)->data, 0) << "then the direct parent";
    EXPECT_TRUE(item(0)->enabled);
    EXPECT_EQ(item(2)->kind, JMENUITEM_SEPARATOR);
    char text[256] = "";
    // The native menu counts its items from 1 and the linked list from 0, so this reads the text
    // of item(0).
    sysmenu_gettext(menu->native, 1, text);
    EXPECT_STREQ(text, "Outer") << "the brackets go";

    // The menu pops up for the view's window at the point.
    juce::Point<int> shownAt(-1, -1);
    // Queued before the menu opens, because popupmenu returns only after the menu has closed. The
    // callback runs while the menu is modal, notes its position and sends Escape to end it.
    // Without a modal component shownAt stays at (-1, -1) and the position checks fail.
    tessel::test::later([&] {
        if (auto *m = juce::Component::getCurrentlyModalComponent()) {
            shownAt = m->getScreenPosition();
            m->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        }
    });
    object_method(view, gensym("popupmenu"), menu, reinterpret_cast<void *>(300), reinterpret_cast<void *>(200));
    EXPECT_NEAR(shownAt.x, 300, 8);
    EXPECT_NEAR(shownAt.y, 200, 8);

    object_method(outer, gensym("vis"));
    tessel::test::runFor(20);
    t_jmenu *top = makeMenu("vct_parents_top");
    object_method(tessel::test::firstView(outer), gensym("listparents"), top, command);
    EXPECT_EQ(linklist_getsize(top->items), 0) << "a top-level patcher adds nothing, not even the separator";
}

} // namespace

namespace {

TEST_F(ViewCommands, TheSaveQuestionsAnswerWithThePatchersSaveTypeWithoutAnOwner) {
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    int32_t handled = 0;
    // object_method returns a pointer, so the expected answer of -1 is widened to pointer size
    // before the comparison.
    EXPECT_EQ(object_method(view_, gensym("rawsave"), &handled), reinterpret_cast<void *>(intptr_t(-1)));
    EXPECT_EQ(handled, 0) << "nobody saved it raw";
    t_fourcc type = 0;
    object_method(view_, gensym("getdeftype"), &type);
    EXPECT_NE(type, 0u);
    int16_t count = 0;
    t_fourcc *types = nullptr;
    // The view allocates the list and passes it to the caller, who frees it with sysmem_freeptr
    // after the last read. Its single entry has to agree with the default type fetched above.
    object_method(view_, gensym("gettypelist"), &count, &types);
    ASSERT_EQ(count, 1);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types[0], type);
    sysmem_freeptr(types);
    // Starts empty, so the check for a leading dot passes only if the view wrote an extension.
    char ext[65] = "";
    object_method(view_, gensym("getdefext"), ext);
    EXPECT_EQ(ext[0], '.') << ext;
}

} // namespace
