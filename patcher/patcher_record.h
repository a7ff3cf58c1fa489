// The patcher record. Fields are in the order of the document model; the
// class's attributes read and write most of them in place (offsets), so a
// field's width matches its attribute's type ("char" one byte, "long" and
// "int32" four, "float64" eight).
#pragma once

#include "patcher/box_id_index.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

struct _jpatcher {
    t_object ob;
    void *obex;
    t_linklist *boxes; // z-order, newest first; owns the boxes
    t_linklist *lines; // newest first; owns the cords
    t_linklist *views; // does not own them
    t_object *box;     // the box that shows this patcher inside another
    int32_t loadbangpass;
    t_object *nextloadbang;
    double defrect[4];
    t_symbol *title;
    t_symbol *name;
    t_symbol *filename;
    int32_t vol;
    int32_t idcounter;
    t_jrgba locked_bgcolor;
    t_object *controller;
    t_object *redrawqelem;
    t_hashtab *varnames; // varname -> box, values not owned
    t_dictionary *idmap; // old id -> new id while boxes are read or pasted
    t_linklist *newboxes;
    double pastepoint[2]; // where a paste at a point puts its boxes' top-left corner; (0, 0) otherwise
    t_object *parentpatcher;
    t_object *parentbox;
    t_object *lastbox;
    void *legacyfont; // 32-byte block: font name, font number, size, one word
    t_object *lastline;
    int32_t createhidden;
    int32_t linecount;
    t_linklist *pendingselection;
    uint8_t freeingcontents;
    uint8_t locked;
    uint8_t noedit;
    uint8_t abstraction;
    uint8_t editedabstraction;
    uint8_t cansave;
    uint8_t bglocked;
    uint8_t compiledflag;
    uint8_t freeing;
    t_object *assoc;
    double gridsize[2];
    double boxscale;
    double fontscale;
    double inlettargetwidth;
    double inletscaleratio;
    double drawvalue;
    t_jrgba locked_iocolor;
    t_jrgba unlocked_iocolor;
    double viewdefaults[15];
    int32_t boxanimatetime;
    int8_t presentation; // -1 stored for "on" while there are no views
    uint8_t closed;
    uint8_t enablehscroll, enablevscroll;
    uint8_t openinpresentation;
    uint8_t toolbarvisible;
    t_symbol *toolbarid;
    t_symbol *fontname;
    double fontsize;
    int32_t fontface;
    t_symbol *globalpatchername;
    t_symbol *patcherid;
    t_object *collective;
    t_linklist *pvars;
    t_symbol *defaultfocusbox;
    t_jrgba editing_bgcolor;
    t_jrgba default_plcolor;
    uint8_t dragging;
    uint8_t gridonopen, gridsnaponopen;
    uint8_t importing;
    uint8_t legacyformat;
    uint8_t traversemark;
    uint8_t save_frozen_text;
    uint8_t batchmove;
    double inletinset;
    t_jrgba default_sigplcolor;
    t_jrgba default_matrixplcolor;
    t_symbol *sourcefilename;
    t_linklist *errorlist;
    t_object *saveview;
    double openrect[4];
    t_linklist *boxlisteners;
    int32_t fileversion;
    int32_t tempmark;
    t_object *dspchain;
    t_linklist *dependencies;
    t_object *dependencylist;
    double zoomfactor;
    double devicewidth, deviceheight;
    t_object *filewatcher;
    int64_t savedundoposition; // the undo serial at the last save
    t_symbol *classnamespace;
    t_linklist *tabs;
    uint8_t showrootpatcherontab;
    t_object *tab;
    t_object *mixerqelem;
    uint8_t lockededit;
    uint8_t statusbarvisible;
    uint8_t cordinnerstroke;
    double corddrawing[9];
    double cordwidth;
    double cordinnerwidth;
    t_object *project;
    uint8_t ownsproject;
    uint8_t showcpuusage;
    t_symbol *description, *digest, *tags;
    t_object *saver;
    int16_t savepath;
    uint8_t ishelpfile;
    uint8_t constructing; // bit 0 while jpatcher_new runs; bits 4, 5 the cached loading-context answer
    uint8_t newviewdisabled;
    uint8_t workspacedisabled;
    t_dictionary *snippetdata;
    t_linklist *toolbarexclusions, *toolbaradditions;
    t_jrgba color, bgcolor, elementcolor, selectioncolor, textcolor, textcolor_inverse, accentcolor, clearcolor;
    uint8_t textjustification;
    uint8_t isolateaudio;
    uint8_t lefttoolbarpinned, toptoolbarpinned, righttoolbarpinned, bottomtoolbarpinned;
    uint8_t toolbars_unpinned_last_save;
    uint8_t tallnewobj;
    uint8_t imprint; // nonzero: boxes save their attributes at default values too
    t_symbol *subpatcher_template;
    uint8_t dropquery;
    uint8_t objectsnaponopen;
    tessel::patcher::BoxIdIndex idcache; // box id -> box, values not owned; holds every box of the patcher
    uint8_t dirty;        // changed outside the undo history since it was read or saved
    // Set around the older form's "window exec" while the first view
    // applies it; the window layer reads them.
    uint8_t viewupdate[2];
    // Views that are shown; changed atomically by the views as they show
    // and hide (changeVisibleViewCount), read by the redraw scheduling.
    int32_t visibleviews;
};
using t_jpatcher = _jpatcher;

// The legacy font block of a patcher of the older text form.
struct LegacyFont {
    t_symbol *name;
    int16_t number; // -1: none
    double size;
    int32_t word;
};
static_assert(sizeof(LegacyFont) <= 32, "the legacy font block is 32 bytes");

namespace tessel::patcher {

// The patcher record of an object of the class "jpatcher", or null.
t_jpatcher *asPatcher(void *x);

} // namespace tessel::patcher
