// Styles in their first form: an object's style is taken from its box
// dictionary's "style" entry, and a patcher keeps the style dictionaries it
// read, renaming a clash so that neither style is lost. No style sheet
// applies them to boxes yet.
#include "patcher/style_table.h"

#include <cstdio>
#include <map>
#include <string>

#include "kernel/main_thread.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::patcher {

namespace {

struct PatcherStyles {
    std::vector<t_dictionary *> styles; // owned
    std::map<t_symbol *, t_symbol *> renames;
};

// Per patcher, on the main thread only.
std::map<t_object *, PatcherStyles> &table() {
    static auto *t = new std::map<t_object *, PatcherStyles>;
    return *t;
}

t_symbol *nameOf(t_dictionary *d) {
    t_symbol *name = nullptr;
    return d && dictionary_getsym(d, gensym("name"), &name) == KERNEL_ERR_NONE && name && *name->s_name ? name
                                                                                                       : nullptr;
}

bool used(const PatcherStyles &s, t_symbol *name) {
    for (t_dictionary *d : s.styles)
        if (nameOf(d) == name) return true;
    return false;
}

} // namespace

void style_setfromdictionary(t_object *x, t_dictionary *d) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *style = gensym("style");
    if (!x || !d || !object_attr_get(x, style) || !dictionary_hasentry(d, style)) return;
    dictionary_getattribute(d, style, style, x);
}

bool style_addtotable(t_object *patcher, t_dictionary *style) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *name = nameOf(style);
    if (!patcher || !name) return false;
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(style)));
    if (!copy) return false;
    PatcherStyles &s = table()[patcher];
    t_symbol *given = name;
    for (int n = 1; used(s, given); ++n) {
        std::string candidate = std::string(name->s_name) + "." + std::to_string(n);
        given = gensym(candidate.c_str());
    }
    if (given != name) {
        dictionary_deleteentry(copy, gensym("name"));
        dictionary_appendsym(copy, gensym("name"), given);
        s.renames[name] = given;
    }
    s.styles.push_back(copy);
    return given != name;
}

std::vector<t_dictionary *> style_getstylenames(t_object *patcher) {
    auto it = table().find(patcher);
    return it == table().end() ? std::vector<t_dictionary *>{} : it->second.styles;
}

t_symbol *style_renamed(t_object *patcher, t_symbol *name) {
    auto it = table().find(patcher);
    if (it == table().end()) return nullptr;
    auto r = it->second.renames.find(name);
    return r == it->second.renames.end() ? nullptr : r->second;
}

void style_clearrenames(t_object *patcher) {
    auto it = table().find(patcher);
    if (it != table().end()) it->second.renames.clear();
}

void style_forgetpatcher(t_object *patcher) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto it = table().find(patcher);
    if (it == table().end()) return;
    for (t_dictionary *d : it->second.styles) object_free(d);
    table().erase(it);
}

} // namespace tessel::patcher
