// The Preferences window: the view of rows, and the single inspector object
// that the "preferences" message of `tessel` makes. The inspector asks the
// inspected object for its title, size, toolbar and customisation and
// shows it in a locked patcher whose "inspector" box holds the rows.
//
// The window is the single inspector's window on `tessel`, titled, placed and
// given its toolbar by the direct methods the class of `tessel` answers; its
// box is an "inspector" (inspector/inspector_box.cpp) whose component shows a
// row per visible preference under a header per category, each editor setting
// the attribute at once. The single inspector owns the window's view, so its
// toolbar command ("showprefsfolder", target "owner") reaches it through the
// view's command dispatch and goes on to `tessel`; a command of target
// "owner" that the view has no function of its own for goes through the
// view's "command" dispatch, which asks the view's owner first.
#include "app/preferences_window_view.h"

#include <algorithm>

#include "app/patcher_services.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

constexpr int kRowHeight = 24;
constexpr int kHeaderHeight = 28;
// Where a window goes, and its size, when the inspected object leaves them
// at 0.
constexpr int kDefaultLeft = 100, kDefaultTop = 100, kDefaultWidth = 300, kDefaultHeight = 400;

juce::String text(const std::string &s) { return juce::String::fromUTF8(s.c_str()); }

// A choice's text as the attribute takes it: one number or word as that
// atom, anything longer as one symbol. A text attribute takes every choice
// as its text, also one that reads as a number.
void setChoice(t_object *x, t_symbol *name, const std::string &choice) {
    t_object *attr = object_attr_get(x, name);
    if (attr && static_cast<t_symbol *>(object_method(attr, gensym("gettype"))) == gensym("symbol")) {
        t_atom a;
        atom_setsym(&a, gensym(choice.c_str()));
        object_attr_setvalueof(x, name, 1, &a);
        return;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, choice.c_str()) == 0 && ac == 1) {
        object_attr_setvalueof(x, name, 1, av);
    } else {
        t_atom a;
        atom_setsym(&a, gensym(choice.c_str()));
        object_attr_setvalueof(x, name, 1, &a);
    }
    if (av) sysmem_freeptr(av);
}

// A toolbar command goes to the inspected object when it says the command
// is enabled.
void forwardCommand(t_object *x, t_symbol *command) {
    method enable = object_method_direct_getmethod(x, gensym("command_enable"));
    if (!enable || !reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *)>(enable)(x, command)) return;
    object_method(x, command);
}

} // namespace

