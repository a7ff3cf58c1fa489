// The editing suite's style helpers.
#include "style_editing_support.h"

#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

namespace tessel::test {

// The caller owns the dictionary and has to free it. A parse error is reported as a test failure
// but does not stop the test, so callers can get null.
t_dictionary *styleDictionaryFromJson(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    // Set beforehand so that a parse which writes no result is seen as "no dictionary" below
    // instead of reading an uninitialised type.
    result.a_type = ATOMTYPE_NOTHING;
    t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    EXPECT_EQ(err, KERNEL_ERR_NONE) << json;
    return atomisdictionary(&result) ? static_cast<t_dictionary *>(atom_getobj(&result)) : nullptr;
}

// Returns -1 in all four places when the attribute cannot be read or has fewer than 4 values; no
// real colour component is negative, so a comparison with an expected colour fails clearly.
std::array<double, 4> styledColourOf(t_object *x, const char *attr) {
    t_atom av[4];
    t_atom *p = av;
    t_atom_long ac = 4;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &p) != KERNEL_ERR_NONE || ac < 4) return {-1, -1, -1, -1};
    std::array<double, 4> out{};
    for (int i = 0; i < 4; ++i) out[size_t(i)] = atom_getfloat(p + i);
    // The call may fill the local array or point p at memory of its own; only the latter is freed.
    if (p != av) sysmem_freeptr(p);
    return out;
}

// The defaults are raw JSON members without the outer braces, and nothing is escaped, so names
// must not contain quotes.
std::string defaultsStyleJson(const std::string &name, const std::string &defaults, const std::string &parent) {
    return "{\"name\": \"" + name + "\", \"default\": {" + defaults + "}, \"parentstyle\": \"" + parent +
           "\", \"multi\": 0}";
}

// The extra text is also raw JSON members; the comma before it is added only when there is some,
// since a trailing comma would spoil the object.
std::string styledBoxJson(const std::string &id, const std::string &cls, double y, const std::string &extra) {
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"" + cls + "\", \"patching_rect\": [10.0, " +
           std::to_string(y) + ", 200.0, 100.0]" + (extra.empty() ? "" : ", " + extra) + "}}";
}

void StyleEditingTest::TearDown() {
    // Patchers go first, newest to oldest, because their boxes may still use the styles removed
    // from the shared tables afterwards.
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) object_free(*it);
    patchers_.clear();
    for (t_symbol *name : factory_) hashtab_delete(patcher::style_factorytable(), name);
    for (t_symbol *name : library_) hashtab_delete(patcher::style_librarytable(), name);
    factory_.clear();
    library_.clear();
}

t_object *StyleEditingTest::patcher(const std::string &json) {
    t_dictionary *d = styleDictionaryFromJson(json);
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // Freed whether or not the patcher was made; only a patcher that exists is recorded for
    // TearDown.
    object_free(d);
    if (p) patchers_.push_back(p);
    return p;
}

// Builds the JSON for the overload above. Two boxes A and B become "A, B", and an empty vector
// leaves an empty array.
t_object *StyleEditingTest::patcher(const std::vector<std::string> &boxes, const std::vector<std::string> &styles,
                                    const std::string &keys) {
    auto join = [](const std::vector<std::string> &v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
        return s;
    };
    return patcher("{\"patcher\": {\"fileversion\": 1, " + (keys.empty() ? "" : keys + ", ") + "\"styles\": [" +
                   join(styles) + "], \"boxes\": [" + join(boxes) + "], \"lines\": []}}");
}

t_object *StyleEditingTest::box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }

void StyleEditingTest::addFactoryStyle(const std::string &json) {
    t_dictionary *d = styleDictionaryFromJson(json);
    t_style *s = patcher::style_fromdictionary(d);
    object_free(d);
    ASSERT_NE(s, nullptr);
    // The name is noted so that TearDown can take the style out of the table, which outlives the
    // test. A failed ASSERT above leaves only this helper, not the calling test.
    factory_.push_back(s->name);
    patcher::style_storeinglobal(patcher::style_factorytable(), s->name, s);
}

void StyleEditingTest::addLibraryStyle(const std::string &json) {
    t_dictionary *d = styleDictionaryFromJson(json);
    t_style *s = patcher::style_fromdictionary(d);
    object_free(d);
    ASSERT_NE(s, nullptr);
    // Kept apart from the factory names because TearDown deletes each list from its own table.
    library_.push_back(s->name);
    patcher::style_storeinglobal(patcher::style_librarytable(), s->name, s);
}

} // namespace tessel::test
