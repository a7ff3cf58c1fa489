// The JSON text the writer makes of a dictionary, in the system's layout,
// for tests that compare what was read with what is written back.
#pragma once

#include <string>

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

} // namespace tessel::test
