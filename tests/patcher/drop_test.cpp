// Drags onto a patcher: the actions its role chain offers, the locked and
// query forms, the drop at the drop point, and the boxes the actions make,
// which carry a dropped name exactly whatever quotes, "@" or ";" it holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patcher/drop.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

// A dragged thing: its role and name, and for attribute rows the answers a
// row of an attribute list gives.
struct Item {
    // Stays the first member: drags hold items as t_object pointers, and the tests cast those
    // pointers back to Item.
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    // Red, green, blue and alpha, read by the colour actions through the "color" attribute.
    double color[4];
    // The answer to "sendboxattr". With 1 the attribute messages start with "sendbox", with 0 they
    // don't.
    t_atom_long toBox;
    // Logs the patcher's drop state while the drop runs.
    t_object *watched;
    // What "dragobjectcreated" reported.
    t_object *created;
};
// Null until the first SetUp declares the class, then kept for the rest of the process so that a
// later test doesn't register the same name again.
t_class *itemClass = nullptr;
t_class *attrItemClass = nullptr;
std::vector<std::string> dropLog;

void *itemGetname(Item *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}
// Runs inside the drop and asks the watched patcher for its state at that moment. The drag pointer
// starts null, so the log says "drag" just when the patcher hands one back. Items without a
// watched patcher log nothing.
void *itemSelectdropped(Item *x, t_atom_long *) {
    if (!x->watched) return nullptr;
    void *drag = nullptr;
    auto in = reinterpret_cast<intptr_t>(object_method(x->watched, gensym("isindrop"), &drag));
    dropLog.push_back("isindrop " + std::to_string(in) + (drag ? " drag" : " none"));
    return nullptr;
}
void *itemDragobjectcreated(Item *x, t_object *made) {
    x->created = made;
    return nullptr;
}
// Puts "set" before the attribute's name: "size" gives "setsize", the word the tests expect in the
// messages that set the attribute.
void *attrGetmsgname(Item *x, t_symbol **out) {
    if (out) *out = gensym((std::string("set") + x->name->s_name).c_str());
    return nullptr;
}
void *attrSendboxattr(Item *x, t_atom_long *out) {
    if (out) *out = x->toBox;
    return nullptr;
}
// Answers the two values 3 and 0.5, which the drag_attr_values tests expect after the name, as in
// "size 3 0.5". The array is allocated here and kept nowhere in the item, so it passes to the
// caller.
void *attrGetcurrentvalue(Item *, t_atom_long *ac, t_atom **av) {
    *ac = 2;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    atom_setlong(*av, 3);
    atom_setfloat(*av + 1, 0.5);
    return nullptr;
}
// Answers 1 and 2, which drag_attr_dollarargs puts after the message name. A row that has this
// method is offered drag_attr_dollarargs where a plain item is offered drag_attr_noargs.
void *attrGetformat(Item *, t_atom_long *ac, t_atom **av) {
    *ac = 2;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    atom_setlong(*av, 1);
    atom_setlong(*av + 1, 2);
    return nullptr;
}

// Registers a class whose objects are laid out as Item. With attribute set it also answers the
// four messages of an attribute row, which changes the actions a drag of it is offered. The name
// must not have been registered before in "nobox".
t_class *declareItemClass(const char *name, bool attribute) {
    t_class *c = class_new(name, nullptr, nullptr, int32_t(sizeof(Item)), nullptr, 0);
    // The attribute reads the struct field directly, so assigning dragrole in item() is enough to
    // change the role a patcher sees.
    class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Item, dragrole))));
    class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(Item, color))));
    // These methods take raw pointers such as t_symbol ** and not atoms, hence ATOMTYPE_CANT for
    // all of them.
    class_addmethod(c, reinterpret_cast<method>(itemGetname), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(itemSelectdropped), "selectdropped", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(itemDragobjectcreated), "dragobjectcreated", ATOMTYPE_CANT, 0);
    if (attribute) {
        class_addmethod(c, reinterpret_cast<method>(attrGetmsgname), "getmsgname", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(attrSendboxattr), "sendboxattr", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(attrGetcurrentvalue), "getcurrentvalue", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(attrGetformat), "getformat", ATOMTYPE_CANT, 0);
    }
    // "nobox" matters beyond this helper: the namespace test gives a patcher that namespace and
    // expects "droptest_item" to be found there.
    class_register(gensym("nobox"), c);
    return c;
}

