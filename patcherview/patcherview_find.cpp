// The view's find-bar state: whether its find bar is shown (kept apart for
// a locked view, whose searches a find master serves), and its closing,
// which Escape on the canvas and the find bar's Done both ask for. The bar
// itself belongs to the window frame.
#include "patcherview/patcherview_record.h"
#include "tessel/object/class.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

void *finddoneclickedMethod(t_patcherview *v) {
    v->findbarshown = 0;
    if (v->locked) v->findbarshownlocked = 0;
    return nullptr;
}

t_atom_long findActiveMethod(t_patcherview *v) { return v->locked ? v->findbarshownlocked : v->findbarshown; }

} // namespace

void addFindMessages(t_class *c) {
    class_addmethod(c, M(finddoneclickedMethod), "finddoneclicked", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(findActiveMethod), "find_active", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
