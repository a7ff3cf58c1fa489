// An embedded patcher box in a shown patcher: its patcher's view is shown
// inside the box, painted and clicked there, follows the box's offset, goes
// when the box stops showing it, and the parent, with a drawing test box and
// a box drawn by message name through a scripted drawing object beside it,
// saves and reopens unchanged.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "files/path_table.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "support/json_text.h"
#include "support/temp_folder.h"
#include "tessel/box/jbox.h"
#include "tessel/box/jboxview.h"
#include "tessel/graphics/mgraphics.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/class.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;

// A box that draws itself by message name through a scripted drawing
// object working for it: blue over its whole area, in the drawing's
// relative coordinates.
struct ScriptedBox {
    // The box header comes first, so one pointer serves as the ScriptedBox, its t_jbox and its
    // t_object.
    t_jbox b;
    // Owned by the box: scriptedNew makes it and scriptedFree releases it. scriptedFree accepts
    // null here.
    t_object *drawing;
};
// Null until registerScriptedBox has run; scriptedNew allocates from it, so the class must be
// registered before a patcher names this box.
t_class *scriptedClass = nullptr;

// The order matters: the box part is set up first, then the drawing that takes the box as its
// owner, then the saved attributes, and jbox_ready comes last, once the box is complete.
void *scriptedNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<ScriptedBox *>(object_alloc(scriptedClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The drawing learns which box it works for from this single atom argument.
    t_atom owner;
    atom_setobj(&owner, &x->b.b_ob);
    x->drawing = reinterpret_cast<t_object *>(mgraphics_new(gensym("mgraphics"), 1, &owner));
    // The dictionary is the box's entry in the patcher text. A box made without one skips this
    // step and keeps its defaults.
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}
// The drawing goes before the box part, because it was made with that box as its owner.
void scriptedFree(ScriptedBox *x) {
    if (x->drawing) object_free(x->drawing);
    jbox_free(&x->b);
}
// Sends a message whose arguments are all floats and drops the answer. An empty list sends a count
// of 0, which is how "fill" is called.
void send(t_object *o, const char *selector, std::initializer_list<double> values) {
    std::vector<t_atom> av;
    for (double v : values) {
        av.emplace_back();
        atom_setfloat(&av.back(), v);
    }
    object_method_typed(o, gensym(selector), t_atom_long(av.size()), av.data(), nullptr);
}
// Draws in two stages: the attributes tell the drawing where and how large to paint, then the
// messages build and fill a path. The size and relative_coords must be set before the rectangle,
// since its numbers are read in the relative frame they define.
void scriptedPaint(ScriptedBox *x, t_object *view) {
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->b.b_ob, view, &r);
    // The graphics context and the view belong to the current paint call, so both are handed over
    // again every time rather than kept from an earlier one.
    object_attr_setobj(x->drawing, gensym("jgraphics"), patcherview_get_jgraphics(view));
    object_attr_setobj(x->drawing, gensym("view"), view);
    // The cast drops any fraction of the box's size; the test's 60 by 40 box passes through as 60
    // and 40.
    t_atom_long size[2] = {t_atom_long(r.width), t_atom_long(r.height)};
    object_attr_setlong_array(x->drawing, gensym("size"), 2, size);
    object_attr_setlong(x->drawing, gensym("relative_coords"), 1);
    send(x->drawing, "set_source_rgb", {0, 0, 1});
    // These numbers cover the whole box only when it is three wide to two high, as 60 by 40 is. A
    // test that gives the box another shape needs another rectangle.
    send(x->drawing, "rectangle", {-1.5, 1, 3, 2});
    send(x->drawing, "fill", {});
}
// SetUp calls this for every test, so a class that is already registered is left alone.
void registerScriptedBox() {
    if (scriptedClass) return;
    t_class *c = class_new("vhtest_scripted", reinterpret_cast<method>(scriptedNew),
                           reinterpret_cast<method>(scriptedFree), int32_t(sizeof(ScriptedBox)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // ATOMTYPE_CANT gives the method an untyped C signature, so it receives the view as a plain
    // pointer instead of atoms.
    class_addmethod(c, reinterpret_cast<method>(scriptedPaint), "paint", ATOMTYPE_CANT, 0);
    // Registering in the "box" name space is what lets patcher text create the class through
    // "tesselclass".
    class_register(gensym("box"), c);
    scriptedClass = c;
}

// A client of a patcher's box-mouse news: it keeps what it heard.
struct BoxClient {
    // The object header is all a client needs, since what it hears goes into the shared list
    // below.
    t_object ob;
};
t_class *boxClientClass = nullptr;
// Shared by all clients and not emptied between tests, so a test clears it before its first
// pointer move. The box pointers are kept only for comparison.
std::vector<std::pair<std::string, t_object *>> boxClientHeard;
void boxClientEnter(BoxClient *, t_object *box, t_object *) { boxClientHeard.emplace_back("enter", box); }
void boxClientLeave(BoxClient *, t_object *box, t_object *) { boxClientHeard.emplace_back("leave", box); }
// Registers the class on first use and makes one client. The caller owns it and must take it off
// the patcher's listeners before freeing it.
t_object *newBoxClient() {
    if (!boxClientClass) {
        boxClientClass = class_new("vhtest_boxclient", nullptr, nullptr, int32_t(sizeof(BoxClient)), nullptr, 0);
        // The patcher's news arrives by method name, so these two names must match what it sends
        // to its box listeners.
        class_addmethod(boxClientClass, reinterpret_cast<method>(boxClientEnter), "boxmouseenter", ATOMTYPE_CANT, 0);
        class_addmethod(boxClientClass, reinterpret_cast<method>(boxClientLeave), "boxmouseleave", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), boxClientClass);
    }
    return static_cast<t_object *>(object_alloc(boxClientClass));
}

// Each test gets a fresh temporary folder on the search path, holding the patcher file that the
// embedded box loads by name.
class ViewHolder : public tessel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The base SetUp may skip the test, and a skip does not leave this function by itself, so
        // nothing more is prepared in that case.
        if (IsSkipped()) return;
        registerScriptedBox();
        ASSERT_TRUE(dir_.made());
        // The folder joins the search path before the file is written; the cache is told
        // afterwards, when there is something to find.
        ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, dir_.path().c_str(), 0), 0);
        // The folder's id is needed twice: to refresh the cache here and to take the folder off
        // the search path in TearDown.
        folder_ = tessel::files::pathTableAdd(dir_.path().string());
        // A pad at 20, 30 in a patcher of its own; the path cache learns of
        // the file as the search path is read again.
        dir_.write("padded.tesselpat",
                   tessel::test::patcherJson({tessel::test::padBoxJson("inner", 20, 30, 60, 40)}, {}, true));
        // Without a cache there is nothing to refresh, so a null one is passed over.
        if (t_pathcache_fast *cache = pathcache_fast_application()) pathcache_addfolder(cache, folder_);
    }
    // The base tears down first, while the folder is still on the search path, and only then is
    // the path removed.
    void TearDown() override {
        WindowTest::TearDown();
        path_removepath(folder_);
    }
    // Makes and shows a locked parent with the embedded box "bp" at 40, 50, sized 200 by 150. The
    // extra text is pasted in just before the closing brace, so it must begin with a comma, as in
    // ', "border": 1'. Answers null when the patcher cannot be made.
    t_object *shown(const char *extra = "") {
        const std::string bp = std::string("{\"id\": \"bp\", \"tesselclass\": \"bpatcher\", \"name\": "
                                           "\"padded.tesselpat\", \"patching_rect\": [40.0, 50.0, 200.0, 150.0]") +
                               extra + "}";
        t_object *p = make(tessel::test::patcherJson({bp}, {}, true));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        // Gives the window time to load and lay out the hosted view before a test looks at pixels
        // or components.
        tessel::test::runFor(80);
        return p;
    }
    // Paints the whole canvas into an image at scale 1, so one component pixel is one image pixel,
    // then converts the canvas point through the current zoom. Every call paints anew and so sees
    // the latest state. A point outside the image reads as transparent black, which matches none
    // of the expected colours.
    juce::Colour pixelAt(t_object *p, double x, double y) {
        PatcherComponent *canvas = tessel::test::canvasOf(p);
        const juce::Image image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        const juce::Point<int> at = canvas->zoom().canvasToComponent(*canvas, x, y);
        return image.getPixelAt(at.x, at.y);
    }
    // Saves the patcher into a dictionary made and freed here. The returned string is independent
    // of the patcher, so it can be compared after later changes.
    static std::string text(t_object *p) {
        t_dictionary *d = dictionary_new();
        jpatcher_appendtodictionary(p, d);
        std::string out = tessel::test::jsonOf(d);
        object_free(d);
        return out;
    }
    tessel::test::TempFolder dir_{"tessel-viewholder"};
    t_pathid folder_ = 0;
};

