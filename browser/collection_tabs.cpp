// Collections as filter tabs.
#include "browser/collection_tabs.h"

#include "browser/category_owner.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

CollectionTabs::CollectionTabs(int lists) {
    for (int i = 0; i < lists; ++i) {
        t_linklist *l = linklist_new();
        linklist_flags(l, COLLFLAG_DATA); // symbols
        lists_.push_back(l);
    }
}

CollectionTabs::~CollectionTabs() {
    for (t_linklist *l : lists_) object_free(l);
}

void CollectionTabs::gather(int list, const char *filename) {
    if (list >= 0 && size_t(list) < lists_.size() && filename) browser_collections_forfile(filename, lists_[size_t(list)]);
}

void CollectionTabs::finalize() {
    for (t_linklist *l : lists_) linklist_sort(l, browser_namecompare);
    finalized_ = true;
}

std::vector<t_symbol *> CollectionTabs::names(int list) const {
    return list >= 0 && size_t(list) < lists_.size() ? symbolsOf(lists_[size_t(list)]) : std::vector<t_symbol *>{};
}

void CollectionTabs::regather() {
    if (!finalized_) return;
    for (t_linklist *l : lists_) linklist_clear(l);
    finalized_ = false;
}

void CollectionTabs::collectionChanged() {
    if (closed_) regather();
    else changed_ = true;
}

void CollectionTabs::closing() {
    closed_ = true;
    if (changed_) regather();
    changed_ = false;
}

t_symbol *savedResultsClass(const char *key) {
    t_symbol *s = nullptr;
    if (t_dictionary *prefs = simpleprefs_dictionary())
        if (dictionary_getsym(prefs, gensym(key), &s) == KERNEL_ERR_NONE && s && *s->s_name) return s;
    return gensym("photogrid");
}

void saveResultsClass(const char *key, t_symbol *cls) {
    if (t_dictionary *prefs = simpleprefs_dictionary())
        if (cls) {
            dictionary_deleteentry(prefs, gensym(key));
            dictionary_appendsym(prefs, gensym(key), cls);
        }
}

} // namespace tessel::browser
