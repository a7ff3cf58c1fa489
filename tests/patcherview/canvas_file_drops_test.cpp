// Files dragged in from the system, through the window peer's own drop
// entry (as the system's drag-and-drop protocol reaches it): a patcher
// file dropped on the canvas becomes an object box at the drop point,
// named by its full path, or by its bare name when its folder is on the
// search path; a box that takes no files lets the drop through to the
// canvas. The canvas's own file-drop calls, given the toolkit's file list,
// make an abstraction holding the dropped patcher's boxes, selected and
// undoable as one step. A box takes a drag of one of its attribute names as
// an attribute box connected to it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "editing/drag_service.h"
#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;
using SourceDetails = juce::DragAndDropTarget::SourceDetails;

// What a drag source inside the program puts in the drag.
struct NamedItem {
    // The object header has to stay the first member: object_alloc's result is cast straight to
    // NamedItem, and the item is later freed through &item->ob.
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
};

// Answers through out; the return value is always null, so a caller must read the name from out. A
// null out is skipped.
void *namedItemGetname(NamedItem *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

// The class is built and registered inside the static's initializer, so this happens once, on the
// first call, and later calls hand back the same class. Its size is that of the whole struct,
// which makes room for the two symbols behind the header.
t_class *namedItemClass() {
    static t_class *c = [] {
        t_class *k = class_new("pvtest_nameditem", nullptr, nullptr, int32_t(sizeof(NamedItem)), nullptr, 0);
        // The attribute reads the symbol at the member's offset, so assigning item->dragrole is
        // all a test does to set it.
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(NamedItem, dragrole))));
        class_addmethod(k, reinterpret_cast<method>(namedItemGetname), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// An entry of the box's saved form, its atoms as text.
std::string entryOf(t_object *box, const char *key) {
    // Text for an entry the box doesn't have is "", the same as for an empty one.
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("appendtodictionary"), d);
    // The saved form may sit one level down, under "box"; without that entry the outer dictionary
    // is read itself. The inner one is reached through d, so d is freed only once the text has
    // been built.
    t_dictionary *form = d;
    t_object *inner = nullptr;
    if (dictionary_getdictionary(d, gensym("box"), &inner) == KERNEL_ERR_NONE && inner)
        form = reinterpret_cast<t_dictionary *>(inner);
    std::string out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(form, gensym(key), &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) {
            if (i) out += " ";
            // Only symbols give their text. An entry of the symbol t and the number 3 would read
            // "t ?".
            out += atom_gettype(av + i) == ATOMTYPE_SYM ? atom_getsym(av + i)->s_name : "?";
        }
    object_free(d);
    return out;
}

