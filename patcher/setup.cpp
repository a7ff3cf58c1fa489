// The patcher layer's set-up: once per process, its shared symbols, then the
// classes of the patcher document in their fixed order (those of the
// subsystems not built yet join at their places as they come), and the
// ".json" file type; and the loader that the container's entries and the
// file road load through.
#include "box/box_internal.h"
#include "files/patcher_load_state.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/setup.h"

namespace {
int done = 0;
}

void jpatcher_ui_init(void) {
    if (done) return;
    done = 1;
    jpatcher_ui_symbols();
    tessel::patcher::patcherClassInit();
    tessel::patcher::cordClassInit();
    tessel::box::objectBoxInitClass();
    tessel::box::placeholderInitClass();
    jpatcher_registerjsonformat();
    tessel::files::patcherLoaderInit();
}
