// Inside view of the MIDI Setup window: the window owner ("midisetup"), the
// device viewer box whose data view shows the ports ("deviceviewer") and
// its rows ("devdisplay", one per port), and what the tests reach of them.
#pragma once

#include <string>
#include <vector>

#include "tessel/builtins/midi.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/types.h"

namespace tessel::midi {

// The current window owner, its patcher and its device viewer, or null.
t_object *midisetupCurrent();
t_object *midisetupPatcher();
t_object *deviceViewerCurrent();
// The device viewer's data view.
t_jdataview *deviceViewerDataView(t_object *viewer);
// Closes the window as its close box does.
void midisetupClose();
// Where the window opens next (screen coordinates).
struct WindowRect {
    int x, y, width, height;
};
WindowRect midisetupRect();

// The rows of a device viewer, inputs first, and their ports.
std::vector<t_object *> deviceViewerRows(t_object *viewer);
t_sysmidiport *devdisplayPort(t_object *row);

// The viewer's answers to its data view, as the data view asks: column
// names "kind", "enable", "name", "abbrev", "offset".
std::string viewerCellText(t_object *viewer, const char *column, t_object *row);
t_atom_long viewerCellValue(t_object *viewer, const char *column, t_object *row);
std::vector<std::string> viewerCellMenu(t_object *viewer, const char *column, t_object *row);
void viewerSetValue(t_object *viewer, const char *column, t_object *row, t_atom_long value);
t_jrgba viewerRowColour(t_object *viewer, t_object *row, bool flagged);
t_jrgba viewerTextColour(t_object *viewer);

} // namespace tessel::midi
