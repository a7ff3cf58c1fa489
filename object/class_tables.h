// Inside view of the keyed tables of the class model: the class namespaces
// (namespace symbol -> class name -> class) and the extras of each class
// (symbol -> value with collection flags).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::object {

// Makes the namespace table (once the hash-table class exists). False when
// it cannot be made. Registration is refused until it exists.
bool classNamespacesInit();
bool classNamespacesReady();
// The class registered under the name, or null.
t_class *namespaceLookup(t_symbol *ns, t_symbol *name);
// The first class whose name equals the text ignoring case, or null.
t_class *namespaceLookupCaseFree(t_symbol *ns, const char *name);
// Stores the class under its name; KERNEL_ERR_DUPLICATE when the name is
// taken by a non-null record (nothing changes then).
t_max_err namespaceStore(t_symbol *ns, t_symbol *name, t_class *c);
// The namespace's class table (made when missing and create is set).
t_hashtab *namespaceClassTable(t_symbol *ns, bool create);
// Makes the namespace's class table when missing; false on failure.
bool namespaceEnsure(t_symbol *ns);
// Every registered class of a namespace (for diagnostics and tests).
std::vector<t_class *> namespaceClasses(t_symbol *ns);

// Class extras. Owned values (flags without COLLFLAG_REF/COLLFLAG_DATA) are
// freed when replaced or removed: as memory blocks with COLLFLAG_MEMORY,
// else as objects.
t_max_err classExtraStore(t_class *c, t_symbol *key, void *value, int32_t flags);
bool classExtraFind(t_class *c, t_symbol *key, void **value);
// The hash table kept under the key, made and stored (owned by the class)
// when missing; null when it cannot be made.
t_hashtab *classExtraTable(t_class *c, t_symbol *key);
// Removes the key; frees an owned value unless chuck is set.
t_max_err classExtraRemove(t_class *c, t_symbol *key, bool chuck);
void classExtrasReadonly(t_class *c);
// Frees the extras of a class that is being freed.
void classExtrasFree(t_class *c);
// Moves on after every change of any class's extras (a store, a removal,
// a class's end): an answer drawn from a class's extras and kept with the
// number read before it was drawn holds while the number stays.
namespace detail {
extern std::atomic<uint64_t> classExtrasCounter;
}
inline uint64_t classExtrasGeneration() { return detail::classExtrasCounter.load(std::memory_order_acquire); }

} // namespace tessel::object
