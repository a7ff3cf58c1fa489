// The key-command table: context → key → definition, where a definition is
// an atom array {argument count, 0, command word, arguments...}. Filled by
// messages on the main thread and read there by the patcher canvas. A
// redefined key frees its old definition, and with it the instructions
// that were keyed by that definition.
#include "app/key_commands.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

// The maps are keyed by symbol and array addresses rather than by text. That works because gensym
// returns the same t_symbol for the same name, so comparing pointers compares names. The
// instruction map points at definitions held in the context map, so an entry there must go before
// its array is freed.
struct KeyTable {
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_atomarray *>> contexts;
    std::unordered_map<t_atomarray *, t_symbol *> instructions;
    std::unordered_map<t_symbol *, t_symbol *> insertKeys; // class name → key
};

KeyTable &table() {
    static KeyTable *t = new KeyTable; // lives for the run
    return *t;
}

// A symbol atom, or a string atom's text; anything else is the empty name.
t_symbol *nameOf(const t_atom *a) {
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    // The type test must come first, since atom_getobj has an object to give only for an object
    // atom.
    if (atom_gettype(a) == ATOMTYPE_OBJ && object_classname(atom_getobj(a)) == gensym("string"))
        return gensym(string_getptr(static_cast<t_string *>(atom_getobj(a))));
    return gensym("");
}

// Uses find at both levels, so a lookup for an unknown context or key adds no empty entries to the
// table.
t_atomarray *findDefinition(t_symbol *context, t_symbol *key) {
    auto &contexts = table().contexts;
    auto c = contexts.find(context);
    if (c == contexts.end()) return nullptr;
    auto k = c->second.find(key);
    return k == c->second.end() ? nullptr : k->second;
}

// Reads the command word at index 2 and, on request, the first argument at index 3. Without an
// argument, arg3 becomes the empty symbol; when the result is null because the array is missing or
// has under three atoms, arg3 is left untouched.
t_symbol *wordOf(t_atomarray *definition, t_atom *arg3) {
    int32_t ac = 0;
    t_atom *av = nullptr;
    if (!definition || atomarray_getatoms(definition, &ac, &av) != KERNEL_ERR_NONE || ac < 3) return nullptr;
    if (arg3) {
        if (ac > 3) *arg3 = av[3];
        else atom_setsym(arg3, gensym(""));
    }
    return atom_getsym(av + 2);
}

} // namespace

// Takes key, context, command word, then arguments. The two leading longs and the word fill the
// places of the first three atoms, so the sizes match: four atoms ending in "insertobj toggle" are
// stored as {1, 0, insertobj, toggle}.
void *tessel_definecommand(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3) return nullptr;
    t_symbol *key = nameOf(argv), *context = nameOf(argv + 1), *word = nameOf(argv + 2);
    // {count, 0, word, arguments...}: the message's atoms after the
    // context, with two leading longs.
    std::vector<t_atom> atoms(static_cast<size_t>(argc));
    atom_setlong(&atoms[0], argc - 3);
    atom_setlong(&atoms[1], 0);
    atom_setsym(&atoms[2], word);
    for (t_atom_long i = 3; i < argc; ++i) atoms[size_t(i)] = argv[i];
    t_atomarray *definition = atomarray_new(t_atom_long(atoms.size()), atoms.data());
    // Leaving before the table is touched keeps the previous definition of the key in force when
    // the new array can't be made.
    if (!definition) return nullptr;
    KeyTable &t = table();
    // Indexing creates a null slot for a new context or key; a non-null slot means the key is
    // being redefined.
    t_atomarray *&slot = t.contexts[context][key];
    if (slot) {
        // The instructions go first because they are found by the array's address. A later array
        // could be given the freed address and would then pick up text that belongs to another
        // command.
        t.instructions.erase(slot);
        object_free(slot);
    }
    slot = definition;
    // Records the reverse path from class to key, whatever the context. When several keys insert
    // the same class, the last one defined is kept.
    if (word == gensym("insertobj") && argc > 3) t.insertKeys[nameOf(argv + 3)] = key;
    return nullptr;
}

// The context comes first and the key second here, as in the two lookups, while
// tessel_definecommand takes the key first. Instructions for a key that has no definition are
// dropped.
void *tessel_definecommandinstructions(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3) return nullptr;
    if (t_atomarray *definition = findDefinition(nameOf(argv), nameOf(argv + 1)))
        table().instructions[definition] = nameOf(argv + 2);
    return nullptr;
}

// An empty symbol in rv means nothing was found, and the call still reports success. A found
// definition is handed out as the table's own pointer, which redefining the key frees.
t_max_err tessel_lookupcommand(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (!rv) return KERNEL_ERR_GENERIC;
    atom_setsym(rv, gensym(""));
    if (argc < 2) return KERNEL_ERR_NONE;
    if (t_atomarray *definition = findDefinition(nameOf(argv), nameOf(argv + 1)))
        atom_setobj(rv, definition);
    return KERNEL_ERR_NONE;
}

t_max_err tessel_lookupcommandinstructions(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (!rv) return KERNEL_ERR_GENERIC;
    atom_setsym(rv, gensym(""));
    if (argc < 2) return KERNEL_ERR_NONE;
    t_atomarray *definition = findDefinition(nameOf(argv), nameOf(argv + 1));
    auto &instructions = table().instructions;
    // A null definition is turned into end() without a search, so it gives the same empty answer
    // as a definition without instructions.
    if (auto it = definition ? instructions.find(definition) : instructions.end(); it != instructions.end())
        atom_setsym(rv, it->second);
    return KERNEL_ERR_NONE;
}

t_symbol *patcherKeyForCommand(t_symbol *message) {
    if (!message || !*message->s_name) return nullptr;
    t_symbol *found = nullptr;
    if (t_symbol *patcher = gensym("patcher"); table().contexts.count(patcher))
        for (const auto &[key, definition] : table().contexts[patcher]) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            // The count is checked before the word is read. Exactly three atoms means a command
            // without arguments, so {1, 0, insertobj, toggle} never matches here.
            if (atomarray_getatoms(definition, &ac, &av) != KERNEL_ERR_NONE || ac != 3 || atom_getsym(av + 2) != message)
                continue;
            // The hash map has no dependable order, so the smallest key name is chosen to give the
            // same answer on each call.
            if (!found || std::strcmp(key->s_name, found->s_name) < 0) found = key;
        }
    return found ? found : keycommand_insertobj_lookup(message);
}

} // namespace tessel::app

using namespace tessel::app;

// Outside the "box" namespace a command passes only if it is one of the two menu and zoom words,
// or an insertobj whose class exists in that namespace. Within "box", any definition that has a
// word passes.
t_atom_long keycommand_validate(t_atomarray *definition, t_symbol *name_space) {
    t_atom classname;
    t_symbol *word = wordOf(definition, &classname);
    if (!word) return 0;
    if (word == gensym("keycommandmenu") || word == gensym("zoomkey")) return 1;
    if (name_space == gensym("box")) return 1;
    if (word != gensym("insertobj")) return 0;
    // The atom is set by now: wordOf fills it whenever it returns a word.
    t_symbol *name = atom_getsym(&classname);
    return name && name->s_name[0] && class_findbyname(name_space, name) ? 1 : 0;
}

t_symbol *keycommand_insertobj_lookup(t_symbol *classname) {
    auto &keys = table().insertKeys;
    auto it = keys.find(classname);
    return it == keys.end() ? nullptr : it->second;
}
