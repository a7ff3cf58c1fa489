// The MIDI Setup window under the test display: a locked patcher window
// whose data view has one row per port, inputs first, and the cells that
// switch ports on and off and give them letters and offsets, through the
// viewer's messages and through the table's own cells.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "builtins/midi/setup_window.h"
#include "dataview/ui/data_table_component.h"
#include "dataview/ui/dataview_component.h"
#include "builtins/midi_support.h"
#include "platform/window_manager_atoms.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"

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
    // The table of the window's view, once the window shows (it opens on
    // the main queue's next pass).
    dataview::DataViewComponent *table() const {
        tessel::test::drainQueue();
        t_object *patcher = midi::midisetupPatcher();
        t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
        return view ? static_cast<dataview::DataViewComponent *>(
                          jdataview_getcomponent(midi::deviceViewerDataView(viewer()), view))
                    : nullptr;
    }
    int columnId(const char *name) const {
        return int(jdataview_columnname2id(midi::deviceViewerDataView(viewer()), gensym(name)));
    }
    int positionOf(t_object *row) const {
        return int(jdataview_row2id(midi::deviceViewerDataView(viewer()), row, nullptr));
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
        dataview::DataViewComponent *t = table();
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->listBox(), nullptr);
        EXPECT_EQ(t->listBox()->getNumRows(), int(rows.size()));
        EXPECT_TRUE(t->isShowing());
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

TEST_F(MidiSetupWindow, TheTablesCellsChangeThePorts) {
    t_sysmidiport *in = addPort("Keys", true);
    midisetup_open();
    if (!onDisplay() || !table()) GTEST_SKIP() << "no display";
    dataview::DataViewComponent *t = table();
    t->listBox()->updateContent();
    t_jdataview_section *s = jdataview_getnthsection(midi::deviceViewerDataView(viewer()), 0);
    const int position = positionOf(rowOf(in));
    dataview::DataTableComponent *toggle = t->cellComponent(s, position, columnId("enable"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->kind, dataview::kCheckBoxCell);
    EXPECT_TRUE(toggle->startEditing()); // a click on the check box, posted
    for (int i = 0; i < 50 && in->enabled; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(in->enabled, 0);
    dataview::DataTableComponent *letters = t->cellComponent(s, position, columnId("abbrev"));
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->kind, dataview::kMenuCell);
    // A choice of the menu's fourth item, as the menu sends it.
    t_atom item;
    atom_setlong(&item, 3);
    t->writeCellAtoms(s, position, columnId("abbrev"), 1, &item);
    EXPECT_EQ(in->abbrev, 3);
    EXPECT_EQ(midi::viewerCellText(viewer(), "abbrev", rowOf(in)), "c");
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
    if (!onDisplay() || !table()) GTEST_SKIP() << "no display";
    auto *window = table()->getTopLevelComponent();
    window->setBounds(120, 140, 420, 380);
    tessel::test::drainQueue();
    midi::midisetupClose();
    EXPECT_EQ(midi::midisetupCurrent(), nullptr);
    midi::WindowRect r = midi::midisetupRect();
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.width, 420);
    midisetup_open();
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->getTopLevelComponent()->getX(), 120);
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
