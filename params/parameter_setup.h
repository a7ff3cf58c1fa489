// What the object-system start-up and object allocation ask of the
// parameter system.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::params {

// Registers the parameter classes (parameter objects, the colour registry,
// data clocks); once, during the kernel's start-up.
void param_initclass();
// The shutdown step of the parameters: the colour registry releases its
// colour table and lists (the registry itself stays to the end).
void param_shutdown();
// The per-object parameter set-up of an instance of a class the kernel made
// parameter-enabled.
t_max_err object_parameter_setup(t_object *x);

} // namespace tessel::params
