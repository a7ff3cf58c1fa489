// Dictionary values in and out: the typed stores, the getters with their
// string conversion, key paths, attributes, the dump, formatted creation and
// the JSON blobs.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/number_text.h"
#include "kernel/posting.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/dictionary_internal.h"
#include "object/json_services.h"
#include "object/liveness.h"
#include "platform/assertion.h"
#include "platform/c_locale.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;
using tessel::kernel::objectWarn;
using tessel::kernel::postMessage;

using namespace tessel::object;

namespace {

// The static local interns the symbol on the first call only; later calls return the same pointer,
// so results can be compared by address.
t_symbol *emptySymbol() {
    static t_symbol *const s = gensym("");
    return s;
}

// Turns a string value into a symbol, in place; a string object goes to the
// disposal when the entry owned it.
void convertString(t_dictionary_entry *e, Disposal &out) {
    // A compact string has no string object of its own, so interning its text and rewriting the
    // atom finishes the job and nothing goes to the disposal.
    if (e->value.a_type == kCompactString) {
        t_symbol *s = gensym(compactText(e->value));
        e->value.a_type = ATOMTYPE_SYM;
        e->value.a_w.w_sym = s;
        return;
    }
    // Ownership has to be asked before the conversion, because afterwards the atom is a symbol and
    // no longer shows that it held an object. An object the entry did not own is left to its
    // owner.
    bool owned = ownsObjectValue(e);
    t_object *s = atomStringToSymbol(&e->value);
    if (owned) out.addValue(s);
}

} // namespace

// Only a compact string has text worth prefetching here; any other value, a missing key or a null
// argument makes this a no-op. The entry itself is not changed, and its text is read while the
// operation lock is held.
void tessel::object::dictionaryPrefetchSymbolOf(t_dictionary *d, t_symbol *key, bool chain) {
    if (!d || !key) return;
    OpGuard g(d);
    if (t_dictionary_entry *e = findLocked(d, key); e && e->value.a_type == kCompactString)
        tessel::kernel::prefetchSymbol(compactText(e->value), chain);
}

namespace {

// How a getter takes a compact value: as the object it stands for (made
// then and kept), or as it is (the getter reads compact values itself).
enum class Compact { AsObject, AsItIs };

// Runs read(entry) under the operation lock on the key's entry. With convert
// a string value becomes a symbol first; its string object is freed after
// the lock is left, and only when the entry owned it. False for a missing key.
template <typename Read>
bool readEntry(t_dictionary *d, t_symbol *key, bool convert, Read read, Compact compact = Compact::AsObject) {
    if (!d || !key) return false;
    // Locals are destroyed in reverse order, so declaring the disposal ahead of the guard makes
    // the guard go first. Swapping the two lines would free string objects while the lock is still
    // held.
    Disposal out;
    OpGuard g(d);
    t_dictionary_entry *e = findLocked(d, key);
    if (!e) return false;
    // A number or a symbol (most values asked for) is neither a string to
    // convert nor a compact value to publish: it is read as it is.
    if (e->value.a_type == ATOMTYPE_OBJ || isCompact(e->value)) {
        // Compact values are rewritten in place by the conversion and the publishing below, so the
        // lock for publishing is taken first.
        if (isCompact(e->value)) g.lockToPublish(d);
        // Conversion comes before publishing: a compact string then goes straight to a symbol, and
        // no string object is made only to be thrown away.
        if (convert) convertString(e, out);
        if (compact == Compact::AsObject) publishEntryValue(e);
    }
    // The callback runs under the lock, so it should copy out what it needs. Pointers it keeps
    // into the entry stay good only while the entry keeps that value.
    read(e);
    return true;
}

} // namespace

namespace tessel::object {

// Hands out the entry's value as a run of atoms without copying: the atoms of a compact array,
// those of an atom array object, or the entry's own value atom as a run of one. The caller gets
// pointers into the dictionary's storage and must not free them. On false, ac and av are not
// written. String objects replaced on the way go to out, which the caller must let run only after
// its lock is left.
bool entryAtoms(t_dictionary_entry *e, bool convert, t_atom_long *ac, t_atom **av, Disposal &out, Records records) {
    // Left as records, the items may not hold strings still compact.
    TESSEL_ASSERT(convert || records == Records::Make);
    if (e->value.a_type == kCompactArray) {
        CompactAtoms *c = compactAtoms(e->value);
        t_atom *p = c->atoms();
        // kNotOwned on the entry means the items belong to someone else, so string objects
        // replaced below are dropped from the array but not freed.
        bool owns = !(e->flags & kNotOwned);
        // What is left compact (strings kept as strings, records) is handed
        // out as the objects, unless the caller reads records itself; either
        // way they are, or may become, objects the entry owns. A conversion
        // tells it on its way through the atoms.
        bool holds = e->itemObjects != 0;
        // Each item is rewritten in place. The items {compact string "a", 5, compact dictionary}
        // come out as {symbol a, 5, compact dictionary}, and the last one sets holds.
        if (convert) {
            for (int32_t i = 0; i < c->count; ++i) {
                if (p[i].a_type == kCompactString) {
                    p[i].a_type = ATOMTYPE_SYM;
                    p[i].a_w.w_sym = gensym(compactText(p[i]));
                } else if (t_object *s = atomStringToSymbol(p + i)) {
                    if (owns) out.addValue(s);
                } else if (p[i].a_type == kCompactDictionary || p[i].a_type == ATOMTYPE_OBJ) {
                    holds = true;
                }
            }
        } else {
            // Without a conversion nothing changes, so the scan only looks for a first item that
            // is or may become an object, and is skipped when the entry is already marked.
            for (int32_t i = 0; i < c->count && !holds; ++i)
                holds = p[i].a_type == kCompactString || p[i].a_type == kCompactDictionary || p[i].a_type == ATOMTYPE_OBJ;
        }
        // The mark is only ever set here, never cleared, and it is set before publishItems turns
        // compact items into objects, so the entry is already marked when they appear.
        if (holds) e->itemObjects = 1;
        if (records == Records::Make && !publishItems(c)) return false;
        // An empty array has no atoms to hand out, as its object would not.
        if (c->count == 0) return false;
        *ac = c->count;
        *av = p;
        return true;
    }
    // A compact string gets this far only when the caller wanted strings kept. Publishing has to
    // precede the object test below, which then sees the new object in the same atom.
    if ((e->value.a_type == kCompactString || e->value.a_type == kCompactDictionary) && !publishValue(e->value))
        return false;
    t_object *o = e->value.a_type == ATOMTYPE_OBJ ? e->value.a_w.w_obj : nullptr;
    if (o && isAtomArray(o)) {
        auto *array = reinterpret_cast<t_atomarray *>(o);
        int32_t n = 0;
        t_atom *p = nullptr;
        atomarray_getatoms(array, &n, &p);
        if (convert && p) {
            // Only an array that frees its children owns its string objects. For any other array
            // the atom still becomes a symbol, but the string is left to whoever holds it.
            bool owns = atomarray_getflags(array) & ATOMARRAY_FLAG_FREECHILDREN;
            for (int32_t i = 0; i < n; ++i) {
                t_object *s = atomStringToSymbol(p + i);
                if (s && owns) out.addValue(s);
            }
        }
        // An array object that yields no atom pointer counts as having no atoms, matching the
        // compact case with a count of zero.
        if (!p) return false;
        *ac = n;
        *av = p;
        return true;
    }
    *ac = 1;
    *av = &e->value;
    return true;
}

} // namespace tessel::object