PreferencesView::PreferencesView(t_object *inspected, int nameWidth) : inspected_(inspected), nameWidth_(nameWidth) {
    chooseFont();
    addAndMakeVisible(viewport_);
    viewport_.setViewedComponent(&content_, false);
    viewport_.setScrollBarsShown(true, false);
    std::string category;
    bool first = true;
    for (PreferenceRow &model : preferenceRows(inspected)) {
        if (first || model.category != category) {
            category = model.category;
            first = false;
            auto header = std::make_unique<juce::Label>("category", text(category));
            header->setFont(juce::Font(15.0f, juce::Font::bold));
            content_.addAndMakeVisible(*header);
            headers_.push_back(std::move(header));
        }
        auto row = std::make_unique<Row>();
        row->model = std::move(model);
        row->name = std::make_unique<juce::Label>("name", text(row->model.label));
        row->name->setFont(font_);
        content_.addAndMakeVisible(*row->name);
        makeEditor(*row);
        content_.addAndMakeVisible(*row->editor);
        showValue(*row);
        rows_.push_back(std::move(row));
    }
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::makeEditor(Row &row) {
    t_object *x = inspected_;
    t_symbol *name = row.model.name;
    const std::string &style = row.model.style;
    if (style == "onoff") {
        auto box = std::make_unique<juce::ToggleButton>();
        juce::ToggleButton *b = box.get();
        b->onClick = [x, name, b] { object_attr_setlong(x, name, b->getToggleState() ? 1 : 0); };
        row.editor = std::move(box);
    } else if ((style == "enum" || style == "enumindex") && !row.model.choices.empty()) {
        auto menu = std::make_unique<juce::ComboBox>();
        for (size_t i = 0; i < row.model.choices.size(); ++i) menu->addItem(text(row.model.choices[i]), int(i) + 1);
        juce::ComboBox *m = menu.get();
        std::vector<std::string> choices = row.model.choices;
        bool byIndex = style == "enumindex";
        m->onChange = [x, name, m, choices, byIndex] {
            int i = m->getSelectedItemIndex();
            if (i < 0 || size_t(i) >= choices.size()) return;
            if (byIndex) object_attr_setlong(x, name, i);
            else setChoice(x, name, choices[size_t(i)]);
        };
        row.editor = std::move(menu);
    } else {
        auto label = std::make_unique<juce::Label>("value");
        label->setEditable(true);
        label->setFont(font_);
        juce::Label *l = label.get();
        l->onTextChange = [x, name, l] {
            // A refused text gives way to the value the preference kept.
            if (!preferenceSetText(x, name, l->getText().toStdString()))
                l->setText(text(preferenceText(x, name)), juce::dontSendNotification);
        };
        row.editor = std::move(label);
    }
}

void PreferencesView::showValue(Row &row) {
    std::string value = preferenceText(inspected_, row.model.name);
    if (auto *b = dynamic_cast<juce::ToggleButton *>(row.editor.get())) {
        b->setToggleState(object_attr_getlong(inspected_, row.model.name) != 0, juce::dontSendNotification);
    } else if (auto *m = dynamic_cast<juce::ComboBox *>(row.editor.get())) {
        const auto &choices = row.model.choices;
        int index = -1;
        if (row.model.style == "enumindex") index = int(object_attr_getlong(inspected_, row.model.name));
        else if (auto it = std::find(choices.begin(), choices.end(), value); it != choices.end())
            index = int(it - choices.begin());
        m->setSelectedItemIndex(index, juce::dontSendNotification);
    } else if (auto *l = dynamic_cast<juce::Label *>(row.editor.get())) {
        l->setText(text(value), juce::dontSendNotification);
    }
}

void PreferencesView::chooseFont() {
    t_symbol *names[3] = {};
    object_method(inspected_, gensym("inspector_fontattr"), names, names + 1, names + 2);
    t_symbol *family = names[0] ? object_attr_getsym(inspected_, names[0]) : nullptr;
    double size = names[1] ? object_attr_getfloat(inspected_, names[1]) : 0;
    t_atom_long face = names[2] ? object_attr_getlong(inspected_, names[2]) : 0;
    if (!family || !*family->s_name || size <= 0) return;
    int style = juce::Font::plain;
    if (face & 1) style |= juce::Font::bold;
    if (face & 2) style |= juce::Font::italic;
    font_ = juce::Font(text(family->s_name), float(size), style);
}

juce::Component *PreferencesView::editor(const char *name) const {
    t_symbol *s = gensym(name);
    for (const auto &row : rows_)
        if (row->model.name == s) return row->editor.get();
    return nullptr;
}

std::vector<std::string> PreferencesView::categories() const {
    std::vector<std::string> out;
    for (const auto &h : headers_) out.push_back(h->getText().toStdString());
    return out;
}

void PreferencesView::refresh() {
    for (auto &row : rows_) showValue(*row);
}

void PreferencesView::resized() {
    viewport_.setBounds(getLocalBounds());
    int width = std::max(getWidth() - viewport_.getScrollBarThickness(), nameWidth_ + 100);
    int y = 0;
    size_t header = 0;
    std::string category;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row &row = *rows_[i];
        if ((i == 0 || row.model.category != category) && header < headers_.size()) {
            category = row.model.category;
            headers_[header++]->setBounds(4, y, width - 8, kHeaderHeight);
            y += kHeaderHeight;
        }
        row.name->setBounds(12, y, nameWidth_ - 12, kRowHeight);
        row.editor->setBounds(nameWidth_, y + 2, width - nameWidth_ - 8, kRowHeight - 4);
        y += kRowHeight;
    }
    content_.setSize(width, y);
}

