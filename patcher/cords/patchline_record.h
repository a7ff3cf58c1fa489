// The patch cord record and what the cord files share.
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"
#include "tessel/patcher/jpatcher.h"

// The midpoints: one kernel block, a count, a capacity, then pairs.
struct CordPoints {
    int32_t count;
    int32_t capacity;
    t_pt points[1];
};

// A registered painter for a message type and its two widths.
struct CordPaintRecord {
    void (*painter)(t_object *, void *);
    double width1, width2;
};

struct _jpatchline {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_object *box1; // null while the source end is pending
    int32_t outletnum;
    t_object *box2; // null while the destination end is pending
    int32_t inletnum;
    t_outlet *outlet;
    void *inlet;
    int32_t watchflags;
    int32_t watchid;
    t_object *wiretap;
    CordPoints *points; // null until the cord is given midpoints
    void *path;
    double curvefactor;
    int32_t curved;
    t_rect bounds;
    CordPaintRecord *paintrecord;
    void *obstacles;
    t_jrgba color;
    uint8_t disabled;
    uint8_t inert; // a cord of a "vexo" patcher: never connected to its outlet
    uint8_t connected;
    uint8_t straightstart, straightend;
    uint8_t hidden;
    uint8_t pulsate;
    uint8_t probecounter;
    uint8_t colorset;
    uint8_t probing;
    uint8_t editactive;
    uint8_t writemark; // set on the cords a partial write is to include
    double straightthresh;
    t_symbol *defpaintmethod;
    void *animation;
    int32_t lastorder;
    // The ids a pending cord was given for the end it lacks, kept to be
    // written back and to complete the cord when that box appears.
    t_symbol *pendingsource;
    t_symbol *pendingdestination;
};
using t_cord = _jpatchline;

namespace tessel::patcher {

// The cord record of an object of the class "jpatchline", or null.
t_cord *asCord(void *x);
// The colour a cord without one of its own draws with: its patcher's
// "patchlinecolor", which the patcher's style or the default style gives
// while the patcher holds none of its own.
t_jrgba patcherCordColour(t_jpatcher *p);
t_class *cordClass();
void cordClassInit();

// The box's own class name ("juibogus" for a placeholder).
bool isPlaceholderBox(t_object *box);
// The position of the cord's connection in its outlet's list, -1 when it
// has none there.
int32_t cordOrder(t_cord *c);
// jpatcher_notifyviews for a patcher whose record the caller holds.
void notifyPatcherViews(t_jpatcher *p, t_object *thing, t_symbol *msg);
// Resolves a box named by a symbol (through the patcher's id map, then as
// an id, then as a varname) or an object atom. p is the patcher's record,
// asked for once by the cord for both of its ends; *record is set to the
// box's record (asBox of the box found), null when none is.
t_object *cordEndBox(t_jpatcher *p, t_object *patcher, const t_atom *a, t_symbol **unresolved, t_jbox **record);
// The message type of the cord's source (through subpatcher-inlet relays),
// or null.
t_symbol *cordSourceType(t_cord *c);
// The painter registered for a message type, or null.
CordPaintRecord *paintRecordFor(t_symbol *type);
// jpatchline_findpaintmethod, jpatchline_invalidate and
// jpatchline_notifyupdate for a cord the caller knows is one.
void findCordPaintMethod(t_cord *c);
void invalidateCord(t_cord *c);
t_max_err notifyCordUpdate(t_cord *c, t_atom_long type);
// The records of a cord's two end boxes as a caller that has just asked for
// them knows them (null: not known, asked for where needed). A cord's end
// boxes stay what they are while it connects, so what it tells them is
// read through these.
struct CordEnds {
    t_jbox *source = nullptr;
    t_jbox *destination = nullptr;
};
// notifyCordUpdate through the end records the caller knows.
t_max_err notifyCordEnds(t_cord *c, t_atom_long type, const CordEnds &ends);
// Connects the cord through the outlet and inlet its ends name, as looked
// up by the caller (null: not there, which a placeholder box grows), then
// keeps it in the outlet's order and announces it to both end objects.
t_max_err connectCord(t_cord *c, t_outlet *outlet, void *inlet, const CordEnds &ends);
// jpatchline_completeconnection for a cord just made with both ends, given
// the outlet and inlet it has just looked up for them.
t_max_err completeNewCord(t_cord *c, t_outlet *outlet, void *inlet, const CordEnds &ends);
// A box appeared: every pending cord that named its id completes.
void completePendingCords(t_object *patcher, t_object *box);
// Every cord that touches the box goes (the box is being freed).
void dropCordsOfBox(t_object *patcher, t_object *box);

// A whole save's cords (patchline_dictionary.cpp). Whether the cord's
// "appendtodictionary" is jpatchline_appendtodictionary, nobody's
// replacement.
bool cordSavesOwnWay(t_object *l);
// Such a cord that writes its two ends alone, as its save's record
// (saveRecordOfLists) wrapped under wrapper: what its save into a dictionary
// would have become. False for any other, nothing made; *color then says
// whether it writes its colour (the patcher's "imprint" asked once, here),
// for cordAppendToDictionary.
// *imprint keeps the patcher's "imprint" for the next cord of the same
// patcher (-1 before the first asks); whoever lets other code run between
// two cords sets it back to -1.
struct CordImprint {
    t_object *patcher = nullptr;
    int8_t value = -1;
};
bool cordSaveRecord(t_object *l, t_symbol *wrapper, t_atom *out, bool *color, CordImprint *imprint);
// jpatchline_appendtodictionary with its colour's question answered.
void cordAppendToDictionary(t_object *l, t_dictionary *d, bool color);

} // namespace tessel::patcher
