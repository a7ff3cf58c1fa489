// The patcher view's record and what the view's files share.
#pragma once

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/qelem.h"
#include "tessel/patcherview/patcherview.h"

namespace juce {
class Component;
}

namespace tessel::patcherview {
class PatcherComponent;
class PatcherFrameComponent;
}

struct _patcherview {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_object *owner;    // the object that owns the view (a box that hosts it), or null
    t_object *wind;     // the window object, or null
    int32_t ownswind;   // 1 when the view made `wind` and frees it
    tessel::patcherview::PatcherComponent *component; // the canvas, owned
    juce::Component *frame;                           // the window frame, or null
    t_jgraphics *jgraphics; // the context of the paint in progress
    t_symbol *title;        // set on the view; null: derived
    uint8_t visible, locked, unlockedinteraction, presentation, enablehscroll, enablevscroll;
    uint8_t skipactivenotify, listwindow, rebuildingwind, grid, gridsnap, snaptoobjects, toolbarvisible;
    uint8_t active, closing, showcpuusage;
    t_symbol *toolbarid;
    t_object *findmaster;
    t_qelem *findqelem;
    uint8_t findbarshown, findbarshownlocked;
    uint32_t findcount;
    t_atom *findresults;
    uint32_t findsubcount;
    t_atom *findsubresults;
    int32_t findindex;
    int32_t drawerwidth;
    double minimumviewspan[4];
    t_object *drawercontroller;
    t_object *keydelegate;
    t_linklist *tempwindows;
    t_object *explorertarget;
    uint8_t zoomanchored;
    t_pt zoomanchor;
    t_object *captionowner;
    uint8_t fitinwindow, overridelockedcommandenable;
    t_object *auxiliary[3];       // filled by other layers; freed with the view
    juce::Component *toolkitslot; // likewise, deleted with the view
};
using t_patcherview = _patcherview;

namespace tessel::patcherview {

// The class (registered once) and the test of an object for it.
void patcherviewInitClass();
t_patcherview *asView(void *x);
int32_t liveViewCount();

// The view's messages of visibility, activation and closing; its patcher
// and box notifications; its geometry; each file adds its own.
void addVisibilityMessages(t_class *c);
void addNotificationMessages(t_class *c);
void addGeometryMessages(t_class *c);
void addEditMessages(t_class *c);
// Undo, redo, save, save as and the lock, as commands of the view.
void addDocumentCommands(t_class *c);
void addWatchpointCommands(t_class *c);
void addSidebarCommands(t_class *c);
// "insertincenter": a chosen class put into the view's patcher.
void addInsertMessages(t_class *c);
// The Arrange menu's commands on the selected boxes.
void addArrangeCommands(t_class *c);
// The Edit menu's Take Snapshot and Restore Snapshot.
void addSnapshotCommands(t_class *c);
void addFindMessages(t_class *c);
void addImageMessages(t_class *c);
void addSaveQuestionMessages(t_class *c);
void addFrameAccessMessages(t_class *c);
void addOwnerAccessMessages(t_class *c);
void addToolbarMessages(t_class *c);
// The choices the view gives the popup menus over a box, and their effect.
void addBoxMenuChoiceMessages(t_class *c);

// Leaves in the patcher which of the frame's toolbars were unpinned.
void saveToolbarPins(t_patcherview *v);
// Deletes the mouse listeners "addmouselistener" made for the view.
void releaseMouseListeners(t_patcherview *v);

// The geometry attributes (four doubles each).
t_max_err getViewRect(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setViewRect(t_patcherview *v, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getViewWindowrect(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setViewWindowrect(t_patcherview *v, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getViewspan(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err getVisiblecanvasrect(t_patcherview *v, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setVisiblecanvasrect(t_patcherview *v, t_object *attr, t_atom_long ac, t_atom *av);
// The view's lock: the canvas follows at once.
void setViewLocked(t_patcherview *v, bool locked);

// "vis" (to front or not), "invis", the title as the view shows it.
void viewVis(t_patcherview *v, bool toFront);
void viewInvis(t_patcherview *v);
t_symbol *viewTitle(t_patcherview *v);
void announceTitle(t_patcherview *v);

// The dispatcher of the view's commands: a hosting owner first, then the
// view's own command function.
method viewCommandDispatcher();

// The view's window frame, or null; the root view of a window with tabs
// (the window's "assoc" view, else the view itself) and its frame.
PatcherFrameComponent *viewFrame(t_patcherview *v);
t_patcherview *rootViewOf(t_patcherview *v);
PatcherFrameComponent *rootFrameOf(t_patcherview *v);

// The object's method of that name; the method that only answers false,
// which objects give for every name they lack, counts as none.
method realMethod(t_object *o, t_symbol *name);

// The rounding of the canvas's placement: halves upward.
int roundHalfUpToInt(double v);

} // namespace tessel::patcherview