TEST_F(ViewHolder, TheHostedPatcherIsPaintedAndClickedInsideTheBox) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    BoxComponent *holder = tessel::test::boxComponentOf(p, "bp");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->hostsView());
    ASSERT_NE(holder->containedComponent(), nullptr) << "the hosted view's canvas";
    // The box is asked for its inner view by way of the parent's view, because one box can be
    // shown in several views.
    t_object *inner = jboxview_getforview(tessel::test::boxOf(p, "bp"), tessel::test::firstView(p));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(object_attr_getlong(inner, gensym("locked")), 1);
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "shown");
    // The pad sits at 40 + 20, 50 + 30 of the parent.
    EXPECT_EQ(pixelAt(p, 90, 100), juce::Colour::fromRGB(0, 128, 0)) << "the hosted pad at rest";

    // Two conversions: from the canvas to the holder's own pixels by the zoom, then from the
    // holder to the screen, which is where the simulated mouse works.
    const juce::Point<int> screen =
        holder->localPointToGlobal(holder->getZoom()->canvasToComponent(*holder, 90, 100));
    tessel::test::clickAt(*holder, screen, juce::ModifierKeys::leftButtonModifier);
    tessel::test::runFor(80);
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_FALSE(tessel::test::padCalls().empty()) << "the click reached the hosted pad";
    EXPECT_EQ(tessel::test::padCalls().front().selector, "mousedown");
    // The pad hears the point in its own coordinates: 90 - 40 - 20 = 30 across and 100 - 50 - 30 =
    // 20 down. The tolerance allows for rounding to whole pixels on the way.
    EXPECT_NEAR(tessel::test::padCalls().front().point.x, 30, 1.5);
    EXPECT_NEAR(tessel::test::padCalls().front().point.y, 20, 1.5);
}

