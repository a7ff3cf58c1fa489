// The patcher model's services to the kernel. Until patchers exist no object
// stands in one, so obtrusive errors become console errors.
#include "patcher/patcher_services.h"

#include "tessel/runtime/post.h"

namespace tessel::patcher {

t_object *patcherOfObject(t_object *) { return nullptr; }

void postObtrusiveError(t_object *, t_object *reporter, const char *text) { object_error(reporter, "%s", text); }

} // namespace tessel::patcher
