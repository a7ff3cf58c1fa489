// The drag's calls as drag sources and drop targets make them: a colour
// dragged on keeps its drag and takes the new label, a text from outside
// is an object name or an address, roles match all items or any, and the
// items' names come back as symbols.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "editing/drop_choice.h"
#include "editing/file_drag.h"
#include "editing_support.h"
#include "patcher/drag_record.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/editing/drag.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace {

TEST(Jdrag, AColourDraggedOnKeepsItsDragAndTakesTheNewLabel) {
    // Kept as a copy, so that the later begin calls cannot change the text it is compared with.
    const std::string first = jdrag_begincolordrag(gensym("bgcolor"), 1, 0, 0, 1);
    // The text stands for the drag: jdrag_fromstring turns it back into the drag as long as that
    // drag is the current one.
    t_jdrag *drag = jdrag_fromstring(first.c_str());
    ASSERT_NE(drag, nullptr);
    t_object *item = jdrag_getobject(drag, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("color"), 0), 1);
    const std::string again = jdrag_begincolordrag(gensym("textcolor"), 1, 0, 0, 1);
    EXPECT_EQ(again, first) << "the same drag goes on";
    EXPECT_EQ(jdrag_getobject(drag, 0), item);
    // The item is the same object with its label rewritten. Comparing pointers is enough, as
    // gensym gives one symbol for one text.
    EXPECT_EQ(object_attr_getsym(item, gensym("label")), gensym("textcolor"));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // With a null av the call allocates the atoms, so they are freed here after the last read.
    object_attr_getvalueof(item, gensym("color"), &ac, &av);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av), 1);
    EXPECT_EQ(atom_getfloat(av + 1), 0);
    sysmem_freeptr(av);
    const std::string other = jdrag_begincolordrag(gensym("bgcolor"), 0, 0, 1, 1);
    EXPECT_NE(other, first) << "another colour is another drag";
    // Starting the blue drag ended the red one, so its text finds nothing any more. The pointers
    // drag and item must not be used from here on.
    EXPECT_EQ(jdrag_fromstring(first.c_str()), nullptr);
}

TEST(Jdrag, ATextFromOutsideIsAnObjectNameOrAnAddress) {
    struct Case {
        const char *text, *role, *name;
    } cases[] = {{"object:metro", "object", "metro"}, {"https://example.org/a", "url", ""}, {"", "url", ""}};
    // The prefix "object:" is cut off and the rest is the item's name, so "object:metro" gives the
    // role object and the name metro. A web address gets the role url.
    for (const Case &c : cases) {
        t_jdrag *drag = jdrag_fromstring(jdrag_beginurldrag(c.text));
        ASSERT_NE(drag, nullptr) << c.text;
        EXPECT_EQ(jdrag_matchdragrole(drag, gensym(c.role), 0), 1) << c.text;
        EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 0), c.name) << c.text;
    }
    const std::string first = jdrag_beginurldrag("object:metro");
    EXPECT_EQ(std::string(jdrag_beginurldrag("object:metro")), first) << "the same text goes on as the same drag";
}