namespace {

// Shared by the getters that hand out atom pointers. A key that exists but holds an empty array
// fails just as a missing key does, so callers cannot tell the two apart by the result.
t_max_err getAtoms(t_dictionary *d, t_symbol *key, bool convert, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    Disposal arrayStrings; // declared before the lock readEntry takes, so it frees after it
    bool hasAtoms = false;
    // AsItIs keeps readEntry from publishing a compact array as an object; entryAtoms reads its
    // atoms directly and publishes only the items that need it.
    bool found = readEntry(
        d, key, convert, [&](t_dictionary_entry *e) { hasAtoms = entryAtoms(e, convert, ac, av, arrayStrings); },
        Compact::AsItIs);
    return found && hasAtoms ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// A double as a 64-bit integer, truncated toward zero and held to the range.
t_atom_long truncateToLong(double v) {
    // NaN compares false with everything, so it would slip past both range tests and reach a cast
    // that is undefined for it.
    if (std::isnan(v)) return 0;
    // The literal rounds to 2 to the 63rd as a double, one more than INT64_MAX. Every double below
    // it fits, so the cast at the end is defined; -2.7 becomes -2, and 1e300 is held to INT64_MAX.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return t_atom_long(v);
}

// Wraps the object in an atom for dictionaryStore. Nothing is freed on failure, so an object that
// could not be stored is still the caller's.
t_max_err storeObject(t_dictionary *d, t_symbol *key, t_object *o, int32_t flags) {
    t_atom a;
    atom_setobj(&a, o);
    return dictionaryStore(d, key, &a, flags);
}

// Stores a new atom array of the atoms; a failed store frees the array but
// leaves the caller's objects alone.
t_max_err storeAtomArray(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv, int32_t arrayFlags) {
    if (!d || !key || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    t_max_err compactErr = KERNEL_ERR_NONE;
    // storeCompactList returns true when it has dealt with the list itself, and compactErr then
    // holds the outcome, success or not. Only on false is an atom array object built.
    if (storeCompactList(d, key, argc, argv, arrayFlags & ATOMARRAY_FLAG_FREECHILDREN, &compactErr))
        return compactErr;
    t_atomarray *array = atomarray_new(argc, argv);
    if (!array) return KERNEL_ERR_GENERIC;
    // An array that came out with a different number of atoms is refused, so a shortened list is
    // never stored as if it were whole.
    if (atomarray_getsize(array) != argc) {
        object_free(array);
        return KERNEL_ERR_GENERIC;
    }
    atomarray_flags(array, arrayFlags);
    t_max_err err = storeObject(d, key, reinterpret_cast<t_object *>(array), 0);
    if (err != KERNEL_ERR_NONE) {
        // The flags are cleared before the free. With ATOMARRAY_FLAG_FREECHILDREN still set,
        // freeing the array would take the caller's objects with it.
        atomarray_flags(array, 0);
        object_free(array);
    }
    return err;
}

bool isAtSymbol(const t_atom &a) {
    return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name && a.a_w.w_sym->s_name[0] == '@';
}

// Files each "@name values..." group of the atoms under its name: one value
// as that atom, several as an atom array, none as nothing.
void storeAttributeGroups(t_dictionary *d, t_atom_long ac, const t_atom *av) {
    // Atoms ahead of the first "@name" belong to no group and are skipped. For @a 1 @b 2 3 @c the
    // groups start at 0, 2 and 5 with 1, 2 and 0 values: a gets the atom 1, b an array of 2 and 3,
    // and c is not stored.
    t_atom_long i = 0;
    while (i < ac && !isAtSymbol(av[i])) ++i;
    while (i < ac) {
        // The "+ 1" drops the leading '@', which isAtSymbol has already checked for, so the key is
        // the bare name.
        t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        t_atom_long j = i + 1;
        while (j < ac && !isAtSymbol(av[j])) ++j;
        // j stands on the next "@name" or at the end, so the name itself is taken off the count
        // along with i.
        t_atom_long n = j - i - 1;
        if (n == 1) dictionaryStore(d, name, &av[i + 1], 0);
        else if (n > 1) storeAtomArray(d, name, n, &av[i + 1], 0);
        i = j;
    }
}

// ---- the dump ----

struct DumpContext {
    bool recurse;
    bool debugOutput;
};

void dumpLine(const DumpContext &c, const char *fmt, ...) TESSEL_PRINTF(2, 3);
void dumpLine(const DumpContext &c, const char *fmt, ...) {
    // The text is formatted into a fixed buffer first and then passed on as an argument to "%s",
    // so a percent sign in a key or value is not read as a format.
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    tessel::platform::formatInCLocale(line, sizeof line, fmt, ap);
    va_end(ap);
    if (c.debugOutput) debugPost("%s\n", line);
    else postMessage("%s", line);
}

void dumpDictionary(t_dictionary *d, const DumpContext &c);

// Callback that dictionary_funall runs for each entry. It prints the entry's line, then with
// recurse set goes back through dumpDictionary for a nested dictionary, so the depth of the
// recursion follows the nesting of the data.
void *dumpEntry(t_dictionary_entry *e, DumpContext *c) {
    const t_atom &v = e->value;
    dumpLine(*c, "key: %s, type %ld, value %s", e->key && e->key->s_name ? e->key->s_name : "",
             long(v.a_type), atom_string(&v));
    if (!c->recurse || v.a_type != ATOMTYPE_OBJ) return nullptr;
    t_object *o = v.a_w.w_obj;
    if (isDictionary(o)) {
        dumpLine(*c, "--begin--");
        dumpDictionary(reinterpret_cast<t_dictionary *>(o), *c);
        dumpLine(*c, "--end--");
    } else if (isAtomArray(o)) {
        int32_t n = 0;
        t_atom *p = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &p);
        dumpLine(*c, "-> atomarray (%ld items)", long(n));
        // Items are numbered from zero. Dictionaries among them are opened up between begin and
        // end lines, while an array inside an array gets just its single line.
        for (int32_t i = 0; i < n && p; ++i) {
            dumpLine(*c, "%ld: %s", long(i), atom_string(p + i));
            if (p[i].a_type == ATOMTYPE_OBJ && isDictionary(p[i].a_w.w_obj)) {
                dumpLine(*c, "--begin--");
                dumpDictionary(reinterpret_cast<t_dictionary *>(p[i].a_w.w_obj), *c);
                dumpLine(*c, "--end--");
            }
        }
    }
    return nullptr;
}

void dumpDictionary(t_dictionary *d, const DumpContext &c) {
    // The cast only satisfies the callback's argument type; dumpEntry reads the context and never
    // writes to it.
    dictionary_funall(d, reinterpret_cast<method>(dumpEntry), const_cast<DumpContext *>(&c));
}

// ---- key paths ----

constexpr size_t kPathCapacity = 2048;

void pathError(char *errtext, const char *fmt, ...) TESSEL_PRINTF(2, 3);
void pathError(char *errtext, const char *fmt, ...) {
    // Error text is optional, so a null buffer is simply ignored. A buffer that is given must have
    // room for DICTIONARY_ERRORTEXT_SIZE bytes, since that size is passed on regardless of what
    // the caller allocated.
    if (!errtext) return;
    va_list ap;
    va_start(ap, fmt);
    tessel::platform::formatInCLocale(errtext, DICTIONARY_ERRORTEXT_SIZE, fmt, ap);
    va_end(ap);
}

// A decimal index; false for an unreadable one.
bool readIndex(const char *text, t_atom_long *index) { return tessel::kernel::parseLongPrefix(text, index); }

// Steps into the dictionary a middle part of a key path names.
bool stepInto(t_dictionary **current, char *part, char *errtext) {
    // The part is either a plain name or a name with an index, and it is cut up in place, so it
    // must be writable. On success current points to the nested dictionary, which its parent still
    // holds; on failure current is unchanged and errtext says why.
    size_t n = std::strlen(part);
    t_atom_long index = -1;
    char *open = nullptr;
    if (n > 0 && part[n - 1] == ']') {
        // The search runs backward from the closing bracket, so the last '[' opens the index and
        // earlier brackets stay part of the name.
        for (char *p = part + n - 1; p >= part; --p)
            if (*p == '[') {
                open = p;
                break;
            }
    }
    if (open) {
        // For "voices[2]" the ']' becomes the terminator, the index reads as 2 from the text after
        // '[', and cutting at '[' leaves "voices" as the key.
        part[n - 1] = 0;
        t_atom_long i = -1;
        if (!readIndex(open + 1, &i) || i < 0) {
            // An unreadable or negative index is no index: the bracket is put back and the whole
            // part, brackets included, is looked up as a plain key.
            part[n - 1] = ']';
            open = nullptr;
        } else {
            index = i;
            *open = 0;
        }
    }
    if (open) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // dictionary_getatoms publishes compact records, so nested dictionaries arrive as objects
        // that the test below can recognise. A value that is a single dictionary comes back as one
        // atom, so index 0 reaches it too.
        if (dictionary_getatoms(*current, gensym(part), &ac, &av) != KERNEL_ERR_NONE || !av) {
            pathError(errtext, "no dictionary named %s, cannot get value", part);
            return false;
        }
        // Valid indices run from 0 to ac - 1; negative ones were ruled out when the index was
        // read.
        if (index >= ac) {
            pathError(errtext, "index %lld out of range for dictionary named %s", (long long)index, part);
            return false;
        }
        if (av[index].a_type != ATOMTYPE_OBJ || !isDictionary(av[index].a_w.w_obj)) {
            pathError(errtext, "index %lld for dictionary named %s is not itself a dictionary", (long long)index,
                      part);
            return false;
        }
        *current = reinterpret_cast<t_dictionary *>(av[index].a_w.w_obj);
        return true;
    }
    t_object *o = nullptr;
    if (dictionary_getdictionary(*current, gensym(part), &o) != KERNEL_ERR_NONE) {
        pathError(errtext, "no dictionary named %s, cannot get value", part);
        return false;
    }
    *current = reinterpret_cast<t_dictionary *>(o);
    return true;
}

// Text of a dollar argument's symbol: "$" and the name, interned.
const char *namedDollarText(t_symbol *s) {
    const char *name = s && s->s_name ? s->s_name : "";
    size_t n = std::strlen(name);
    // Two bytes on top of the name: one for the '$' and one for the terminator. The name "foo"
    // takes 5 bytes, and the copy of n + 1 bytes brings its terminator along.
    char *text = sysmem_newptr(n + 2);
    if (!text) return "";
    text[0] = '$';
    std::memcpy(text + 1, name, n + 1);
    // The interned name outlives the temporary buffer, which is why the buffer can be freed and
    // the caller has nothing to free.
    const char *interned = gensym(text)->s_name;
    sysmem_freeptr(text);
    return interned;
}

// One atom as itself (an array attribute's too is an array), more as an
// atom array.
t_max_err storeAttributeValue(t_dictionary *d, t_symbol *key, t_object *attr, t_atom_long ac, const t_atom *av) {
    static t_symbol *const offsetArray = gensym("attr_offset_array");
    // The class test keeps an array attribute an array even when it holds just one atom, so its
    // shape does not depend on its length. Several atoms go into an array that does not free its
    // items.
    if (ac == 1 && object_classname(attr) != offsetArray) return dictionaryStore(d, key, av, COLLFLAG_REF);
    return storeAtomArray(d, key, ac, av, 0);
}

} // namespace

