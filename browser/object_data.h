// The object data: the object classes a user can put into a patcher, with
// their digests, flags and categories, as the object palette and the
// object explorer list them. Entries come from "obj-qlookup.json" of the
// interfaces folder when it is there; every registered box class without
// an entry of its own is listed too, in the category "Basic", with no
// digest. Main thread only.
#pragma once

#include "dataview/sidebar/object_data_source.h"

namespace tessel::browser {

// Reads the object data file, when there is one.
void objdata_init();
// Reads the entries of a dictionary of the file's form: a key per class
// holding "digest", "flags", "categories" and the palette's "pic",
// "palette_caption" and "palette_action".
void objdata_read(t_dictionary *d);
std::vector<dataview::ObjectDataCategory> objdata_filter(dataview::ObjectDataItemFilter filter, void *userData,
                                                         t_atom_long flags, t_atom_long queryCount,
                                                         t_object **queries);
// The badge of the first category holding the name; none is kept.
t_symbol *objdata_getbadge(t_symbol *name);

} // namespace tessel::browser
