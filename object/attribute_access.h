// Inside view of attribute access: the two static message entries that
// typed dispatch answers attribute selectors with.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

// {"g_mess_attr_getdump", getter, ATOMTYPE_GIMME} and
// {"g_mess_attr_setvalueof", setter, ATOMTYPE_GIMME}.
t_messlist *attributeGetterEntry();
t_messlist *attributeSetterEntry();

// The method object an attribute sets its value through ("typedfun"), or
// null.
t_object *attributeTypedFun(t_object *attr);

// Fills the selectors of the static entries (object-system start-up).
void attributeEntriesInit();

// object_attr_method for an object known live and a selector that is not
// null; attr and get may be null. It leaves *attr and *get alone when it
// finds no attribute.
method attributeMethodOfLive(t_object *x, t_symbol *s, t_object **attr, int64_t *get);

} // namespace tessel::object
