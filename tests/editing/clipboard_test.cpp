// Copy, cut, paste and duplicate through the clipboard's text: what the
// clipboard says it holds for each kind of text, and the places pasted
// boxes land at, each paste one step of the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/clipboard.h"
#include "tessel/editing/controller.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

void putText(const std::string &text) { clipboard_settext(text.c_str(), t_atom_long(text.size())); }

std::string clipboardText() {
    t_handle h = sysmem_newhandle(0);
    clipboard_getpatcherdata(nullptr, h);
    std::string text = *h ? *h : "";
    sysmem_freehandle(h);
    return text;
}

// The answer of a plain message of a fresh clipboard object.
t_atom_long clipboardSays(const char *selector, t_atom_long argument = 0) {
    t_object *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
    EXPECT_NE(c, nullptr);
    if (!c) return -99;
    const auto answer = t_atom_long(reinterpret_cast<intptr_t>(object_method(c, gensym(selector), argument)));
    object_free(c);
    return answer;
}

class Clipboard : public EditingTest {
protected:
    // Every box's top-left corner, in the patcher's order.
    std::vector<std::pair<double, double>> corners(t_object *p) {
        std::vector<std::pair<double, double>> out;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            out.emplace_back(r.x, r.y);
        }
        return out;
    }
    int boxCount(t_object *p) { return int(corners(p).size()); }
    bool hasBoxAt(t_object *p, double x, double y) {
        const auto all = corners(p);
        return std::find(all.begin(), all.end(), std::make_pair(x, y)) != all.end();
    }
    std::vector<t_atom> boxAtoms(t_object *p, std::vector<const char *> ids) {
        std::vector<t_atom> out;
        for (const char *id : ids) {
            t_atom a;
            atom_setobj(&a, box(p, id));
            out.push_back(a);
        }
        return out;
    }
    // A paste with the canvas's flags.
    t_max_err paste(t_object *p) {
        return call(p, "paste", atomsOf(std::to_string(NEWOBJECTS_BRINGTOFRONT | NEWOBJECTS_SCROLL | NEWOBJECTS_SELECT |
                                                       NEWOBJECTS_KEEPVISIBLE)));
    }
};

// The kinds of data each text is, and the boxes a paste of it would make.
TEST_F(Clipboard, TellsTheKindOfDataAndTheBoxCountOfEachText) {
    const std::string box = "{\"box\": {\"id\": \"obj-1\", \"text\": \"t b\", \"patching_rect\": [1, 2, 3, 4]}}";
    std::string five;
    for (int i = 0; i < 5; ++i) five += (i ? ", " : "") + box;
    struct Case {
        std::string text;
        t_atom_long types, count;
    } cases[] = {
        {"", 1, 0},
        {"just words", 1, 0},
        {"{\"boxes\": [" + box + "], \"lines\": []}", 5, 1},
        {"\n\t{\"boxes\": [" + five + "], \"lines\": []}", 5, 2},
        {"{\"boxes\": [], \"lines\": []}", 5, 0},
        {"  #P newex 10 10 40 196617 t b;", 3, 1},
        {"#N vpatcher 10 10 200 200;\r#P newex 1 1 40 9 t b;\r#P newex 1 1 40 9 t b;\r#P pop;", 3, 2},
        {"#P window setfont \"Sans Serif\" 9.;\r#P connect 0 0 1 0;\r#P newex 1 1 40 9 t b;", 3, 1},
        {"tessel v2;\r#P window clipboard copycount 7;", 3, 2},
        {"tessel v2;\r#P window clipboard copycount 1;", 3, 1},
        {"{\"attributes\": {\"bgcolor\": [0, 0, 0, 1]}}", 17, 0},
        {"\xC2\xA0#P newex", 1, 0},
    };
    for (const Case &c : cases) {
        putText(c.text);
        EXPECT_EQ(clipboardSays("datatypes"), c.types) << c.text;
        EXPECT_EQ(clipboardSays("objectcount"), c.count) << c.text;
    }
    putText("{\"attributes\": {}}");
    EXPECT_EQ(clipboardSays("hasdatatype", CLIPBOARD_DATATYPE_ATTRIBUTES), 1);
    EXPECT_EQ(clipboardSays("hasdatatype", CLIPBOARD_DATATYPE_PATCHER | CLIPBOARD_DATATYPE_OLDPATCHER), 0);
}

