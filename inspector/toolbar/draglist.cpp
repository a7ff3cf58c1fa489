// The "nobox" class "draglist": the list of items a box (its owner) shows
// in each of its views. For each "newpatcherview" it makes a playlist of
// the owner's rows and hands it to the view as the owner's contained
// component; the owner forwards its view messages and display settings.
// Each new view replaces the components the object reaches; older views
// keep theirs. Main thread only.
#include "inspector/toolbar/draglist.h"

#include <memory>

#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "uikit/playlist_component.h"

namespace tessel::inspector {

namespace {

t_class *draglistClass = nullptr;

void *draglistNew(t_object *owner, t_atom_long withgrid) {
    auto *x = static_cast<t_draglist *>(object_alloc(draglistClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->view = nullptr;
    x->withgrid = withgrid;
    x->list = nullptr;
    x->rowheight = uikit::PlaylistComponent::kDefaultRowHeight;
    return x;
}

void draglistFree(t_draglist *) {}

void *draglistNewPatcherView(t_draglist *x, t_object *view) {
    x->view = view;
    auto list = std::make_unique<uikit::PlaylistComponent>(view, &x->ob, x->owner);
    list->setRowHeight(x->rowheight);
    list->setVisible(true);
    x->list = list.get();
    object_method(view, gensym("setcontainedcomponent"), x->owner, list.release());
    return nullptr;
}

void *draglistFreePatcherView(t_draglist *, t_object *) { return nullptr; }

void redrawOwner(t_draglist *x) {
    if (x->owner) jbox_redraw(reinterpret_cast<t_jbox *>(x->owner));
}

void *draglistSize(t_draglist *x, double height) {
    if (height == x->rowheight) return nullptr;
    x->rowheight = height;
    if (x->list) {
        if (uikit::PlaylistItem *root = x->list->getRootItem()) root->treeHasChanged();
        x->list->setRowHeight(height);
    }
    redrawOwner(x);
    return nullptr;
}

void *draglistRefresh(t_draglist *x) {
    if (x->list) x->list->rebuildItems();
    redrawOwner(x);
    return nullptr;
}

void *draglistBgcolor(t_draglist *x, t_jrgba *colour) {
    if (x->list && colour)
        x->list->setBackgroundColour(juce::Colour::fromFloatRGBA(float(colour->red), float(colour->green),
                                                                 float(colour->blue), float(colour->alpha)));
    return nullptr;
}

// Without the photo grid there is only the list to show.
void *draglistShowView(t_draglist *, t_atom_long) { return nullptr; }

} // namespace

void draglist_initclass() {
    if (draglistClass) return;
    t_class *c = class_new("draglist", reinterpret_cast<method>(draglistNew), reinterpret_cast<method>(draglistFree),
                           int32_t(sizeof(t_draglist)), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(draglistNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(draglistFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(draglistSize), "size", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(draglistRefresh), "refresh", 0);
    class_addmethod(c, reinterpret_cast<method>(draglistBgcolor), "bgcolor", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(draglistShowView), "showview", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    draglistClass = c;
}

} // namespace tessel::inspector
