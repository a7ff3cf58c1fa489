// The application's patcher calls and their answers while nothing is
// installed (see the header).
#include "app/patcher_services.h"
#include "kernel/main_thread.h"

namespace tessel::app {
namespace {

PatcherServices installed;
constexpr t_max_err kFailed = -1;

} // namespace

void installPatcherServices(const PatcherServices *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    installed = functions ? *functions : PatcherServices{};
}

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

} // namespace tessel::app