// The single inspector and its window: a locked patcher holding one
// "inspector" box over its whole area, under the toolbar the inspected
// object names.
namespace {

struct SingleInspector {
    t_object ob;
    double name_width;
    t_atom_long cluelookupattr;
    t_object *inspected;
    t_object *patcher; // the window's patcher, null while it is closed
    t_object *box;     // the inspector box in it
};

t_class *inspectorClass = nullptr;
SingleInspector *theInspector = nullptr;

void *inspectorNew(t_object *inspected);

PreferencesView *shownView() {
    if (!theInspector || !theInspector->box) return nullptr;
    return static_cast<PreferencesView *>(object_method(theInspector->box, gensym("getinspectorview")));
}

// The inspected object tells the inspector of every attribute change, so
// the window shows values set by messages or other windows too; the
// window's patcher tells it when it goes.
void *inspectorNotify(SingleInspector *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg == gensym("free") && sender && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        x->box = nullptr;
        if (x->inspected) object_detach_byptr(x, x->inspected);
        x->inspected = nullptr;
        return nullptr;
    }
    if (msg != gensym("attr_modified") || sender != x->inspected) return nullptr;
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        if (PreferencesView *view = shownView()) view->refresh();
    } else {
        juce::MessageManager::callAsync([] {
            if (PreferencesView *view = shownView()) view->refresh();
        });
    }
    return nullptr;
}

// A menu's enable query for the window: a command the window forwards is
// enabled when the inspected object says so; others are the view's own.
t_atom_long inspectorUpdatecommand(SingleInspector *x, t_symbol *command, int32_t *enabled) {
    method enable = x->inspected ? object_method_direct_getmethod(x->inspected, gensym("command_enable")) : nullptr;
    method own = command && x->inspected ? object_getmethod(x->inspected, command) : nullptr;
    if (!enable || !own || own == reinterpret_cast<method>(method_false)) return 0;
    const t_atom_long answer =
        reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *)>(enable)(x->inspected, command) ? 1 : 0;
    if (enabled) *enabled = int32_t(answer);
    return answer;
}

// The window's toolbar command goes to the inspected object when it says
// the command is enabled.
void *inspectorShowprefsfolder(SingleInspector *x) {
    if (x->inspected) forwardCommand(x->inspected, gensym("showprefsfolder"));
    return nullptr;
}

void ensureInspectorClass() {
    if (inspectorClass) return;
    inspectorClass = class_new("singleinspector", reinterpret_cast<method>(inspectorNew), nullptr,
                               int32_t(sizeof(SingleInspector)), nullptr, ATOMTYPE_CANT, 0);
    class_addattr(inspectorClass, attr_offset_new("name_width", gensym("float64"), 0, nullptr, nullptr,
                                                  int32_t(offsetof(SingleInspector, name_width))));
    class_addattr(inspectorClass, attr_offset_new("cluelookupattr", gensym("atom_long"), 0, nullptr, nullptr,
                                                  int32_t(offsetof(SingleInspector, cluelookupattr))));
    class_addmethod(inspectorClass, reinterpret_cast<method>(inspectorNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(inspectorClass, reinterpret_cast<method>(inspectorUpdatecommand), "updatecommand",
                    ATOMTYPE_CANT, 0);
    class_addmethod(inspectorClass, reinterpret_cast<method>(inspectorShowprefsfolder), "showprefsfolder", 0);
    class_register(gensym("nobox"), inspectorClass);
}

// One inspector for the run: every "preferences" brings its window up.
void *inspectorNew(t_object *inspected) {
    preferencesWindowShow(inspected);
    return theInspector;
}

t_jrgba interfaceColour(const char *name) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(gensym(name), &on, &off);
    return on;
}

// The window's patcher and its inspector box; false when no patcher could
// be made.
bool buildWindow(SingleInspector *x) {
    t_object *inspected = x->inspected;
    double r[4] = {0, 0, 0, 0};
    object_method(inspected, gensym("inspector_rect"), r, r + 1, r + 2, r + 3);
    const double left = r[0] != 0 ? r[0] : kDefaultLeft, top = r[1] != 0 ? r[1] : kDefaultTop;
    const double width = r[2] != 0 ? r[2] : kDefaultWidth, height = r[3] != 0 ? r[3] : kDefaultHeight;
    t_symbol *toolbar = nullptr, *title = nullptr;
    object_method(inspected, gensym("inspector_toolbarid"), &toolbar);
    object_method(inspected, gensym("inspector_title"), &title);
    const t_jrgba bg = interfaceColour("inspector_background");
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid %s @defaultfocusbox insp",
        left, top, width, height, title ? title->s_name : str_tr("inspector"), bg.red, bg.green, bg.blue, bg.alpha,
        toolbar && *toolbar->s_name ? toolbar->s_name : "\"\"");
    t_object *patcher = newLockedPatcher(d, false);
    if (!patcher) return false;
    for (const char *word : {"nomenu", "exec"}) {
        t_atom w;
        atom_setsym(&w, gensym(word));
        object_method_typed(patcher, gensym("window"), 1, &w, nullptr);
    }
    if (object_attach_byptr(x, patcher) != KERNEL_ERR_NONE) object_attach_byptr_register(x, patcher, gensym("nobox"));
    x->patcher = patcher;

    t_symbol *font = preferences_uifontname();
    const t_jrgba odd = interfaceColour("inspector_background"), even = interfaceColour("refbar_stripe2");
    t_dictionary *box = dictionary_sprintf(
        "@tesselclass inspector @patching_rect 0. 0. %.6f %.6f @autosize 1 @fontname \"%s\" @fontsize 14. "
        "@rowheight 24. @frgba %.3f %.3f %.3f %.3f @brgba %.3f %.3f %.3f %.3f @boxtarget 0 @attrvisible 0",
        width, height, font && *font->s_name ? font->s_name : "Lato Regular", odd.red, odd.green, odd.blue, odd.alpha,
        even.red, even.green, even.blue, even.alpha);
    if (box) {
        t_atom who;
        atom_setlong(&who, t_atom_long(intptr_t(inspected)));
        dictionary_appendatoms(box, gensym("inspectees"), 1, &who);
    }
    t_dictionary *entry = box ? dictionary_new() : nullptr;
    if (entry) dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    else if (box) object_free(box);
    t_object *made = entry ? newobject_fromdictionary(patcher, entry) : nullptr;
    if (entry) object_free(entry);
    if (!made) {
        error("could not make inspector");
        return true;
    }
    x->box = made;
    object_attr_setobj(made, gensym("controller"), &x->ob);
    object_attr_setsym(made, gensym("varname"), gensym("insp"));
    if (x->cluelookupattr) object_attr_setlong(made, gensym("cluelookupattr"), 1);
    return true;
}