class Drop : public PatcherTest {
protected:
    // The base fixture goes first, then the classes. The item classes outlive a test, but the log
    // is emptied for each one, so a test can compare it whole.
    void SetUp() override {
        PatcherTest::SetUp();
        registerPatcherTestClasses();
        registerTestViewClass();
        if (!itemClass) itemClass = declareItemClass("droptest_item", false);
        if (!attrItemClass) attrItemClass = declareItemClass("droptest_attrrow", true);
        dropLog.clear();
    }
    // The items go before the base fixture is torn down. A test must not free an item itself,
    // since it would then be freed twice.
    void TearDown() override {
        for (t_object *o : items_) object_free(o);
        PatcherTest::TearDown();
    }
    // A patcher open for editing (new ones start locked).
    t_object *editable() {
        t_object *p = makeEmpty();
        if (p) asPatcher(p)->locked = 0;
        return p;
    }
    // Makes a plain item unless another class is given, and sets just its role and name. A test
    // that needs watched, toBox or color sets it on the returned item before sending the drag.
    Item *item(const std::string &role, const std::string &name, t_class *c = nullptr) {
        auto *x = static_cast<Item *>(object_alloc(c ? c : itemClass));
        x->dragrole = gensym(role.c_str());
        x->name = gensym(name.c_str());
        // The fixture owns the item from here on. A DragRecord merely points at it, so a record
        // may go out of scope or share items.
        items_.push_back(&x->ob);
        return x;
    }
    // Keeps the order given, which counts: labels and single-file boxes take the first item, and a
    // source list names the items in this order.
    DragRecord drag(const std::vector<std::pair<std::string, std::string>> &things) {
        DragRecord d;
        for (auto &[role, name] : things) d.items.push_back(&item(role, name)->ob);
        return d;
    }
    // The answer is a number carried in the returned pointer: 1 when the drag is taken, 0 when
    // not. The rows offered are left in d.actions. With no view the patcher's own lock decides,
    // and msg picks another form of the question, such as "acceptsdrag_locked".
    static long accepts(t_object *p, DragRecord &d, t_object *view = nullptr, const char *msg = "acceptsdrag") {
        return long(reinterpret_cast<intptr_t>(object_method(p, gensym(msg), &d, view)));
    }
    // Lists the selectors in row order, the same order that DragRecord::chosen indexes.
    static std::vector<std::string> offered(const DragRecord &d) {
        std::vector<std::string> out;
        for (const DropAction &a : d.actions) out.push_back(a.selector->s_name);
        return out;
    }
    // Runs one action's handler as the drop would.
    static t_object *run(t_object *p, DragRecord &d, const char *selector, t_object *view = nullptr,
                         const char *word = nullptr) {
        // The handler is called directly, without asking acceptsdrag first. That lets a test run
        // any handler on a drag of any role, as when drag_javascript_js gets a drag whose role is
        // "patcher".
        return static_cast<t_object *>(
            object_method(p, gensym(selector), &d, nullptr, view, word ? gensym(word) : nullptr));
    }
    // The drop point is two doubles, which must be passed as doubles and not as the pointer-sized
    // arguments the other messages take. So the method is looked up and called through a pointer
    // type that spells out its parameters, which has to match the handler's signature.
    static void *dragdrop(t_object *p, DragRecord &d, t_object *view, double x, double y) {
        method m = object_method_direct_getmethod(p, gensym("dragdrop"));
        return reinterpret_cast<void *(*)(t_object *, DragRecord *, t_object *, void *, double, double)>(m)(
            p, &d, view, nullptr, x, y);
    }
    // An entry the box writes into its dictionary form.
    static std::string entryOf(t_object *box, const char *key) {
        // A missing box becomes a text of its own, so a failed action shows up as a failed
        // comparison and not as a crash.
        if (!box) return "<no box>";
        t_dictionary *d = dictionary_new();
        object_method(box, gensym("appendtodictionary"), d);
        // The entries may sit at the top level or inside a nested "box" dictionary, so the search
        // starts with the outer one and moves in when "box" is there. The nested one is just
        // borrowed from d.
        t_dictionary *form = d;
        t_object *inner = nullptr;
        if (dictionary_getdictionary(d, gensym("box"), &inner) == KERNEL_ERR_NONE && inner)
            form = reinterpret_cast<t_dictionary *>(inner);
        std::string out = "<none>";
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(form, gensym(key), &ac, &av) == KERNEL_ERR_NONE && ac > 0) {
            out.clear();
            for (t_atom_long i = 0; i < ac; ++i) {
                // Values are joined with single spaces and symbols are written without added
                // quotes. Numbers go through atom_getlong, so this suits whole-number entries such
                // as "embed", not fractions.
                if (i) out += " ";
                out += atom_gettype(av + i) == ATOMTYPE_SYM ? atom_getsym(av + i)->s_name
                                                            : std::to_string(atom_getlong(av + i));
            }
        }
        object_free(d);
        return out;
    }
    // A null box gives a rectangle of zeros, so a test that uses it should check the box as well.
    static t_rect rectOf(t_object *box) {
        t_rect r{};
        if (box) object_attr_get_rect(box, gensym("patching_rect"), &r);
        return r;
    }
    // Owns what item() made until TearDown.
    std::vector<t_object *> items_;
};

// Shared by the "patcher" and "helpfile" roles. The order is part of the check, because the
// vectors are compared element by element.
const std::vector<std::string> kPatcherRows = {"drag_patcher_abstraction", "drag_patcher_subpatcher",
                                               "drag_patcher_insert", "drag_patcher_bpatcher", "drag_patcher_open"};

} // namespace

