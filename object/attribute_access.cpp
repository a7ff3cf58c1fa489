// Attribute access through objects. Until class and instance attributes
// exist no selector names an attribute, so the answer is always "none" and
// the static entries are never handed out.
#include "object/attribute_access.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

namespace {
t_messlist getterEntry = {nullptr, nullptr, {ATOMTYPE_GIMME}};
t_messlist setterEntry = {nullptr, nullptr, {ATOMTYPE_GIMME}};
} // namespace

namespace tessel::object {

t_messlist *attributeGetterEntry() { return &getterEntry; }
t_messlist *attributeSetterEntry() { return &setterEntry; }

t_object *attributeTypedFun(t_object *) { return nullptr; }

void attributeEntriesInit() {
    getterEntry.m_sym = gensym("g_mess_attr_getdump");
    setterEntry.m_sym = gensym("g_mess_attr_setvalueof");
}

} // namespace tessel::object

method object_attr_method(t_object *, t_symbol *, t_object **attr, int64_t *get) {
    if (attr) *attr = nullptr;
    if (get) *get = 0;
    return nullptr;
}
