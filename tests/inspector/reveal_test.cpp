// From an object to its patcher's view: found without opening anything, or
// opened; a patcher shown only inside a "bpatcher" box opened in a view of
// its own; boxes highlighted there; the inspector asked for the boxes of
// the objects; and the application's "tinge" and "showtinge" of boxes named
// in a patcher opened under a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/named_patchers.h"
#include "console_support.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::test::patcherFromJson;

// Builds small patchers from JSON text and checks how code outside a patcher gets to its view,
// with and without leave to open one. The text helpers compose boxes into a patcher, the lookup
// helpers go from an id to an object or from a view to its window or canvas, and the tests compare
// the view they get with the patcher's first view. Where the request itself matters, a recording
// object stands in for the view and is handed over through the patcher's association. The order of
// steps counts, because a view opened by one call is found by the calls after it.
std::string boxJson(const char *id, const char *text, double y) {
    return std::string("{\"box\": {\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [40.0, " + std::to_string(y) + ", 60.0, 22.0], \"numinlets\": 1, "
           "\"numoutlets\": 2, \"varname\": \"" + id + "\"}}";
}

// The bpatcher test cuts the wrapper off this text by character count, so a change to the opening
// {"patcher": or to the closing brace has to be matched there.
std::string patcherText(const std::string &boxes) {
    return "{\"patcher\": {\"rect\": [50.0, 50.0, 400.0, 300.0], \"boxes\": [" + boxes + "], \"lines\": []}}";
}

// Goes from the id to the box and from the box to the object inside it; the tests need the object
// because the inspector calls take objects, not boxes.
t_object *innerObject(t_object *patcher, const char *id) { return jbox_get_object(jpatcher_getboxbyid(patcher, gensym(id))); }

// The view's window object; a view without one answers itself.
t_object *windowOf(t_object *view) {
    // Starts as null, so a view that leaves the variable alone also counts as having no window.
    t_object *wind = nullptr;
    object_method(view, gensym("getwind"), &wind);
    return wind == view ? nullptr : wind;
}

TEST(Reveal, AnObjectsViewIsFoundWithoutOpeningAndOpenedOnRequest) {
    t_object *p = patcherFromJson(patcherText(boxJson("t", "t b", 40)));
    ASSERT_NE(p, nullptr);
    t_object *box = jpatcher_getboxbyid(p, gensym("t"));
    t_object *object = jbox_get_object(box);
    EXPECT_EQ(object_reveal(nullptr, 1), nullptr);
    // Has to come before the opening call: once a view exists, the same call with 0 returns that
    // view, as the later check shows.
    EXPECT_EQ(object_reveal(object, 0), nullptr) << "no view, and none is opened";
    EXPECT_EQ(jpatcher_get_firstview(p), nullptr);
    t_object *view = object_reveal(object, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, jpatcher_get_firstview(p));
    EXPECT_EQ(object_reveal(object, 0), view);
    EXPECT_EQ(object_reveal(box, 0), view) << "a box is found through the object in it";
    auto *stray = tessel::test::newPoster();
    EXPECT_EQ(object_reveal(&stray->ob, 1), nullptr) << "an object in no patcher";
    object_free(stray);
    object_free(p);
}

TEST(Reveal, APatcherShownOnlyInsideABpatcherGetsAViewWithAWindowOfItsOwn) {
    const std::string embedded = patcherText(boxJson("inner", "t b", 20));
    // The bpatcher wants the bare patcher dictionary as its value. The wrapper {"patcher": takes
    // 12 characters with its space, and one closing brace ends it, so starting at 12 and keeping
    // size minus 13 characters leaves just the inner braces and their content. The "}}" added
    // afterwards closes the box and its own wrapper.
    const std::string bp = "{\"box\": {\"id\": \"bp\", \"tesselclass\": \"bpatcher\", \"embed\": 1, "
                           "\"patching_rect\": [20.0, 20.0, 200.0, 120.0], \"patcher\": " +
                           embedded.substr(12, embedded.size() - 13) + "}}";
    t_object *outer = patcherFromJson(patcherText(bp));
    ASSERT_NE(outer, nullptr);
    // The outer patcher is shown first, since the checks below count on the bpatcher box already
    // holding a view of its inner patcher.
    object_method(outer, gensym("vis"));
    t_object *inner = jbox_get_object(jpatcher_getboxbyid(outer, gensym("bp")));
    ASSERT_NE(inner, nullptr);
    t_object *held = jpatcher_get_firstview(inner);
    ASSERT_NE(held, nullptr) << "the box shows its patcher";
    // The embedded view has no window, which is what separates it from the one opened later;
    // without this check the later comparison could pass for the wrong reason.
    ASSERT_EQ(windowOf(held), nullptr);
    t_object *object = innerObject(inner, "inner");
    EXPECT_EQ(object_reveal(object, 0), held) << "without opening, the box's own view";
    t_object *opened = object_reveal(object, 1);
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, held);
    EXPECT_NE(windowOf(opened), nullptr);
    EXPECT_EQ(object_reveal(object, 1), opened) << "the window once made is found again";
    object_free(outer);
}