// Each case makes one item per role and compares both the answer and the ordered rows. An empty
// row list stands for a drag that is refused, with an answer of 0.
TEST_F(Drop, TheFirstRoleOfTheChainPicksTheActions) {
    struct Case {
        std::vector<std::string> roles; // one item per role
        std::vector<std::string> rows;
    } cases[] = {
        {{"patcher"}, kPatcherRows},
        {{"helpfile"}, kPatcherRows},
        {{"attribute"}, {"drag_attr_attrui", "drag_attr_noargs"}},
        {{"message"}, {"drag_message"}},
        {{"object"}, {"drag_object_new"}},
        {{"clipping"}, {"drag_clipping_patcher"}},
        {{"textfile"}, {"drag_text_text", "drag_file_message"}},
        {{"vectorimagefile"}, {"drag_image_fpic", "drag_image_embedded", "drag_file_message"}},
        {{"audiofile", "audiofile"},
         {"drag_audiofile_sound", "drag_audiofile_sfplay", "drag_audiofile_buffer", "drag_file_message"}},
        {{"folder"}, {"drag_folder_umenu", "drag_folder_folder"}},
        {{"file"}, {"drag_file_message"}},
        {{"color"}, {"drag_color_bg", "drag_color_editingbg"}},
        // Every item must have the role.
        {{"audiofile", "file"}, {}},
        // Without the snippet service neither a snippet nor a URL is taken.
        {{"snippetfile"}, {}},
        {{"url"}, {}},
        {{"module"}, {}},
        {{"unknown"}, {}},
    };
    t_object *p = editable();
    for (const Case &c : cases) {
        std::vector<std::pair<std::string, std::string>> things;
        // The name is the same for all roles, so a difference in the rows can come from the role
        // alone.
        for (const std::string &r : c.roles) things.emplace_back(r, "x.tesselpat");
        DragRecord d = drag(things);
        EXPECT_EQ(accepts(p, d), c.rows.empty() ? 0 : 1) << c.roles.front();
        EXPECT_EQ(offered(d), c.rows) << c.roles.front();
    }
}

TEST_F(Drop, LabelsShowTheFirstItemsNameAndActionsCarryTheirWord) {
    t_object *p = editable();
    DragRecord d = drag({{"audiofile", "a b.wav"}});
    ASSERT_EQ(accepts(p, d), 1);
    ASSERT_EQ(d.actions.size(), 4u);
    EXPECT_EQ(d.actions[0].label, "Create a playlist~ object with a b.wav");
    // The action's word appears in the label and later starts the message. It depends on the kind
    // of file: a sound gets "open", while the text file dropped in a later test gives "read
    // notes.txt".
    EXPECT_EQ(d.actions[3].label, "Create a message box with 'open a b.wav'");
    EXPECT_EQ(d.actions[3].word, gensym("open"));
    // A row that needs no word carries a null one, so a handler has to accept null there.
    EXPECT_EQ(d.actions[0].word, nullptr);
    EXPECT_EQ(d.actions[0].target, p);

    DragRecord m = drag({{"message", "int"}});
    ASSERT_EQ(accepts(p, m), 1);
    EXPECT_EQ(m.actions[0].label, "Create a message box with this message name");

    // A name one character longer than a registered dictionary's offers a
    // playlist of it.
    t_symbol *dictName = gensym("droptest_songs");
    // Registering takes the new dictionary over, so the test ends with dictobj_release on the
    // returned reference and not with object_free on the dictionary it made.
    t_dictionary *songs = dictobj_register(dictionary_new(), &dictName);
    DragRecord n = drag({{"song", "#droptest_songs"}});
    ASSERT_EQ(accepts(p, n), 1);
    EXPECT_EQ(offered(n), std::vector<std::string>{"drag_dict_playlist"});
    // The label shows the registered name, without the leading character: "#droptest_songs"
    // becomes "droptest_songs".
    EXPECT_EQ(n.actions[0].label, "Create a playlist object with droptest_songs");
    dictobj_release(songs);
}

// A plain item with this role is offered drag_attr_attrui and drag_attr_noargs. The item here
// answers "getformat" and "getcurrentvalue" too, so the second row becomes drag_attr_dollarargs
// and a third, drag_attr_values, follows.
TEST_F(Drop, AnAttributeRowThatAnswersItsFormatOffersDollarArguments) {
    t_object *p = editable();
    DragRecord d;
    d.items.push_back(&item("attribute", "size", attrItemClass)->ob);
    ASSERT_EQ(accepts(p, d), 1);
    EXPECT_EQ(offered(d), (std::vector<std::string>{"drag_attr_attrui", "drag_attr_dollarargs", "drag_attr_values"}));
}

