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
// The library's object registered under a name (a named matrix), or null.
using VideoFindRegistered = void *(*)(t_symbol *name);

// A matrix's description as the library's "getinfo" fills it and its
// "setinfo" reads it. The layout is the library's; the runtime reads only
// the dimension count, the dimensions, the type, the plane count and the
// row stride (the second dimension's stride, in bytes).
struct VideoMatrixInfo {
    t_atom_long size;
    t_symbol *type;
    t_atom_long flags;
    t_atom_long dimcount;
    t_atom_long dim[32];
    t_atom_long dimstride[32];
    t_atom_long planecount;
};

// The selectors of the library's twelve entry points, in the order the
// accessors below read them (object method, get method, registered object,
// the boxed object fourth).
extern const char *const kVideoLibraryEntries[12];

// 1 once the library is bound (then for good), 0 while it is not.
int weft_bind();
// The library's entry points, or null while it is not bound.
VideoObjectMethod videoLibraryObjectMethod();
VideoObjectGetMethod videoLibraryObjectGetMethod();
VideoBoxedObject videoLibraryBoxedObject();
VideoFindRegistered videoLibraryFindRegistered();

} // namespace tessel::object
