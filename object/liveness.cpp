// Liveness of objects, decided by the header's magic word.
#include "object/liveness.h"

#include "tessel/kernel/types.h"

namespace tessel::object {

bool isLiveObject(const void *p) {
    auto *x = static_cast<const t_object *>(p);
    return x && x->o_messlist && x->o_magic == OBJECT_MAGIC;
}

} // namespace tessel::object