TEST_F(Drop, ALockedPatcherOffersModulesAndCouldTakeWhatAnUnlockedOneTakes) {
    t_object *p = editable();
    asPatcher(p)->locked = 1;
    DragRecord file = drag({{"patcher", "x.tesselpat"}});
    EXPECT_EQ(accepts(p, file), 0);
    EXPECT_TRUE(file.actions.empty());

    // "couldacceptdrag" asks whether unlocking would let the drag in: 1 for the same file that was
    // refused just above.
    EXPECT_EQ(long(reinterpret_cast<intptr_t>(object_method(p, gensym("couldacceptdrag"), &file))), 1);
    EXPECT_TRUE(file.actions.empty()) << "asking offers nothing";
    // The question must leave the patcher as it was. If the lock stayed at 0, merely dragging over
    // a locked patcher would open it for editing.
    EXPECT_EQ(asPatcher(p)->locked, 1);
    EXPECT_EQ(asPatcher(p)->dropquery, 0);

    // Module roles work the other way round: an unlocked patcher offers "module" no rows, as the
    // first test shows, and a locked one offers a single row.
    DragRecord module = drag({{"module", "m.tesselpat"}});
    ASSERT_EQ(accepts(p, module), 1);
    EXPECT_EQ(offered(module), std::vector<std::string>{"drag_module"});
    EXPECT_EQ(module.actions[0].label, "Insert the contents of m.tesselpat in module mode");
    DragRecord pm = drag({{"patchermodule", "m.tesselpat"}});
    ASSERT_EQ(accepts(p, pm), 1);
    EXPECT_EQ(offered(pm), std::vector<std::string>{"drag_patchermodule"});

    // The view's lock decides when there is a view.
    t_object *view = makeTestView(p);
    // The patcher's own lock was set to 1 above, so the 1 expected below follows from the view
    // being unlocked.
    patcherview_set_locked(view, 0);
    DragRecord again = drag({{"patcher", "x.tesselpat"}});
    EXPECT_EQ(accepts(p, again, view), 1);

    // Only a locked, editable patcher could take it.
    asPatcher(p)->noedit = 1;
    // The patcher is still locked, so noedit alone turns the earlier 1 into 0.
    EXPECT_EQ(long(reinterpret_cast<intptr_t>(object_method(p, gensym("couldacceptdrag"), &file))), 0);
    asPatcher(p)->noedit = 0;
    asPatcher(p)->locked = 0;
    // Unlocked and editable also gives 0: "couldacceptdrag" speaks for locked patchers, and
    // "acceptsdrag" already covers this state.
    EXPECT_EQ(long(reinterpret_cast<intptr_t>(object_method(p, gensym("couldacceptdrag"), &file))), 0);
}

TEST_F(Drop, APatcherOfAnotherNamespaceTakesOnlyItsClassesAndItsOwnKinds) {
    t_object *p = editable();
    // The item classes are registered in "nobox", so a drag naming "droptest_item" is taken here.
    // A name that isn't registered and a patcher file, which a box patcher would take, are both
    // refused.
    asPatcher(p)->classnamespace = gensym("nobox");
    DragRecord known = drag({{"object", "droptest_item"}});
    ASSERT_EQ(accepts(p, known), 1);
    EXPECT_EQ(offered(known), std::vector<std::string>{"drag_object_new"});
    DragRecord unknown = drag({{"object", "no_such_class"}});
    EXPECT_EQ(accepts(p, unknown), 0);
    DragRecord file = drag({{"patcher", "x.tesselpat"}});
    EXPECT_EQ(accepts(p, file), 0);

    // This namespace has a file kind of its own: role "kytdsp" is taken and becomes a "kyt" box
    // with the file given as an attribute in its text.
    asPatcher(p)->classnamespace = gensym("dsp.kyt");
    DragRecord kyt = drag({{"kytdsp", "k.kyt"}});
    ASSERT_EQ(accepts(p, kyt), 1);
    EXPECT_EQ(offered(kyt), std::vector<std::string>{"drag_kytdsp"});
    EXPECT_EQ(entryOf(run(p, kyt, "drag_kytdsp"), "text"), "kyt @kyt k.kyt");
}

// With collecting set the drag needs no items: the answer is 1, the actions stay empty and the
// pairs go into collected, role first and selector second. The same empty record without the flag
// is refused.
TEST_F(Drop, CollectingRolesNamesTheFirstRoleOfTheChainWithEachRow) {
    t_object *p = editable();
    DragRecord d;
    d.collecting = true;
    ASSERT_EQ(accepts(p, d), 1);
    EXPECT_TRUE(d.actions.empty());
    ASSERT_FALSE(d.collected.empty());
    EXPECT_EQ(d.collected[0].first, gensym("attribute"));
    EXPECT_EQ(d.collected[0].second, gensym("drag_attr_attrui")) << "the first row's selector names it";
}

