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

} // namespace tessel::object
