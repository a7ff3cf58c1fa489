// Inside view of the application messages of `tessel` (relaunch, the
// start-up tour, help and reference requests, video engines, single files
// on the search path, test switches) and the window items of the Window
// menu.
#pragma once

#include <string>
#include <vector>

#include "app/tessel_object.h"
#include "tessel/app/app_messages.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

void *tessel_relaunch(t_tessel *x);
void *tessel_startuptour(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_openhelp(t_tessel *x, t_symbol *topic);
void *tessel_reference(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_installvideoengine(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_addfiletosearchpath(t_tessel *x, t_symbol *file);
void *tessel_removefilefromsearchpath(t_tessel *x, t_symbol *file);
void *tessel_testschedulepurge(t_tessel *x);

// How the relaunch program is started; tests replace it. Its id, or 0.
using ProgramStarter = int (*)(const std::string &path, const std::vector<std::string> &args);
void setRelaunchStarter(ProgramStarter start);

// Every window the window class lists through its "iterate" class method,
// in its order; none without the class.
std::vector<t_object *> openWindows();

// The windows the Window menu lists ("listwindow" and "visible" both on),
// sorted by title.
std::vector<t_object *> windowlistCollect();
// Byte-wise title order; a window without a title counts as "<untitled>".
int windowitem_compare(t_object *a, t_object *b);
// A window item ("windowitem", nobox) holding a window and the item's data,
// and the window it holds.
t_object *windowitem_new(t_object *window, void *data);
t_object *windowitem_window(t_object *item);

// The shortcut list of the "shortcut" message: {first atom, the other
// atoms' texts joined by blanks}.
struct ShortcutRecord {
    t_atom key;
    t_symbol *text;
};
const std::vector<ShortcutRecord> &shortcutList();
void *tessel_shortcut(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

} // namespace tessel::app
