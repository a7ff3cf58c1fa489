// The attribute inspector's four settings kept as preferences of `tessel`
// (and so in the preference file): where its window stands, its last tab,
// and whether it shows attribute names and its column header. The values
// live here, in process-wide variables the inspector reads and writes while
// it runs; the preferences only reach them through these accessors.
// Main thread only.
//
// They are defined in the inspector's set-up step; the rectangle getter fills
// a caller's array only when it holds four atoms, and the setter reads no
// more atoms than it is given.
#include <algorithm>

#include "box/box_internal.h"
#include "kernel/main_thread.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"

namespace tessel::box {

namespace {

double windowRect[4] = {0, 0, 0, 0}; // x, y, width, height
int32_t lastTab = -1;
int32_t showAttributeNames = 0;
int8_t showColumnHeader = 0;

t_max_err answerLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, v);
    return KERNEL_ERR_NONE;
}

t_max_err getRect(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    // A caller's array of fewer than four atoms is not written past its end.
    t_atom *a = getterAtoms(ac, av, 4);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, windowRect[i]);
    return KERNEL_ERR_NONE;
}

// Reads no more atoms than were given; the values not given stay.
t_max_err setRect(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (!av) return KERNEL_ERR_NONE;
    const t_atom_long n = std::min<t_atom_long>(ac, 4);
    for (t_atom_long i = 0; i < n; ++i) windowRect[i] = atom_getfloat(av + i);
    return KERNEL_ERR_NONE;
}

t_max_err getTab(t_object *, t_object *, t_atom_long *ac, t_atom **av) { return answerLong(ac, av, lastTab); }
t_max_err setTab(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) lastTab = int32_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

t_max_err getShowattrs(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, showAttributeNames);
}
t_max_err setShowattrs(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) showAttributeNames = int32_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

t_max_err getShowcolumnheader(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, showColumnHeader);
}
t_max_err setShowcolumnheader(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) showColumnHeader = int8_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

} // namespace

void inspectorPreferencesDefine() {
    TESSEL_ASSERT_MAIN_THREAD();
    static bool defined = false;
    if (defined) return;
    defined = true;
    using M = method;
    // Kept in the file, not shown in the Preferences window.
    preferences_define("inspectorwindow_rect", "atom", "Inspector Location", "rect", "Inspector", 0, M(getRect),
                       M(setRect), PREFERENCE_INVISIBLE);
    preferences_define("inspector_tab", "long", "Inspector Tab", nullptr, "Inspector", 0, M(getTab), M(setTab),
                       PREFERENCE_INVISIBLE);
    preferences_define("inspector_showattrs", "long", "Inspector Show Attribute Names", nullptr, "Inspector", 0,
                       M(getShowattrs), M(setShowattrs), PREFERENCE_INVISIBLE);
    preferences_define("inspector_showcolumnheader", "long", "Inspector Show Column Header", nullptr, "Inspector", 0,
                       M(getShowcolumnheader), M(setShowcolumnheader), PREFERENCE_INVISIBLE);
}

} // namespace tessel::box
