// Inside view of the File Preferences window: the classes, and what the
// window's table and the tests reach of the controller and its viewer.
#pragma once

#include <string>

#include "tessel/app/filepreferences.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

class FilePreferencesView;

// Registers "filepreferences" and "fpviewer" once.
void filePreferencesClassInit();

// A new controller (owner null: the global slots), and its parts.
t_object *filePreferencesNew();
t_object *filePreferencesViewer(t_object *controller);
t_object *filePreferencesOwner(t_object *controller);
// The window's table while it is open on a display, else null.
FilePreferencesView *filePreferencesView(t_object *controller);
// Whether the controller's window is open (on a display or not).
bool filePreferencesIsOpen(t_object *controller);
// Closes the window as its close box does.
void filePreferencesClose(t_object *controller);
// Runs a command of the controller ("addpath", "removepath", "listpaths",
// "revealinfinder") when it is enabled; false when it is not.
bool filePreferencesCommand(t_object *controller, const char *command);
bool filePreferencesEnabled(t_object *controller, const char *command);

// The viewer's rows and selection (a slot number, 0 for none).
t_atom_long viewerRows(t_object *viewer);
t_atom_long viewerSelected(t_object *viewer);
void viewerSelect(t_object *viewer, t_atom_long slot);
// The text and the colours the table draws with.
std::string viewerCellText(t_object *viewer, const char *column, t_atom_long row);
struct ViewerLook {
    t_jrgba background, stripe, selected, text;
    double rowHeight;
    std::string fontName;
    double fontSize;
};
ViewerLook viewerLook(t_object *viewer);

} // namespace tessel::app