// No row is chosen at first, so the first one runs, drag_text_text. The point 10.5, 20.4 is
// rounded to the nearest whole number, giving 11 and 20.
TEST_F(Drop, DroppingRunsTheChosenActionAtTheRoundedDropPoint) {
    t_object *p = editable();
    t_object *view = makeTestView(p);
    DragRecord d = drag({{"textfile", "notes.txt"}});
    reinterpret_cast<Item *>(d.items[0])->watched = p;
    ASSERT_EQ(accepts(p, d, view), 1);
    // Cleared after the question and before the drop, so the last entry checked below comes from
    // the drop itself: the view is told that the drag is over.
    clearPatcherLog();
    auto *box = static_cast<t_object *>(dragdrop(p, d, view, 10.5, 20.4));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(entryOf(box, "text"), "text notes.txt");
    EXPECT_EQ(rectOf(box).x, 11);
    EXPECT_EQ(rectOf(box).y, 20);
    EXPECT_EQ(dropLog, std::vector<std::string>{"isindrop 1 drag"});
    EXPECT_EQ(patcherLog().back(), "view:dragactive 0");
    // Starts out non-null on purpose: the null found afterwards shows that "isindrop" wrote to it
    // and that the patcher has let go of the drag.
    void *out = &d;
    EXPECT_EQ(object_method(p, gensym("isindrop"), &out), nullptr);
    EXPECT_EQ(out, nullptr);

    // A second choice runs the second row; a dismissed popup runs none.
    d.chosen = 1;
    // Index 1 is the second row for a text file, drag_file_message, whose word makes the text
    // start with "read".
    EXPECT_EQ(entryOf(static_cast<t_object *>(dragdrop(p, d, view, 0, 0)), "text"), "read notes.txt");
    d.chosen = -1;
    // A negative choice means no row, so the drop returns null and makes no box.
    EXPECT_EQ(dragdrop(p, d, view, 0, 0), nullptr);
}

TEST_F(Drop, EnteringAndLeavingTellTheViewWhetherTheDragIsTaken) {
    t_object *p = editable();
    t_object *view = makeTestView(p);
    DragRecord none = drag({{"unknown", "x"}});
    DragRecord some = drag({{"file", "x"}});
    // Just this record is asked, so it holds an action and the other holds none. Entering is then
    // expected to report 1 and 0 respectively, and leaving reports 0 with no record at all.
    accepts(p, some, view);
    clearPatcherLog();
    object_method(p, gensym("dragenter"), &none, view);
    object_method(p, gensym("dragenter"), &some, view);
    object_method(p, gensym("dragexit"), nullptr, view);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"view:dragactive 0", "view:dragactive 1", "view:dragactive 0"}));

    // Moving over a locked view with nothing to offer leaves it locked
    // unless Alt is held (it is not, here).
    patcherview_set_locked(view, 1);
    t_atom_long handled = 0;
    clearPatcherLog();
    // Here handled starts at 0 and must still be 0 afterwards, which tells the caller that the
    // move was not consumed.
    object_method(p, gensym("dragmove"), &none, view, nullptr, nullptr, nullptr, &handled);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(patcherview_get_locked(view), 1);
    EXPECT_TRUE(patcherLog().empty());
}

// Each form is asked while the patcher is in the opposite state. Unlocked, it still takes a module
// through the locked form; locked, it still takes a file through the unlocked form.
TEST_F(Drop, TheLockedAndUnlockedFormsAnswerWhateverTheLock) {
    t_object *p = editable();
    DragRecord module = drag({{"module", "m.tesselpat"}});
    EXPECT_EQ(accepts(p, module, nullptr, "acceptsdrag_locked"), 1);
    EXPECT_EQ(accepts(p, module, nullptr, "acceptsdrag_unlocked"), 0);
    asPatcher(p)->locked = 1;
    DragRecord file = drag({{"file", "a.txt"}});
    EXPECT_EQ(accepts(p, file, nullptr, "acceptsdrag_unlocked"), 1);
    EXPECT_EQ(offered(file), std::vector<std::string>{"drag_file_message"});
}

TEST_F(Drop, InsertingDropsAtTheCentreOfAnUnlockedView) {
    t_object *p = editable();
    t_object *view = makeTestView(p);
    t_rect r{0, 0, 300, 200};
    patcherview_set_rect(view, &r);
    DragRecord d = drag({{"folder", "samples"}});
    // Put there to be thrown away. If the old row survived, it would run first and make a message
    // box where a umenu is expected.
    d.actions.push_back({p, gensym("drag_file_message"), "stale", gensym("read")});
    auto *box = static_cast<t_object *>(object_method(p, gensym("insertdrag"), &d, view));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(entryOf(box, "tesselclass"), "umenu") << "the actions are asked afresh";
    // The middle of the 300 by 200 view: 300 / 2 = 150 and 200 / 2 = 100. The box's corner goes
    // there, not its centre.
    EXPECT_EQ(rectOf(box).x, 150);
    EXPECT_EQ(rectOf(box).y, 100);

    patcherview_set_locked(view, 1);
    // Taken after the first insertion, so it already counts the umenu. The refused insertion must
    // leave it unchanged.
    const size_t before = jpatcher_get_count(p);
    EXPECT_EQ(object_method(p, gensym("insertdrag"), &d, view), nullptr);
    EXPECT_EQ(jpatcher_get_count(p), before);
}

// The symbols a box text parses into.
static std::vector<std::string> wordsOf(const std::string &text) {
    // The parser allocates the atoms because av starts null, and they are freed below once the
    // words are copied into strings.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (atom_setparse(&ac, &av, text.c_str()) != KERNEL_ERR_NONE) return {"<unparsed>"};
    // Atoms that aren't symbols get a fixed marker. A name such as "2024" that was read as a
    // number therefore fails the comparison, though its printed form would look right.
    for (t_atom_long i = 0; i < ac; ++i)
        out.push_back(atom_gettype(av + i) == ATOMTYPE_SYM ? atom_getsym(av + i)->s_name : "<not a symbol>");
    sysmem_freeptr(av);
    return out;
}

