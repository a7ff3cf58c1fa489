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

// The most atoms a link's answer keeps of the value a style gives (a
// colour): a style's values change only with the style generation.
inline constexpr int kKeptValueAtoms = 4;

struct StyleAnswer {
    t_object *object; // the link that answers
    t_object *attr;   // the link's attribute
    t_symbol *symbol; // the key looked up, or the local table key
    t_atom atoms[kKeptValueAtoms]; // an attribute-attribute's value; a style's plain value
    int32_t code;     // the link's kind, or whether the attribute-attribute is there
    int32_t count;    // of a style's plain value, 0 when not kept
    t_max_err err;    // the walk's result when no link answers
};

using StyleKept = kernel::KeptAnswers<StyleQuestion, StyleAnswer, 256>;

// One object's link for one attribute, kept by the one who asks it again
// and again (a box's text field for its font) where the per-thread slots
// are pushed out by thousands of other questions between two of its asks.
// Main thread only; kept under the same generations, and only when the
// style's plain value is at most one atom, so a record stays small.
struct KeptStyleLink {
    const void *object;   // the question: the object and its attribute
    const void *attr;
    uint64_t generation;  // 0: nothing kept
    t_object *link;       // the link that answers
    t_object *linkAttr;   // the link's attribute
    t_symbol *key;        // the key looked up
    t_atom value;         // a style's plain value, when count is 1
    int32_t source;       // the link's kind
    int32_t count;
    t_max_err err;        // the walk's result when no link answers
};

} // namespace tessel::patcher