namespace tessel::object {

// Stores the attribute's present value under the key or, with frozen set, its "freezevalue" when
// the attribute reports itself frozen. The atoms fetched are a temporary block, released on each
// path out.
t_max_err dictionary_appendattribute_imp(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj,
                                         bool frozen) {
    if (!d || !key || !attrname || !obj) return KERNEL_ERR_GENERIC;
    t_object *attr = object_attr_get(obj, attrname);
    if (!attr) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err;
    bool useFreezeValue = false;
    // The attribute is itself an object with attributes, so "frozen" is asked of attr and not of
    // obj. Only a nonzero long counts as frozen; a failure or any other type falls back to the
    // present value.
    if (frozen) {
        t_atom_long fc = 0;
        t_atom *fv = nullptr;
        if (object_attr_getvalueof(attr, gensym("frozen"), &fc, &fv) == KERNEL_ERR_NONE && fc > 0 && fv)
            useFreezeValue = fv[0].a_type == ATOMTYPE_LONG && fv[0].a_w.w_long != 0;
        if (fv) sysmem_freeptr(fv);
    }
    if (useFreezeValue) err = object_attr_getvalueof(attr, gensym("freezevalue"), &ac, &av);
    else err = object_attr_getvalueof(obj, attrname, &ac, &av);
    // With no atoms nothing is stored, and the code of the fetch is returned as it is. A fetch
    // that succeeds with an empty value therefore reports success although the key was not
    // written.
    if (err != KERNEL_ERR_NONE || ac <= 0 || !av) {
        if (av) sysmem_freeptr(av);
        return err;
    }
    err = storeAttributeValue(d, key, attr, ac, av);
    sysmem_freeptr(av);
    return err;
}

// For callers that already have the attribute object: it skips the lookup by name and does not
// consider the frozen state, but stores by the same rules as dictionary_appendattribute_imp.
t_max_err dictionaryAppendAttributeValue(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj,
                                         t_object *attr) {
    if (!d || !key || !attrname || !obj || !attr) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err = attributeValueOf(obj, attr, attrname, &ac, &av);
    if (err == KERNEL_ERR_NONE && ac > 0 && av) err = storeAttributeValue(d, key, attr, ac, av);
    sysmem_freeptr(av);
    return err;
}

// Tells whether some word in the value passes the test, without converting or publishing anything:
// 1 for yes, 0 for none, -1 when it cannot tell. The test runs with the operation lock held, so it
// should be short and must not count on the dictionary being unlocked.
int dictionaryEntryWordPasses(t_dictionary *d, t_symbol *key, bool (*test)(const char *)) {
    if (!d || !key || !test) return -1;
    OpGuard g(d);
    t_dictionary_entry *e = findLocked(d, key);
    // No entry: dictionary_getatoms_ext fails, and no word passes.
    if (!e) return 0;
    // Each atom as the read hands it out: a symbol, or a string that would
    // become one; a number, a nested dictionary or another object is none.
    auto passes = [test](const t_atom &a) -> int {
        switch (a.a_type) {
        case ATOMTYPE_SYM: return a.a_w.w_sym && test(a.a_w.w_sym->s_name) ? 1 : 0;
        case kCompactString: return test(compactText(a)) ? 1 : 0;
        case ATOMTYPE_LONG:
        case ATOMTYPE_FLOAT:
        case kCompactDictionary: return 0;
        case ATOMTYPE_OBJ: {
            // Only a string object counts as a word. Liveness and type are settled by
            // isStringObject before the text pointer is asked for.
            if (!a.a_w.w_obj || !isStringObject(a.a_w.w_obj)) return 0;
            const char *text = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
            return test(text ? text : "") ? 1 : 0;
        }
        // Semicolons, commas, dollar atoms and other types are not decided here, so the answer is
        // "cannot tell" and not "no".
        default: return -1;
        }
    };
    // The same lock that readEntry takes before rewriting compact values in place, so the text and
    // atoms read below do not change underneath.
    if (isCompact(e->value)) g.lockToPublish(d);
    if (e->value.a_type == kCompactArray) {
        CompactAtoms *c = compactAtoms(e->value);
        const t_atom *p = c->atoms();
        int found = 0;
        // The loop ends at the first nonzero answer, and that includes -1. With a test that
        // accepts foo, the atoms 3, foo give 1, while a semicolon ahead of foo gives -1.
        for (int32_t i = 0; i < c->count && found == 0; ++i) found = passes(p[i]);
        return found;
    }
    if (e->value.a_type == ATOMTYPE_OBJ && e->value.a_w.w_obj && isAtomArray(e->value.a_w.w_obj)) {
        int32_t n = 0;
        t_atom *p = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj), &n, &p);
        int found = 0;
        for (int32_t i = 0; p && i < n && found == 0; ++i) found = passes(p[i]);
        return found;
    }
    return passes(e->value);
}