// Gives each test a temporary folder of its own to drop files from. drop() works on canvas_ and
// madeBoxes() on patcher_, so both must have been set, by show() or by the test, before either is
// called.
class CanvasFileDrops : public tessel::test::WindowTest {
protected:
    void SetUp() override {
        tessel::test::WindowTest::SetUp();
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run.
        folder_ = juce::File::createTempFile("drops");
        ASSERT_TRUE(folder_.createDirectory());
    }
    void TearDown() override {
        // The search path belongs to the program, not to a patcher, so the folder would stay on it
        // for later tests. The flag is set only after the path was added.
        if (onSearchPath_) searchpath_removebyname(folder_.getFullPathName().toRawUTF8());
        tessel::test::WindowTest::TearDown();
        folder_.deleteRecursively();
    }
    // The one pad covers x 200 to 260 and y 150 to 190 of an unlocked patcher. A second call
    // points patcher_ and canvas_ at the new patcher. Null means that there is no patcher or no
    // canvas.
    PatcherComponent *show() {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 200, 150, 60, 40)}, {}, false));
        if (!p) return nullptr;
        patcher_ = p;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(p);
        return canvas_;
    }
    // Writes a file holding an empty dictionary and gives its full path. A name used again
    // overwrites the earlier file, as happens in the table of cases below.
    std::string file(const char *name) {
        juce::File f = folder_.getChildFile(name);
        f.replaceWithText("{}");
        return f.getFullPathName().toStdString();
    }
    // The files dragged over the canvas point and let go there.
    void drop(const std::vector<std::string> &paths, double x, double y) {
        juce::ComponentPeer *peer = canvas_->getPeer();
        // Google Test allows a fatal assertion only in a function returning void. It ends drop(),
        // not the test that called it.
        ASSERT_NE(peer, nullptr);
        juce::ComponentPeer::DragInfo info;
        for (const std::string &p : paths) info.files.add(juce::String::fromUTF8(p.c_str()));
        // The peer wants a point in its own window, so the canvas point goes through the zoom to
        // the world component, from there to the screen, and on the next line back into the
        // window. Rounding to whole pixels there is one reason why the tests allow 1.0 of
        // difference.
        const juce::Point<int> screen = canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
        info.position = peer->globalToLocal(screen.toFloat()).roundToInt();
        peer->handleDragMove(info);
        peer->handleDragDrop(info);
        // JUCE delivers a peer's drop in an asynchronous message, so the message loop must run
        // before the new box can be looked for.
        tessel::test::runFor(30);
    }
    // Every box but the pad counts as made, in the order of the patcher's list.
    std::vector<t_object *> madeBoxes() {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
            if (b != tessel::test::boxOf(patcher_, "pad")) out.push_back(b);
        return out;
    }

    juce::File folder_;
    bool onSearchPath_ = false;
    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CanvasFileDrops, DroppedFilesBecomeTheBoxTheirKindMakesAtTheDropPoint) {
    // The search path case must come last. All cases share one folder, which stays on the path
    // until TearDown, so a case after it would no longer get the full path.
    const struct {
        std::vector<const char *> names;
        bool onSearchPath;
        double x, y;
        // Compared with the whole text, not just its start, and only when namedByPath is false.
        const char *textStart;       // of the new box
        bool namedByPath;            // the text names the files by their full paths
    } cases[] = {
        {{"tune.tesselpat"}, false, 60, 60, "", true},
        {{"tune.tesselpat"}, false, 210, 160, "", true}, // on a box that takes no files
        {{"tune.tesselpat"}, true, 60, 60, "tune.tesselpat", false},
    };
    for (const auto &k : cases) {
        // A fresh patcher for each case, so madeBoxes() doesn't count the box of the case before.
        ASSERT_NE(show(), nullptr);
        if (k.onSearchPath && !onSearchPath_) {
            ASSERT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym(folder_.getFullPathName().toRawUTF8()), 0), 0);
            onSearchPath_ = true;
        }
        std::vector<std::string> paths;
        for (const char *n : k.names) paths.push_back(file(n));
        drop(paths, k.x, k.y);
        const std::vector<t_object *> made = madeBoxes();
        ASSERT_EQ(made.size(), 1u) << k.textStart;
        const std::string text = entryOf(made.front(), "text");
        if (k.namedByPath) EXPECT_EQ(text, paths.front());
        else EXPECT_EQ(text, k.textStart);
        t_rect r{};
        jbox_get_patching_rect(made.front(), &r);
        EXPECT_NEAR(r.x, k.x, 1.0);
        EXPECT_NEAR(r.y, k.y, 1.0);
        // The drop leaves its drag as the current one, with an item for each file.
        EXPECT_EQ(tessel::editing::currentDrag()->items.size(), k.names.size());
        tessel::test::saveSnapshot(*canvas_, k.onSearchPath ? "bare_name" : "full_path");
    }
}

