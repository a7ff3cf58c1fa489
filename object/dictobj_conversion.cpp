// Dictionaries to and from atoms: the dict syntax ("key : value ... key :
// { ... }") that messages carry, JSON text, and the headless compressed
// text that "parse" also takes. Text is read by a JSON reader; dict syntax
// is rewritten into JSON first.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/char_class.h"
#include "kernel/posting.h"
#include "object/dictionary_record.h"
#include "object/json_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_blob.h"
#include "tessel/object/dictionary_text.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;
using tessel::object::isDictionary;
using tessel::object::jsonErrorString;
using tessel::object::jsonParse;
using tessel::object::newJsonReader;

namespace {

t_symbol *word(const char *s) { return gensym(s); }

// The atom is copied into out, which takes over nothing: the symbol comes from the symbol table.
void appendSymbol(std::vector<t_atom> &out, t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    out.push_back(a);
}

// The dict-syntax atoms of one dictionary, nested dictionaries in braces.
void toAtoms(t_dictionary *d, std::vector<t_atom> &out) {
    // A dictionary holding a = 1 and b = { c = 2 3 } comes out as the atoms a : 1 b : { c : 2 3 }.
    // If the keys cannot be read, out stays as it was.
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // Strings become symbols on the way.
        if (dictionary_getatoms(d, keys[i], &ac, &av) != KERNEL_ERR_NONE || ac <= 0 || !av) continue;
        // Reached only when the value has at least one atom, so a key that cannot be read or holds
        // nothing leaves neither its name nor a colon.
        appendSymbol(out, keys[i]);
        appendSymbol(out, word(":"));
        if (ac == 1 && av[0].a_type == ATOMTYPE_OBJ && isDictionary(av[0].a_w.w_obj)) {
            // The nested atoms are gathered apart so that braces are written only around
            // something.
            std::vector<t_atom> inner;
            toAtoms(reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj), inner);
            if (inner.empty()) continue;
            appendSymbol(out, word("{"));
            out.insert(out.end(), inner.begin(), inner.end());
            appendSymbol(out, word("}"));
        } else {
            // Only a value that is a single dictionary is rewritten in braces. A dictionary among
            // several atoms goes out as its object atom, with no reference taken.
            out.insert(out.end(), av, av + ac);
        }
    }
    if (keys) dictionary_freekeys(d, n, keys);
}

// Parses JSON text: a dictionary the caller owns, or null with the reader's
// error in *err.
t_dictionary *parseJson(const char *text, char *errorstring, t_max_err *err) {
    *err = KERNEL_ERR_GENERIC;
    t_object *reader = newJsonReader();
    if (!reader) return nullptr;
    // The result starts as a null object, so a reader that succeeds without setting it falls
    // through both branches below and the error stays KERNEL_ERR_GENERIC.
    t_atom result;
    atom_setobj(&result, nullptr);
    t_dictionary *d = nullptr;
    t_max_err parsed = jsonParse(reader, text, t_atom_long(std::strlen(text)), &result);
    if (parsed != KERNEL_ERR_NONE) {
        // The error text is asked of the reader, so this has to come before the reader is freed.
        if (errorstring) jsonErrorString(reader, text, errorstring);
        else debugPost("dict_dictionaryfromstring(): json parsing failed to produce dictionary \n");
        *err = parsed;
    } else if (result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) {
        if (isDictionary(result.a_w.w_obj)) {
            d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
            *err = KERNEL_ERR_NONE;
        } else {
            // The parse gave an object of another kind. It is ours to release, and the caller gets
            // null with KERNEL_ERR_GENERIC.
            freeobject(result.a_w.w_obj);
        }
    }
    freeobject(reader);
    return d;
}

// The pointer must be null or a dictionary whose reference the caller gives up. It is cleared as
// well, so a later failure returns null and not a released dictionary.
void freeInto(t_dictionary **d) {
    if (*d) freeobject(reinterpret_cast<t_object *>(*d));
    *d = nullptr;
}

// The text of a symbol or string atom, or null.
const char *atomText(const t_atom &a) {
    // The text belongs to the symbol or the string object and is valid only as long as that is.
    // Numbers and other objects give null.
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) return a.a_w.w_sym->s_name;
    if (atomisstring(&a)) return string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    return nullptr;
}

} // namespace