// The older form's copied text, and its wrapping into a whole patcher.
TEST_F(Clipboard, ReadsTheOlderFormsCopyTextAndWrapsItsRecords) {
    t_object *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("clipboard")));
    ASSERT_NE(c, nullptr);
    t_handle h = sysmem_newhandle(0);
    putText("tessel v2;\r#P window clipboard copytext \"two words\" #E;");
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("getcopytext"), h)), 0);
    EXPECT_STREQ(*h, "two words");
    putText("tessel v2;\r#P window clipboard copycount 1;");
    EXPECT_NE(reinterpret_cast<intptr_t>(object_method(c, gensym("getcopytext"), h)), 0) << "no copytext record";

    putText("#P newex 10 20 40 196617 t b;");
    t_binbuf *b = binbuf_new();
    int16_t flag = 1;
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("tobinbuf"), b, &flag)), 0);
    EXPECT_EQ(flag, 0) << "the text had no header";
    t_atom_long length = 0;
    binbuf_totext(b, h, &length);
    const std::string text(*h, size_t(length));
    EXPECT_NE(text.find("tessel v2"), std::string::npos) << text;
    EXPECT_NE(text.find("vpatcher 100 100 700 500"), std::string::npos) << text;
    EXPECT_NE(text.find("newex 10 20 40 196617 t b"), std::string::npos) << text;
    EXPECT_NE(text.find("pop"), std::string::npos) << text;
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("getimage"), h)), -1) << "no images";
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("setdata"), t_atom_long(1),
                                                       t_atom_long(CLIPBOARD_DATATYPE_IMAGE), "x")),
              -1);
    EXPECT_EQ(clipboardText(), "#P newex 10 20 40 196617 t b;") << "an image put on it changes nothing";
    object_free(b);
    sysmem_freehandle(h);
    object_free(c);
}

// Copy, then three pastes: 15, 30 and 45 units away, each copy with the
// cord between its first two boxes; one undo takes only the third copy.
TEST_F(Clipboard, EachPasteLandsFifteenFurtherAndIsOneStep) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100), objectBox("b", "t b", 100, 160),
                                    objectBox("c", "t b", 200, 100)},
                                   {cordBetween("a", 0, "b", 0)}));
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    EXPECT_EQ(call(p, "copy", boxAtoms(p, {"a", "b", "c"})), KERNEL_ERR_NONE);
    EXPECT_EQ(clipboardSays("datatypes"), 5);
    EXPECT_EQ(clipboardSays("objectcount"), 2);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(paste(p), KERNEL_ERR_NONE);
        EXPECT_EQ(boxCount(p), 3 + 3 * n);
        EXPECT_EQ(cordCount(p), 1 + n) << "the cord between the first two comes along";
        for (auto [x, y] : {std::pair{100, 100}, {100, 160}, {200, 100}})
            EXPECT_TRUE(hasBoxAt(p, x + 15 * n, y + 15 * n)) << "paste " << n << " of the box at " << x << ", " << y;
    }
    t_atom_long selected = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(view, gensym("selectedboxes"), &selected, &av);
    sysmem_freeptr(av);
    EXPECT_EQ(selected, 3) << "the last paste's boxes are selected";
    undo(p);
    EXPECT_EQ(boxCount(p), 9);
    EXPECT_EQ(cordCount(p), 3);
    EXPECT_FALSE(hasBoxAt(p, 145, 145));
    EXPECT_TRUE(hasBoxAt(p, 130, 130)) << "the second copy stays";
    redo(p);
    EXPECT_TRUE(hasBoxAt(p, 145, 145));
    EXPECT_EQ(cordCount(p), 4);
}

