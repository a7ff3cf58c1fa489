// The optional video library, bound to the symbol "weft": its method entry
// points, fetched once all twelve are there.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

using VideoObjectMethod = void *(*)(void *x, t_symbol *s, void *, void *, void *, void *, void *, void *, void *,
                                    void *);
using VideoObjectGetMethod = method (*)(void *x, t_symbol *s);
// The video object that a video box wraps.
using VideoBoxedObject = void *(*)(void *box);

// 1 once the library is bound (then for good), 0 while it is not.
int weft_bind();
// The library's entry points, or null while it is not bound.
VideoObjectMethod videoLibraryObjectMethod();
VideoObjectGetMethod videoLibraryObjectGetMethod();
VideoBoxedObject videoLibraryBoxedObject();

} // namespace tessel::object
