// The parameter system's set-up hooks in their first form: no parameter
// attributes, classes or per-object records exist yet, so each does nothing.
#include "params/parameter_setup.h"

namespace tessel::params {

void class_parameter_init(t_class *) {}

t_max_err object_parameter_setup(t_object *) { return KERNEL_ERR_NONE; }

void param_initclass() {}

} // namespace tessel::params
