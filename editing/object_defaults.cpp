// The object defaults in their first form: no defaults object exists, so
// registering a class attribute with it records nothing.
#include "editing/object_defaults.h"

namespace tessel::editing {

void defaults_registerclassattr(t_class *, t_object *) {}

} // namespace tessel::editing
