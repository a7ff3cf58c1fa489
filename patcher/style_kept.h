// The answers the style system keeps per thread: which link of the chain
// answers an attribute of an object, an attribute-attribute the lookup reads
// ("stylemap", "fill", "get", ...), and the table key of a local style.
// One block for the three, so the library's thread-local storage grows by
// one pointer only; each answer is kept under the generation its kind
// depends on (kernel/kept_answers.h).
#pragma once

#include <cstdint>

#include "kernel/kept_answers.h"
#include "tessel/kernel/types.h"

namespace tessel::patcher {

enum class StyleQuestionKind : uint8_t { Link, Meta, LocalKey };

struct StyleQuestion {
    const void *first;  // the object, the attribute or the patcher
    const void *second; // the attribute, the attribute-attribute's name or the style name
    StyleQuestionKind kind;
    bool operator==(const StyleQuestion &) const = default;
};

struct StyleAnswer {
    t_object *object; // the link that answers
    t_object *attr;   // the link's attribute
    t_symbol *symbol; // the key looked up, or the local table key
    t_atom atom;      // an attribute-attribute's value
    int32_t code;     // the link's kind, or whether the attribute-attribute is there
    t_max_err err;    // the walk's result when no link answers
};

using StyleKept = kernel::KeptAnswers<StyleQuestion, StyleAnswer, 512>;

} // namespace tessel::patcher
