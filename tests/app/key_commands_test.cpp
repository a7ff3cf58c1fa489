/*
 * Sends key command definitions to the tessel object as messages and checks what the lookup
 * messages and the two keycommand functions then answer. The syms helper builds the symbol atoms,
 * sendToTessel delivers definitions, and ask returns a lookup's answer as an atom. No test removes
 * what it defined, so the tests work on different keys of the patcher context.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tessel/app/keycommand.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

std::vector<t_atom> syms(std::initializer_list<const char *> words) {
    std::vector<t_atom> v;
    for (const char *w : words) {
        t_atom a;
        atom_setsym(&a, gensym(w));
        v.push_back(a);
    }
    return v;
}
// The answer starts as the long -1, so a message that leaves it unset cannot pass for the empty
// symbol, the answer to a failed lookup.
t_atom ask(const char *selector, std::vector<t_atom> atoms) {
    t_atom rv;
    atom_setlong(&rv, -1);
    object_method_typed(tesselOb(), gensym(selector), t_atom_long(atoms.size()), atoms.data(), &rv);
    return rv;
}
// The cast checks no class: it fits only an answer whose object is known to be an atom array.
t_atomarray *definitionOf(const t_atom &rv) {
    return atom_gettype(&rv) == ATOMTYPE_OBJ ? static_cast<t_atomarray *>(atom_getobj(&rv)) : nullptr;
}

TEST(KeyCommands, AnInsertObjectKeyIsDefinedLookedUpAndValidated) {
    // Defining takes the key before the context, while looking up takes the context first.
    sendToTessel("definecommand", syms({"n", "patcher", "insertobj", "newobj"}));
    t_atomarray *d = definitionOf(ask("lookupcommand", syms({"patcher", "n"})));
    ASSERT_NE(d, nullptr);
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(d, &ac, &av);
    // Only the words after key and context come back, behind the two longs 1 and 0.
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_getlong(av + 1), 0);
    EXPECT_EQ(atom_getsym(av + 2), gensym("insertobj"));
    EXPECT_EQ(atom_getsym(av + 3), gensym("newobj"));
    EXPECT_EQ(keycommand_insertobj_lookup(gensym("newobj")), gensym("n"));
    EXPECT_EQ(keycommand_insertobj_lookup(gensym("neverdefined")), nullptr);
    // Swapped atoms name another context and key.
    t_atom swapped = ask("lookupcommand", syms({"n", "patcher"}));
    EXPECT_EQ(atom_gettype(&swapped), ATOMTYPE_SYM);
    EXPECT_EQ(atom_getsym(&swapped), gensym(""));
}

TEST(KeyCommands, RedefiningAKeyDropsItsInstructions) {
    sendToTessel("definecommand", syms({"m", "patcher", "insertobj", "message"}));
    sendToTessel("definecommandinstructions", syms({"patcher", "m", "new message"}));
    t_atom before = ask("lookupcommandinstructions", syms({"patcher", "m"}));
    EXPECT_EQ(atom_getsym(&before), gensym("new message"));
    // Even an identical definition clears the instructions, yet the key can be given new ones
    // afterwards.
    sendToTessel("definecommand", syms({"m", "patcher", "insertobj", "message"}));
    t_atom after = ask("lookupcommandinstructions", syms({"patcher", "m"}));
    EXPECT_EQ(atom_getsym(&after), gensym(""));
    sendToTessel("definecommandinstructions", syms({"patcher", "m", "again"}));
    t_atom again = ask("lookupcommandinstructions", syms({"patcher", "m"}));
    EXPECT_EQ(atom_getsym(&again), gensym("again"));
}

TEST(KeyCommands, TooFewAtomsDefineAndAnswerNothing) {
    // Key and context without a command word define nothing, so the later lookup of q finds no
    // entry.
    sendToTessel("definecommand", syms({"q", "patcher"}));
    sendToTessel("definecommandinstructions", syms({"patcher", "q"}));
    t_atom rv = ask("lookupcommand", syms({"patcher", "q"}));
    EXPECT_EQ(atom_getsym(&rv), gensym(""));
    rv = ask("lookupcommand", syms({"patcher"}));
    EXPECT_EQ(atom_getsym(&rv), gensym(""));
}

TEST(KeyCommands, ValidationDependsOnTheWordAndTheNamespace) {
    sendToTessel("definecommand", syms({"z", "patcher", "zoomkey"}));
    sendToTessel("definecommand", syms({"k", "patcher", "keycommandmenu"}));
    sendToTessel("definecommand", syms({"w", "patcher", "wander"}));
    sendToTessel("definecommand", syms({"x", "patcher", "insertobj", "no_such_class_anywhere"}));
    // The box namespace accepts even wander and an unknown class name. Elsewhere the word decides:
    // zoomkey passes in nobox, wander does not, and insertobj fails there when its class is
    // unknown.
    struct Case {
        const char *key;
        const char *ns;
        t_atom_long valid;
    } cases[] = {{"z", "nobox", 1}, {"k", "nobox", 1}, {"w", "box", 1}, {"w", "nobox", 0},
                 {"x", "box", 1},   {"x", "nobox", 0}, {"x", "jit", 0}};
    for (const Case &c : cases) {
        t_atomarray *d = definitionOf(ask("lookupcommand", syms({"patcher", c.key})));
        ASSERT_NE(d, nullptr) << c.key;
        EXPECT_EQ(keycommand_validate(d, gensym(c.ns)), c.valid) << c.key << " in " << c.ns;
    }
    // A null definition gives 0 even in box.
    EXPECT_EQ(keycommand_validate(nullptr, gensym("box")), 0);
}

} // namespace
