// Listing a box's transforms and applying one. The listing asks each
// labelled method's enabler (when it names one) with the box; applying
// calls the transform method with the box and replaces the box with the
// result through the controller's "replace".
#include "editing/transform_listing.h"

#include <algorithm>
#include <string>

#include "editing/controller_edits.h"
#include "kernel/hashtab.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

t_hashtab *methodsOf(t_object *box) {
    t_class *c = box ? object_class(box) : nullptr;
    return c ? static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods"))) : nullptr;
}

t_symbol *labelOf(t_object *methodObject) {
    if (!methodObject || !object_attr_get(methodObject, gensym("transformlabel"))) return nullptr;
    t_symbol *label = object_attr_getsym(methodObject, gensym("transformlabel"));
    return label && *label->s_name ? label : nullptr;
}

} // namespace

void transform_collectenabled(t_hashtab_entry *entry, t_transform_context *context) {
    if (!entry || !context || !context->records) return;
    t_object *mo = entry->value;
    if (!labelOf(mo)) return;
    char enabled = 1;
    if (object_attr_get(mo, gensym("transformenabler"))) {
        t_symbol *enabler = object_attr_getsym(mo, gensym("transformenabler"));
        if (enabler && *enabler->s_name) object_method(context->box, enabler, entry->key, &enabled);
    }
    if (!enabled) return;
    auto *record = reinterpret_cast<t_transform_record *>(sysmem_newptr(sizeof(t_transform_record)));
    if (!record) return;
    record->name = entry->key;
    record->box = context->box;
    linklist_append(context->records, reinterpret_cast<t_object *>(record));
}

void transform_collectlabel(t_transform_record *record, t_transform_labels *table) {
    if (!record || !table) return;
    t_object *mo = nullptr;
    t_hashtab *methods = methodsOf(record->box);
    if (methods) hashtab_lookup(methods, record->name, &mo);
    table->names[table->count] = record->name;
    table->labels[table->count] = labelOf(mo);
    ++table->count;
}

namespace tessel::editing {

std::vector<std::pair<t_symbol *, t_symbol *>> boxTransforms(t_object *box) {
    std::vector<std::pair<t_symbol *, t_symbol *>> out;
    t_hashtab *methods = methodsOf(box);
    t_linklist *records = linklist_new();
    if (!methods || !records) {
        if (records) object_free(records);
        return out;
    }
    // The records are kernel blocks the list frees with itself.
    linklist_flags(records, COLLFLAG_MEMORY);
    t_transform_context context{records, box};
    hashtab_funall(methods, reinterpret_cast<method>(transform_collectenabled), &context);
    const t_atom_long n = linklist_getsize(records);
    std::vector<t_symbol *> names(size_t(n) + 1), labels(size_t(n) + 1);
    t_transform_labels table{0, names.data(), labels.data()};
    linklist_funall(records, reinterpret_cast<method>(transform_collectlabel), &table);
    for (int32_t i = 0; i < table.count; ++i)
        if (labels[size_t(i)]) out.emplace_back(names[size_t(i)], labels[size_t(i)]);
    object_free(records);
    std::sort(out.begin(), out.end(),
              [](const auto &a, const auto &b) { return std::string(a.first->s_name) < b.first->s_name; });
    return out;
}

} // namespace tessel::editing

t_max_err jpatchercontroller_applytransform(t_object *controller, t_object *box, t_symbol *name) {
    if (!controller || !box || !name) return KERNEL_ERR_GENERIC;
    t_symbol *label = nullptr;
    for (const auto &t : tessel::editing::boxTransforms(box))
        if (t.first == name) label = t.second;
    if (!label) return KERNEL_ERR_GENERIC;
    t_dictionary *made = nullptr;
    object_method(box, name, name, &made);
    if (!made) return KERNEL_ERR_GENERIC;
    jpatchercontroller_begintransaction(controller, label->s_name);
    t_atom a;
    atom_setobj(&a, box);
    jpatchercontroller_replacebox(controller, made, &a);
    jpatchercontroller_endtransaction(controller);
    object_free(made);
    return KERNEL_ERR_NONE;
}
