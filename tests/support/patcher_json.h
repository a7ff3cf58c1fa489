// A patcher made from the JSON text of a patcher file, as the tests of
// several suites make them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/json_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::test {

// The patcher, or null (the test is failed with the text).
inline t_object *patcherOfJsonText(const std::string &json) {
    t_dictionary *d = readJsonDictionary(json);
    if (!d) {
        ADD_FAILURE() << "not a dictionary: " << json;
        return nullptr;
    }
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

} // namespace tessel::test