TEST_F(CanvasFileDrops, TheCanvasMakesADroppedPatcherFileAnAbstractionOfItsBoxes) {
    ASSERT_NE(show(), nullptr);
    const juce::File f = folder_.getChildFile("inner.tesselpat");
    // Unlike the files from file(), this one holds a real box, which the test looks for inside the
    // new abstraction.
    ASSERT_TRUE(f.replaceWithText(
        tessel::test::patcherJson({tessel::test::padBoxJson("inside", 10, 10, 20, 20)}, {}, false)));
    const juce::StringArray files(f.getFullPathName());
    // The file-drop calls take a point local to the canvas component; a null source for
    // getLocalPoint means the point given is on the screen.
    const juce::Point<int> at = canvas_->getLocalPoint(
        nullptr, canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(60, 70)));
    auto history = [&] { return tessel::editing::undoSteps(jpatcher_get_controller(patcher_)); };
    // Counted before the drop, so steps already in the history don't matter.
    const size_t before = history().size();
    ASSERT_TRUE(canvas_->isInterestedInFileDrag(files));
    // Enter, move and drop come in the order in which the toolkit would send them.
    canvas_->fileDragEnter(files, at.x, at.y);
    canvas_->fileDragMove(files, at.x, at.y);
    canvas_->filesDropped(files, at.x, at.y);
    tessel::test::runFor(30);
    const std::vector<t_object *> made = madeBoxes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(entryOf(made.front(), "text"), f.getFullPathName().toStdString());
    t_rect r{};
    jbox_get_patching_rect(made.front(), &r);
    EXPECT_NEAR(r.x, 60, 1.0);
    EXPECT_NEAR(r.y, 70, 1.0);
    t_object *inner = jbox_get_object(made.front());
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(object_classname(inner), gensym("jpatcher")) << "the file opened as the box's patcher";
    EXPECT_NE(tessel::test::boxOf(inner, "inside"), nullptr) << "holding the file's boxes";
    EXPECT_TRUE(canvas_->boxSelection.isSelected(canvas_->getBoxComponent(made.front())));
    EXPECT_EQ(history().size(), before + 1) << "the drop is one step";
}

TEST_F(CanvasFileDrops, ABoxTakesADragOfItsAttributeNameAsAConnectedAttributeBox) {
    t_object *p = make(tessel::test::patcherJson(
        {"{\"id\": \"t\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [100.0, 120.0, 60.0, "
         "22.0], \"numinlets\": 1, \"numoutlets\": 1}"},
        {}, false));
    ASSERT_NE(p, nullptr);
    patcher_ = p;
    object_method(p, gensym("vis"));
    tessel::test::runFor(30);
    canvas_ = tessel::test::canvasOf(p);
    t_object *target = tessel::test::boxOf(p, "t");
    BoxComponent *box = canvas_->getBoxComponent(target);
    ASSERT_NE(box, nullptr);
    auto *item = static_cast<NamedItem *>(object_alloc(namedItemClass()));
    item->dragrole = gensym("attribute");
    item->name = gensym("patching_rect");
    // newDrag() starts an empty drag and makes it the current one. The box finds the item there,
    // as the SourceDetails below carry only a string, no source component and a point within the
    // box.
    tessel::editing::newDrag().items.push_back(&item->ob);
    const SourceDetails at(juce::String(tessel::editing::dragToString()), nullptr, {10, 10});
    EXPECT_TRUE(box->isInterestedInDragSource(at)) << "the box offers the connected message box";
    auto history = [&] { return tessel::editing::undoSteps(jpatcher_get_controller(p)); };
    const size_t before = history().size();
    box->itemDragEnter(at);
    box->itemDropped(at);
    tessel::test::runFor(30);
    t_object *made = nullptr;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (b != target) made = b;
    ASSERT_NE(made, nullptr);
    // rfind from position 0 finds "attrui" only at the very start, so this is a test of the
    // prefix; the rest of the text is left open.
    EXPECT_EQ(entryOf(made, "text").rfind("attrui", 0), 0u) << entryOf(made, "text");
    EXPECT_NE(jpatcher_findline(p, made, 0, target, 0), nullptr) << "connected to the box it was dropped on";
    ASSERT_EQ(history().size(), before + 1) << "the box, its attribute and its cord are one step";
    EXPECT_EQ(history().back().name, "insertobject");
    EXPECT_GE(history().back().changes, 2);
    // The drag holds a bare pointer to the item, so a new empty drag takes its place before the
    // item is freed.
    tessel::editing::newDrag();
    object_free(&item->ob);
}

} // namespace
