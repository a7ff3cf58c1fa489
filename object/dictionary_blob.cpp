// Byte blocks as dictionary values: a three-atom array of the byte count, a
// type symbol and a string holding the bytes in the 64-character alphabet,
// six bits a character, bits taken from the bytes in little-endian order.
#include "tessel/object/dictionary_blob.h"

#include <cstring>

#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

// Encodes a byte block into a dictionary entry and decodes such an entry's array back into bytes.
// Both directions number bits from the lowest bit of the first byte, so character g carries bits
// 6g to 6g+5, and they share one alphabet whose order gives each character its value. The stored
// count tells the decoder the block's exact size, since the last character may carry padding bits.
// The decoded block is newly allocated and handed to the caller.
const char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
static_assert(sizeof kAlphabet == 65);

struct DecodeTable {
    uint8_t value[256];
    DecodeTable() {
        // 255 marks a character outside the alphabet; real values stop at 63. The terminating zero
        // keeps 255 too.
        std::memset(value, 255, sizeof value);
        for (int i = 0; i < 64; ++i) value[uint8_t(kAlphabet[i])] = uint8_t(i);
    }
};

const DecodeTable &decodeTable() {
    static const DecodeTable table; // built once per process
    return table;
}

// Rounds up to whole characters: 1 byte gives 13 / 6 = 2, 3 bytes give 29 / 6 = 4.
uint64_t characterCount(uint64_t bytes) { return (8 * bytes + 5) / 6; }

} // namespace

t_max_err binarydata_appendtodictionary(const void *data, t_atom_long count, t_symbol *key, t_symbol *type,
                                        t_dictionary *d) {
    if (!d || !key || count < 0 || (count > 0 && !data)) return KERNEL_ERR_GENERIC;
    uint64_t c = characterCount(uint64_t(count));
    char *text = sysmem_newptr(c + 1);
    if (!text) return KERNEL_ERR_GENERIC;
    auto *bytes = static_cast<const uint8_t *>(data);
    for (uint64_t g = 0; g < c; ++g) {
        uint64_t bit = 6 * g;
        unsigned v = 0;
        for (unsigned k = 0; k < 6; ++k, ++bit) {
            uint64_t byte = bit / 8;
            // Bits past the last byte count as zero. The single byte 0xFF gives 63 and then 3, so
            // the text is "+C".
            if (byte < uint64_t(count) && (bytes[byte] >> (bit % 8)) & 1) v |= 1u << k;
        }
        text[g] = kAlphabet[v];
    }
    text[c] = 0;
    t_string *s = string_new("");
    if (!s) {
        sysmem_freeptr(text);
        return KERNEL_ERR_NONE;
    }
    object_method(s, gensym("setptr"), text);
    t_atom atoms[3];
    atom_setlong(atoms, count);
    atom_setsym(atoms + 1, type ? type : gensym(""));
    atom_setobj(atoms + 2, s);
    t_atomarray *array = atomarray_new(3, atoms);
    if (!array || atomarray_getsize(array) != 3) {
        // The flag below is not set yet, so array and string are freed separately here.
        if (array) object_free(array);
        object_free(s);
        return KERNEL_ERR_NONE;
    }
    // The array owns the string, so the dictionary frees both.
    atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
    t_atom value;
    atom_setobj(&value, array);
    if (tessel::object::dictionaryStore(d, key, &value, 0) != KERNEL_ERR_NONE) {
        object_free(array);
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

t_max_err atomarray_decodebinarydata(t_atomarray *x, void **data, t_atom_long *count, t_symbol **type) {
    if (!x || !data || !count || !type) return KERNEL_ERR_GENERIC;
    *data = nullptr;
    *count = 0;
    *type = nullptr;
    // The outputs are already cleared, so a failure from here on leaves them null and zero.
    const DecodeTable &table = decodeTable();
    int32_t ac = 0;
    t_atom *av = nullptr;
    if (atomarray_getatoms(x, &ac, &av) != KERNEL_ERR_NONE || ac < 3 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long n = atom_getlong(av);
    if (n <= 0) return KERNEL_ERR_GENERIC;
    if (av[2].a_type != ATOMTYPE_OBJ || !av[2].a_w.w_obj || !tessel::object::isStringObject(av[2].a_w.w_obj))
        return KERNEL_ERR_GENERIC;
    const char *text = string_getptr(reinterpret_cast<t_string *>(av[2].a_w.w_obj));
    if (!text) return KERNEL_ERR_GENERIC;
    // Must start zeroed: the loop only sets bits, and a text that ends early leaves the rest zero.
    auto *block = reinterpret_cast<uint8_t *>(sysmem_newptrclear(uint64_t(n)));
    if (!block) return KERNEL_ERR_GENERIC;
    for (uint64_t j = 0; text[j]; ++j) {
        uint8_t v = table.value[uint8_t(text[j])];
        if (v == 255) {
            sysmem_freeptr(block);
            return KERNEL_ERR_GENERIC;
        }
        for (unsigned k = 0; k < 6; ++k) {
            uint64_t bit = 6 * j + k;
            // Leaves only the inner loop, so surplus characters are still checked against the
            // alphabet.
            if (bit / 8 >= uint64_t(n)) break; // bits past the block are dropped
            if ((v >> k) & 1) block[bit / 8] |= uint8_t(1u << (bit % 8));
        }
    }
    *data = block;
    *count = n;
    *type = atom_getsym(av + 1);
    return KERNEL_ERR_NONE;
}