void showWindow(SingleInspector *x) {
    if (!x->patcher) return;
    object_method(x->patcher, gensym("vis"));
    if (t_object *view = patcherFirstView(x->patcher)) object_attr_setobj(view, gensym("owner"), &x->ob);
}

} // namespace

t_object *preferencesInspector() {
    ensureInspectorClass();
    return theInspector ? &theInspector->ob : nullptr;
}

void preferencesWindowShow(t_object *inspected) {
    ensureInspectorClass();
    if (!inspected) return;
    if (!theInspector) {
        theInspector = static_cast<SingleInspector *>(object_alloc(inspectorClass));
        if (!theInspector) return;
        theInspector->name_width = 200.0;
    }
    SingleInspector *x = theInspector;
    if (x->patcher && x->inspected == inspected) {
        showWindow(x);
        if (PreferencesView *view = shownView()) view->refresh();
        return;
    }
    preferencesWindowClose();
    x->inspected = inspected;
    object_attach_byptr_register(&x->ob, inspected, gensym("nobox"));
    object_method(inspected, gensym("inspector_customize"), &x->ob);
    if (!buildWindow(x)) {
        object_detach_byptr(&x->ob, inspected);
        x->inspected = nullptr;
        return;
    }
    showWindow(x);
}

bool preferencesWindowIsOpen() { return theInspector && theInspector->patcher; }

void preferencesWindowClose() {
    SingleInspector *x = theInspector;
    if (!x) return;
    if (t_object *p = x->patcher) {
        object_detach_byptr(x, p);
        x->patcher = nullptr;
        x->box = nullptr;
        object_free(p);
    }
    if (x->inspected) object_detach_byptr(&x->ob, x->inspected);
    x->inspected = nullptr;
}

t_object *preferencesWindowPatcher() { return theInspector ? theInspector->patcher : nullptr; }

PreferencesView *preferencesWindowView() { return shownView(); }

void preferencesInspectorClassInit() { ensureInspectorClass(); }

} // namespace tessel::app
