// The JSON text the writer makes of a dictionary, in the system's layout,
// for tests that compare what was read with what is written back; and the
// dictionary the reader makes of a JSON text.
#pragma once

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace tessel::test {

// Empty when the writer makes nothing.
inline std::string jsonOf(t_dictionary *d) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = h && *h ? std::string(*h) : std::string();
    object_free(w);
    return s;
}

// A new dictionary (the caller frees it), or null when the text is not a
// JSON object.
inline t_dictionary *readJsonDictionary(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    const t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    return reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
}

} // namespace tessel::test