// The JSON text comes back as a handle that the caller takes over. out is written only when the
// writer delivered a handle, so it should be preset by the caller.
t_max_err dictionarySerializeBlob(t_dictionary *d, t_handle *out) {
    if (!d || !out) return KERNEL_ERR_GENERIC;
    t_object *w = newJsonWriter();
    if (!w) return KERNEL_ERR_GENERIC;
    t_max_err err = jsonWriteDictionary(w, d);
    if (err == KERNEL_ERR_NONE) {
        t_handle h = nullptr;
        err = jsonWriterOutput(w, &h);
        if (err == KERNEL_ERR_NONE && h) {
            // Detaching must come before the writer is freed below; otherwise the handle would go
            // with the writer.
            jsonDetachOutput(w, 1);
            *out = h;
        }
    }
    object_free(w);
    return err;
}

// The parsed dictionary's entries take the place of this one's; this
// dictionary keeps its own locks and its locking mode. A text that does not
// hold an object, or does not parse, leaves it unchanged and fails.
t_max_err dictionaryDeserializeBlob(t_dictionary *d, t_atom_long, const char *text) {
    // The length argument is unnamed and unused. The text is measured with strlen, so it must be
    // null-terminated and ends at its first zero byte.
    if (!d || !text) return KERNEL_ERR_GENERIC;
    t_object *r = newJsonReader();
    if (!r) return KERNEL_ERR_GENERIC;
    t_atom result;
    // Preset so that a parse which reports success without setting a result fails the type check
    // below instead of leaving a stray value to read.
    result.a_type = ATOMTYPE_NOTHING;
    result.a_w.w_obj = nullptr;
    t_max_err err = jsonParse(r, text, t_atom_long(std::strlen(text)), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE) return err;
    if (result.a_type != ATOMTYPE_OBJ || !isDictionary(result.a_w.w_obj)) {
        // A parsed value that is an object but no dictionary is owned here and has to be released
        // before failing.
        if (result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) object_free(result.a_w.w_obj);
        return KERNEL_ERR_GENERIC;
    }
    auto *parsed = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    {
        // As in readEntry, the disposal is declared ahead of the guard, so the old values are
        // freed after the lock is left. The clearing waits until the parse has succeeded, which is
        // what keeps a bad text from costing the old entries.
        Disposal out;
        OpGuard g(d);
        clearLocked(d, out);
        // The parsed dictionary is this thread's alone: its values move over
        // into entries of this one (its own entries and compact values lie
        // in its block, which goes with it).
        for (t_dictionary_entry *e = parsed->head; e; e = e->next) {
            // Compact values live in the parsed dictionary's own block and would dangle once that
            // is freed, so each becomes an object before its atom is copied.
            publishEntryValue(e);
            t_dictionary_entry *moved = newEntryFor(e->key, &e->value, e->flags);
            if (!moved) continue; // the value stays with the parsed one and goes with it
            moved->itemObjects = e->itemObjects;
            appendEntryLocked(d, moved);
            // The new entry now holds the value. Overwriting the old atom with a plain number
            // keeps object_free(parsed) from releasing the same object a second time.
            e->value.a_type = ATOMTYPE_LONG;
            e->value.a_w.w_long = 0;
        }
        // Entries were appended without touching the index, so it is rebuilt once at the end,
        // still under the lock, before another thread can look up a key.
        rebuildIndexLocked(d);
    }
    object_free(parsed);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::object

// ---- stores ----

t_max_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    return dictionaryStore(d, key, &a, 0);
}

