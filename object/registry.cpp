// The registry of named objects. Until registration exists nothing is
// registered: lookups find nothing and unregistering has nothing to end.
#include "object/registry.h"

void *object_findregistered(t_symbol *, t_symbol *) { return nullptr; }

t_max_err object_unregister(void *) { return KERNEL_ERR_NONE; }

namespace tessel::object {

void detachFromAllServers(t_object *) {}

} // namespace tessel::object
