// Reference pages. Their first form makes no tables, and resolves a class
// name to its page through the one alias the patcher layer relies on; the
// reference views and their alias table arrive with the browser subsystem.
// No class reference information is kept, so its queries answer null.
#include "browser/refpage.h"

#include "tessel/browser/refpage.h"

#include "tessel/kernel/symbol.h"

namespace tessel::browser {

void refpage_init() {}

} // namespace tessel::browser

t_symbol *refpage_classname_resolve(t_symbol *classname) {
    if (!classname) return nullptr;
    if (classname == gensym("jpatcher")) return gensym("patcher");
    return classname;
}

t_dictionary *object_refpage_get_class_info(t_object *) { return nullptr; }

t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *) { return nullptr; }
