// A parameter in a real patcher: its settings saved with the box and read
// back, its initial value given at registration, unique long names within a
// top patcher, and an edit of one setting made through the patcher's
// editing controller as one undoable step.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parameter_support.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

// Loads patchers from JSON text, changes parameter settings through a box, its parameter object or
// the patcher's controller, and reads the result back as text. The fixture adds nothing to its
// base, which builds the patchers, runs the main queue after a load so that parameters get
// registered, and frees the patchers afterwards. Tests that save write the patcher out and load
// the text as a second patcher, so both copies are alive while they are compared. Edits, deletions
// and their undo go through the controller of the patcher that holds the dial.
class ParameterPatcher : public ParameterTest {};

} // namespace

TEST_F(ParameterPatcher, SettingsAndTheInitialValueSurviveASave) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_unitstyle\": 4, "
                              "\"parameter_mmin\": -70.0, \"parameter_mmax\": 6.0, \"parameter_speedlim\": 0.0");
    ASSERT_NE(dial, nullptr);
    // Switching the initial value on takes the current value; then it is set.
    set(dial, "parameter_initial_enable", "1");
    set(dial, "parameter_initial", "-6.");
    // The second patcher is built from this text alone, so whatever the checks below find in it
    // must have passed through the saved dictionary.
    const std::string json = writtenJson(jbox_get_patcher(dial));
    EXPECT_NE(json.find("saved_attribute_attributes"), std::string::npos) << json;
    t_object *again = make(json);
    ASSERT_NE(again, nullptr);
    t_object *reloaded = box(again, "obj-1");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(object_parameter_is_parameter(reloaded));
    // The range reads as both limits in one setting: parameter_mmin -70 and parameter_mmax 6 give
    // "-70 6".
    EXPECT_EQ(get(reloaded, "parameter_range"), "-70 6");
    EXPECT_EQ(get(reloaded, "parameter_unitstyle"), "4");
    EXPECT_EQ(get(reloaded, "parameter_initial"), "-6");
    EXPECT_EQ(get(reloaded, "parameter_initial_enable"), "1");
    EXPECT_DOUBLE_EQ(dialValue(reloaded), -6) << "the initial value reached the dial at registration";
    char *text = nullptr;
    // The call hands back a newly allocated string for the value, which the test frees below. With
    // unit style 4, -6 reads as "-6.0 dB".
    ASSERT_EQ(object_parameter_string_get(reloaded, dialValue(reloaded), &text), 0);
    EXPECT_STREQ(text, "-6.0 dB");
    sysmem_freeptr(text);
}

TEST_F(ParameterPatcher, LongNamesAreUniqueWithinATopPatcher) {
    const std::string gain = "\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": "
                             "{\"parameter_longname\": \"gain\"}}";
    t_object *p = make(patcherOf({dialBox("obj-1", gain), dialBox("obj-2", gain), dialBox("obj-3", gain)}));
    ASSERT_NE(p, nullptr);
    // Whichever registers first keeps the name; the others get suffixes.
    std::set<std::string> names;
    // A set is compared because the test does not fix which box registers first. Two equal names
    // would collapse into one entry, so a duplicate fails the check as surely as a wrong suffix
    // does.
    for (const char *id : {"obj-1", "obj-2", "obj-3"}) names.insert(get(box(p, id), "parameter_longname"));
    EXPECT_EQ(names, (std::set<std::string>{"gain", "gain[1]", "gain[2]"}));
}

TEST_F(ParameterPatcher, AnEditFromTheParametersWindowIsOneUndoableStep) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_mmax\": 10.0");
    ASSERT_NE(dial, nullptr);
    t_object *controller = jpatcher_get_controller(jbox_get_patcher(dial));
    ASSERT_NE(controller, nullptr);
    t_atom atoms[4];
    // The message finds the parameter by its long name, not by a box or object pointer, so this
    // symbol must match the name the dial was registered under.
    atom_setsym(atoms, gensym("gain"));
    atom_setsym(atoms + 1, gensym("parameter_mmax"));
    atom_setlong(atoms + 2, 1);
    atom_setfloat(atoms + 3, 5);
    t_atom rv;
    object_method_typed(controller, gensym("setparameterattr"), 4, atoms, &rv);
    EXPECT_EQ(get(dial, "parameter_mmax"), "5");
    // Undo has to bring back 10, the value loaded from the JSON, in a single step; redo then
    // returns to 5. If the edit were recorded as two steps, one undo would not be enough.
    object_method(controller, gensym("undo"));
    EXPECT_EQ(get(dial, "parameter_mmax"), "10");
    object_method(controller, gensym("redo"));
    EXPECT_EQ(get(dial, "parameter_mmax"), "5");
}