t_max_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value) {
    t_atom a;
    atom_setfloat(&a, value);
    return dictionaryStore(d, key, &a, 0);
}

t_max_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value) {
    t_atom a;
    atom_setsym(&a, value);
    return dictionaryStore(d, key, &a, 0);
}

t_max_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value) {
    return dictionaryStore(d, key, value, 0);
}

// Stored with flags 0. If the store fails the object is not freed here and remains the caller's to
// release.
t_max_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value) {
    return storeObject(d, key, value, 0);
}

t_max_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, t_atom_long flags) {
    return storeObject(d, key, value, int32_t(flags));
}

t_max_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value) {
    // The type is checked before the store, so a wrong or unsuitable object never reaches the
    // dictionary and stays with the caller.
    if (!isDictionary(value)) return KERNEL_ERR_GENERIC;
    return storeObject(d, key, value, 0);
}

t_max_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value) {
    if (!isAtomArray(value)) return KERNEL_ERR_GENERIC;
    return storeObject(d, key, value, 0);
}

// The stored list frees its children, so objects among the atoms pass to the dictionary on
// success. Use dictionary_appendatoms_flags with kNotOwned to keep them.
t_max_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv) {
    return storeAtomArray(d, key, argc, argv, ATOMARRAY_FLAG_FREECHILDREN);
}

t_max_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv,
                                       t_atom_long flags) {
    // Only the kNotOwned bit is looked at; it turns into the absence of
    // ATOMARRAY_FLAG_FREECHILDREN, and the other flag bits have no effect.
    int32_t arrayFlags = (flags & kNotOwned) ? 0 : ATOMARRAY_FLAG_FREECHILDREN;
    return storeAtomArray(d, key, argc, argv, arrayFlags);
}

t_max_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value) {
    if (!d || !key || !value) return KERNEL_ERR_GENERIC;
    t_string *s = string_new(value);
    if (!s) return KERNEL_ERR_GENERIC;
    t_max_err err = storeObject(d, key, reinterpret_cast<t_object *>(s), 0);
    // The string object was made here, so a failed store has to release it; after a successful one
    // it belongs to the entry.
    if (err != KERNEL_ERR_NONE) object_free(s);
    return err;
}

