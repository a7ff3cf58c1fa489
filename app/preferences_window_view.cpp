// The Preferences window: the view of rows, the component window that
// holds it, and the single inspector object that the "preferences" message
// of `tessel` makes. The inspector asks the inspected object for its
// title, size and customisation, as it will once the inspector shows it.
#include "app/preferences_window_view.h"

#include <algorithm>

#include "app/component_window.h"
#include "tessel/app/toolbar.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::app {

namespace {

constexpr int kRowHeight = 24;
constexpr int kHeaderHeight = 28;
constexpr int kToolbarHeight = 30;
constexpr int kDefaultLeft = 100, kDefaultTop = 100;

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

bool isSpacer(t_symbol *name) {
    return !name || !*name->s_name || name == gensym("-") || name == gensym(" ") || name == gensym("--");
}

} // namespace

PreferencesView::PreferencesView(t_object *inspected, int nameWidth) : inspected_(inspected), nameWidth_(nameWidth) {
    chooseFont();
    makeTools();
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

void PreferencesView::makeTools() {
    t_symbol *id = nullptr;
    object_method(inspected_, gensym("inspector_toolbarid"), &id);
    t_toolbargroup *group = id ? toolbargroup_lookup(id) : nullptr;
    if (!group) return;
    for (t_symbol *barName : {group->top, group->bottom}) {
        t_toolbar *bar = barName ? toolbar_lookup(barName) : nullptr;
        long n = bar && bar->items ? long(linklist_getsize(bar->items)) : 0;
        for (long i = 0; i < n; ++i) {
            auto *item = static_cast<t_toolbaritem *>(linklist_getindex(bar->items, i));
            if (!item || isSpacer(item->name)) continue;
            t_symbol *command = nullptr, *label = nullptr;
            object_method(item, gensym("getname"), &command);
            object_method(item, gensym("getlabel"), &label);
            if (!command) continue;
            auto button = std::make_unique<juce::TextButton>(text(label && *label->s_name ? label->s_name
                                                                                          : command->s_name));
            t_object *x = inspected_;
            button->onClick = [x, command] { forwardCommand(x, command); };
            addAndMakeVisible(*button);
            tools_.emplace_back(command, std::move(button));
        }
    }
}

juce::Button *PreferencesView::tool(const char *command) const {
    t_symbol *s = gensym(command);
    for (const auto &[name, button] : tools_)
        if (name == s) return button.get();
    return nullptr;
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
    auto area = getLocalBounds();
    if (!tools_.empty()) {
        auto strip = area.removeFromTop(kToolbarHeight).reduced(4, 3);
        for (auto &[name, button] : tools_) {
            int w = button->getBestWidthForHeight(strip.getHeight());
            button->setBounds(strip.removeFromLeft(w));
            strip.removeFromLeft(4);
        }
    }
    viewport_.setBounds(area);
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

// The single inspector and its window.
namespace {

struct SingleInspector {
    t_object ob;
    double name_width;
    t_atom_long cluelookupattr;
    t_object *inspected;
};

t_class *inspectorClass = nullptr;
SingleInspector *theInspector = nullptr;
ComponentWindow *window = nullptr;
PreferencesView *view = nullptr;
bool open = false;

void *inspectorNew(t_object *inspected);

// The inspected object tells the inspector of every attribute change, so
// the window shows values set by messages or other windows too.
void *inspectorNotify(SingleInspector *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != gensym("attr_modified") || sender != x->inspected || !view) return nullptr;
    if (juce::MessageManager::existsAndIsCurrentThread())
        view->refresh();
    else
        juce::MessageManager::callAsync([] {
            if (view) view->refresh();
        });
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
    class_register(gensym("nobox"), inspectorClass);
}

// One inspector for the run: every "preferences" brings its window up.
void *inspectorNew(t_object *inspected) {
    if (!theInspector) {
        theInspector = static_cast<SingleInspector *>(object_alloc(inspectorClass));
        if (!theInspector) return nullptr;
        theInspector->name_width = 200.0;
    }
    preferencesWindowShow(inspected);
    return theInspector;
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
    if (open && theInspector->inspected == inspected) {
        if (window) window->toFront(true);
        if (view) view->refresh();
        return;
    }
    preferencesWindowClose();
    theInspector->inspected = inspected;
    object_attach_byptr_register(&theInspector->ob, inspected, gensym("nobox"));
    object_method(inspected, gensym("inspector_customize"), &theInspector->ob);
    open = true;
    if (!ComponentWindow::displayAvailable()) return;
    double r[4] = {0, 0, 560, 500};
    object_method(inspected, gensym("inspector_rect"), r, r + 1, r + 2, r + 3);
    int left = r[0] > 0 ? int(r[0]) : kDefaultLeft, top = r[1] > 0 ? int(r[1]) : kDefaultTop;
    t_symbol *title = nullptr;
    object_method(inspected, gensym("inspector_title"), &title);
    auto content = std::make_unique<PreferencesView>(inspected, int(theInspector->name_width));
    view = content.get();
    window = new ComponentWindow(title ? title->s_name : "Inspector", std::move(content),
                                        {left, top, int(r[2]), int(r[3])}, [] { preferencesWindowClose(); });
}

bool preferencesWindowIsOpen() { return open; }

void preferencesWindowClose() {
    delete window;
    window = nullptr;
    view = nullptr;
    open = false;
    if (theInspector && theInspector->inspected) object_detach_byptr(&theInspector->ob, theInspector->inspected);
    if (theInspector) theInspector->inspected = nullptr;
}

PreferencesView *preferencesWindowView() { return view; }

void preferencesInspectorClassInit() { ensureInspectorClass(); }

} // namespace tessel::app
