// Styles in their first form: an object's style is taken from its box
// dictionary's "style" entry; no style sheets exist yet.
#include "editing/style_services.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"

namespace tessel::editing {

void style_setfromdictionary(t_object *x, t_dictionary *d) {
    t_symbol *style = gensym("style");
    if (!x || !d || !object_attr_get(x, style) || !dictionary_hasentry(d, style)) return;
    dictionary_getattribute(d, style, style, x);
}

} // namespace tessel::editing
