// The box "toolbarsnapshotmenu": an invisible hot area over a toolbar
// patcher that pops up the snapshots of its snapshot object, restores the
// one chosen or adds a new one ("New..."). An addition is sent inside the
// snapshot list's user-interface event context, so the list records it as
// an undoable edit. Main thread only.
#include "inspector/toolbar/toolbar_snapshot_menu.h"

#include <memory>

#include "box/box_making.h"
#include "inspector/toolbar/shown_view.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "uikit/look_and_feel.h"

namespace tessel::inspector {

namespace {

// Runs a patcher box whose only visible part is the menu it pops up. menuNewPatcherView makes the
// hot area for a view, and toolbarsnapshotmenu_refresh fills it from the snapshot object, again
// when that object is set or reports "snapshotlistchanged". A choice comes back as "itemselected"
// and ends in toolbarsnapshotmenu_itemselected, which sends "restore" or "addsnapshot". The
// component and the snapshot object can arrive in either order: refresh fills the menu once both
// are there.
constexpr int32_t kSnapshotMenuNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
constexpr int32_t kSnapshotCommandVariant = 772; // the snapshot list's undoable edits
// Snapshot indices start at 0, so a negative value cannot collide with one. It is a double because
// it is stored as a menu entry's value; the choice is compared as an integer.
constexpr double kNewEntry = -99;
// Limits both the listing and the restoring, so the highest usable index is 9999.
constexpr long kMaxListed = 10000;

t_class *menuClass = nullptr;

// withArg decides whether an argument is passed at all, so that an argument of 0 can still be
// sent. The answer comes back in the returned pointer itself and is converted to an integer.
t_atom_long askLong(t_object *x, const char *selector, t_atom_long arg = 0, bool withArg = false) {
    return t_atom_long(intptr_t(withArg ? object_method(x, gensym(selector), reinterpret_cast<void *>(intptr_t(arg)))
                                        : object_method(x, gensym(selector))));
}

// Turns a null answer into the empty symbol, so callers can use s_name without a test.
t_symbol *askSymbol(t_object *x, const char *selector, t_atom_long arg) {
    auto *s = static_cast<t_symbol *>(object_method(x, gensym(selector), reinterpret_cast<void *>(intptr_t(arg))));
    return s ? s : gensym("");
}

void *menuNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The null pointers matter: menuFree, the attribute setters and the refresh test them before
    // use. The hot area starts out visible.
    auto init = [](t_toolbarsnapshotmenu *x) {
        x->component = nullptr;
        x->view = nullptr;
        x->snapshotobject = nullptr;
        x->visible = 1;
    };
    return box::newBoxFromDictionary<t_toolbarsnapshotmenu>(menuClass, kSnapshotMenuNewFlags, box::kBoxClearSetFlags,
                                                            argc, argv, init);
}

void menuFree(t_toolbarsnapshotmenu *x) {
    // Detaching comes before jbox_free, while the object is still whole.
    if (x->view) object_detach_byptr(x, x->view);
    if (x->snapshotobject) object_detach_byptr(x, x->snapshotobject);
    x->view = x->snapshotobject = nullptr;
    jbox_free(&x->box);
}

void *menuVis(t_toolbarsnapshotmenu *x, t_object *view) {
    // The helper gets the address of x->view, the field that menuNotify and setVisible test to
    // know whether a view is shown.
    followShownView(&x->box.b_ob, &x->view, view);
    return nullptr;
}

void *menuInvis(t_toolbarsnapshotmenu *x, t_object *view) {
    forgetHiddenView(&x->box.b_ob, &x->view, view);
    return nullptr;
}

void *menuNewPatcherView(t_toolbarsnapshotmenu *x, t_object *view) {
    auto c = std::make_unique<ToolbarSnapshotMenuComponent>(&x->box.b_ob, view);
    c->setAlwaysOnTop(true);
    c->setVisible(x->visible != 0);
    // Stored before release(), which empties the unique_ptr and passes ownership to the view. The
    // refresh below also needs it, as it adds no entries while the component is null.
    x->component = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    toolbarsnapshotmenu_refresh(x);
    return nullptr;
}

void *menuFreePatcherView(t_toolbarsnapshotmenu *, t_object *) { return nullptr; }

t_max_err menuNotify(t_toolbarsnapshotmenu *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (sender && sender == x->snapshotobject && msg == gensym("snapshotlistchanged") && x->component && x->view) {
        // Read before the refresh, which sends "updatefilesnapshots" to the same object; the index
        // from before that update is the one selected at the end.
        const t_atom_long current = askLong(x->snapshotobject, "getcurrentsnapshot");
        toolbarsnapshotmenu_refresh(x);
        x->component->selectValue(double(current));
    } else if (sender && sender == x->snapshotobject && msg == gensym("free")) {
        // Forgets the freed object, so that menuFree and setSnapshotObject do not detach from it
        // later.
        x->snapshotobject = nullptr;
    } else if (sender && sender == x->view && msg == gensym("free")) {
        object_detach_byptr(x, x->view);
        x->view = nullptr;
    }
    // The box's own handler gets each notification too, including those handled above.
    return jbox_notify(&x->box, s, msg, sender, data);
}

t_max_err setVisible(t_toolbarsnapshotmenu *x, void *, t_atom_long argc, t_atom *argv) {
    // No argument means visible. The value is kept even when there is no view or component yet,
    // because menuNewPatcherView applies it to the component it makes.
    x->visible = char(argc > 0 ? atom_getlong(argv) : 1);
    if (x->view && x->component) x->component->setVisible(x->visible != 0);
    return KERNEL_ERR_NONE;
}

t_max_err setSnapshotObject(t_toolbarsnapshotmenu *x, void *, t_atom_long argc, t_atom *argv) {
    // Anything but an object atom counts as null, which drops the present snapshot object without
    // taking a new one.
    t_object *given = argc > 0 && atom_gettype(argv) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    // The old object must be let go before the pointer is overwritten, or the box would stay
    // attached to it with no way left to detach.
    if (x->snapshotobject) object_detach_byptr(x, x->snapshotobject);
    x->snapshotobject = given;
    if (given) {
        object_attach_byptr_register(x, given, gensym("nobox"));
        toolbarsnapshotmenu_refresh(x);
    }
    return KERNEL_ERR_NONE;
}

void *menuItemSelected(t_toolbarsnapshotmenu *x, t_atom_long v) {
    toolbarsnapshotmenu_itemselected(x, v);
    return nullptr;
}

} // namespace