TEST_F(ParameterPatcher, AnUndoneDeletionTakesOverTheStaleParameterItLeft) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_order\": 5, \"parameter_mmax\": 9.0");
    ASSERT_NE(dial, nullptr);
    t_object *p = jbox_get_patcher(dial);
    t_object *controller = jpatcher_get_controller(p);
    // The pointer is taken before the box goes, because the parameter object outlives its box here
    // and is read again after the deletion.
    t_object *before = param(dial);
    // The settings a box's own dictionary does not hold come back from the
    // stale parameter object.
    object_attr_setlong(before, gensym("parameter_index"), 4);
    t_atom id, rv;
    atom_setsym(&id, gensym("obj-1"));
    object_method_typed(controller, gensym("removeobjects"), 1, &id, &rv);
    ASSERT_EQ(box(p, "obj-1"), nullptr);
    EXPECT_EQ(object_attr_getlong(before, gensym("parameter_bogus")), 2) << "kept as a stale placeholder";
    object_method(controller, gensym("undo"));
    // Undo recreates the box, but registration runs from the main queue. Without draining it, the
    // new box would be read before it had taken over the name and settings.
    settle();
    t_object *again = box(p, "obj-1");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(get(again, "parameter_longname"), "gain") << "not gain[1]: the stale one gave its name up";
    EXPECT_EQ(get(again, "parameter_order"), "5");
    EXPECT_EQ(get(again, "parameter_index"), "4");
    EXPECT_EQ(get(again, "parameter_mmax"), "9");
}

TEST_F(ParameterPatcher, AClashingSuffixedNameTakesTheNextFreeSuffixAndANamelessOneItsBoxsName) {
    auto named = [](const char *id, const char *name) {
        return dialBox(id, std::string("\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": "
                                       "{\"parameter_longname\": \"") + name + "\"}}");
    };
    // Two boxes ask for "gain[1]". The one that loses is numbered from the base name "gain", where
    // the plain name and suffix 1 are taken, so it becomes "gain[2]" and not "gain[1][1]". The
    // fourth box has no long name and falls back on its varname.
    t_object *p = make(patcherOf({named("obj-1", "gain"), named("obj-2", "gain[1]"), named("obj-3", "gain[1]"),
                                  dialBox("obj-4", "\"parameter_enable\": 1, \"varname\": \"osc\"")}));
    ASSERT_NE(p, nullptr);
    std::set<std::string> names;
    for (const char *id : {"obj-1", "obj-2", "obj-3"}) names.insert(get(box(p, id), "parameter_longname"));
    EXPECT_EQ(names, (std::set<std::string>{"gain", "gain[1]", "gain[2]"})) << "the base of gain[1] is gain";
    EXPECT_EQ(get(box(p, "obj-4"), "parameter_longname"), "osc");
    EXPECT_EQ(get(box(p, "obj-4"), "parameter_shortname"), "osc") << "an empty short name takes the long one";
}

TEST_F(ParameterPatcher, TheSavedParametersEntryGivesEachBoxItsNamesAndOrderAtLoad) {
    const std::string gain = "\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": "
                             "{\"parameter_longname\": \"gain\", \"parameter_shortname\": \"g\"}}";
    t_object *p = make(patcherOf({dialBox("obj-1", gain), dialBox("obj-2", gain)}));
    ASSERT_NE(p, nullptr);
    set(box(p, "obj-2"), "parameter_order", "3");
    const std::string json = writtenJson(p);
    EXPECT_NE(json.find("\"parameters\""), std::string::npos) << json;
    t_object *again = make(json);
    ASSERT_NE(again, nullptr);
    // The reloaded boxes are compared with the first patcher's, not with fixed strings, since
    // either box may have ended up as "gain[1]". Only obj-2 was given order 3, so swapped entries
    // would show up in the order as well.
    for (const char *id : {"obj-1", "obj-2"}) {
        EXPECT_EQ(get(box(again, id), "parameter_longname"), get(box(p, id), "parameter_longname")) << id;
        EXPECT_EQ(get(box(again, id), "parameter_order"), get(box(p, id), "parameter_order")) << id;
    }
    // The entry wins over the names the box itself holds.
    std::string edited = patcherOf({dialBox("obj-1", gain)});
    // The text ends in two closing braces, one for the patcher and one for the whole. Inserting
    // two characters before the end puts the new entry inside the patcher object, right after its
    // lines.
    edited.insert(edited.size() - 2, ", \"parameters\": {\"obj-1\": [\"level\", \"lv\", 4]}");
    t_object *named = make(edited);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(get(box(named, "obj-1"), "parameter_longname"), "level");
    EXPECT_EQ(get(box(named, "obj-1"), "parameter_shortname"), "lv");
    EXPECT_EQ(get(box(named, "obj-1"), "parameter_order"), "4");
}
