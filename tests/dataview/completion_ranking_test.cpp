// The order completion candidates are shown in: a name equal to the typed
// word ignoring case, then the names the user typed before (those that
// begin with the word first), the preferred names of "winners.json", the
// other names that begin with the word and the rest, each in the
// provider's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataview/completion/completion_ranking.h"
#include "support/json_text.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace completion_ranking_test {

using tessel::dataview::autocompletion_winnersfromdictionary;
using tessel::dataview::rankCompletionNames;

// Owns a hashtab for one case. An empty list leaves h null, which is how a case passes no history
// or no winners at all.
struct Table {
    t_hashtab *h = nullptr;
    Table(std::initializer_list<std::pair<const char *, intptr_t>> entries) {
        if (entries.size() == 0) return;
        h = hashtab_new(0);
        hashtab_flags(h, 2);
        for (auto &[name, value] : entries)
            hashtab_storeflags(h, gensym(name), reinterpret_cast<t_object *>(value), 2);
    }
    ~Table() {
        // The values are numbers stored in pointer slots and not objects, so the table is dropped
        // with hashtab_chuck, which leaves its entries alone.
        if (h) hashtab_chuck(h);
    }
};

// Ranks the names in place and joins them with blanks. gensym gives one symbol per text, so the
// pointers in the array match the keys in the tables.
std::string ranked(const char *pattern, std::vector<const char *> given, t_hashtab *history, t_hashtab *winners) {
    std::vector<t_symbol *> names;
    for (const char *n : given) names.push_back(gensym(n));
    rankCompletionNames(pattern, names.data(), t_atom_long(names.size()), history, winners);
    std::string out;
    for (t_symbol *s : names) out += (out.empty() ? "" : " ") + std::string(s->s_name);
    return out;
}

// Each expected string holds all the names given, so a lost or doubled name fails as surely as a
// wrong order. With history pak = 2 and print = 5, "print" leads by its number, "pak" follows,
// then the plain prefix match "pack", and "zp" comes last.
TEST(CompletionRanking, PutsTheBestNameFirstAndKeepsEveryName) {
    struct Case {
        const char *what, *pattern;
        std::vector<const char *> names;
        std::initializer_list<std::pair<const char *, intptr_t>> history, winners;
        const char *expected;
    } cases[] = {
        {"provider order without anything else", "pr", {"prepend", "print", "sprintf"}, {}, {}, "prepend print sprintf"},
        {"an exact match ignoring case beats prefix matches", "PRINT", {"printf", "prints", "Print", "print"}, {}, {},
         "Print printf prints print"},
        {"a winner among the prefix matches comes first", "p", {"pack", "pak", "print", "zip"}, {}, {{"print", 1}},
         "print pack pak zip"},
        {"a winner outside the prefix matches loses to any prefix match", "p", {"zip", "pack", "up"}, {},
         {{"up", 1}}, "pack zip up"},
        {"history prefix names rank by their number", "p", {"pack", "pak", "print", "zp"},
         {{"pak", 2}, {"print", 5}}, {}, "print pak pack zp"},
        {"a history name outside the prefixes goes before plain prefix matches", "p", {"pack", "pak", "zp"},
         {{"zp", 3}}, {}, "pack zp pak"},
        {"the history name outside tops only without any prefix match", "p", {"zp", "up", "xp"}, {{"up", 3}}, {},
         "up zp xp"},
        {"history beats winners", "p", {"pack", "print", "pak"}, {{"pak", 1}}, {{"print", 1}}, "pak pack print"},
    };
    for (const Case &c : cases) {
        // Both tables are rebuilt for each case, so no history or winner carries over to the next.
        Table history(c.history), winners(c.winners);
        EXPECT_EQ(ranked(c.pattern, c.names, history.h, winners.h), c.expected) << c.what;
    }
}

TEST(CompletionRanking, WinnersComeFromEveryGroupAndLosersChangeNothing) {
    t_dictionary *d = tessel::test::readJsonDictionary(
        R"({"math": {"winners": ["expr", "scale"], "losers": ["zmap"]}, "odd": "not a group",
            "io": {"losers": ["print"]}, "more": {"winners": ["print"]}})");
    ASSERT_NE(d, nullptr);
    t_hashtab *w = autocompletion_winnersfromdictionary(d);
    ASSERT_NE(w, nullptr);
    // Two winners from "math" and one from "more". The group that is only a string is passed over,
    // and "io" has just losers.
    EXPECT_EQ(hashtab_getsize(w), 3);
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_lookup(w, gensym("scale"), &v), KERNEL_ERR_NONE);
    // Success of the lookup is the check here; the stored value is not looked at.
    EXPECT_NE(hashtab_lookup(w, gensym("zmap"), &v), KERNEL_ERR_NONE);
    hashtab_chuck(w);
    object_free(d);

    t_dictionary *losersOnly = tessel::test::readJsonDictionary(R"({"g": {"losers": ["pack"]}})");
    ASSERT_NE(losersOnly, nullptr);
    t_hashtab *none = autocompletion_winnersfromdictionary(losersOnly);
    // A dictionary without winners still yields a table, an empty one that the caller must free.
    ASSERT_NE(none, nullptr);
    // Had "pack" been taken for a winner, it would come before "pak".
    EXPECT_EQ(ranked("p", {"pak", "pack"}, nullptr, none), "pak pack");
    hashtab_chuck(none);
    object_free(losersOnly);
}

} // namespace completion_ranking_test