ToolbarSnapshotMenuComponent::ToolbarSnapshotMenuComponent(t_object *box, t_object *view)
    : BasicMenu(*this, nullptr, view, kArrowAtRightEdge, 1, true), box_(box) {
    setLineHeight(uikit::interfaceFont(kFontSize, juce::Font::bold).getHeight());
}

void ToolbarSnapshotMenuComponent::itemChosen() {
    // The menu's double is cut to an integer and carried in the pointer argument, so the "New..."
    // entry arrives as -99 and the third snapshot as 2.
    if (box_) object_method(box_, gensym("itemselected"), reinterpret_cast<void *>(intptr_t(getSelectedValue())));
}

void toolbarsnapshotmenu_refresh(t_toolbarsnapshotmenu *x) {
    if (!x || !x->snapshotobject) return;
    // Sent before anything is counted, so the number and the names below are those after the
    // update. It is sent even when there is no component to fill.
    object_method(x->snapshotobject, gensym("updatefilesnapshots"));
    if (!x->component) return;
    t_symbol *label = symbol_tr(gensym("New..."));
    const t_atom_long n = askLong(x->snapshotobject, "getnumsnapshots");
    const t_atom_long current = askLong(x->snapshotobject, "getcurrentsnapshot");
    x->component->clearItems();
    // An entry's value is its snapshot index: three snapshots give the values 0, 1 and 2, followed
    // by -99 for "New...".
    for (t_atom_long c = 0; c < n && c < kMaxListed; ++c)
        x->component->addItem(juce::String::fromUTF8(askSymbol(x->snapshotobject, "getsnapshotname", c)->s_name),
                              double(c));
    x->component->selectValue(double(current));
    // Falls back to the untranslated text when the translation gives null.
    x->component->addItem(juce::String::fromUTF8(label ? label->s_name : "New..."), kNewEntry);
}

void toolbarsnapshotmenu_itemselected(t_toolbarsnapshotmenu *x, t_atom_long v) {
    if (!x || !x->snapshotobject) return;
    if (v == t_atom_long(kNewEntry)) {
        const t_atom_long current = askLong(x->snapshotobject, "getcurrentsnapshot");
        t_symbol *name = askSymbol(x->snapshotobject, "proposename", current);
        // The count is one past the last index: with snapshots 0 to 2 it is 3, and that number
        // goes out as the first argument of "addsnapshot".
        const t_atom_long n = askLong(x->snapshotobject, "getnumsnapshots");
        t_eventcontext *ec =
            eventcontext_new(EVENTCONTEXT_CLASS_UI, kSnapshotCommandVariant, 0, x->snapshotobject);
        // The new context is in force only around "addsnapshot". The previous one is put back
        // before ec is freed, so the current context is not left pointing at freed memory. Without
        // a context the snapshot is still added.
        t_eventcontext *previous = ec ? eventcontext_set(ec) : nullptr;
        t_atom args[2];
        atom_setlong(args, n);
        atom_setsym(args + 1, name);
        object_method_typed(x->snapshotobject, gensym("addsnapshot"), 2, args, nullptr);
        if (ec) {
            eventcontext_set(previous);
            eventcontext_free(ec);
        }
        return;
    }
    // Larger indices are not listed by the refresh: 9999 still passes, 10000 does not.
    if (v > kMaxListed - 1) return;
    t_atom a;
    atom_setlong(&a, v);
    object_method_typed(x->snapshotobject, gensym("restore"), 1, &a, nullptr);
}

void toolbarsnapshotmenu_initclass() {
    if (menuClass) return;
    // The constructor takes a symbol and an atom list, as menuNew does, so toolbarcontrol_class
    // with its (item, definition) constructors does not fit here.
    t_class *c = class_new("toolbarsnapshotmenu", toolbarMethod(menuNew), toolbarMethod(menuFree),
                           int32_t(sizeof(t_toolbarsnapshotmenu)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    // Setting goes through setVisible, because writing the field alone would not show or hide a
    // component that already exists.
    class_addattr(c, attr_offset_new("visible", gensym("char"), 0, nullptr, toolbarMethod(setVisible),
                                     int32_t(offsetof(t_toolbarsnapshotmenu, visible))));
    class_addattr(c, attr_offset_new("snapshotobject", gensym("object"), 0, nullptr, toolbarMethod(setSnapshotObject),
                                     int32_t(offsetof(t_toolbarsnapshotmenu, snapshotobject))));
    class_addmethod(c, toolbarMethod(menuNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(menuVis), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(menuInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(menuNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(menuFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    // Typed as a long, unlike the direct-call methods above, to match the integer parameter of
    // menuItemSelected.
    class_addmethod(c, toolbarMethod(menuItemSelected), "itemselected", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    menuClass = c;
}

} // namespace tessel::inspector
