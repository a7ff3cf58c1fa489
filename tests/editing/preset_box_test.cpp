// The preset box in a patcher: slots stored from the objects connected to
// it (or every box that takes part), recalled by number and by a click on
// its grid, emptied, saved with the patcher and in preset files, read from
// the older text form's holder, and malformed saved slots refused without
// losing the others.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editing/preset_box.h"
#include "editing_support.h"
#include "support/temp_folder.h"
#include "tessel/editing/presets.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// A number that takes part in presets, and a box that logs the numbers it
// is sent.
struct Num {
    t_object ob;
    void *obex;
    t_atom_long value;
};
std::vector<std::string> heardLog;

void *numNew(t_symbol *s, t_atom_long, t_atom *);
void numInt(Num *x, t_atom_long v) {
    x->value = v;
    heardLog.push_back("num " + std::to_string(v));
}
void numPreset(Num *x) { preset_int(&x->ob, x->value); }
void logInt(Num *, t_atom_long v) { heardLog.push_back("out " + std::to_string(v)); }

t_class *numClass = nullptr, *logClass = nullptr;
void *numNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(numClass); }
void *logNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(logClass); }

void registerClasses() {
    if (numClass) return;
    numClass = class_new("presettest_num", reinterpret_cast<method>(numNew), nullptr, int32_t(sizeof(Num)), nullptr,
                         ATOMTYPE_GIMME, 0);
    class_obexoffset_set(numClass, int32_t(offsetof(Num, obex)));
    class_addmethod(numClass, reinterpret_cast<method>(numInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(numClass, reinterpret_cast<method>(numPreset), "preset", 0);
    class_register(gensym("box"), numClass);
    logClass = class_new("presettest_log", reinterpret_cast<method>(logNew), nullptr, int32_t(sizeof(Num)), nullptr,
                         ATOMTYPE_GIMME, 0);
    class_obexoffset_set(logClass, int32_t(offsetof(Num, obex)));
    class_addmethod(logClass, reinterpret_cast<method>(logInt), "int", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), logClass);
}

std::string presetBox(const std::string &extra = "") {
    return R"({"box": {"id": "pre", "tesselclass": "preset", "patching_rect": [10, 10, 100, 40])" + extra + "}}";
}

t_atom longAtom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom symAtom(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
}

class PresetTest : public EditingTest {
protected:
    void SetUp() override {
        registerClasses();
        heardLog.clear();
    }
    // A preset box whose outlet 0 goes to "a" and "b" and whose outlets 1
    // and 3 go to loggers.
    t_object *rack(const std::string &extra = "") {
        return make(patcherWith({presetBox(extra), objectBox("a", "presettest_num", 10, 80),
                                 objectBox("b", "presettest_num", 80, 80), objectBox("rec", "presettest_log", 10, 140),
                                 objectBox("sto", "presettest_log", 80, 140)},
                                {cordBetween("pre", 0, "a", 0), cordBetween("pre", 0, "b", 0),
                                 cordBetween("pre", 1, "rec", 0), cordBetween("pre", 3, "sto", 0)}));
    }
    t_preset *preset(t_object *p) { return reinterpret_cast<t_preset *>(box(p, "pre")); }
    Num *num(t_object *p, const char *id) { return reinterpret_cast<Num *>(jbox_get_object(box(p, id))); }
    void send(t_object *p, const char *selector, std::vector<t_atom> atoms = {}) {
        object_method_typed(box(p, "pre"), gensym(selector), t_atom_long(atoms.size()),
                            atoms.empty() ? nullptr : atoms.data(), nullptr);
    }
    void setValues(t_object *p, t_atom_long a, t_atom_long b) {
        num(p, "a")->value = a;
        num(p, "b")->value = b;
    }
    std::vector<t_atom_long> values(t_object *p) { return {num(p, "a")->value, num(p, "b")->value}; }
    size_t slotCount(t_object *p) { return preset(p)->slots->size(); }
    // The patcher written and read back as a new one.
    t_object *reloaded(t_object *p) {
        t_dictionary *d = dictionary_new();
        jpatcher_appendtodictionary(p, d);
        t_atom a;
        atom_setobj(&a, d);
        auto *again = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        object_free(d);
        if (again) adopt(again);
        return again;
    }
    void mouse(t_object *p, const char *what, double x, double y, long modifiers) {
        using Mouse = void *(*)(t_object *, t_object *, t_pt, long);
        t_object *b = box(p, "pre");
        reinterpret_cast<Mouse>(zgetfn(b, gensym(what)))(b, nullptr, t_pt{x, y}, modifiers);
    }
};

} // namespace

