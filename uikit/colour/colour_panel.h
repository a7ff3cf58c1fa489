// The colour panel: one floating window per process, titled "Colors",
// holding a colour selector with the swatches. It serves one client at a
// time through a colour-panel client ("colorproxy"), telling it when a
// colour gesture begins, each colour of it, when it ends (the mouse button
// went up) and when the panel left it. Without a client a colour chosen in
// the panel goes to the selected boxes and patch cords of the active
// patcher window as one undoable edit ("colorchange"). Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit::colour {

// What a client's callback is told.
enum COLORPROXY_EVENT {
    COLORPROXY_EVENT_BEGIN = 1,  // the first colour of a gesture
    COLORPROXY_EVENT_CHANGE = 2, // a further colour of the gesture
    COLORPROXY_EVENT_END = 3,    // the gesture ended (no colour)
    COLORPROXY_EVENT_DETACH = 4, // the panel left this client (no colour)
};

using colorproxy_callback = void (*)(void *owner, int event, const t_jrgba *colour);

// "colorpanel", "colorproxy" and "colorselector"; once.
void colorpanel_initclass();

// A new client; free it with object_free (which detaches it).
t_object *colorproxy_new(colorproxy_callback callback, void *owner);

// With a colour: the client is served from now on (the one served before
// is told it was left) and the panel takes the colour, shown when asked.
// Without: the client is detached when it is the one served.
void colorpanel_attach(t_object *client, const t_jrgba *colour, bool show);
// Builds the window the first time, else refreshes it, and shows it.
void colorpanel_show();
// The selector takes the panel's colour without reporting it back.
void colorpanel_updateselector();
// When client is the one served, the panel shows its new colour.
void colorpanel_setclientcolor(t_object *client, const t_jrgba *colour);
// The canvas's selection changed: a shown panel without a client takes the
// colour of the first selected box (else cord).
void colorpanel_followselection(t_object *canvas);

// For the window's hosts and the tests: the one panel, its window's
// patcher (null while closed), the client served and the panel's colour.
t_object *colorpanel_get();
t_object *colorpanel_patcher();
t_object *colorpanel_client();
t_jrgba colorpanel_colour();
bool colorpanel_shown();

// The colour-selector box's part ("colorselector"), registered with the
// panel's classes.
void colorselector_initclass();

} // namespace tessel::uikit::colour