// What a view answers to the inspector's request, and the opening an
// association does in its place.
struct Recorder {
    t_object ob;
    // Held by pointer because object_alloc hands out raw memory for the class size and runs no C++
    // constructor; a vector stored by value would never be constructed.
    std::vector<t_atom> *inspected;
    long inspectorCalls;
    t_object *answer; // openassoc's answer
};

t_class *recorderClass() {
    // A static local, so the class is created and registered once however many recorders are made.
    static t_class *c = [] {
        t_class *k = class_new("reveal_test_recorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0, 0);
        // The plus sign turns the captureless lambda into a plain function pointer, which the cast
        // to method needs.
        class_addmethod(k,
                        reinterpret_cast<method>(+[](Recorder *x, t_symbol *, t_atom_long ac, t_atom *av) -> void * {
                            ++x->inspectorCalls;
                            // Replaces the earlier atoms instead of adding to them, so a request
                            // with no arguments leaves the vector empty and the size speaks for
                            // the last call alone.
                            x->inspected->assign(av, av + ac);
                            return nullptr;
                        }),
                        "inspector", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(+[](Recorder *x, t_object *) -> void * { return x->answer; }),
                        "openassoc", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Recorder *newRecorder() {
    auto *r = static_cast<Recorder *>(object_alloc(recorderClass()));
    r->inspected = new std::vector<t_atom>;
    return r;
}

// The class is registered without a free function, so the vector has to be deleted here, before
// the object that holds its pointer goes.
void freeRecorder(Recorder *r) {
    delete r->inspected;
    object_free(r);
}

TEST(Reveal, TheInspectorIsAskedForTheBoxesOfTheObjectsThatHaveOne) {
    t_object *p = patcherFromJson(patcherText(boxJson("t", "t b", 40)));
    ASSERT_NE(p, nullptr);
    Recorder *view = newRecorder(), *assoc = newRecorder();
    assoc->answer = &view->ob;
    // From here the patcher asks assoc to open it, and assoc answers with the recording view, so
    // the request arrives there and no real view is involved.
    object_method(p, gensym("setassoc"), assoc);
    t_object *object = innerObject(p, "t");
    auto *loose = tessel::test::newPoster();
    object_obex_store(loose, gensym("#P"), p); // in the patcher, without a box
    t_object *objects[] = {object, &loose->ob};
    object_inspect(2, objects);
    ASSERT_EQ(view->inspectorCalls, 1);
    // Two objects went in and one atom came out: the poster without a box is left out of the list,
    // and does not appear as an empty entry.
    ASSERT_EQ(view->inspected->size(), 1u);
    EXPECT_EQ(atom_getobj(view->inspected->data()), jpatcher_getboxbyid(p, gensym("t")));
    t_object *boxless[] = {&loose->ob};
    object_inspect(1, boxless);
    EXPECT_EQ(view->inspectorCalls, 2);
    EXPECT_TRUE(view->inspected->empty()) << "no box: \"inspector\" with no arguments";
    // Takes the association away while both recorders still live, so the patcher holds no pointer
    // to them when it is freed.
    object_method(p, gensym("setassoc"), nullptr);
    object_free(loose);
    object_free(p);
    freeRecorder(view);
    freeRecorder(assoc);
}

// Gives null when the object is not a patcher view, so a test can assert on the result before it
// reads a count.
tessel::patcherview::PatcherComponent *canvasOf(t_object *view) {
    auto *v = tessel::patcherview::asView(view);
    return v ? v->component : nullptr;
}

TEST(Reveal, ShowingObjectsHighlightsTheirBoxesInTheViewThatOpens) {
    t_object *p = patcherFromJson(patcherText(boxJson("a", "t b", 40) + ", " + boxJson("b", "t b", 120)));
    ASSERT_NE(p, nullptr);
    t_object *objects[] = {innerObject(p, "a"), innerObject(p, "b")};
    // Runs while no view exists; after object_show the check for a null first view would mean
    // nothing.
    tessel::inspector::object_show_invisible(2, objects);
    EXPECT_EQ(jpatcher_get_firstview(p), nullptr) << "nothing is opened to mark in it";
    object_show(2, objects, nullptr);
    auto *canvas = canvasOf(jpatcher_get_firstview(p));
    ASSERT_NE(canvas, nullptr);
    // Two boxes are marked by one call and the count is 1, so it counts requests to mark and not
    // boxes.
    EXPECT_EQ(canvas->tingeCount(), 1u);
    object_free(p);
}

class NamedPatcherTinge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.made());
        folder_.write("tinged.tesselpat", patcherText(boxJson("named", "t b", 40)));
        t_pathentry e;
        // The application's message names a folder by path id, so the temporary folder is turned
        // into one here for the tests to send.
        ASSERT_EQ(pathentry_fromfolder(&e, folder_.path().string().c_str()), 0);
        path_ = path_id_ensure(&e);
    }
    // Goes through the object bound to the symbol "tessel", the same route a message from a
    // patcher takes. The atoms are taken by value because typedmess wants a pointer it may write
    // through.
    void send(const char *selector, std::vector<t_atom> atoms) {
        typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym(selector), int16_t(atoms.size()),
                  atoms.data());
    }
    static t_atom sym(const char *s) {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    tessel::test::TempFolder folder_{"reveal_tinge"};
    t_pathid path_ = 0;
};

TEST_F(NamedPatcherTinge, ShowtingeOpensTheViewToMarkAndTingeMarksOnlyInAnOpenOne) {
    t_atom where;
    atom_setlong(&where, path_);
    send("openfilefront", {sym("tinge_test"), sym("tinged.tesselpat"), where});
    t_object *p = tessel::app::openFrontPatcher(gensym("tinge_test"));
    // The views are closed next, but the patcher itself stays open under its name, which gives
    // "tinge" a patcher to find and no view to mark in.
    ASSERT_NE(p, nullptr);
    while (t_object *v = jpatcher_get_firstview(p)) object_free(v);
    send("tinge", {sym("tinge_test"), sym("named")});
    EXPECT_EQ(jpatcher_get_firstview(p), nullptr) << "nothing opened";
    send("showtinge", {sym("tinge_test"), sym("named")});
    // The pointer is kept for the second "tinge" below; it stays good because no view is freed in
    // between.
    auto *canvas = canvasOf(jpatcher_get_firstview(p));
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tingeCount(), 1u);
    send("tinge", {sym("tinge_test"), sym("named")});
    EXPECT_EQ(canvas->tingeCount(), 2u) << "marked again in the open view";
    object_free(p);
}

} // namespace
