// The owner constructor table and the owner cache. Owners are made on the
// first lookup of their pair and never freed: browser windows and the
// model hold them without a reference.
#include <map>
#include <string>

#include "browser/collections_cache.h"
#include "kernel/main_thread.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/symbol.h"

namespace tessel::browser {

namespace {

struct Registry {
    std::map<t_symbol *, t_categoryowner_new> constructors;
    std::map<t_symbol *, t_object *> owners; // by the symbol "category_namespace"
};

// Never destroyed: the owners it holds live until the program ends.
Registry &registry() {
    static Registry &r = *new Registry;
    return r;
}

} // namespace

} // namespace tessel::browser

using tessel::browser::registry;

void categoryowner_register(t_symbol *category, t_categoryowner_new constructor) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (category && constructor) registry().constructors[category] = constructor;
}

t_object *categoryowner_get(t_symbol *category, t_symbol *classnamespace) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!category) return nullptr;
    if (!classnamespace) classnamespace = gensym("");
    tessel::browser::collectionsCacheEnsure();
    auto &r = registry();
    t_symbol *key = gensym((std::string(category->s_name) + "_" + classnamespace->s_name).c_str());
    if (auto found = r.owners.find(key); found != r.owners.end()) return found->second;
    auto made = r.constructors.find(category);
    if (made == r.constructors.end()) return nullptr;
    t_object *owner = made->second(category, classnamespace);
    if (owner) r.owners[key] = owner;
    return owner;
}
