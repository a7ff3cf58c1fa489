// The rows an inspector shows of an object: its visible attributes with
// their labels, categories, display styles and choices, and the values of
// rows read and typed as texts.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

// One row: a visible attribute of the inspected object.
struct AttributeRow {
    t_symbol *name;
    std::string label;
    std::string category;
    std::string style; // "onoff", "enum", "enumindex" or another (a text)
    std::vector<std::string> choices;
    t_atom_long order; // the attribute's "order", 0 when it has none
};
// The visible attributes of an object, grouped by category (categories in
// sorted order; inside one by the attributes' "order", then by label).
std::vector<AttributeRow> attributeRows(t_object *x);
// The value of a row as text, and a text given back to the attribute: a
// text attribute takes it whole, a number attribute only numbers (a word
// is refused with an error). False when nothing was set.
std::string attributeText(t_object *x, t_symbol *name);
bool attributeSetText(t_object *x, t_symbol *name, const std::string &text);

} // namespace tessel::inspector
