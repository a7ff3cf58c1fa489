// The MIDI Setup window under the test display: one row per port, inputs
// first, and the cells that switch ports on and off and give them letters
// and offsets, through the viewer's messages and through the table's own
// editors.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "builtins/midi/setup_window.h"
#include "builtins/midi/setup_window_view.h"
#include "builtins/midi_support.h"
#include "platform/window_manager_atoms.h"
#include "support/queue_drain.h"
#include "tessel/kernel/symbol.h"

using namespace tessel;
using namespace tessel::test;

namespace {

class MidiSetupWindow : public MidiFixture {
protected:
    // The runtime's start-up started the toolkit. A scoped initialiser of
    // the suite's own would shut the toolkit down again when it goes (its
    // count is its own), leaving every later window and timer a new
    // toolkit that the ones made at start-up were never part of.
    static void SetUpTestSuite() { tessel::platform::ensureWindowManagerAtoms(); }
    void TearDown() override {
        midi::midisetupClose();
        MidiFixture::TearDown();
    }
    bool onDisplay() const { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
    t_object *viewer() const { return midi::deviceViewerCurrent(); }
    t_object *rowOf(t_sysmidiport *p) const {
        for (t_object *r : midi::deviceViewerRows(viewer()))
            if (midi::devdisplayPort(r) == p) return r;
        return nullptr;
    }
};

TEST_F(MidiSetupWindow, OpensOnceWithARowPerPortInputsFirst) {
    t_sysmidiport *out = addPort("Synth", false);
    t_sysmidiport *in = addPort("Keys", true);
    midisetup_open();
    t_object *first = midi::midisetupCurrent();
    ASSERT_NE(first, nullptr);
    midisetup_open();
    EXPECT_EQ(midi::midisetupCurrent(), first);
    ASSERT_NE(viewer(), nullptr);
    t_object *inRow = rowOf(in), *outRow = rowOf(out);
    ASSERT_NE(inRow, nullptr);
    ASSERT_NE(outRow, nullptr);
    std::vector<t_object *> rows = midi::deviceViewerRows(viewer());
    EXPECT_LT(std::find(rows.begin(), rows.end(), inRow), std::find(rows.begin(), rows.end(), outRow));
    EXPECT_EQ(midi::viewerCellText(viewer(), "kind", inRow), "input");
    EXPECT_EQ(midi::viewerCellText(viewer(), "kind", outRow), "output");
    EXPECT_EQ(midi::viewerCellText(viewer(), "name", inRow), "Keys");
    if (onDisplay()) {
        ASSERT_NE(midi::midisetupView(), nullptr);
        EXPECT_EQ(midi::midisetupView()->table().getNumRows(), int(rows.size()));
        EXPECT_TRUE(midi::midisetupView()->isShowing());
    }
}

TEST_F(MidiSetupWindow, CellsChangeLettersOffsetsAndState) {
    t_sysmidiport *in = addPort("Keys", true);
    in->abbrev = 2;
    midisetup_open();
    t_object *row = rowOf(in);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(midi::viewerCellText(viewer(), "abbrev", row), "b");
    std::vector<std::string> letters = midi::viewerCellMenu(viewer(), "abbrev", row);
    ASSERT_EQ(letters.size(), 27u);
    EXPECT_EQ(letters[0], "_");
    EXPECT_EQ(letters[26], "z");
    midi::viewerSetValue(viewer(), "abbrev", row, 0); // "_"
    EXPECT_EQ(in->abbrev, 0);
    EXPECT_EQ(midi::viewerCellText(viewer(), "abbrev", row), "-");
    std::vector<std::string> offsets = midi::viewerCellMenu(viewer(), "offset", row);
    ASSERT_EQ(offsets.size(), 20u);
    EXPECT_EQ(offsets[19], "304");
    midi::viewerSetValue(viewer(), "offset", row, 2); // the third item
    EXPECT_EQ(in->offset, 32);
    EXPECT_EQ(midi::viewerCellValue(viewer(), "offset", row), 2);
    midi::viewerSetValue(viewer(), "enable", row, 0);
    EXPECT_EQ(in->enabled, 0);
    midi::LoopbackLog log = midi::loopbackLog(driver());
    ASSERT_FALSE(log.enabled.empty());
    EXPECT_EQ(log.enabled.back(), in);
    EXPECT_EQ(log.previous.back(), 1);
    unsigned char bytes[3] = {0x90, 1, 2};
    EXPECT_EQ(sysmidi_enqbigpacket(in, bytes, 0, 3, 1), -1); // dropped at once
}

TEST_F(MidiSetupWindow, TheTablesEditorsChangeThePorts) {
    t_sysmidiport *in = addPort("Keys", true);
    midisetup_open();
    if (!onDisplay() || !midi::midisetupView()) GTEST_SKIP() << "no display";
    midi::MidiSetupView *view = midi::midisetupView();
    std::vector<t_object *> rows = midi::deviceViewerRows(viewer());
    int index = int(std::find(rows.begin(), rows.end(), rowOf(in)) - rows.begin());
    view->table().updateContent();
    auto *toggle = dynamic_cast<juce::ToggleButton *>(view->cellComponent("enable", index));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getToggleState());
    toggle->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(in->enabled, 0);
    auto *letters = dynamic_cast<juce::ComboBox *>(view->cellComponent("abbrev", index));
    ASSERT_NE(letters, nullptr);
    letters->setSelectedItemIndex(3, juce::sendNotificationSync);
    EXPECT_EQ(in->abbrev, 3);
}

TEST_F(MidiSetupWindow, ADeletedPortLosesItsRow) {
    t_sysmidiport *in = addPort("Going", true);
    midisetup_open();
    ASSERT_NE(rowOf(in), nullptr);
    size_t before = midi::deviceViewerRows(viewer()).size();
    deletePort(in, true);
    EXPECT_EQ(midi::deviceViewerRows(viewer()).size(), before - 1);
}

TEST_F(MidiSetupWindow, ReopensWhereItWasClosed) {
    midisetup_open();
    if (!onDisplay() || !midi::midisetupView()) GTEST_SKIP() << "no display";
    auto *window = midi::midisetupView()->getTopLevelComponent();
    window->setBounds(120, 140, 420, 380);
    midi::midisetupClose();
    EXPECT_EQ(midi::midisetupCurrent(), nullptr);
    midi::WindowRect r = midi::midisetupRect();
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.width, 420);
    midisetup_open();
    ASSERT_NE(midi::midisetupView(), nullptr);
    EXPECT_EQ(midi::midisetupView()->getTopLevelComponent()->getX(), 120);
}

TEST_F(MidiSetupWindow, TheApplicationsMessagesOpenItAndListThePorts) {
    t_object *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    ASSERT_NE(app, nullptr);
    typedmess(app, gensym("midisetup"), 0, nullptr);
    EXPECT_NE(midi::midisetupCurrent(), nullptr);
    t_atom a = S("open");
    midi::midisetupClose();
    typedmess(app, gensym("midi"), 1, &a); // the port system's "open", queued
    tessel::test::drainQueue();
    EXPECT_NE(midi::midisetupCurrent(), nullptr);
}

} // namespace
