// Inside view of the global application object: its record, the class, and
// the reply that every answering message of `tessel` makes.
#pragma once

#include "tessel/app/tessel.h"
#include "tessel/kernel/types.h"

struct _tessel {
    t_object ob;
    t_object *activewindow;
    t_object *activenonfloatingwindow;
    int32_t eventinterval;
    t_symbol *fontpanelfontname;
    float fontpanelfontsize;
    double mixerlatency;
    double mixerramptime;
    double fontpanelfontcolor[4];
    int32_t locked;
    uint8_t fontpanelfontface;
    uint8_t mixerparallel;
    uint8_t mixerasyncmode;
    uint8_t mixergbitmode;
    uint8_t opentesselzip;
    uint8_t scrollbarmode;
    uint8_t quitting;
    uint8_t isruntime;
    uint8_t islib;
    t_symbol *tesselurlproxy;
    t_symbol *pbs;
};

namespace tessel::app {

// The object bound to `tessel`, or null before it is made.
t_tessel *tesselObject();
t_class *tesselClass();

// Registers the message table on the class (part of tessel_initclass).
void tesselAddMessages(t_class *c);
// Declares "weftdummy" (part of tessel_initclass) and binds `weft` and
// `wft` (part of tessel_create).
void weftDummyInitClass();
void weftDummyBind();

// Answers through the object bound to `receiver`: calls its method for the
// selector with the atoms, when the symbol names a live object that has
// such a method; otherwise nothing happens and nothing is posted.
void replyTo(t_symbol *receiver, t_symbol *selector, int16_t argc, t_atom *argv);
// The one-number answers: "int" with a whole number, "float" with a float.
void replyLong(t_symbol *receiver, t_atom_long v);
void replyFloat(t_symbol *receiver, double v);

} // namespace tessel::app