// Object atoms in the result are plain copies without a reference of their own, so they are good
// only while something else, such as d, keeps those objects.
t_max_err dictobj_dictionarytoatoms(t_dictionary *d, t_atom_long *argc, t_atom **argv) {
    if (!d || !argc || !argv) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> atoms;
    try {
        toAtoms(d, atoms);
    } catch (...) { // out of memory: nothing may cross the interface
        return KERNEL_ERR_GENERIC;
    }
    // A positive count with a pointer means the caller lends a block, which must come from sysmem
    // because it is measured and perhaps resized below. With a count of zero the pointer is
    // ignored and a new block is made, which the caller then has to free.
    const bool callers = *argc > 0 && *argv;
    t_atom *block = callers ? *argv : nullptr;
    if (!atoms.empty()) {
        uint64_t bytes = uint64_t(atoms.size()) * sizeof(t_atom);
        if (!block) {
            block = reinterpret_cast<t_atom *>(sysmem_newptr(bytes));
        } else if (sysmem_ptrsize(block) < bytes) {
            // A failed growth keeps the caller's block as it was.
            auto *grown = reinterpret_cast<t_atom *>(sysmem_resizeptr(block, bytes));
            if (!grown) return KERNEL_ERR_GENERIC;
            // Growing may move the block, so the caller must go on with the pointer written back
            // to *argv and drop the old one.
            block = grown;
        }
        if (!block) return KERNEL_ERR_GENERIC;
        std::memcpy(block, atoms.data(), size_t(bytes));
    }
    *argc = t_atom_long(atoms.size());
    *argv = block;
    // An empty dictionary counts as a failure: the count is 0 and *argv is the caller's own block,
    // or null if none was lent.
    return atoms.empty() ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
}

t_max_err dictobj_dictionaryfromstring(t_dictionary **d, const char *str, int32_t str_is_already_json,
                                       char *errorstring) {
    if (!d) return -2;
    // The old dictionary is let go before str is read, so str must not point into it. Every
    // failure after this leaves *d null.
    freeInto(d);
    if (!str) return KERNEL_ERR_GENERIC;
    char *converted = nullptr;
    const char *json = str;
    if (!str_is_already_json) {
        // The text a : 1 becomes { "a" : 1 } here, in a block this function has to free.
        int32_t length = 0;
        if (dictobj_jsonfromstring(&length, &converted, str) != KERNEL_ERR_NONE || !converted)
            return KERNEL_ERR_GENERIC;
        json = converted;
    }
    t_max_err err = KERNEL_ERR_GENERIC;
    *d = parseJson(json, errorstring, &err);
    // json points into this block, so it can go only after the parse and its error text are done.
    if (converted) sysmem_freeptr(converted);
    return err;
}

t_max_err dictobj_dictionaryfromatoms(t_dictionary **d, t_atom_long argc, const t_atom *argv) {
    if (!d) return -2;
    if (argc <= 0 || !argv) {
        freeInto(d);
        return KERNEL_ERR_GENERIC;
    }
    // The atoms are turned into text while the old dictionary is still held. It is released later,
    // inside dictobj_dictionaryfromstring, or here on the early failures.
    t_atom_long size = 0;
    char *text = nullptr;
    if (atom_gettext(argc, argv, &size, &text, 0) != KERNEL_ERR_NONE || !text) {
        freeInto(d);
        return KERNEL_ERR_GENERIC;
    }
    t_max_err err = dictobj_dictionaryfromstring(d, text, 0, nullptr);
    sysmem_freeptr(text);
    return err;
}

// The first atom's text picks the form: a digit means compressed text, a brace JSON, anything else
// dict syntax. The symbol argument is not used.
t_max_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, t_symbol *, t_atom_long argc, const t_atom *argv) {
    if (!d) return -2;
    freeInto(d);
    if (argc <= 0 || !argv) return KERNEL_ERR_GENERIC;
    const char *text = atomText(argv[0]);
    if (!text) return KERNEL_ERR_GENERIC;
    // Declared outside the block below because text may point into it until the end of the
    // function.
    std::string decompressed;
    if (tessel::kernel::isDigit(text[0])) {
        // Headless compressed text; anything else decompresses to nothing.
        t_handle h = sysmem_newhandle(0);
        if (!h) return KERNEL_ERR_GENERIC;
        if (compression_decompressjson_headless(text, t_atom_long(std::strlen(text)), h) == KERNEL_ERR_NONE && *h)
            decompressed = *h;
        sysmem_freehandle(h);
        text = decompressed.c_str();
    }
    if (text[0] == '{') {
        // Only the first atom is parsed here; further atoms are ignored. The error code is
        // dropped, since *d alone decides the return value.
        t_max_err err = KERNEL_ERR_GENERIC;
        *d = parseJson(text, nullptr, &err);
    } else if (argc == 1) {
        dictobj_dictionaryfromstring(d, text, 0, nullptr);
    } else {
        // The first atom may be a string object, so it is replaced by the symbol of its text. This
        // is done on a copy because argv is the caller's.
        std::vector<t_atom> copy(argv, argv + argc);
        t_symbol *first = gensym(atomText(argv[0]));
        atom_setsym(copy.data(), first);
        dictobj_dictionaryfromatoms(d, argc, copy.data());
    }
    // A text that gives no dictionary is a failure the caller sees.
    return *d ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}