// Each name holds something the text parser treats specially: quotes, "@", ";", commas,
// backslashes, spaces, or the look of a number. Each must come back as exactly one symbol from the
// boxes that hold it as text.
TEST_F(Drop, ADroppedNameBecomesTheBoxTextExactly) {
    const std::string names[] = {"plain.tesselpat", "say\"hi\".tesselpat", "@tesselclass", "a;b.tesselpat",
                                 "x @tesselclass comment", "my \"best\" patch.js", "a;b c.js", "a,b.js",
                                 "back\\slash name.js", "2024", "-1.5"};
    for (const std::string &name : names) {
        t_object *p = editable();
        DragRecord d = drag({{"patcher", name}});
        t_object *box = run(p, d, "drag_patcher_abstraction");
        ASSERT_NE(box, nullptr) << name;
        // Compares the parsed words and not the raw text, so the test fixes what the text means
        // and leaves the manner of quoting open.
        EXPECT_EQ(wordsOf(entryOf(box, "text")), std::vector<std::string>{name}) << entryOf(box, "text");
        // With "x @tesselclass comment" an unquoted name would be read as an attribute and could
        // change the class of the box.
        EXPECT_EQ(entryOf(box, "tesselclass"), "newobj") << name << ": no attribute of the name took effect";

        // The text reads back as the word and the name as one symbol.
        t_object *message = run(p, d, "drag_file_message", nullptr, "read");
        ASSERT_NE(message, nullptr) << name;
        EXPECT_EQ(entryOf(message, "tesselclass"), "message") << name;
        EXPECT_EQ(wordsOf(entryOf(message, "text")), (std::vector<std::string>{"read", name}))
            << entryOf(message, "text");

        EXPECT_EQ(wordsOf(entryOf(run(p, d, "drag_javascript_js"), "text")), (std::vector<std::string>{"js", name}));
        // The marker stands for the number that sfplay~ carries before its attribute, as in
        // "sfplay~ 2 @audiofile a.wav".
        EXPECT_EQ(wordsOf(entryOf(run(p, d, "drag_audiofile_sfplay"), "text")),
                  (std::vector<std::string>{"sfplay~", "<not a symbol>", "@audiofile", name}));

        // Attribute values are never parsed again: they hold the name as it is.
        t_object *bpatcher = run(p, d, "drag_patcher_bpatcher");
        EXPECT_EQ(entryOf(bpatcher, "name"), name);
        EXPECT_EQ(entryOf(bpatcher, "embed"), "1") << name;
        EXPECT_EQ(entryOf(bpatcher, "tesselclass"), "bpatcher") << name;
        EXPECT_EQ(entryOf(run(p, d, "drag_image_fpic"), "pic"), name);

        // A source list puts names with folder separators in this system's form.
        if (name.find('\\') != std::string::npos) continue;
        // A plain second name follows, so a first name that ran on into its neighbour or fell
        // apart would change the list of words.
        DragRecord two = drag({{"audiofile", name}, {"audiofile", "b.wav"}});
        EXPECT_EQ(wordsOf(dropSourceList(&two)), (std::vector<std::string>{"@sources", name, "b.wav"}))
            << dropSourceList(&two);
    }
}

TEST_F(Drop, SoundFilesMakeOnePlaylistOfAllTheirNames) {
    t_object *p = editable();
    DragRecord d = drag({{"audiofile", "a.wav"}, {"audiofile", "my song.aif"}, {"audiofile", "c.flac"}});
    // Each name is followed by a space, the last one included, and just the name that contains a
    // space is quoted.
    EXPECT_EQ(dropSourceList(&d), "@sources a.wav \"my song.aif\" c.flac ");
    t_object *box = run(p, d, "drag_audiofile_sound");
    // Looking for the text at position 0 and getting 0 back is a prefix test: the box may write
    // more after the list.
    EXPECT_EQ(entryOf(box, "text").rfind("playlist~ @sources a.wav \"my song.aif\" c.flac", 0), 0u)
        << entryOf(box, "text");
    // Three files make one box. The count is taken before the two handlers below add theirs.
    EXPECT_EQ(jpatcher_get_count(p), 1);
    // This box takes the first of the three sounds and leaves the others out.
    EXPECT_EQ(entryOf(run(p, d, "drag_audiofile_sfplay"), "text"), "sfplay~ 2 @audiofile a.wav");
    EXPECT_EQ(entryOf(run(p, d, "drag_audiofile_buffer"), "text").rfind("buffer~ a.wav a.wav -1", 0), 0u);
}

