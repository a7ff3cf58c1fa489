// The application's patcher calls and their answers while nothing is
// installed (see the header).
#include "app/patcher_services.h"
#include "kernel/main_thread.h"

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::app {
namespace {

// A single table serves the whole application; its members start out null, so the wrappers below
// give their fallback answers until a table is installed.
PatcherServices installed;
constexpr t_max_err kFailed = -1;

} // namespace

void installPatcherServices(const PatcherServices *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The whole table is replaced, not merged: installing one that sets just firstView makes
    // patcherTop answer null, even if the table before it had a topPatcher.
    installed = functions ? *functions : PatcherServices{};
}

// The reference is to the live table, so it shows later installs too; members can be null and must
// be tested before a call.
const PatcherServices &patcherServices() { return installed; }

t_object *patcherFirstView(t_object *patcher) {
    return installed.firstView ? installed.firstView(patcher) : nullptr;
}

t_object *patcherTop(t_object *patcher) { return installed.topPatcher ? installed.topPatcher(patcher) : nullptr; }

t_object *patcherNamedBox(t_object *patcher, t_symbol *varname) {
    return installed.namedBox ? installed.namedBox(patcher, varname) : nullptr;
}

t_max_err patcherAppendToDictionary(t_object *patcher, t_dictionary *d) {
    return installed.appendToDictionary ? installed.appendToDictionary(patcher, d) : kFailed;
}

t_max_err patcherSaveTo(t_object *patcher, const char *filename, t_pathid path) {
    return installed.saveTo ? installed.saveTo(patcher, filename, path) : kFailed;
}

t_object *newLockedPatcher(t_dictionary *attributes, bool scrollbars) {
    if (!attributes) return nullptr;
    t_atom a;
    atom_setobj(&a, reinterpret_cast<t_object *>(attributes));
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // Freed before the result is tested, so the dictionary is gone on failure as well, and the
    // caller must not use it after this call.
    object_free(attributes);
    if (!patcher) return nullptr;
    object_attr_setlong(patcher, gensym("locked"), 1);
    // Set after creation, so false overrides scroll settings from the dictionary, while true
    // leaves them as they are.
    if (!scrollbars) {
        object_attr_setlong(patcher, gensym("enablehscroll"), 0);
        object_attr_setlong(patcher, gensym("enablevscroll"), 0);
    }
    return patcher;
}

} // namespace tessel::app
