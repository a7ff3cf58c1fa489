/*
 * Sets attributes declared on a menu command and checks which items of its menu carry a check mark
 * afterwards. The command gets a list of attribute dictionaries, an enumerator fills the menu with
 * four texts, and a table of cases then sets one attribute after another and reads the marks back.
 * The cases share one command and one menu, so each starts from the marks the previous one left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu_support.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

using namespace tessel::test;

namespace {

// The atom points at the new dictionary, which the test frees at its end. A null type leaves the
// "type" key out altogether, which is how the entry without a filter is made.
t_atom attributeEntry(const char *name, const char *type) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym(name));
    if (type) dictionary_appendsym(d, gensym("type"), gensym(type));
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

const char *kItems[] = {"60", "120", "Times", "120 fast"};
// Returning 0 ends the list: i counts from 0, so i = 4 stops it after "120 fast".
long fillItems(long i, void *, char *text, void **) {
    if (i >= long(std::size(kItems))) return 0;
    std::strcpy(text, kItems[i]);
    return 1;
}

// The positions (1-based) of the checked items.
std::vector<int> checked(t_jmenu *menu) {
    std::vector<int> out;
    for (int16_t i = 1; i <= sysmenu_itemcount(menu->native); ++i) {
        int16_t on = 0;
        sysmenu_getcheck(menu->native, i, &on);
        if (on) out.push_back(i);
    }
    return out;
}

TEST(CommandAttributes, SettingOneMovesTheCheckMarkToTheMatchingItems) {
    t_atom attrs[] = {attributeEntry("tempo", "number"), attributeEntry("slot", "index"),
                      attributeEntry("font", "name"), attributeEntry("plain", nullptr), t_atom{}};
    atom_setlong(attrs + 4, 7); // not a dictionary: skipped
    t_jcommand *c = jcommand_new(gensym("ca_pick"), gensym("Pick"), gensym("ca_recv"), nullptr, gensym("ca_fill"),
                                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 5, attrs);
    t_jmenu *menu = makeMenu("ca_menu");
    jmenu_enumerate_data(menu, c, nullptr, fillItems, nullptr, nullptr);
    ASSERT_EQ(menuSize(menu), 4);
    EXPECT_EQ(object_attr_getlong(c, gensym("tempo")), 0);

    // The rows are cumulative. Tempo 120 marks items 2 and 4, then tempo 60 has to unmark both and
    // mark item 1; slot 2 counts from 0 and so marks item 3.
    struct Case {
        const char *attr;
        t_atom value;
        std::vector<int> checked;
    } cases[] = {
        {"tempo", {}, {2, 4}}, // 120 as a number: "120" and "120 fast"
        {"tempo", {}, {1}},    // 60 clears the marks of 120
        {"slot", {}, {3}},     // index 2; its old value 0 clears the first item
        {"font", {}, {3}},     // "Times" is item 3 already
        {"font", {}, {}},      // the empty name matches nothing, "Times" loses its mark
        {"plain", {}, {}},     // no filter
    };
    // Values are filled in by row number, so a row inserted in the table shifts these indices. Row
    // 1 passes 60 as a float and still has to match the text "60".
    atom_setlong(&cases[0].value, 120);
    atom_setfloat(&cases[1].value, 60.0);
    atom_setlong(&cases[2].value, 2);
    atom_setsym(&cases[3].value, gensym("Times"));
    atom_setsym(&cases[4].value, gensym(""));
    atom_setlong(&cases[5].value, 3);
    for (Case &k : cases) {
        ASSERT_EQ(object_attr_setvalueof(c, gensym(k.attr), 1, &k.value), 0) << k.attr;
        EXPECT_EQ(checked(menu), k.checked) << k.attr;
    }
    EXPECT_EQ(object_attr_getlong(c, gensym("slot")), 2);

    // Another command has its own attribute store.
    t_jcommand *other = makeCommand("ca_other", "Other");
    EXPECT_EQ(object_attr_get(other, gensym("tempo")), nullptr);
    // The fifth atom holds a number and no object, so the loop stops at four.
    for (int i = 0; i < 4; ++i) object_free(atom_getobj(attrs + i));
}

} // namespace