t_max_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf) {
    if (!d || !key || !binbuf) return KERNEL_ERR_GENERIC;
    auto *b = static_cast<t_binbuf *>(binbuf);
    t_atom_long n = 0;
    t_atom a;
    // First of two passes: this one only counts, reading each atom into the same scratch variable.
    // An empty binbuf is refused and stores nothing.
    for (t_atom_long ti = 0, vo = 0; binbuf_getatom(b, &ti, &vo, &a) == 0;) ++n;
    if (n == 0) return KERNEL_ERR_GENERIC;
    auto *atoms = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
    if (!atoms) return KERNEL_ERR_GENERIC;
    t_atom_long i = 0;
    // The two cursors start again from zero for the second pass. The bound i < n protects the
    // block, and i, the number actually read, is what gets stored.
    for (t_atom_long ti = 0, vo = 0; i < n && binbuf_getatom(b, &ti, &vo, &atoms[i]) == 0;) ++i;
    t_max_err err = storeAtomArray(d, key, i, atoms, ATOMARRAY_FLAG_FREECHILDREN);
    sysmem_freeptr(atoms);
    return err;
}

t_max_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj) {
    return dictionary_appendattribute_imp(d, key, attrname, obj, false);
}

// ---- getters ----

t_max_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value) {
    if (!value) return KERNEL_ERR_GENERIC;
    t_atom v;
    if (!readEntry(d, key, true, [&](t_dictionary_entry *e) { v = e->value; }, Compact::AsItIs))
        return KERNEL_ERR_GENERIC;
    switch (v.a_type) {
    case ATOMTYPE_LONG: *value = v.a_w.w_long; break;
    case ATOMTYPE_FLOAT: *value = truncateToLong(v.a_w.w_float); break;
    case ATOMTYPE_SYM: {
        const char *text = v.a_w.w_sym && v.a_w.w_sym->s_name ? v.a_w.w_sym->s_name : "";
        t_atom_long n = 0;
        // Text that is no number warns and gives 0 but still counts as success. The call fails
        // only for a missing key or a null argument.
        if (!tessel::kernel::parseLongPrefix(text, &n)) {
            objectWarn(nullptr, "%s: bad number", text);
            n = 0;
        }
        *value = n;
        break;
    }
    // Arrays, dictionaries and other objects read as 0, also with success.
    default: *value = 0; break;
    }
    return KERNEL_ERR_NONE;
}

// Works as dictionary_getlong does, converting a string in the entry to a symbol and warning on
// text that is no number.
t_max_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value) {
    if (!value) return KERNEL_ERR_GENERIC;
    t_atom v;
    if (!readEntry(d, key, true, [&](t_dictionary_entry *e) { v = e->value; }, Compact::AsItIs))
        return KERNEL_ERR_GENERIC;
    switch (v.a_type) {
    case ATOMTYPE_LONG: *value = double(v.a_w.w_long); break;
    case ATOMTYPE_FLOAT: *value = v.a_w.w_float; break;
    case ATOMTYPE_SYM: {
        // A symbol reads in single precision.
        const char *text = v.a_w.w_sym && v.a_w.w_sym->s_name ? v.a_w.w_sym->s_name : "";
        // The text "0.1" therefore comes back as about 0.100000001490116, whereas a stored float
        // atom is handed out in full double precision.
        float f = 0;
        if (!tessel::kernel::parseFloatPrefix(text, &f)) {
            objectWarn(nullptr, "%s: bad number", text);
            f = 0;
        }
        *value = double(f);
        break;
    }
    default: *value = 0.0; break;
    }
    return KERNEL_ERR_NONE;
}

// A string converts and succeeds, but a number is not turned into text: it fails and gives the
// empty symbol. With a missing key value is not written at all.
t_max_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value) {
    if (!value) return KERNEL_ERR_GENERIC;
    t_atom v;
    if (!readEntry(d, key, true, [&](t_dictionary_entry *e) { v = e->value; }, Compact::AsItIs))
        return KERNEL_ERR_GENERIC;
    if (v.a_type == ATOMTYPE_SYM) {
        *value = v.a_w.w_sym;
        return KERNEL_ERR_NONE;
    }
    *value = emptySymbol();
    return KERNEL_ERR_GENERIC;
}

t_max_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value) {
    if (!value) return KERNEL_ERR_GENERIC;
    // The default mode publishes compact values, so the copied atom holds a real object for an
    // array or dictionary. That object still belongs to the dictionary.
    return readEntry(d, key, true, [&](t_dictionary_entry *e) { *value = e->value; }) ? KERNEL_ERR_NONE
                                                                                     : KERNEL_ERR_GENERIC;
}

t_max_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv) {
    return getAtoms(d, key, true, argc, argv);
}

t_max_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, t_atom_long stringstosymbols, t_atom_long *argc,
                                  t_atom **argv) {
    return getAtoms(d, key, stringstosymbols != 0, argc, argv);
}

