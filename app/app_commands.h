// Inside view of the application commands of `tessel`: the handlers that
// menu commands, toolbar clicks and messages reach (documentation pages,
// windows, editors, menu fillers, command updates, snap to grid, the
// scheduler's stop and resume) and the setter of the overdrive preference.
#pragma once

#include <string>

#include "app/tessel_object.h"
#include "tessel/app/app_commands.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// Binds "g_tessel_snaptogrid" to the flag that patchers read directly.
void appCommandsInit();
int32_t snapToGrid();
// The text editor the last "newtext" opened (null before any).
t_object *lastNewTextEditor();

// The maker's pages; only their paths are fixed.
std::string makerPage(const char *path);

void *tessel_docpage(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_docbrowser(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_showdoc(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_openunibrowser(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_restoreall(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_minimizeall(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_bringalltofront(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_closeall(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_hidesubs(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err tessel_window(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
void *tessel_newtext(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_newtable(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_preferences(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The Object Defaults window: the single inspector over the global defaults
// object ("defs"); nothing while there is none.
void *tessel_defaults(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// New From Clipboard: a clipboard object made for it is asked for "newfrom".
void *tessel_newfromclipboard(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_listcolors(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_listfonts(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_listwindows(t_tessel *x, t_jmenu *menu, t_jcommand *command);
t_atom_long tessel_updatecommand(t_tessel *x, t_symbol *command);
void *tessel_snaptogrid(t_tessel *x, t_atom_long state);
void *tessel_stopscheduler(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_resume(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_about(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_tesselwindow(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_magnifier(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_showcolors(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_watchpoints(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_removeallwiretaps(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_objectexplorer(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_midisetup(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_open(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_openastext(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_openweb(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The clippings menus of the three kinds (0 box, 1 audio code generation,
// 2 video code generation) and the table of the last fill of each: item
// id -> the listed file (t_jenum).
void *tessel_listclippings(t_tessel *x, t_symbol *s, t_jmenu *menu, t_jcommand *command);
void *tessel_listclippings_box(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_listclippings_dsp(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_listclippings_wft(t_tessel *x, t_jmenu *menu, t_jcommand *command);
t_hashtab *clippingsTable(int kind);

// The patcher the last "openweb" made (null before any).
t_object *lastOpenedWebPatcher();

} // namespace tessel::app