TEST_F(ViewHolder, ThePointerEnteringAndLeavingTheHostedViewEntersAndLeavesItsBox) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    t_object *box = tessel::test::boxOf(p, "bp");
    BoxComponent *holder = tessel::test::boxComponentOf(p, "bp");
    ASSERT_TRUE(holder && holder->containedComponent());
    t_object *client = newBoxClient();
    jpatcher_addboxlistener(p, client);
    // Anything heard earlier, in this test or another, would upset the exact comparisons below.
    boxClientHeard.clear();
    auto screen = [&](double x, double y) {
        return holder->localPointToGlobal(holder->getZoom()->canvasToComponent(*holder, x, y));
    };
    // Canvas 200, 180 is 160, 130 in the hosted patcher: inside the box, but clear of the pad,
    // which ends at 80, 70.
    tessel::test::moveAt(*holder, screen(200, 180)); // the hosted background
    tessel::test::moveAt(*holder, screen(90, 100));  // the hosted pad
    tessel::test::moveAt(*holder, screen(210, 170)); // the background again
    const std::vector<std::pair<std::string, t_object *>> inside{{"enter", box}};
    EXPECT_EQ(boxClientHeard, inside) << "moving among the hosted view's parts is neither entering nor leaving";
    // The box ends at 240, 200, so this point is well outside it.
    tessel::test::moveAt(*holder, screen(400, 400)); // the parent's background
    const std::vector<std::pair<std::string, t_object *>> left{{"enter", box}, {"leave", box}};
    EXPECT_EQ(boxClientHeard, left);
    // The listener is removed before it is freed, so the patcher is not left with a pointer to a
    // dead object.
    jpatcher_removeboxlistener(p, client);
    object_free(client);
}

