// The transforms a box offers and their use: the two listing steps (a walk
// over the box's class's method objects that keeps the labelled ones its
// enabler allows, then one that fills a table of names and labels), and the
// replacing of a box by what a transform makes, as one step of the
// patcher's history named after the transform's label. Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tessel/kernel/types.h"

// One offered transform (a 16-byte kernel block).
struct t_transform_record {
    t_symbol *name;
    t_object *box;
};
// What the first step fills: the records, for the box.
struct t_transform_context {
    t_linklist *records;
    t_object *box;
};
// What the second step fills: arrays as large as the record list.
struct t_transform_labels {
    int32_t count;
    t_symbol **names;
    t_symbol **labels;
};

void transform_collectenabled(t_hashtab_entry *entry, t_transform_context *context);
void transform_collectlabel(t_transform_record *record, t_transform_labels *table);

namespace tessel::editing {

// The box's transforms, (name, label), by name.
std::vector<std::pair<t_symbol *, t_symbol *>> boxTransforms(t_object *box);

} // namespace tessel::editing

// Replaces the box by the box the transform of that name describes, as one
// step; -1 when the box offers no such transform or it describes none.
t_max_err jpatchercontroller_applytransform(t_object *controller, t_object *box, t_symbol *name);
