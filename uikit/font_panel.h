// The font panel: one object of the class "fontpanel" (in "nobox"), made on
// first use and kept for the run, that edits the font name, size and face
// of target objects (the selected boxes of a patcher view, or a client
// window) through a floating font chooser window. The chooser reports each
// change by setting the global object's "fontpanelfontname",
// "fontpanelfontsize" and "fontpanelfontface"; the panel hears those and
// sets "fontname", "fontsize" and "fontface" on the targets, for boxes as
// one undoable "changefont" step of their patcher's editing controller. It
// also keeps the recent and favourite font lists, written at shutdown to
// "recentfonts.tesselfonts" and "favoritefonts.tesselfonts" in the
// preferences folder. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

struct t_fontpanel {
    t_object ob;
    t_object **targets;  // owned block of count entries; null entries are skipped
    t_atom_long count;
    t_object *client;    // the view or window the targets come from; attached
    bool dragging;       // between the client's "startdrag" and "enddrag"
    t_dictionary *recentFonts, *favoriteFonts; // owned; font name -> ""
};

namespace tessel::uikit {

// The face codes of "fontface" and "fontpanelfontface".
enum FontFace : t_atom_long { kFacePlain = 0, kFaceBold = 1, kFaceItalic = 2, kFaceBoldItalic = 3 };
// Which of the targets' font parts differ from the first target's.
enum MixedFont : int { kMixedName = 1, kMixedFace = 2, kMixedSize = 4, kMixedAll = 7 };

// The targets' common font: the first target's, with the parts the others
// differ in marked mixed.
struct SelectionFont {
    t_symbol *name = nullptr;
    t_atom_long face = kFacePlain;
    double size = 0;
    int mixed = 0;
    bool fixedPitch = false;
};

void fontpanel_initclass();
// The one panel, made on first use.
t_fontpanel *fontpanel_get();
// Whether the panel's font chooser is open; closing it (the panel's "hide",
// and at shutdown).
bool fontpanel_isopen();
void fontpanel_close();

void fontpanel_settargets(t_fontpanel *x, t_atom_long count, t_atom *atoms);
// The client the targets come from (null: none, and no targets); the
// targets are read from it when asked.
void fontpanel_setclient(t_fontpanel *x, t_object *client, bool readTargets);
void fontpanel_targetsfromclient(t_fontpanel *x);
SelectionFont fontpanel_getselectionfont(t_fontpanel *x);
// The open chooser shows the targets' common font.
void fontpanel_update(t_fontpanel *x);
// Sets the attribute on the targets; true when one changed.
bool fontpanel_settargetsattr(t_fontpanel *x, t_symbol *attr, t_atom_long count, t_atom *atoms);

t_dictionary *fontpanel_getrecentfonts();
t_dictionary *fontpanel_getfavoritefonts();
void fontpanel_addrecentfont(t_symbol *name);
void fontpanel_addfavoritefont(t_symbol *name);
// Written at shutdown; nothing without a preferences folder.
void fontpanel_savefontlists();

void fontpanel_setclientfont(t_object *x, t_symbol *name, double size, t_atom_long face);
void fontpanel_getclientfont(t_object *x, t_symbol **name, double *size, t_atom_long *face);
// A client window class: "fonttarget" (itself), "fontpanel_isclientwindow"
// and the commands "showfontpanel" and "hidefontpanel". The class keeps its
// own "fontname", "fontface", "fontsize", "fontcolor" and, for a window of
// fixed-pitch text, "fontpanel_isfixedwidth", each in its instances.
void fontpanel_class_addattributes(t_class *c);
// The commands alone, for a class that answers "fonttarget" itself (the
// patcher view); the handler is the class's command dispatcher, or null.
void fontpanel_class_addcommands(t_class *c, method handler);

} // namespace tessel::uikit