// Each case names a handler, the entry to read and its expected value. Where the name is an
// attribute value it appears bare, and where it is part of a box text it is quoted because of its
// space.
TEST_F(Drop, FileKindsMakeTheirBoxes) {
    struct Case {
        const char *selector;
        const char *key;
        const char *value;
    } cases[] = {
        {"drag_image_fpic", "pic", "my pic.png"},
        {"drag_image_embedded", "embed", "1"},
        {"drag_javascript_jsui", "filename", "my pic.png"},
        {"drag_webpage_jweb", "url", "my pic.png"},
        {"drag_folder_umenu", "prefix", "my pic.png"},
        {"drag_movie_imovie", "name", "my pic.png"},
        {"drag_patcher_subpatcher", "text", "p \"my pic.png\""},
        {"drag_shader_shader", "text", "wft.gl.shader @name new_shader @file \"my pic.png\""},
        {"drag_material", "text", "wft.gl.material @matfile \"my pic.png\""},
        {"drag_kytwft", "text", "wft.kyt @kyt \"my pic.png\""},
        {"drag_tesselforloom", "text", "atsd~ \"my pic.png\""},
    };
    t_object *p = editable();
    DragRecord d = drag({{"file", "my pic.png"}});
    for (const Case &c : cases) EXPECT_EQ(entryOf(run(p, d, c.selector), c.key), c.value) << c.selector;
}

// Some names have a box of their own: "int", "float" and "bang". "list" and "anything" become a
// message with placeholders, and a name such as "pitch" becomes the text of a message box.
TEST_F(Drop, AMessageNameMakesTheBoxOfItsKind) {
    struct Case {
        const char *name;
        const char *cls;
        const char *text;
    } cases[] = {
        {"int", "number", "int"},       {"float", "flonum", "float"},  {"bang", "button", "<none>"},
        {"list", "message", "$1 $2"},   {"anything", "message", "$1 $2"}, {"pitch", "message", "pitch"},
    };
    t_object *p = editable();
    for (const Case &c : cases) {
        DragRecord d = drag({{"message", c.name}});
        t_object *box = run(p, d, "drag_message");
        EXPECT_EQ(entryOf(box, "tesselclass"), c.cls) << c.name;
        EXPECT_EQ(entryOf(box, "text"), c.text) << c.name;
    }
}

// The texts are put together from the row's answers: "size" is its name, "setsize" comes from
// "getmsgname", 3 and 0.5 from "getcurrentvalue", and 1 and 2 from "getformat". The values form
// uses the plain name, the other two the set form.
TEST_F(Drop, AnAttributeOfABoxGivesSendboxMessages) {
    struct Case {
        t_atom_long toBox;
        const char *selector;
        const char *text;
    } cases[] = {
        {1, "drag_attr_values", "sendbox size 3 0.5"},
        {0, "drag_attr_values", "size 3 0.5"},
        {1, "drag_attr_noargs", "sendbox setsize"},
        {0, "drag_attr_noargs", "setsize"},
        {1, "drag_attr_dollarargs", "sendbox setsize 1 2"},
    };
    t_object *p = editable();
    for (const Case &c : cases) {
        Item *row = item("attribute", "size", attrItemClass);
        row->toBox = c.toBox;
        DragRecord d;
        d.items.push_back(&row->ob);
        EXPECT_EQ(entryOf(run(p, d, c.selector), "text"), c.text) << c.selector << " " << c.toBox;
    }
    DragRecord d;
    d.items.push_back(&item("attribute", "size", attrItemClass)->ob);
    // The attribute's name doesn't appear in the text of this box.
    EXPECT_EQ(entryOf(run(p, d, "drag_attr_attrui"), "text"), "attrui");
}

TEST_F(Drop, AColourSetsTheBackgroundAttribute) {
    t_object *p = editable();
    Item *swatch = item("color", "");
    // Four different numbers, so a channel read from the wrong place would not match.
    const double rgba[4] = {0.25, 0.5, 0.75, 1.0};
    std::copy(rgba, rgba + 4, swatch->color);
    DragRecord d;
    d.items.push_back(&swatch->ob);
    run(p, d, "drag_color_editingbg");
    t_jrgba c{};
    object_attr_getjrgba(p, gensym("editing_bgcolor"), &c);
    EXPECT_DOUBLE_EQ(c.green, 0.5);
    run(p, d, "drag_color_bg");
    object_attr_getjrgba(p, gensym("locked_bgcolor"), &c);
    EXPECT_DOUBLE_EQ(c.blue, 0.75);
}

