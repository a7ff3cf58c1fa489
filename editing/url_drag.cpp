/*
 * Wraps dropped text in a kernel object whose role and name are settled once, at creation, from
 * the text's prefix. The class is registered on first use, by whichever of creation or lookup
 * comes first.
 */
#include "editing/url_drag.h"

#include <cstddef>

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

struct UrlDrag {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;
    std::string *url;
};

void *urlGetname(UrlDrag *x, t_symbol **out) {
    if (out) *out = x->dragrole == gensym("object") ? x->name : gensym("");
    return nullptr;
}

// The string is held by pointer because object_alloc runs no C++ constructors; it is deleted here.
void urlFree(UrlDrag *x) { delete x->url; }

t_class *urldragClass() {
    static t_class *c = [] {
        t_class *k = class_new("urldrag", nullptr, reinterpret_cast<method>(urlFree), int32_t(sizeof(UrlDrag)),
                               nullptr, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(UrlDrag, dragrole))));
        class_addmethod(k, reinterpret_cast<method>(urlGetname), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

t_object *urldragNew(const std::string &text) {
    auto *item = static_cast<UrlDrag *>(object_alloc(urldragClass()));
    if (!item) return nullptr;
    item->url = new std::string(text);
    // Searching back from position 0 tests the prefix only. "object:button" gives the name
    // "button", from offset 7; "object:" alone keeps the role with an empty name.
    const bool object = text.rfind("object:", 0) == 0;
    item->dragrole = gensym(object ? "object" : "url");
    item->name = gensym(object ? text.c_str() + 7 : "");
    return &item->ob;
}

const std::string *urldragText(t_object *item) {
    // Liveness is tested before the class is read from the object.
    if (!item || !object::isLiveObject(item) || object_class(item) != urldragClass()) return nullptr;
    return reinterpret_cast<UrlDrag *>(item)->url;
}

} // namespace tessel::editing
