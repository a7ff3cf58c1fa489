// Key paths of the dict objects: "a::b::c" walks nested dictionaries
// (creating them on request), "a[2]::b" steps into the dictionary held at
// an index of an array, and a final "c[2]" names an array member.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/posting.h"
#include "object/dictionary_record.h"
#include "object/dictobj_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;

namespace tessel::object {
constinit thread_local bool keyParseQuiet = false;
}

using namespace tessel::object;

namespace {

// Longest key path walked, in bytes.
constexpr size_t kMaxKey = 2047;

// The decimal index of "name[n]", or -1 when the text has no such form.
// Indexes are decimal throughout: "c[010]" is member 10, as in lookups.
long trailingIndex(const std::string &part, size_t *open) {
    // For "c[2]" the bracket is at 1 and the digits are "2", so the result is 2 and *open is 1.
    // "c[]" has no digits, and "a[1][2]" gives "1][2" from its first bracket, so both return -1.
    // At most nine digits are taken, which keeps the index within 32 bits. *open is written only
    // on success.
    if (part.size() < 3 || part.back() != ']') return -1;
    size_t at = part.find('[');
    if (at == std::string::npos || at + 1 >= part.size() - 1) return -1;
    std::string digits = part.substr(at + 1, part.size() - at - 2);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return -1;
    if (open) *open = at;
    return std::strtol(digits.c_str(), nullptr, 10);
}

// A missing key and a value of another kind both give null, so the walk treats them alike.
t_dictionary *dictionaryValue(t_dictionary *d, t_symbol *key) {
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, key, &o) != KERNEL_ERR_NONE || !isDictionary(o)) return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

} // namespace

t_symbol *tessel::object::dictKeySymbol(const t_atom *a) {
    if (!a) return nullptr;
    if (a->a_type == ATOMTYPE_SYM) return a->a_w.w_sym;
    if (a->a_type == ATOMTYPE_LONG) {
        // The longest 64-bit integer takes 20 characters with its sign, so 32 bytes are enough.
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(a->a_w.w_long));
        return gensym(text);
    }
    if (atomisstring(a)) return gensym(string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj)));
    return nullptr;
}

// On success *dict is the dictionary holding the last part, without a reference taken for the
// caller. *dict, *key and *index are written only on success, and *index only if the last part has
// an index, so the caller should preset it to tell.
t_max_err dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *akey, int32_t create, t_dictionary **dict,
                            t_symbol **key, t_int32 *index) {
    t_symbol *k = dictKeySymbol(akey);
    if (!k || !d) return KERNEL_ERR_GENERIC;
    std::string text(k->s_name);
    // A path that is too long is cut, not refused, so its last part may be a shortened name.
    if (text.size() > kMaxKey) text.resize(kMaxKey);
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        // "a::b[2]::c" gives the parts a, b[2] and c. A path without "::" is one part, and the
        // walk below does not run.
        size_t at = text.find("::", from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    t_dictionary *current = d;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        t_symbol *part = gensym(parts[i].c_str());
        // The whole part is tried as a plain key first, so a dictionary stored under the literal
        // name "a[2]" wins over member 2 of a.
        if (t_dictionary *inner = dictionaryValue(current, part)) {
            current = inner;
            continue;
        }
        // An indexed part never creates anything, even with create set.
        if (trailingIndex(parts[i], nullptr) >= 0) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            char errtext[DICTIONARY_ERRORTEXT_SIZE];
            errtext[0] = 0;
            if (dictionary_get_ex(current, part, &ac, &av, errtext) == KERNEL_ERR_NONE && ac == 1 && av &&
                av[0].a_type == ATOMTYPE_OBJ && isDictionary(av[0].a_w.w_obj))
                current = reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj);
            // Anything else leaves the walk where it is, without an error.
            continue;
        }
        if (!create) {
            if (!keyParseQuiet) objectError(x, "no dictionary named %s, cannot access values", part->s_name);
            return KERNEL_ERR_GENERIC;
        }
        // With create, "a::b::c" on an empty dictionary makes a and b but not c. Those already
        // made stay in place if a later one fails.
        t_dictionary *made = dictionary_new();
        if (!made) return KERNEL_ERR_GENERIC;
        dictionary_appenddictionary(current, part, reinterpret_cast<t_object *>(made));
        current = made;
    }
    // The last part is not looked up, so the key returned may not exist yet.
    std::string last = parts.back();
    t_symbol *finalKey = gensym(last.c_str());
    // With index given, "c[2]" returns key c and index 2. Without it the brackets stay in the key,
    // "c[2]".
    if (index) {
        size_t open = 0;
        long n = trailingIndex(last, &open);
        if (n >= 0) {
            *index = t_int32(n);
            finalKey = gensym(last.substr(0, open).c_str());
        }
    }
    if (dict) *dict = current;
    if (key) *key = finalKey;
    return KERNEL_ERR_NONE;
}