TEST(Jdrag, RolesMatchEveryItemOrAnyAndNamesComeBack) {
    // This is now the current drag. Without items it matches no role, neither when all items are
    // asked for (0) nor when one is enough (1).
    t_jdrag *drag = jdrag_new();
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("file"), 0), 0) << "no items";
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("file"), 1), 0);
    // The third argument is the role the item answers to. The test keeps ownership of both items
    // and frees them at the end.
    t_object *file = tessel::editing::filedragNew(gensym("k"), gensym("/tmp/a.txt"), gensym("file"));
    t_object *folder = tessel::editing::filedragNew(gensym("k"), gensym("/tmp"), gensym("folder"));
    jdrag_additem(drag, file);
    jdrag_additem(drag, folder);
    // The folder breaks the match for all items, while the file alone satisfies the match for any.
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("file"), 0), 0);
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("file"), 1), 1);
    EXPECT_EQ(jdrag_itemcount(drag), 2);
    t_atom_long n = 0;
    t_atom *names = nullptr;
    EXPECT_EQ(jdrag_getitemnames(drag, &n, &names), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 2);
    // The names come in the order the items were added, so the second is the folder's.
    EXPECT_EQ(atom_getsym(names + 1), gensym("/tmp"));
    sysmem_freeptr(names);
    EXPECT_EQ(jdrag_add(drag, nullptr, gensym("drag_a"), "Do %s", nullptr), KERNEL_ERR_NONE);
    // Neither value can be a result of the drop below, so a location that was not written would
    // show.
    double x = -1, y = -1;
    jdrag_process_drop(drag, file, nullptr, gensym("dropaction"), nullptr, 10.5, 20.4);
    jdrag_getlocation(drag, nullptr, &x, &y);
    // The drop point is rounded to whole pixels: 10.5 becomes 11 and 20.4 becomes 20.
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 20);
    // A new drag takes the place of this one while its items still exist; only then are they
    // freed.
    jdrag_new();
    object_free(file);
    object_free(folder);
}

} // namespace

namespace {

using tessel::patcher::DragRecord;

// t_jdrag is an opaque handle for a DragRecord, so the cast reaches fields the public calls do not
// give. The reference is good only while the drag lives.
const DragRecord &recordOf(t_jdrag *drag) { return *reinterpret_cast<DragRecord *>(drag); }

TEST(Jdrag, AnItemsPathComesBackAsItsBareName) {
    const std::string folder = ::testing::TempDir() + "jdrag path folder";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/notes.txt") << "text";
    // Must outlive the cases below, which hold its c_str pointer.
    const std::string notes = folder + "/notes.txt";
    struct Case {
        const char *name, *bare;
    } cases[] = {{notes.c_str(), "notes"},
                 {"/no/such/folder/synth.pat", "synth"},
                 {"metro", "metro"},
                 {"my.thing", "my.thing"},
                 {"", ""}};
    // A path loses its folder and its extension whether or not the file exists, so
    // /no/such/folder/synth.pat gives synth. A name without a folder is left whole: my.thing keeps
    // its ending, since the dot may belong to an object's name.
    for (const Case &c : cases) {
        t_jdrag *drag = jdrag_new();
        t_object *item = tessel::editing::filedragNew(gensym("k"), gensym(c.name), gensym("file"));
        jdrag_additem(drag, item);
        EXPECT_STREQ(jdrag_getitempath(drag, 0)->s_name, c.bare) << c.name;
        // The drag has one item, so index 5 is past the end. The answer is still a symbol and not
        // null.
        EXPECT_EQ(jdrag_getitempath(drag, 5), gensym("")) << "no such item";
        jdrag_new();
        object_free(item);
    }
}

class JdragActions : public tessel::test::EditingTest {
protected:
    struct Offered {
        std::string selector, text;
        t_object *target;
    };
    // Copies the drag's actions in the order they were added, so the copies can be compared after
    // further calls on the drag.
    std::vector<Offered> offered(t_jdrag *drag) {
        std::vector<Offered> out;
        for (const auto &a : recordOf(drag).actions) out.push_back({a.selector->s_name, a.label, a.target});
        return out;
    }
};

TEST_F(JdragActions, ABoxOffersToReadTheNameAndToConnectItOnlyWhileUnlocked) {
    for (bool locked : {false, true}) {
        // A patcher keeps the lock it was read with.
        std::string json = tessel::test::patcherWith({tessel::test::objectBox("obj-1", "t b", 40, 40)});
        // The search starts at 1 to pass the outermost brace and finds the one that opens the
        // patcher's own dictionary. The key goes in first there, and the trailing comma relies on
        // the boxes that follow.
        json.insert(json.find('{', 1) + 1, std::string("\"locked\": ") + (locked ? "1" : "0") + ", ");
        t_object *p = make(json);
        // this-> is needed because the new local already hides the fixture's method of the same
        // name in its own initializer.
        t_object *box = this->box(p, "obj-1");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(jpatcher_get_locked(p) != 0, locked);
        t_object *object = jbox_get_object(box);
        // Both ways offer the same connect action aimed at the box. The read action differs:
        // through the box it targets the box and names the message, through the object it has its
        // own selector and a null target.
        struct Case {
            bool viaObject;
            std::vector<Offered> expected;
        } cases[] = {
            {false,
             {{"drag_jbox_message", "Read notes.txt into this object (using message read)", box},
              {"drag_jbox_connect", "Connect a message box containing read notes.txt to this object", box}}},
            {true,
             {{"drag_newobj_message", "Read notes.txt into this object", nullptr},
              {"drag_jbox_connect", "Connect a message box containing read notes.txt to this object", box}}},
        };
        for (Case &c : cases) {
            // Connecting would edit the patcher, so a locked one does not offer it. It is the last
            // entry of each list; the cases are built anew for each lock state, so it is removed
            // only once.
            if (locked) c.expected.pop_back();
            t_jdrag *drag = jdrag_new();
            t_object *item = tessel::editing::filedragNew(gensym("k"), gensym("notes.txt"), gensym("file"));
            jdrag_additem(drag, item);
            EXPECT_EQ(c.viaObject ? jdrag_object_add(drag, object, gensym("read"))
                                  : jdrag_box_add(drag, box, gensym("read")),
                      KERNEL_ERR_NONE);
            const std::vector<Offered> got = offered(drag);
            // Stops here on a different count, which keeps the loop below within both lists.
            ASSERT_EQ(got.size(), c.expected.size()) << "locked " << locked << " object " << c.viaObject;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].selector, c.expected[i].selector);
                EXPECT_EQ(got[i].text, c.expected[i].text);
                EXPECT_EQ(got[i].target, c.expected[i].target);
            }
            // A null box is refused with an error.
            EXPECT_EQ(jdrag_box_add(drag, nullptr, gensym("read")), KERNEL_ERR_GENERIC);
            jdrag_new();
            object_free(item);
        }
    }
}

} // namespace