// Unlike dictionary_getatoms, the result is a copy that does not depend on the entry staying as it
// is. The copy is shallow, though: objects among the atoms are still the dictionary's.
t_max_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv) {
    if (!argc || !argv) return KERNEL_ERR_GENERIC;
    t_atom_long n = 0;
    t_atom *src = nullptr;
    Disposal arrayStrings;
    // A positive count together with a buffer means "fill mine"; anything else asks for a new
    // block, which the caller must free with sysmem_freeptr.
    bool intoCaller = *argc > 0 && *argv;
    t_atom *block = nullptr;
    bool hasAtoms = false;
    bool found = readEntry(d, key, true, [&](t_dictionary_entry *e) {
        hasAtoms = entryAtoms(e, true, &n, &src, arrayStrings);
        if (!hasAtoms) return;
        if (intoCaller) {
            // The caller's count is the buffer's capacity. Six atoms into room for four copies
            // four and reports four, without signalling that two were left out.
            if (n > *argc) n = *argc;
            if (n > 0) std::memmove(*argv, src, size_t(n) * sizeof(t_atom));
        } else if (n > 0) {
            // The copy is made inside the callback, under the lock; once readEntry returns, src
            // may no longer be valid.
            block = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
            if (block) std::memcpy(block, src, size_t(n) * sizeof(t_atom));
        }
    }, Compact::AsItIs);
    if (!found || !hasAtoms) return KERNEL_ERR_GENERIC;
    // When the block could not be allocated, argc and argv keep what the caller put in them.
    if (!intoCaller && n > 0 && !block) return KERNEL_ERR_GENERIC;
    *argc = n;
    if (!intoCaller) *argv = block;
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value) {
    if (!value) return KERNEL_ERR_GENERIC;
    *value = nullptr;
    t_atom v;
    // A string value has become a symbol by the time it is read, so asking for it as an object
    // fails; use dictionary_getstring for strings.
    if (!readEntry(d, key, true, [&](t_dictionary_entry *e) { v = e->value; })) return KERNEL_ERR_GENERIC;
    if (v.a_type != ATOMTYPE_OBJ) return KERNEL_ERR_GENERIC;
    *value = v.a_w.w_obj;
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value) {
    // A dictionary value, told by one liveness check, is neither a string
    // to convert nor compact: it is handed out as it is. Any other value
    // takes the getter's whole road.
    if (value && d && key) {
        // The guard is confined to this block, so the lock is left before dictionary_getobject
        // goes through readEntry and takes it again.
        OpGuard g(d);
        if (t_dictionary_entry *e = findLocked(d, key);
            e && e->value.a_type == ATOMTYPE_OBJ && isDictionary(e->value.a_w.w_obj)) {
            *value = e->value.a_w.w_obj;
            return KERNEL_ERR_NONE;
        }
    }
    t_max_err err = dictionary_getobject(d, key, value);
    if (err != KERNEL_ERR_NONE) return err;
    // An object of another type fails here although value already points to it, so callers must go
    // by the returned code and not by a non-null pointer.
    return isDictionary(*value) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// As with dictionary_getdictionary, the pointer may be set even when the type check fails.
t_max_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value) {
    t_max_err err = dictionary_getobject(d, key, value);
    if (err != KERNEL_ERR_NONE) return err;
    return isAtomArray(*value) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// Reads without converting, so the entry keeps its string. The text returned may belong to the
// entry's string and then lasts only as long as that value does; it must not be freed.
t_max_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value) {
    if (!value) return KERNEL_ERR_GENERIC;
    // Static, so the pointers handed out for dollar arguments stay valid after the call.
    static const char *const numbered[] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
    t_atom v;
    const char *stringText = nullptr;
    bool found = readEntry(
        d, key, false,
        [&](t_dictionary_entry *e) {
            v = e->value;
            if (v.a_type == ATOMTYPE_OBJ && isStringObject(v.a_w.w_obj))
                stringText = string_getptr(reinterpret_cast<t_string *>(v.a_w.w_obj));
            else if (v.a_type == kCompactString)
                stringText = compactText(v);
        },
        Compact::AsItIs);
    if (!found) return KERNEL_ERR_GENERIC;
    switch (v.a_type) {
    case kCompactString:
    case kCompactArray: *value = stringText ? stringText : ""; break;
    case ATOMTYPE_SYM: *value = v.a_w.w_sym && v.a_w.w_sym->s_name ? v.a_w.w_sym->s_name : ""; break;
    case ATOMTYPE_OBJ: *value = stringText ? stringText : ""; break;
    case ATOMTYPE_SEMI: *value = ";"; break;
    case ATOMTYPE_COMMA: *value = ","; break;
    // Arguments 0 to 9 have ready-made text, so 3 gives "$3"; a number outside that range gives
    // "$0".
    case ATOMTYPE_DOLLAR:
        *value = (v.a_w.w_long >= 0 && v.a_w.w_long <= 9) ? numbered[v.a_w.w_long] : numbered[0];
        break;
    case ATOMTYPE_DOLLSYM: *value = namedDollarText(v.a_w.w_sym); break;
    // Numbers are not formatted: they give an empty text, and the call still succeeds.
    default: *value = ""; break;
    }
    return KERNEL_ERR_NONE;
}

// Follows a path such as "a::b[1]::c[0]": stepInto takes "a" and "b[1]" down to a nested
// dictionary, and the last part is read there, here the first atom of c. The atoms handed out are
// the dictionary's own storage.
t_max_err dictionary_get_ex(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, char *errtext) {
    if (!d || !key || !key->s_name || !argc || !argv) return KERNEL_ERR_GENERIC;
    // The path is cut up in place, and the key's name is shared by everyone using that symbol, so
    // the work is done on a copy. The copy keeps at most kPathCapacity - 1 characters.
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s", key->s_name);
    t_dictionary *current = d;
    char *part = path;
    for (char *sep; (sep = std::strstr(part, "::"));) {
        *sep = 0;
        if (!stepInto(&current, part, errtext)) return KERNEL_ERR_GENERIC;
        // Skips both colons of the separator. The loop ends with part on the last piece, which may
        // hold any value and not just a dictionary.
        part = sep + 2;
    }
    t_atom_long index = -1;
    size_t n = std::strlen(part);
    if (n > 0 && part[n - 1] == ']') {
        part[n - 1] = 0;
        if (char *open = std::strchr(part, '[')) {
            *open = 0;
            t_atom_long i = -1;
            // An index that cannot be read, or is negative, selects nothing in particular, and the
            // whole run of atoms is handed out under the name before the bracket.
            if (readIndex(open + 1, &i)) index = i;
        }
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(current, gensym(part), &ac, &av) != KERNEL_ERR_NONE) return KERNEL_ERR_NONE;
    if (index >= 0) {
        // An index past the end is not an error: it succeeds with a count of 0 and a null pointer,
        // so callers should check argc.
        if (index < ac) {
            *argc = 1;
            *argv = av + index;
        } else {
            *argc = 0;
            *argv = nullptr;
        }
        return KERNEL_ERR_NONE;
    }
    *argc = ac;
    *argv = av;
    return KERNEL_ERR_NONE;
}

