// The "browsersearch" box: the search field of a browser window. Each
// change of its text notifies its clients "searchtext" with the text as a
// symbol; "set" puts a text in without telling anyone. Main thread only.
#include "browser/browser_classes.h"
#include "browser/component_text_box.h"

#include <memory>

#include "tessel/app/jcolor.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "uikit/clearable_text_editor.h"

namespace tessel::browser {

namespace {

class SearchFieldView;

struct t_searchfield {
    t_jbox box;
    SearchFieldView *component;
    t_symbol *text;
};

t_class *searchClass = nullptr;

class SearchFieldView : public juce::Component, private juce::TextEditor::Listener {
public:
    explicit SearchFieldView(t_searchfield *box) : box_(box), field_(false) {
        field_.enableClearButton();
        field_.showSearchIcon(true);
        field_.setIconColour(juce::Colours::grey);
        field_.editor().setText(juce::String::fromUTF8(box->text->s_name), false);
        field_.editor().addListener(this);
        addAndMakeVisible(field_);
    }
    ~SearchFieldView() override { field_.editor().removeListener(this); }

    void setText(t_symbol *s) { field_.editor().setText(juce::String::fromUTF8(s->s_name), false); }
    void resized() override { field_.setBounds(getLocalBounds()); }

private:
    void textEditorTextChanged(juce::TextEditor &e) override {
        box_->text = gensym(e.getText().toRawUTF8());
        object_notify(box_, gensym("searchtext"), box_->text);
    }

    t_searchfield *box_;
    uikit::ClearableTextEditor field_;
};

void *searchNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return makeComponentTextBox<t_searchfield>(searchClass, argc, argv, [](t_searchfield *) {});
}

void searchFree(t_searchfield *x) { jbox_free(&x->box); }

void *searchNewPatcherView(t_searchfield *x, t_object *view) {
    showComponentInView<SearchFieldView>(x, view);
    return nullptr;
}

void *searchFreePatcherView(t_searchfield *x, t_object *) {
    x->component = nullptr;
    return nullptr;
}

void *searchNothing(t_searchfield *, t_object *) { return nullptr; }

void *searchSet(t_searchfield *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    x->text = textOfAtoms(argc, argv);
    if (x->component) x->component->setText(x->text);
    return nullptr;
}

} // namespace

void browsersearch_initclass() {
    if (searchClass) return;
    t_class *c = class_new("browsersearch", reinterpret_cast<method>(searchNew), reinterpret_cast<method>(searchFree),
                           int32_t(sizeof(t_searchfield)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 22.");
    class_addmethod(c, reinterpret_cast<method>(searchSet), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(searchNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(searchFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(searchNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(searchNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    searchClass = c;
}

} // namespace tessel::browser