// Slot numbers: "store 0" with no current slot stores slot 1 and makes it
// current; 2049 and -1 are ignored; 2048 grows the list to its end.
TEST_F(PresetTest, StoreTakesSlotsFromOneTo2048) {
    t_object *p = rack();
    ASSERT_NE(preset(p), nullptr);
    send(p, "store", {longAtom(0)});
    EXPECT_EQ(preset(p)->current, 1);
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 1), 1);
    for (t_atom_long n : {2049, -1}) {
        send(p, "store", {longAtom(n)});
        EXPECT_EQ(slotCount(p), 1u) << n;
    }
    send(p, "store", {longAtom(2048)});
    EXPECT_EQ(slotCount(p), 2048u);
    send(p, "clear", {longAtom(-2)});
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 2048), 2) << "clear -2 does nothing";
    send(p, "clear", {longAtom(-1)});
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 2048), 3);
    EXPECT_EQ(preset(p)->current, 0);
}

// A recall sends every stored message back in the order of outlet 0's
// connections, then the number out of outlet 1; an empty slot sends
// nothing; "bang" recalls the current slot again without the number.
TEST_F(PresetTest, RecallSendsTheStoredStatesThenTheNumber) {
    t_object *p = rack();
    setValues(p, 3, 4);
    send(p, "store", {longAtom(3)});
    setValues(p, 0, 0);
    heardLog.clear();
    send(p, "int", {longAtom(2)});
    EXPECT_TRUE(heardLog.empty()) << "slot 2 is empty";
    send(p, "int", {longAtom(3)});
    EXPECT_EQ(values(p), (std::vector<t_atom_long>{3, 4}));
    ASSERT_FALSE(heardLog.empty());
    EXPECT_EQ(heardLog.back(), "out 3");
    heardLog.clear();
    send(p, "bang");
    EXPECT_EQ(heardLog.size(), 2u) << "the states again, no number";
    // A box deleted after the store is skipped; the others still recall.
    jpatcher_deleteobj(p, box(p, "b"));
    num(p, "a")->value = 9;
    send(p, "int", {longAtom(3)});
    EXPECT_EQ(num(p, "a")->value, 3);
}

// Without cords from outlet 0 every box that takes part is stored except
// object boxes; our numbers are in object boxes, so nothing is collected,
// yet the slot counts as stored and recalls nothing.
TEST_F(PresetTest, AStoreThatCollectsNothingStillMarksItsSlot) {
    t_object *p = make(patcherWith({presetBox(), objectBox("a", "presettest_num", 10, 80)}));
    num(p, "a")->value = 5;
    send(p, "store", {longAtom(2)});
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 2), 2);
    num(p, "a")->value = 0;
    send(p, "int", {longAtom(2)});
    EXPECT_EQ(num(p, "a")->value, 0);
}