namespace {

// A colour action's menu icon shows the colour the attribute holds now;
// every other action's icon is clear.
TEST(Jdrag, AColourActionsIconShowsTheColourItWouldReplace) {
    t_jdrag *drag = jdrag_fromstring(jdrag_begincolordrag(gensym("bgcolor"), 1, 0, 0, 1));
    ASSERT_NE(drag, nullptr);
    t_object *holder = jdrag_getobject(drag, 0); // its "color" is red
    // The expected pixel for each selector: drag_applycolor paints the holder's red, opaque, and
    // drag_replace leaves alpha and red at 0.
    struct Case {
        const char *selector;
        double alpha, red;
    } cases[] = {{"drag_applycolor", 1, 1}, {"drag_replace", 0, 0}};
    for (const Case &c : cases) {
        t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
        ASSERT_NE(icon, nullptr);
        jgraphics_image_surface_set_pixel(icon, 9, 9, t_jrgba{0, 1, 0, 1}); // paint goes over what was there
        tessel::editing::dropaction_drawswatch({holder, gensym(c.selector), "Set %s", gensym("color")}, icon);
        // Both corners are looked at. (9, 9) was opaque green before, so it shows that the old
        // pixel is replaced: even a clear icon has to end with alpha 0 there.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{9, 9}}) {
            t_jrgba px{};
            jgraphics_image_surface_get_pixel(icon, x, y, &px);
            EXPECT_NEAR(px.alpha, c.alpha, 0.01) << c.selector;
            EXPECT_NEAR(px.red, c.red, 0.01) << c.selector;
            EXPECT_NEAR(px.green, 0, 0.01) << c.selector;
        }
        jgraphics_surface_destroy(icon);
    }
    // Starts a fresh drag, so the red one is not still current for a later test.
    jdrag_new();
}

} // namespace