TEST_F(ViewHolder, TheOffsetMovesTheContents) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    t_object *box = tessel::test::boxOf(p, "bp");
    double offset[2] = {-15, -25};
    object_attr_setdouble_array(box, gensym("offset"), 2, offset);
    tessel::test::runFor(80);
    // The offset is added to the contents' position: the pad's centre moves from 90, 100 to 75,
    // 75.
    EXPECT_EQ(pixelAt(p, 90 - 15, 100 - 25), juce::Colour::fromRGB(0, 128, 0)) << "moved with the offset";
    EXPECT_NE(pixelAt(p, 90 + 40, 100 + 15), juce::Colour::fromRGB(0, 128, 0)) << "no longer there";
}

TEST_F(ViewHolder, AShownParentSavesAndReopensUnchangedAndReloadsKeepTheView) {
    t_object *p = shown(", \"border\": 1");
    ASSERT_NE(p, nullptr);
    // Taken before the reload, so the copy made from it further down starts from the parent as
    // first shown.
    const std::string saved = text(p);
    t_object *box = tessel::test::boxOf(p, "bp");
    object_method(box, gensym("pupdate"));
    tessel::test::runFor(80);
    // The holder is looked up after the reload, so the checks concern the component that is in
    // place now.
    BoxComponent *holder = tessel::test::boxComponentOf(p, "bp");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->containedComponent(), nullptr) << "the reloaded patcher is shown";
    EXPECT_EQ(pixelAt(p, 90, 100), juce::Colour::fromRGB(0, 128, 0));

    t_object *again = make(saved);
    ASSERT_NE(again, nullptr);
    object_method(again, gensym("vis"));
    tessel::test::runFor(80);
    // A comparison of whole strings, so a changed key order or number format fails as surely as a
    // changed value.
    EXPECT_EQ(text(again), saved);
    EXPECT_EQ(pixelAt(again, 90, 100), juce::Colour::fromRGB(0, 128, 0));
}

