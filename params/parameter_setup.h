// What class registration, object allocation and the object-system start-up
// ask of the parameter system.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::params {

// The class-side parameter set-up of a box class that answers "getvalueof"
// and "setvalueof" (the "parameter_enable" attribute and the rest).
void class_parameter_init(t_class *c);
// The per-object parameter set-up of a parameter-enabled class; 0.
t_max_err object_parameter_setup(t_object *x);
// Registers the parameter classes.
void param_initclass();

} // namespace tessel::params
