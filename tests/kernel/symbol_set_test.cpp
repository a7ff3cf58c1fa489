#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/symbol_set.h"

// As many names as the box save's key kinds hold and more, among a
// thousand that are not in the set: each member answers its own tag,
// every other name none, whatever slots their addresses fall on.
TEST(SymbolSet, EachNameAnswersItsTagAndOthersNone) {
    tessel::kernel::SymbolSet set;
    std::vector<t_symbol *> members, others;
    for (int i = 0; i < 100; ++i) members.push_back(gensym(("tessel_symbol_set_member_" + std::to_string(i)).c_str()));
    for (int i = 0; i < 1000; ++i) others.push_back(gensym(("tessel_symbol_set_other_" + std::to_string(i)).c_str()));
    for (size_t i = 0; i < members.size(); ++i) set.add(members[i], uint8_t(1 + i % 255));
    // A name added again keeps the tag it was first given.
    set.add(members[0], 200);
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(set.tagOf(members[i]), 1 + i % 255) << members[i]->s_name;
        EXPECT_TRUE(set.contains(members[i]));
    }
    for (t_symbol *s : others) {
        EXPECT_EQ(set.tagOf(s), 0) << s->s_name;
        EXPECT_FALSE(set.contains(s));
    }
    EXPECT_EQ(set.tagOf(nullptr), 0);
    const tessel::kernel::SymbolSet named{"tessel_symbol_set_member_3", "tessel_symbol_set_member_4"};
    EXPECT_TRUE(named.contains(members[3]));
    EXPECT_TRUE(named.contains(members[4]));
    EXPECT_FALSE(named.contains(members[5]));
}
