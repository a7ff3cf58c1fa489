// The inspector's one-time set-up: its classes in the order the start-up
// names them, its four preferences, the listener that keeps the recently
// changed attributes with the preference file, and the patcher view's door
// to the inspector window.
#include "app/preferences_internal.h"
#include "box/box_internal.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "inspector/inspector/single_inspector.h"
#include "inspector/inspector_recent.h"

namespace tessel::inspector {

void inspector_initclass() {
    static bool done = false;
    if (done) return;
    done = true;
    objectlist_initclass();
    inspector_box_initclass();
    attreditor_initclass();
    inspectorcontroller_initclass();
    singleinspector_initclass();
    symobj_initclass();
    app::preferences_addwatcher(recentPreferenceListener);
    box::inspectorPreferencesDefine();
    inspector_addviewcommands();
}

void inspectorClassesInit() { inspector_initclass(); }

} // namespace tessel::inspector