// Slots survive the patcher's save and reload, and a preset file: the
// records name their objects by box id and find them again.
TEST_F(PresetTest, SlotsSurviveASaveAReloadAndAPresetFile) {
    t_object *p = rack();
    setValues(p, 11, 12);
    send(p, "store", {longAtom(1)});
    setValues(p, 21, 22);
    send(p, "store", {longAtom(2)});
    t_object *again = reloaded(p);
    ASSERT_NE(again, nullptr);
    send(again, "int", {longAtom(1)});
    EXPECT_EQ(values(again), (std::vector<t_atom_long>{11, 12}));

    TempFolder folder("tessel-presets");
    const std::string file = (folder.path() / "rack.tesselpresets").string();
    send(p, "write", {symAtom(file)});
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"preset_data\""), std::string::npos) << text;
    t_object *fresh = rack();
    send(fresh, "read", {symAtom(file)});
    send(fresh, "int", {longAtom(2)});
    EXPECT_EQ(values(fresh), (std::vector<t_atom_long>{21, 22}));

    const std::string one = (folder.path() / "one.tesselpresets").string();
    send(p, "write", {longAtom(5), symAtom(one)});
    std::ifstream oneIn(one);
    std::string oneText((std::istreambuf_iterator<char>(oneIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(oneText.find("\"preset_data\" : [  ]"), std::string::npos) << "slot 5 is not stored: " << oneText;
    const std::string none = (folder.path() / "none.tesselpresets").string();
    send(fresh, "clearall");
    send(fresh, "write", {symAtom(none)});
    std::ifstream noneIn(none);
    std::string noneText((std::istreambuf_iterator<char>(noneIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(noneText.find("preset_data"), std::string::npos) << noneText;
    send(fresh, "read", {symAtom((folder.path() / "missing.tesselpresets").string())});
}

// Saved slots from a file or a patcher are checked: a record shorter than
// four atoms or longer than what is left ends its slot, numbers outside 1 to
// 2,048 are refused, and the well-formed slots all come through.
TEST_F(PresetTest, MalformedSavedSlotsAreRefusedAndTheOthersKept) {
    const std::string good = R"({"number": 1, "data": [5, "a", "presettest_num", "int", 7]})";
    const std::string data = R"(, "preset_data": [)" + good +
                             R"(, {"number": 2, "data": [0, "a", "presettest_num", "int", 1]},
        {"number": 3, "data": [50, "a", "presettest_num", "int", 1]},
        {"number": 4, "data": [5, "a", "presettest_num", "int", 8, 2, "x"]},
        {"number": 99999999999, "data": [5, "a", "presettest_num", "int", 1]},
        {"number": -3, "data": [5, "a", "presettest_num", "int", 1]},
        {"number": 0, "data": [5, "a", "presettest_num", "int", 1]}])";
    t_object *p = rack(data);
    ASSERT_NE(preset(p), nullptr);
    EXPECT_EQ(slotCount(p), 4u) << "no slot list the size of a huge number";
    send(p, "int", {longAtom(1)});
    EXPECT_EQ(num(p, "a")->value, 7);
    for (t_atom_long n : {2, 3}) EXPECT_EQ(preset(p)->slots->at(size_t(n - 1)).data.size(), 0u) << n;
    send(p, "int", {longAtom(4)});
    EXPECT_EQ(num(p, "a")->value, 8) << "the record before the broken one";
}

// The older text form: a holder filled by "append" lines before the box is
// made; the box takes its slots over and recalls the boxes named by index.
TEST_F(PresetTest, TheOlderFormsSlotsRecallTheBoxesTheirIndexesName) {
    t_object *holder = static_cast<t_object *>(vpreset_new(0));
    ASSERT_NE(holder, nullptr);
    // Box 1 in the patcher's box order is "a" (the preset box is made after).
    std::vector<t_atom> line = {longAtom(2), longAtom(0), longAtom(1), longAtom(0), longAtom(0), longAtom(0),
                                symAtom("int"), longAtom(42), symAtom(";")};
    object_method_typed(holder, gensym("append"), t_atom_long(line.size()), line.data(), nullptr);
    t_object *p = make(patcherWith({objectBox("z", "presettest_log", 10, 200), objectBox("a", "presettest_num", 10, 80),
                                    presetBox()}));
    ASSERT_NE(preset(p), nullptr);
    EXPECT_EQ(preset(p)->legacy, 1);
    EXPECT_EQ(gensym("#X")->s_thing, nullptr);
    send(p, "loadbang");
    send(p, "int", {longAtom(2)});
    EXPECT_EQ(num(p, "a")->value, 42);
}

// The grid: a 100 x 40 box with slots of 8 has 8 x 3 cells; a shift-press on
// a cell stores it on release and sends its number out of outlet 3; a press
// on a stored cell recalls it and sends its number out of outlet 1; a
// shift-alt-press empties it.
TEST_F(PresetTest, TheGridStoresRecallsAndEmptiesByClicks) {
    t_object *p = rack();
    setValues(p, 5, 6);
    heardLog.clear();
    // Cell 9 is the first of the second row, at (4, 16).
    mouse(p, "mousedown", 5, 17, 2);
    mouse(p, "mousemove", 60, 30, 2);
    mouse(p, "mouseup", 60, 30, 0);
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 9), 2);
    ASSERT_FALSE(heardLog.empty());
    EXPECT_EQ(heardLog.back(), "out 9");
    setValues(p, 0, 0);
    heardLog.clear();
    mouse(p, "mousedown", 4 + 3, 16 + 3, 0);
    EXPECT_EQ(values(p), (std::vector<t_atom_long>{5, 6}));
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 9), 0) << "pressed";
    mouse(p, "mouseup", 7, 19, 0);
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 9), 1) << "current";
    mouse(p, "mousedown", 99, 39, 0);
    EXPECT_EQ(preset(p)->current, 9) << "the last cell (24) is empty: nothing happens";
    mouse(p, "mousedown", 7, 19, 2 | 8);
    EXPECT_EQ(tessel::editing::presetSlotState(preset(p), 9), 3);
    EXPECT_EQ(preset(p)->current, 0);
}
