// The box "closebutton": each view gets a close button, and every click
// of it reaches the box's clients as "mousedown".
#include "inspector/toolbar/toolbar_classes.h"

#include <memory>

#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "box/box_making.h"
#include "uikit/close_button.h"

namespace tessel::inspector {

namespace {

// Drawn first in, without a border, growing both ways.
constexpr int32_t kCloseBoxNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;

// The t_jbox has to stay the first member: the kernel and jbox calls take a pointer to this struct
// as a pointer to the box itself.
struct t_closebutton {
    t_jbox box;
    uikit::CloseButton *component; // the button of the last view made; owned by that view
};

t_class *closeClass = nullptr;

// Turns a button click into the box's own "click" message, so a mouse click and a "click" sent by
// a patcher both run closeClick. The box pointer is plain, so the box must be alive whenever a
// click arrives.
class CloseButtonBoxListener : public juce::Button::Listener {
public:
    explicit CloseButtonBoxListener(t_closebutton *box) : box_(box) {}
    void buttonClicked(juce::Button *) override { object_method(box_, gensym("click")); }

private:
    t_closebutton *box_;
};

void *closeNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](t_closebutton *x) {
        x->component = nullptr;
    };
    return box::newBoxFromDictionary<t_closebutton>(closeClass, kCloseBoxNewFlags, box::kBoxClearSetFlags,
                                                    argc, argv, init);
}

void closeFree(t_closebutton *x) { jbox_free(&x->box); }

// Ownership moves in two steps: the listener goes to the button, then release() gives the button
// to the view. The raw pointer is taken before release(), because the unique_ptr is empty
// afterwards.
void *closeNewPatcherView(t_closebutton *x, t_object *view) {
    auto button = std::make_unique<uikit::CloseButton>();
    button->setOwnedListener(std::make_unique<CloseButtonBoxListener>(x));
    button->setVisible(true);
    x->component = button.get();
    object_method(view, gensym("setcontainedcomponent"), x, button.release());
    return nullptr;
}

// Stands for both "patcherview_vis" and "patcherview_invis": this box attaches to no view, so it
// has nothing to do when one shows or hides it.
void *closeNothing(t_closebutton *, t_object *) { return nullptr; }

void *closeFreePatcherView(t_closebutton *, t_object *) { return nullptr; }

// Last step of the click path: the button calls the listener, the listener sends "click", and the
// clients hear "mousedown" with no data.
void *closeClick(t_closebutton *x) {
    object_notify(x, gensym("mousedown"), nullptr);
    return nullptr;
}

t_max_err closeNotify(t_closebutton *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

void closebutton_initclass() {
    // A second call returns here, so the class is registered once.
    if (closeClass) return;
    t_class *c = class_new("closebutton", toolbarMethod(closeNew), toolbarMethod(closeFree),
                           int32_t(sizeof(t_closebutton)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // The default rectangle is x, y, width, height: a box 13 wide and 13 high at the origin.
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 13 13");
    class_addmethod(c, toolbarMethod(closeNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(closeNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(closeNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(closeNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(closeFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(closeClick), "click", 0);
    class_register(gensym("box"), c);
    closeClass = c;
}

} // namespace tessel::inspector