TEST_F(ViewHolder, APatcherWithAnEmbeddedPatcherAndADrawingBoxPaintsSavesAndReopensUnchanged) {
    const std::string bp = "{\"id\": \"bp\", \"tesselclass\": \"bpatcher\", \"name\": \"padded.tesselpat\", "
                           "\"patching_rect\": [40.0, 50.0, 200.0, 150.0]}";
    const std::string tester = "{\"id\": \"draw\", \"tesselclass\": \"jgraphics_tester\", \"patching_rect\": "
                               "[260.0, 50.0, 100.0, 100.0]}";
    const std::string scripted = "{\"id\": \"mg\", \"tesselclass\": \"vhtest_scripted\", \"patching_rect\": "
                                 "[260.0, 160.0, 60.0, 40.0]}";
    t_object *p = make(tessel::test::patcherJson({bp, tester, scripted}, {}, true));
    ASSERT_NE(p, nullptr);
    t_object *draw = tessel::test::boxOf(p, "draw");
    ASSERT_NE(draw, nullptr);
    // A solid red pattern under the test drawing of a stroked square.
    t_atom red[4];
    atom_setfloat(red, 1);
    atom_setfloat(red + 1, 0);
    atom_setfloat(red + 2, 0);
    atom_setfloat(red + 3, 1);
    // Sent before the patcher is shown, so the first paint already has the pattern. The four atoms
    // are red, green, blue and alpha.
    object_method_typed(draw, gensym("setpattern"), 4, red, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(100);
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "painted");
    EXPECT_EQ(pixelAt(p, 90, 100), juce::Colour::fromRGB(0, 128, 0)) << "the hosted pad";
    EXPECT_EQ(pixelAt(p, 300, 120), juce::Colour::fromRGB(255, 0, 0)) << "the drawing box's pattern";
    // The scripted drawing's rectangle spans the box: 60 by 40 is 3 by 2 in
    // its relative frame, from -1.5 to 1.5 across and 1 down to -1.
    for (auto [x, y] : {std::pair{262.0, 162.0}, std::pair{290.0, 180.0}, std::pair{318.0, 198.0}})
        EXPECT_EQ(pixelAt(p, x, y), juce::Colour::fromRGB(0, 0, 255)) << "the scripted drawing at " << x << ", " << y;

    const std::string saved = text(p);
    t_object *again = make(saved);
    ASSERT_NE(again, nullptr);
    object_method(again, gensym("vis"));
    tessel::test::runFor(100);
    EXPECT_EQ(text(again), saved);
    // The red pattern was sent by message to the first patcher only, so on the reopened one just
    // the pad and the scripted drawing are looked at.
    EXPECT_EQ(pixelAt(again, 90, 100), juce::Colour::fromRGB(0, 128, 0));
    EXPECT_EQ(pixelAt(again, 290, 180), juce::Colour::fromRGB(0, 0, 255));
}

TEST_F(ViewHolder, CtrlShiftDragsScrollTheContentsInALockedViewOnlyWhenAllowed) {
    using Mouse = void *(*)(t_object *, t_object *, t_pt, long);
    struct Case {
        // Bit 1 is Ctrl and bit 2 is Shift, as the cases show.
        long modifiers;
        bool lockedScroll;
        double dx, dy; // the offset the drag leaves
    } const cases[] = {
        {2, true, 0, 0},       // Shift alone does not scroll
        {1 | 2, false, 0, 0},  // a locked view needs "lockeddragscroll"
        {1 | 2, true, 12, -7}, // Ctrl and Shift scroll by the drag
    };
    // Every case makes its own patcher, so each drag starts from an untouched offset and none
    // builds on the one before.
    for (const Case &c : cases) {
        t_object *p = shown(c.lockedScroll ? ", \"lockeddragscroll\": 1" : "");
        ASSERT_NE(p, nullptr);
        t_object *box = tessel::test::boxOf(p, "bp");
        t_object *view = tessel::test::firstView(p);
        // The methods are looked up and called directly because they take a t_pt by value, which
        // does not fit the pointer-sized arguments of object_method.
        auto down = reinterpret_cast<Mouse>(zgetfn(box, gensym("mousedown")));
        auto drag = reinterpret_cast<Mouse>(zgetfn(box, gensym("mousedrag")));
        auto up = reinterpret_cast<Mouse>(zgetfn(box, gensym("mouseup")));
        ASSERT_TRUE(down && drag && up);
        down(box, view, t_pt{50, 50}, c.modifiers);
        // The drag runs from 50, 50 to 62, 43, which is 12 across and -7 down: the offset expected
        // when scrolling is allowed.
        drag(box, view, t_pt{62, 43}, c.modifiers);
        up(box, view, t_pt{62, 43}, c.modifiers);
        // The starting 99s cannot be mistaken for an answer: if the attribute were not read, the
        // cases expecting 0, 0 would fail instead of passing by accident.
        double offset[2] = {99, 99};
        object_attr_getdouble_array(box, gensym("offset"), 2, offset);
        EXPECT_EQ(offset[0], c.dx) << c.modifiers << " " << c.lockedScroll;
        EXPECT_EQ(offset[1], c.dy) << c.modifiers << " " << c.lockedScroll;
    }
}

} // namespace
