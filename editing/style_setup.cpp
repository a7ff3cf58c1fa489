// The style system's set-up, once, from the registration of the patcher
// and interface classes: the styles themselves (patcher/style.cpp) before
// any class that makes attributes styleable, then the fill preview box and
// the style files.
#include "editing/style_setup.h"

#include "editing/filldemo.h"
#include "editing/style_files.h"
#include "kernel/main_thread.h"
#include "patcher/style.h"

void style_initclass() {
    TESSEL_ASSERT_MAIN_THREAD();
    static bool done = false;
    if (done) return;
    done = true;
    tessel::patcher::style_initsymbols();
    tessel::patcher::style_declareclasses();
    filldemo_initclass();
    style_loadfiles();
}