// Cut and paste puts the boxes back where they were; the next paste is 15
// away.
TEST_F(Clipboard, CutThenPastePutsTheBoxesBack) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100), objectBox("b", "t b", 100, 160)},
                                   {cordBetween("a", 0, "b", 0)}));
    ASSERT_NE(p, nullptr);
    editView(p);
    call(p, "cut", boxAtoms(p, {"a", "b"}));
    EXPECT_EQ(boxCount(p), 0);
    paste(p);
    EXPECT_TRUE(hasBoxAt(p, 100, 100));
    EXPECT_TRUE(hasBoxAt(p, 100, 160));
    EXPECT_EQ(cordCount(p), 1);
    paste(p);
    EXPECT_TRUE(hasBoxAt(p, 115, 115));
    undo(p);
    undo(p);
    undo(p);
    EXPECT_EQ(boxCount(p), 2) << "the cut undone after both pastes";
    EXPECT_TRUE(hasBoxAt(p, 100, 100));
}

// A duplicate stands 15 away whatever the paste offset, and leaves the
// clipboard as it was.
TEST_F(Clipboard, DuplicateStandsFifteenAwayAndLeavesTheClipboard) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100)}));
    ASSERT_NE(p, nullptr);
    editView(p);
    putText("words on the clipboard");
    auto *c = jpatchercontroller_cast(controllerOf(p));
    c->pasteoffset[0] = c->pasteoffset[1] = 60;
    EXPECT_EQ(call(p, "duplicate", boxAtoms(p, {"a"})), KERNEL_ERR_NONE);
    EXPECT_TRUE(hasBoxAt(p, 115, 115));
    EXPECT_EQ(clipboardText(), "words on the clipboard");
    EXPECT_EQ(c->pasteoffset[0], 60);
    EXPECT_EQ(call(p, "duplicate", {}), KERNEL_ERR_GENERIC) << "nothing to duplicate";
    undo(p);
    EXPECT_EQ(boxCount(p), 1);
}

// Pasted where they would be out of sight, the boxes come into the visible
// part at the paste offset; at a point, their corner lands on it and the
// offset stays.
TEST_F(Clipboard, PastesKeepInViewAndLandAtAPoint) {
    t_object *p = make(patcherWith({objectBox("far", "t b", 900, 900)}));
    ASSERT_NE(p, nullptr);
    editView(p);
    call(p, "copy", boxAtoms(p, {"far"}));
    std::vector<t_atom> flags = atomsOf(std::to_string(NEWOBJECTS_BRINGTOFRONT | NEWOBJECTS_SCROLL |
                                                       NEWOBJECTS_SELECT | NEWOBJECTS_KEEPVISIBLE));
    call(p, "paste", flags);
    EXPECT_TRUE(hasBoxAt(p, 15, 15)) << "at the visible top-left corner plus the offset";
    EXPECT_EQ(jpatchercontroller_pasteat(controllerOf(p), 50, 70), KERNEL_ERR_NONE);
    EXPECT_TRUE(hasBoxAt(p, 50, 70));
    auto *c = jpatchercontroller_cast(controllerOf(p));
    EXPECT_EQ(c->pasteoffset[0], 30) << "a paste at a point leaves the offset";
}