TEST_F(Drop, AClassNameMakesItsBoxOrAnObjectBoxTheViewTypesInto) {
    t_object *p = editable();
    t_object *view = makeTestView(p);
    DragRecord ui = drag({{"object", "ptest_ui"}});
    // A class with a box of its own is made directly, even with a view present, and no typing is
    // needed.
    EXPECT_EQ(entryOf(run(p, ui, "drag_object_new", view), "tesselclass"), "ptest_ui");
    DragRecord obj = drag({{"object", "ptest_obj"}});
    clearPatcherLog();
    // A class without its own box gets an object box instead, and the name is sent to the view as
    // text to insert. The log is cleared just before so that its last entry belongs to this run.
    t_object *box = run(p, obj, "drag_object_new", view);
    EXPECT_EQ(entryOf(box, "tesselclass"), "newobj");
    ASSERT_FALSE(patcherLog().empty());
    EXPECT_EQ(patcherLog().back().rfind("view:insertboxtext ", 0), 0u);
    EXPECT_NE(patcherLog().back().find(" ptest_obj"), std::string::npos);
    // Without a view the box gets the name itself.
    t_object *made = run(p, obj, "drag_object_new");
    EXPECT_EQ(entryOf(made, "text"), "ptest_obj");
    // The dragged item hears of the object the box holds.
    ASSERT_NE(made, nullptr);
    // The box and the object inside it are different objects here, and "dragobjectcreated" must
    // report the inner one.
    EXPECT_NE(jbox_get_object(made), made);
    EXPECT_EQ(reinterpret_cast<Item *>(obj.items[0])->created, jbox_get_object(made));
    // An empty class namespace is the box namespace.
    tessel::patcher::asPatcher(p)->classnamespace = gensym("");
    EXPECT_EQ(entryOf(run(p, ui, "drag_object_new", view), "tesselclass"), "ptest_ui");
}

// A clipping whose bpatcher is not embedded is pasted instead: its boxes
// come in through the editing controller.
TEST_F(Drop, AClippingIsExtractedOnlyWhenItsBpatcherIsEmbedded) {
    const auto dir = std::filesystem::temp_directory_path() / "droptest_clippings";
    std::filesystem::create_directories(dir);
    auto clipping = [&](const char *file, int embed) {
        const auto path = dir / file;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is used.
        std::ofstream(path) << "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"bpatcher\", \"embed\": "
                            << embed << "}}]}}";
        return path.string();
    };
    t_object *p = editable();
    DragRecord embedded = drag({{"clipping", clipping("embedded.json", 1)}});
    t_object *box = run(p, embedded, "drag_clipping_patcher");
    EXPECT_EQ(entryOf(box, "tesselclass"), "bpatcher");
    EXPECT_EQ(entryOf(box, "extract"), "1");
    DragRecord plain = drag({{"clipping", clipping("plain.json", 0)}});
    EXPECT_EQ(run(p, plain, "drag_clipping_patcher"), nullptr);
    // One box from the embedded clipping and one pasted from the plain one. The second handler
    // returned null although it did add a box, so null alone doesn't mean that nothing happened.
    EXPECT_EQ(jpatcher_get_count(p), 2);
    std::filesystem::remove_all(dir);
}

TEST_F(Drop, APrototypeMakesItsFirstBoxAtTheDropPointUnderItsBareName) {
    const auto dir = std::filesystem::temp_directory_path() / "droptest_prototypes";
    std::filesystem::create_directories(dir);
    const auto path = dir / "bigknob.json";
    // The second box is there to be ignored: just the first may be made, which the count of 1
    // below confirms. The first box's own position, 5 and 6, must give way to the drop point.
    std::ofstream(path) << "{\"boxes\": [{\"box\": {\"tesselclass\": \"ptest_ui\", \"patching_rect\": [5, 6, 40, "
                           "40]}}, {\"box\": {\"tesselclass\": \"comment\"}}]}";
    t_object *p = editable();
    DragRecord d = drag({{"prototype", path.string()}});
    // Set by hand because run() calls the handler directly and passes no drop point.
    d.dropX = 50;
    d.dropY = 60;
    t_object *box = run(p, d, "drag_prototype");
    EXPECT_EQ(entryOf(box, "tesselclass"), "ptest_ui");
    // The file name without its folder and extension: "bigknob.json" gives "bigknob".
    EXPECT_EQ(entryOf(box, "prototypename"), "bigknob");
    const t_rect r = rectOf(box);
    EXPECT_EQ(r.x, 50) << "placed at the drop point";
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.width, 40) << "with the prototype's size";
    EXPECT_EQ(r.height, 40);
    EXPECT_EQ(jpatcher_get_count(p), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(Drop, BadDragsChangeNothing) {
    t_object *p = editable();
    EXPECT_EQ(object_method(p, gensym("acceptsdrag"), nullptr, nullptr), nullptr);
    EXPECT_EQ(object_method(p, gensym("couldacceptdrag"), nullptr), nullptr);
    EXPECT_EQ(object_method(p, gensym("insertdrag"), nullptr, nullptr), nullptr);
    DragRecord empty;
    EXPECT_EQ(accepts(p, empty), 0);
    // The handlers run on a record without items, so each has to check for a first item before
    // using it.
    for (const char *s : {"drag_patcher_abstraction", "drag_message", "drag_attr_values", "drag_audiofile_sound",
                          "drag_patcher_dictionary", "drag_module", "drag_text_text"})
        EXPECT_EQ(run(p, empty, s), nullptr) << s;
    // The record does have an item here, but no dictionary is registered under its name.
    DragRecord missing = drag({{"patcherdictionary", "droptest_nothing"}});
    EXPECT_EQ(run(p, missing, "drag_patcher_dictionary"), nullptr);
    // Covers all the calls above at once: none of them may leave a box behind.
    EXPECT_EQ(jpatcher_get_count(p), 0);
    EXPECT_EQ(dragdrop(p, empty, nullptr, 1, 1), nullptr);
}