// The default stands in for a missing key only. A value that is no number, such as unreadable
// text, still gives 0 from dictionary_getlong and not def.
t_max_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def) {
    t_max_err err = dictionary_getlong(d, key, value);
    if (err != KERNEL_ERR_NONE && value) *value = def;
    return err;
}

t_max_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def) {
    t_max_err err = dictionary_getfloat(d, key, value);
    if (err != KERNEL_ERR_NONE && value) *value = def;
    return err;
}

// Here the default also replaces values of the wrong type, because dictionary_getsym fails for
// them, unlike the number getters.
t_max_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def) {
    t_max_err err = dictionary_getsym(d, key, value);
    if (err != KERNEL_ERR_NONE && value) *value = def;
    return err;
}

// A number in the entry gives an empty text and not def, since dictionary_getstring succeeds for
// it. The default pointer is passed through, not copied.
t_max_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def) {
    t_max_err err = dictionary_getstring(d, key, value);
    if (err != KERNEL_ERR_NONE && value) *value = def;
    return err;
}

// A null def is allowed and leaves value as dictionary_getatom left it.
t_max_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def) {
    t_max_err err = dictionary_getatom(d, key, value);
    if (err != KERNEL_ERR_NONE && value && def) *value = *def;
    return err;
}

t_max_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
    t_max_err err = getAtoms(d, key, true, argc, argv);
    if (err != KERNEL_ERR_NONE && argv) *argv = def;
    return err;
}

t_max_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
    return dictionary_getdefatoms(d, key, argc, argv, def);
}

t_max_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj) {
    // The object is checked for liveness before its class is looked up or its attribute set.
    if (!obj || !isLiveObject(obj)) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A null dictionary is allowed and leads straight to the fallback: a "prototype" dictionary
    // kept with the object's class, searched under the same key. The dictionary passed in wins
    // when it has the key.
    bool found = d && dictionary_getatoms(d, key, &ac, &av) == KERNEL_ERR_NONE;
    if (!found) {
        static t_symbol *const prototype = gensym("prototype");
        void *proto = classExtraLookup(object_class(obj), prototype);
        found = isDictionary(proto) &&
                dictionary_getatoms(static_cast<t_dictionary *>(proto), key, &ac, &av) == KERNEL_ERR_NONE;
    }
    if (!found) return KERNEL_ERR_GENERIC;
    return object_attr_setvalueof(obj, attrname, ac, av);
}

// A compact dictionary is recognised without being published, but a string value is converted to a
// symbol even by this question. A missing key answers 0.
t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
    bool is = false;
    readEntry(
        d, key, true,
        [&](t_dictionary_entry *e) {
            is = e->value.a_type == kCompactDictionary ||
                 (e->value.a_type == ATOMTYPE_OBJ && isDictionary(e->value.a_w.w_obj));
        },
        Compact::AsItIs);
    return is ? 1 : 0;
}

// Like dictionary_entryisdictionary, this leaves a compact array compact and turns a string value
// into a symbol.
t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) {
    bool is = false;
    readEntry(
        d, key, true,
        [&](t_dictionary_entry *e) {
            is = e->value.a_type == kCompactArray ||
                 (e->value.a_type == ATOMTYPE_OBJ && isAtomArray(e->value.a_w.w_obj));
        },
        Compact::AsItIs);
    return is ? 1 : 0;
}

// Conversion is off here, since it would turn the very string being asked about into a symbol and
// the answer would be 0.
t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key) {
    bool is = false;
    readEntry(
        d, key, false,
        [&](t_dictionary_entry *e) {
            is = e->value.a_type == kCompactString ||
                 (e->value.a_type == ATOMTYPE_OBJ && isStringObject(e->value.a_w.w_obj));
        },
        Compact::AsItIs);
    return is ? 1 : 0;
}

t_symbol *dictionary_entry_getkey(t_dictionary_entry *e) { return e ? e->key : nullptr; }

// Copies the atom as it stands, with no string conversion; dictionary_entry_getvalues is the one
// that converts.
void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value) {
    if (e && value) *value = e->value;
}

// The entry is in the caller's hands (a funall callback): no dictionary lock
// is known here, as for every call made from such a callback.
void dictionary_entry_getvalues(t_dictionary_entry *e, t_atom_long *argc, t_atom **argv) {
    if (!e || !argc || !argv) return;
    Disposal out;
    // Converting first means a string value reaches entryAtoms as a symbol and comes out as one
    // atom. Replaced string objects gather in out and are freed when the function returns.
    convertString(e, out);
    if (!entryAtoms(e, true, argc, argv, out)) {
        *argc = 0;
        *argv = nullptr;
    }
}

// ---- dump and formatted creation ----

t_max_err dictionary_dump(t_dictionary *d, t_atom_long recurse, t_atom_long debugoutput) {
    if (!d) return KERNEL_ERR_GENERIC;
    DumpContext c{recurse != 0, debugoutput != 0};
    dumpDictionary(d, c);
    return KERNEL_ERR_NONE;
}

// Formats the text, parses it into atoms and files each "@name values" group, so "@size 10 @pos 3
// 4" gives size the atom 10 and pos an array of two. The caller owns the new dictionary.
t_dictionary *dictionary_sprintf(const char *fmt, ...) {
    char text[4096];
    // Starts as an empty text so that a null format still gives a terminated string to parse.
    text[0] = 0;
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        tessel::platform::formatInCLocale(text, sizeof text, fmt, ap);
        va_end(ap);
    }
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A text that does not parse or holds no atoms leaves the dictionary empty; null is returned
    // only when the dictionary itself could not be made.
    if (atom_setparse(&ac, &av, text) == KERNEL_ERR_NONE && ac > 0 && av) storeAttributeGroups(d, ac, av);
    if (av) sysmem_freeptr(av);
    return d;
}
