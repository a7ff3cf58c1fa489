/*
 * Applies a fixed table of colour keys from a patcher's dictionary to its attributes, and copies
 * the keys with the fill prefix into a dictionary of their own. A bit mask on the patcher records
 * which table keys were applied, and the write consults it, so a key that was absent or malformed
 * when read is not written. Each read starts from a cleared mask and drops the former fill
 * dictionary; freeing resets both.
 */
#include "patcher/format_keys.h"

#include <cstring>
#include <iterator>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"

namespace tessel::patcher {

namespace {

// The two names differ only for default_bgcolor, which sets bgcolor. An entry's index is its bit
// in formatkeysread, kept through a uint16_t cast, so a seventeenth entry would be lost.
struct FormatKey {
    const char *key, *attr;
};
// In the order they are read and written.
constexpr FormatKey kFormatKeys[] = {
    {"default_bgcolor", "bgcolor"}, {"color", "color"},           {"elementcolor", "elementcolor"},
    {"accentcolor", "accentcolor"}, {"selectioncolor", "selectioncolor"}, {"textcolor", "textcolor"},
    {"textcolor_inverse", "textcolor_inverse"}, {"patchlinecolor", "patchlinecolor"}, {"clearcolor", "clearcolor"},
};
constexpr const char *kFillPrefix = "bgfillcolor_";

} // namespace

void readFormatKeys(t_jpatcher *x, t_dictionary *d) {
    if (!x || !d) return;
    x->formatkeysread = 0;
    for (size_t i = 0; i < std::size(kFormatKeys); ++i) {
        t_symbol *key = gensym(kFormatKeys[i].key);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // A value that is not exactly four numbers is skipped before the attribute is touched, and
        // its bit stays clear.
        if (dictionary_getatoms(d, key, &ac, &av) != KERNEL_ERR_NONE || ac != 4 || !av) continue;
        bool numbers = true;
        for (int k = 0; k < 4; ++k) numbers &= av[k].a_type == ATOMTYPE_LONG || av[k].a_type == ATOMTYPE_FLOAT;
        if (!numbers) continue;
        if (dictionary_getattribute(d, key, gensym(kFormatKeys[i].attr), &x->ob) == KERNEL_ERR_NONE)
            x->formatkeysread |= uint16_t(1u << i);
    }
    if (x->formatfillkeys) object_free(x->formatfillkeys);
    x->formatfillkeys = nullptr;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i) {
        if (!keys[i] || std::strncmp(keys[i]->s_name, kFillPrefix, std::strlen(kFillPrefix)) != 0) continue;
        if (!x->formatfillkeys) x->formatfillkeys = dictionary_new();
        // The key list ends at the null entry, so one key is copied per call.
        t_symbol *one[2] = {keys[i], nullptr};
        if (x->formatfillkeys) dictionary_copyentries(d, x->formatfillkeys, one);
    }
    dictionary_freekeys(d, n, keys);
}

void writeFormatKeys(t_jpatcher *x, t_dictionary *d) {
    if (!x || !d) return;
    for (size_t i = 0; i < std::size(kFormatKeys); ++i)
        if (x->formatkeysread & (1u << i))
            dictionary_appendattribute(d, gensym(kFormatKeys[i].key), gensym(kFormatKeys[i].attr), &x->ob);
    if (x->formatfillkeys) dictionary_copyunique(d, x->formatfillkeys);
}

void freeFormatKeys(t_jpatcher *x) {
    if (!x) return;
    if (x->formatfillkeys) object_free(x->formatfillkeys);
    x->formatfillkeys = nullptr;
    x->formatkeysread = 0;
}

} // namespace tessel::patcher
