// The template pop-over's controller "saveastemplatewindow" (a "box" class
// made without arguments). Whatever builds the pop-over fills its patcher,
// view, save control and default toggle, attaches the object to the
// controls, enters it in the window table and lays a click screen over the
// view's root view with the object as its listener. Main thread only.
#pragma once

#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

struct t_saveastemplatewindow {
    t_object ob;
    t_object *windowpatcher; // the pop-over; owned
    t_object *view;          // whose patcher is saved; the key in the window table
    t_object *savebutton;    // its release means "save"
    t_object *defaulttoggle; // its value is the make-default choice
    t_symbol *name;          // the template name
    char makedefault;
    char closing; // set while the object is being freed
};

// The open template window of the view, or null.
t_saveastemplatewindow *saveastemplatewindow_find(t_object *view);
// Enters the window under its view.
void saveastemplatewindow_enter(t_saveastemplatewindow *x);
void saveastemplatewindow_initclass();

} // namespace tessel::inspector
