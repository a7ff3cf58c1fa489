// Shortcuts that create a box in a patcher from a box dictionary, from box
// text or from formatted text, and the dictionaries they are made of: the
// box dictionary of a text and a dictionary read from JSON text. The
// patcher's own "newobject" method does the creating.
#include "tessel/object/object_fromdictionary.h"

#include <cstdarg>
#include <cstring>
#include <string_view>
#include <string>

#include "kernel/posting.h"
#include "object/json_services.h"
#include "object/liveness.h"
#include "platform/c_locale.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using tessel::kernel::objectWarn;
using tessel::object::isLiveObject;
using tessel::object::jsonParse;
using tessel::object::newJsonReader;

namespace {

// Box texts are built into this many bytes, terminator included.
constexpr size_t kBoxTextSize = 4096;

bool startsWith(const char *text, const char *prefix) { return std::string_view(text).starts_with(prefix); }

// Builds the box dictionary in a wrapper under "box" and creates the box.
t_object *newobjectFromBox(t_object *patcher, t_dictionary *box) {
    if (!box) return nullptr;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper) {
        freeobject(reinterpret_cast<t_object *>(box));
        return nullptr;
    }
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, wrapper);
    freeobject(reinterpret_cast<t_object *>(wrapper));
    return made;
}

} // namespace

t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d) {
    if (!patcher || !isLiveObject(patcher)) {
        objectWarn(nullptr, "method %s called on invalid object", "newobject");
        return nullptr;
    }
    t_atom arg, result;
    atom_setobj(&arg, d);
    atom_setobj(&result, nullptr);
    if (object_method_typed(patcher, gensym("newobject"), 1, &arg, &result) != KERNEL_ERR_NONE) return nullptr;
    return result.a_type == ATOMTYPE_OBJ ? result.a_w.w_obj : nullptr;
}

t_dictionary *dictionary_fromboxtext(const char *boxtext) {
    if (!boxtext) return nullptr;
    std::string text;
    if (startsWith(boxtext, "newobj")) {
        text = "@tesselclass ";
        text += boxtext;
    } else {
        // The whole text becomes one quoted value: its own quotes stay
        // quotes and its own backslashes stay backslashes, so an escaped
        // comma ("expr pow($f1 \, 2)") reaches the box as it was written.
        text = "@tesselclass newobj @text \"";
        for (const char *p = boxtext; *p; ++p) {
            if (*p == '"' || *p == '\\') text += '\\';
            text += *p;
        }
        text += '"';
    }
    if (text.size() > kBoxTextSize - 1) text.resize(kBoxTextSize - 1);
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) == KERNEL_ERR_NONE && ac > 0 && av)
        attr_args_dictionary(d, int16_t(ac > INT16_MAX ? INT16_MAX : ac), av);
    if (av) sysmem_freeptr(av);
    return d;
}

t_object *newobject_fromboxtext(t_object *patcher, const char *text) {
    return newobjectFromBox(patcher, dictionary_fromboxtext(text));
}

t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) {
    if (!fmt) return nullptr;
    char text[kBoxTextSize];
    va_list ap;
    va_start(ap, fmt);
    int n = tessel::platform::formatInCLocale(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0) return nullptr;
    // The same "@name values..." reading as dictionary_sprintf.
    return newobjectFromBox(patcher, dictionary_sprintf("%s", text));
}

t_dictionary *dictionary_newfromjson(const char *json) {
    if (!json) return nullptr;
    t_object *reader = newJsonReader();
    if (!reader) return nullptr;
    t_atom result;
    atom_setobj(&result, nullptr);
    t_dictionary *d = nullptr;
    if (jsonParse(reader, json, t_atom_long(std::strlen(json)), &result) == KERNEL_ERR_NONE &&
        result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) {
        if (object_classname(result.a_w.w_obj) == gensym("dictionary"))
            d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
        else
            freeobject(result.a_w.w_obj);
    }
    freeobject(reader);
    return d;
}
