// A patcher made from the JSON text of a patcher file, as the tests of
// several suites make them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace tessel::test {

// The patcher, or null (the test is failed with the text).
inline t_object *patcherOfJsonText(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    const t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) {
        ADD_FAILURE() << "not a dictionary: " << json;
        return nullptr;
    }
    auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

} // namespace tessel::test
