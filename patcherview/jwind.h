// The window object's record and what the other window files share: the
// class, the walks over the toolkit's windows, the close sequence and the
// desktop order. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "tessel/kernel/qelem.h"
#include "tessel/patcherview/jwind.h"

namespace tessel::patcherview {
class TesselTopLevelWindow;
}

struct _jwind {
    t_object ob;
    void *obex;
    tessel::patcherview::TesselTopLevelWindow *window; // owned; null without a display
    t_object *assoc;                                   // not owned; attached for its notifications
    t_object *commandtarget;                           // told "activate"; its "bgcolor" paints the window
    t_atom_long refcount;                              // extra holders: "close" only hides while not 0
    t_symbol *pendingflags[20];                        // flag words waiting for "window exec"
    t_atom pendingrect[4];                             // x, y, width, height from "window size"/"windowrect"
    int32_t pendingcount;
    t_qelem *refresh; // repaints once at the next queue pass however often it is set
    uint8_t pendingkind; // 0 none, 1 "size" (to the assoc's "rect"), 2 "windowrect"
    uint8_t hasmenu;
    uint8_t active;
    int32_t contentlimits[4]; // minimum width, height, maximum width, height; all 0 when not given
};

namespace tessel::patcherview {

constexpr int kPendingFlagsMax = 20;
enum PendingRectKind : uint8_t { kNoPendingRect = 0, kPendingSize = 1, kPendingWindowRect = 2 };

// The "jwind" class (registered once) and the test of an object for it.
void jwindInitClass();
t_jwind *asJwind(void *x);

// The window objects of the toolkit's top-level windows, first to last.
std::vector<t_jwind *> windowObjectsInToolkitOrder();

// The close sequence: 0 closed or hidden, -1 refused.
t_atom_long jwindClose(t_jwind *w);
// The save and save-as sequences through the assoc: 0 saved, non-zero
// failed or cancelled.
t_atom_long jwindSave(t_jwind *w);
t_atom_long jwindSaveAs(t_jwind *w);
// Every window closed, those with a close button first: 0, or -1 as soon
// as one refuses.
t_atom_long jwindCloseAll();

// The desktop order: the window object just in front of or behind this
// one, the front-most and the back-most.
t_jwind *jwindAbove(t_jwind *w);
t_jwind *jwindBelow(t_jwind *w);
t_jwind *jwind_gettopmost();
t_jwind *jwind_getbottommost();
void jwindSendToBack(t_jwind *w);
void jwindBringToFront(t_jwind *w);

// The walk behind "iterate": fn(assoc, argument, window object) for each
// window with an assoc, last to first, until one answers non-zero.
using JwindIterator = t_atom_long (*)(t_object *assoc, void *argument, t_jwind *window);
t_atom_long jwind_iterate(JwindIterator fn, void *argument);
// The window object whose window has the native handle, or null.
t_jwind *jwind_fromhwnd(void *nativehandle);

// The sub-commands ("window flags ...", "window exec", ...).
void jwindAddSubCommands(t_class *c);
// The saved window form: "window" messages to the receiver.
void jwindSaveWindow(t_jwind *w, t_object *binbuf, t_symbol *receiver);

// The menu-context window the application's menus work for; cleared when
// that window object goes.
t_jwind *menuContextWindow();
void setMenuContextWindow(t_jwind *w);

} // namespace tessel::patcherview
