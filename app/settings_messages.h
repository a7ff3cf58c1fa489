// Inside view of the interface and editing settings messages of `tessel`:
// the handlers (registered in its message table) and the settings they
// keep for the parts of the runtime that read them.
#pragma once

#include <string>
#include <vector>

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

struct InterfaceSettings {
    bool pointerShown = true;
    int16_t defaultPatcherWidth = 600;
    int16_t defaultPatcherHeight = 400;
    double fixedWidthRatio = 1.0;
    bool consoleLeftOutOfWindowMenu = false;
    bool containerReadingVerbose = false;
};
const InterfaceSettings &interfaceSettings();

// The badge stored for an object-browser category, or null.
t_symbol *categoryBadge(t_symbol *category);
// The objects added to an object-browser category, in the order added.
const std::vector<t_symbol *> *categoryObjects(t_symbol *category);
// The object-browser categories objects were added to, in no set order.
std::vector<t_symbol *> categoryNames();
// The last title and text given to the clue window (which the text
// windows show once they exist).
struct ClueShown {
    std::string title, text;
    int shownCount = 0;
};
const ClueShown &lastClue();
// The favourite fonts "favoritefont" named while nothing took them (the
// font panel takes those when it is made), and what takes the later ones.
const std::vector<t_symbol *> &favouriteFonts();
void setFavouriteFontSink(void (*sink)(t_symbol *font));

void *tessel_boxcolor(t_tessel *x, t_atom_long index, t_atom_long r, t_atom_long g, t_atom_long b, t_atom_long save);
void *tessel_getboxcolor(t_tessel *x, t_atom_long index, t_symbol *receiver);
void *tessel_hidecursor(t_tessel *x);
void *tessel_showcursor(t_tessel *x);
void *tessel_movecursor(t_tessel *x, t_atom_long px, t_atom_long py);
void *tessel_pupdate(t_tessel *x, t_atom_long px, t_atom_long py);
void *tessel_setdefaultpatcherwidth(t_tessel *x, t_atom_long v);
void *tessel_getdefaultpatcherwidth(t_tessel *x, t_symbol *receiver);
void *tessel_setdefaultpatcherheight(t_tessel *x, t_atom_long v);
void *tessel_getdefaultpatcherheight(t_tessel *x, t_symbol *receiver);
void *tessel_autoboxedit(t_tessel *x, t_atom_long on);
void *tessel_getautoboxedit(t_tessel *x, t_symbol *receiver);
void *tessel_selecttextonclick_patching(t_tessel *x, t_atom_long on);
void *tessel_getselecttextonclick_patching(t_tessel *x, t_symbol *receiver);
void *tessel_fixwidthratio(t_tessel *x, double ratio);
void *tessel_getfixwidthratio(t_tessel *x, t_symbol *receiver);
void *tessel_getimportfontscale(t_tessel *x, t_symbol *receiver);
void *tessel_setcolor(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_favoritefont(t_tessel *x, t_symbol *font);
void *tessel_tesselinwmenu(t_tessel *x, t_atom_long on);
void *tessel_setmirrortoconsole(t_tessel *x, t_atom_long on);
void *tessel_getmirrortoconsole(t_tessel *x, t_symbol *receiver);
void *tessel_setdlgtofilepath(t_tessel *x, t_atom_long on);
void *tessel_getsetdlgtofilepath(t_tessel *x, t_symbol *receiver);
void *tessel_getenablepathcache(t_tessel *x, t_symbol *receiver);
void *tessel_dumpxpcolls(t_tessel *x, t_atom_long on);
void *tessel_refresh(t_tessel *x);
void *tessel_updateclippings(t_tessel *x);
void *tessel_definejargon(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_jargon(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_killjargon(t_tessel *x);
void *tessel_addobjecttocategory(t_tessel *x, t_symbol *object, t_symbol *category);
void *tessel_setbadgeforcategory(t_tessel *x, t_symbol *category, t_symbol *badge);
void *tessel_setpbs(t_tessel *x, t_symbol *mode);
t_symbol *tessel_getpbs(t_tessel *x);
void *tessel_sendattr(t_tessel *x, t_symbol *attr, t_symbol *receiver);

// Sends "refresh" to the window object of every top-level window, from the
// last to the first.
void tessel_refreshwindows();

} // namespace tessel::app