// Compressed copies paste like plain ones; text that is no patcher pastes
// nothing; an older-form text makes its boxes.
TEST_F(Clipboard, PastesEachFormAndRefusesOthers) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100)}));
    ASSERT_NE(p, nullptr);
    editView(p);
    EXPECT_EQ(call(p, "copycompressed", boxAtoms(p, {"a"})), KERNEL_ERR_NONE);
    EXPECT_EQ(clipboardText().find("\"boxes\""), std::string::npos) << "the text is compressed";
    EXPECT_EQ(clipboardSays("datatypes"), 5);
    EXPECT_EQ(paste(p), KERNEL_ERR_NONE);
    EXPECT_TRUE(hasBoxAt(p, 115, 115));

    for (const char *text : {"plain words", "{\"attributes\": {\"bgcolor\": [1, 0, 0, 1]}}"}) {
        putText(text);
        EXPECT_EQ(paste(p), KERNEL_ERR_GENERIC) << text;
        EXPECT_EQ(boxCount(p), 2) << text;
    }
    putText("{\"boxes\": [{\"box\": ");
    EXPECT_NE(paste(p), KERNEL_ERR_NONE) << "damaged JSON";
    EXPECT_EQ(boxCount(p), 2);

    putText("#P newex 300 40 60 196617 t b;\r#P newex 300 90 60 196617 t b;");
    EXPECT_EQ(paste(p), KERNEL_ERR_NONE);
    EXPECT_EQ(boxCount(p), 4);
    undo(p);
    EXPECT_EQ(boxCount(p), 2) << "the older form's paste is one step too";
}

} // namespace

namespace {

// A patcher file pasted at a point, found by its path: its boxes' corner
// lands on the point, as one step; a file that is nowhere pastes nothing.
TEST_F(Clipboard, PastesAPatcherFileAtAPoint) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    editView(p);
    const std::string path = ::testing::TempDir() + "clipboard_pasted.tesselpat";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(patcherWith({objectBox("a", "t b", 300, 300), objectBox("b", "t b", 340, 360)},
                           {cordBetween("a", 0, "b", 0)})
                   .c_str(),
               f);
    std::fclose(f);
    EXPECT_EQ(jpatchercontroller_pastefileat(controllerOf(p), path.c_str(), 40, 50), nullptr);
    EXPECT_TRUE(hasBoxAt(p, 40, 50));
    EXPECT_TRUE(hasBoxAt(p, 80, 110));
    EXPECT_EQ(cordCount(p), 1);
    auto *c = jpatchercontroller_cast(controllerOf(p));
    EXPECT_EQ(c->disableoffset, 0) << "given back";
    undo(p);
    EXPECT_EQ(boxCount(p), 0);
    jpatchercontroller_pastefileat(controllerOf(p), (path + ".missing").c_str(), 40, 50);
    EXPECT_EQ(boxCount(p), 0);
    std::remove(path.c_str());
}

// A file pasted into a box goes into the patcher inside it, its boxes where
// the file has them; the patcher holding the box gets nothing.
TEST_F(Clipboard, PastesAPatcherFileIntoTheSubpatcherOfABox) {
    const std::string inner = "{\"boxes\": [], \"lines\": []}";
    t_object *p = make("{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"sub\", \"tesselclass\": \"newobj\", "
                       "\"text\": \"p inner\", \"patching_rect\": [10.0, 10.0, 50.0, 22.0], \"patcher\": " +
                       inner + "}}], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    t_atom_long index = 0;
    t_object *inside = object_subpatcher(jbox_get_object(box(p, "sub")), &index, nullptr);
    ASSERT_NE(inside, nullptr);
    const std::string path = ::testing::TempDir() + "clipboard_into_box.tesselpat";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(patcherWith({objectBox("a", "t b", 300, 300), objectBox("b", "t b", 340, 360)},
                           {cordBetween("a", 0, "b", 0)})
                   .c_str(),
               f);
    std::fclose(f);
    EXPECT_EQ(jpatchercontroller_pastefileintoobject(nullptr, box(p, "sub"), path.c_str()), nullptr);
    EXPECT_EQ(boxCount(inside), 2);
    EXPECT_TRUE(hasBoxAt(inside, 300, 300)) << "where the file had it";
    EXPECT_EQ(cordCount(inside), 1);
    EXPECT_EQ(boxCount(p), 1);
    std::remove(path.c_str());
}

} // namespace
