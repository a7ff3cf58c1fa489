// Ranking completion candidates and the preferred names they are ranked by.
#include "dataview/completion/completion_ranking.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tessel/files/path_lists.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// Puts candidate names into the order the list shows, weighing closeness to the typed word, a
// history table that comes with the names, and a table of winners kept for the whole run.
// autocompletion_readwinners fills that shared table from winners.json, and
// autocompletion_ranknames hands it to rankCompletionNames, which also works without it. Both
// tables are looked up by symbol, while the typed word is compared letter by letter.
constexpr int32_t kWinnersSlots = 10;
constexpr int32_t kPlainFlag = 2; // COLLFLAG_DATA: the values are numbers, never freed

t_hashtab *runWinners = nullptr;

// Bytes outside A to Z, those of multi-byte characters included, pass unchanged, so case is
// ignored for ASCII letters only.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    // True only if both texts ended together; "abc" against "abcd" leaves a 'd' and fails.
    return *a == *b;
}

bool beginsIgnoringCase(const char *name, const char *prefix) {
    for (; *prefix; ++name, ++prefix)
        if (!*name || lowerAscii(*name) != lowerAscii(*prefix)) return false;
    return true;
}

intptr_t valueIn(t_hashtab *table, t_symbol *name) {
    t_object *v = nullptr;
    // A missing table, a missing name and a stored 0 all read as 0, which callers take as not
    // listed.
    if (!table || hashtab_lookup(table, name, &v) != KERNEL_ERR_NONE) return 0;
    return reinterpret_cast<intptr_t>(v);
}

// Moves the names with a history value out of the list, in list order, and
// orders them by value, higher first.
std::vector<t_symbol *> takeHistory(std::vector<t_symbol *> &list, t_hashtab *history) {
    std::vector<t_symbol *> taken;
    if (!history) return taken;
    auto keep = std::stable_partition(list.begin(), list.end(), [&](t_symbol *s) { return valueIn(history, s) == 0; });
    taken.assign(keep, list.end());
    list.erase(keep, list.end());
    // Stable, so names of equal value stay in their earlier order.
    std::stable_sort(taken.begin(), taken.end(),
                     [&](t_symbol *a, t_symbol *b) { return valueIn(history, b) < valueIn(history, a); });
    return taken;
}

// Removes and returns the first name of the list the winners hold, or null.
t_symbol *takeWinner(std::vector<t_symbol *> &list, t_hashtab *winners) {
    if (!winners) return nullptr;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (valueIn(winners, *it) != 0) {
            t_symbol *s = *it;
            list.erase(it);
            return s;
        }
    return nullptr;
}

t_symbol *takeFront(std::vector<t_symbol *> &list) {
    if (list.empty()) return nullptr;
    t_symbol *s = list.front();
    list.erase(list.begin());
    return s;
}

} // namespace

// Rewrites names in place. Take "me" with "comet", "metro", "me", "message" and a history value
// for "message": "me" is exact, "metro" and "message" are prefixes, "comet" is other. History
// moves "message" out of the prefixes, and the result is "me", "message", "metro", "comet".
void rankCompletionNames(const char *pattern, t_symbol **names, t_atom_long count, t_hashtab *history,
                         t_hashtab *winners) {
    if (!names || count <= 0) return;
    const char *p = pattern ? pattern : "";
    t_symbol *exact = nullptr;
    std::vector<t_symbol *> prefix, other;
    for (t_atom_long i = 0; i < count; ++i) {
        t_symbol *s = names[i];
        const char *text = s ? s->s_name : "";
        // Only the first equal name is the exact one; a later one differing in case, as "ME" after
        // "me", joins the prefixes.
        if (!exact && equalIgnoringCase(text, p))
            exact = s;
        else if (beginsIgnoringCase(text, p))
            prefix.push_back(s);
        else
            other.push_back(s);
    }
    std::vector<t_symbol *> historyPrefix = takeHistory(prefix, history);
    std::vector<t_symbol *> historyOther = takeHistory(other, history);

    t_symbol *top = exact;
    // Each step runs only while there is no top, and removes the name it picks so that it is not
    // written twice. A winner among the prefixes therefore leads only when no exact name and no
    // prefix with history exists.
    if (!top) top = takeFront(historyPrefix);
    if (!top) top = takeWinner(prefix, winners);
    if (!top) top = takeFront(prefix);
    if (!top) top = takeFront(historyOther);
    if (!top) top = takeWinner(other, winners);
    if (!top) top = takeFront(other);

    t_atom_long written = 0;
    auto put = [&](t_symbol *s) {
        if (written < count) names[written] = s;
        ++written;
    };
    if (top) put(top);
    // Below the top, history outweighs the prefix: names with history that do not begin with the
    // word precede prefixes without it.
    for (auto *list : {&historyPrefix, &historyOther, &prefix, &other})
        for (t_symbol *s : *list) put(s);
    if (written != count) cpost("we lost %d entries along the way\n", int(count - written));
}

void autocompletion_ranknames(const char *pattern, t_symbol **names, t_atom_long count, t_hashtab *history) {
    rankCompletionNames(pattern, names, count, history, runWinners);
}

t_hashtab *autocompletion_winnersfromdictionary(t_dictionary *d) {
    t_hashtab *table = hashtab_new(kWinnersSlots);
    if (!table) return nullptr;
    hashtab_flags(table, kPlainFlag);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    // A null dictionary or unreadable keys still give an empty table; null is returned only when
    // the table cannot be made.
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != KERNEL_ERR_NONE) return table;
    static t_symbol *const sWinners = gensym("winners");
    for (t_atom_long i = 0; i < n; ++i) {
        t_object *group = nullptr;
        if (dictionary_getdictionary(d, keys[i], &group) != KERNEL_ERR_NONE || !group) continue;
        auto *g = reinterpret_cast<t_dictionary *>(group);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(g, sWinners, &ac, &av) != KERNEL_ERR_NONE || !av) continue;
        for (t_atom_long j = 0; j < ac; ++j)
            if (t_symbol *name = atom_getsym(av + j); name && *name->s_name)
                hashtab_storeflags(table, name, reinterpret_cast<t_object *>(intptr_t(1)), kPlainFlag);
    }
    dictionary_freekeys(d, n, keys);
    return table;
}

void autocompletion_readwinners() {
    // The early returns below leave the pointer null, so the next popup tries again; a loaded
    // table stays for the run.
    if (runWinners) return;
    t_pathid folder = 0;
    if (path_sysnameinpath("interfaces", &folder) != 0) return;
    // Without the file there are no preferred names, and nothing to say.
    t_fileinfo info{};
    if (path_fileinfo("winners.json", folder, &info) != 0) return;
    t_dictionary *d = nullptr;
    if (dictionary_read("winners.json", folder, &d) != KERNEL_ERR_NONE || !d) return;
    runWinners = autocompletion_winnersfromdictionary(d);
    object_free(d);
}

t_hashtab *autocompletion_winners() { return runWinners; }

} // namespace tessel::dataview
