// The "results" box, its list component, the model that asks the controller
// and the row component that holds a preview.
#include "browser/results_box.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "browser/play_circle.h"
#include "browser/row_list_attr.h"
#include "editing/drag_service.h"
#include "tessel/app/jcolor.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "browser/browser_classes.h"

namespace tessel::browser {

namespace {

// A list box of its own, made from the box dictionary.
constexpr int32_t kResultsFlags = 67; // draw first in, no border, grow both
constexpr int kRowHeight = 22;
// A click this far from the row's left edge opens its submenu.
constexpr int kSubmenuZone = 15;

t_class *resultsClass = nullptr;

// A question to the controller; unused trailing arguments go as null.
void *ask(Results &m, const char *word, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr,
          void *e = nullptr, void *f = nullptr) {
    t_object *controller = m.controller();
    if (!controller) return nullptr;
    return object_method(controller, m.selector(word), a, b, c, d, e, f);
}

void *rowWord(t_atom_long r) { return reinterpret_cast<void *>(r); }

juce::Colour rowColour(const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// ---- the box ----

void *resultsNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<t_results *>(object_alloc(resultsClass));
    if (!x) return nullptr;
    x->component = nullptr;
    x->controller = nullptr;
    x->controllername = gensym("");
    x->prefix = gensym("results");
    x->kind = gensym("");
    x->multiselect = 0;
    if (jbox_new(&x->box, kResultsFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    attr_dictionary_process(x, d);
    if (x->controllername && *x->controllername->s_name)
        x->controller = static_cast<t_object *>(x->controllername->s_thing);
    jbox_ready(&x->box);
    return x;
}

void resultsFree(t_results *x) { jbox_free(&x->box); }

void *resultsNewPatcherView(t_results *x, t_object *view) {
    auto c = std::make_unique<ResultsComponent>(x);
    c->setVisible(true);
    x->component = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *resultsNothing(t_results *, t_object *) { return nullptr; }

// The view deletes the component it was handed; the box forgets it first.
void *resultsFreePatcherView(t_results *x, t_object *) {
    x->component = nullptr;
    return nullptr;
}

void *resultsRefresh(t_results *x) {
    if (ResultsComponent *c = x->component) {
        c->list().deselectAllRows();
        c->list().updateContent();
        c->list().scrollToEnsureRowIsOnscreen(0);
        c->list().repaint();
    }
    object_notify(x, gensym("results_refreshed"), nullptr);
    return nullptr;
}

void *resultsRepaintrow(t_results *x, t_atom_long r) {
    if (ResultsComponent *c = x->component) {
        c->list().repaintRow(int(r));
        if (juce::Component *rc = c->list().getComponentForRowNumber(int(r))) rc->repaint();
    }
    return nullptr;
}

// The row's rectangle on the screen for the controller's method.
void *resultsPopup(t_results *x, t_symbol *selector, t_atom_long r) {
    if (!x->controller || !selector) return nullptr;
    t_rect rect{0, 0, 0, 0};
    if (ResultsComponent *c = x->component) {
        juce::Rectangle<int> b = c->list().getRowPosition(int(r), true);
        b = b.translated(c->list().getScreenX(), c->list().getScreenY());
        rect = t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    }
    object_method(x->controller, selector, rowWord(int(r)), &rect);
    return nullptr;
}

t_max_err resultsNotify(t_results *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

t_max_err getListSelected(t_results *x, t_object *, t_atom_long *ac, t_atom **av) {
    std::vector<int> rows;
    if (x->component) {
        const juce::SparseSet<int> selected = x->component->list().getSelectedRows();
        for (int i = 0; i < selected.size(); ++i) rows.push_back(selected[i]);
    }
    return rowsToAttrAtoms(rows, ac, av);
}

t_max_err setListSelected(t_results *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x->component) return KERNEL_ERR_NONE;
    juce::SparseSet<int> rows;
    for (t_atom_long i = 0; i < ac; ++i) rows.addRange(juce::Range<int>::withStartAndLength(int(atom_getlong(av + i)), 1));
    x->component->list().setSelectedRows(rows, juce::dontSendNotification);
    return KERNEL_ERR_NONE;
}

void addSymbolAttr(t_class *c, const char *name, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, int32_t(offset)));
}

} // namespace

// ---- the model ----

t_symbol *Results::selector(const char *word) {
    auto found = names_.find(word);
    if (found != names_.end()) return found->second;
    char name[256];
    std::snprintf(name, sizeof name, "%s_%s", box_->prefix ? box_->prefix->s_name : "results", word);
    return names_[word] = gensym(name);
}

int Results::getNumRows() {
    int32_t n = 0;
    ask(*this, "count", &n);
    return n > 0 ? n : 0;
}

void Results::paintListBoxItem(int r, juce::Graphics &g, int width, int height, bool selected) {
    paintRow(r, g, 0, width, height, selected);
}

bool Results::hasSubmenu(int r) {
    int32_t n = 0;
    ask(*this, "itemsubmenucount", rowWord(r), &n);
    return n != 0;
}

void Results::paintRow(int r, juce::Graphics &g, int x0, int w, int h, bool selected) {
    t_jrgba bg{0, 0, 0, 0}, sel{0, 0, 0, 0}, text{0, 0, 0, 1};
    ask(*this, "itemcolors", rowWord(r), rowWord(selected ? 1 : 0), &bg, &sel, &text);
    char *label = nullptr;
    char freeIt = 0;
    ask(*this, "getitem", rowWord(r), rowWord(selected ? 1 : 0), &label, nullptr, nullptr, &freeIt);
    g.setColour(rowColour(bg));
    g.fillRect(0, 0, w, h);
    if (sel.alpha != 0) {
        g.setColour(rowColour(sel));
        g.drawRect(0, 0, w, h, 2);
    }
    g.setColour(rowColour(text));
    int indent = 5;
    if (hasSubmenu(r)) {
        const float m = float(h) / 2;
        juce::Path up, down;
        up.addTriangle(10, m - 6, 7, m - 2, 13, m - 2);
        down.addTriangle(10, m + 6, 7, m + 2, 13, m + 2);
        g.fillPath(up);
        g.fillPath(down);
        indent = 20;
    }
    t_symbol *font = jbox_get_fontname(&box_->box.b_ob);
    const double size = jbox_get_fontsize(&box_->box.b_ob);
    g.setFont(juce::Font(font && *font->s_name ? font->s_name : juce::Font::getDefaultSansSerifFontName(),
                         float(size > 0 ? size : 11), juce::Font::plain));
    if (label)
        g.drawText(juce::String::fromUTF8(label), x0 + indent, 0, w - indent - x0, h,
                   juce::Justification::centredLeft, true);
    if (label && freeIt) sysmem_freeptr(label);
}

juce::Component *Results::refreshComponentForRow(int r, bool selected, juce::Component *existing) {
    if (existing) {
        auto *mine = dynamic_cast<ResultsRowComponent *>(existing);
        if (!mine) {
            delete existing;
            return nullptr;
        }
        mine->setRow(r, selected);
        return mine;
    }
    if (r < 0 || r >= getNumRows()) return nullptr;
    void *preview = nullptr;
    ask(*this, "previewcomponent", rowWord(r), &preview);
    auto *made = new ResultsRowComponent(component_, static_cast<juce::Component *>(preview));
    made->setRow(r, selected);
    return made;
}

void Results::listBoxItemClicked(int r, const juce::MouseEvent &e) {
    if (e.x < kSubmenuZone && hasSubmenu(r))
        object_method(&box_->box.b_ob, gensym("popup"), selector("itemsubmenupopup"), rowWord(r));
}

void Results::listBoxItemDoubleClicked(int r, const juce::MouseEvent &) { ask(*this, "itemdblclick", rowWord(r)); }

void Results::selectedRowsChanged(int last) {
    if (last != -1) ask(*this, "itemselected", rowWord(last));
}

juce::var Results::getDragSourceDescription(const juce::SparseSet<int> &rows) {
    if (!controller() || rows.isEmpty()) return {};
    const patcher::DragRecord &drag = editing::newDrag();
    for (int i = 0; i < rows.size(); ++i) {
        t_object *item = nullptr;
        ask(*this, "getdrag", rowWord(rows[i]), &item);
        if (item) editing::dragOwnItem(item);
    }
    if (drag.items.empty()) return {};
    return juce::String(editing::dragToString());
}

void Results::showContextMenu(int r) {
    long n = 0;
    t_symbol **items = nullptr;
    ask(*this, "getcontextmenu", rowWord(r), &n, &items);
    if (n <= 0 || !items) return;
    t_jpopupmenu *menu = jpopupmenu_create();
    for (long i = 0; i < n; ++i)
        jpopupmenu_additem(menu, int(i + 1), items[i] ? items[i]->s_name : "", nullptr, 0, 0, nullptr);
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    const int chosen = jpopupmenu_popup(menu, t_pt{double(at.x), double(at.y)}, 0);
    jpopupmenu_destroy(menu);
    if (chosen > 0) ask(*this, "contextmenu", rowWord(r), rowWord(chosen));
}

// ---- the list ----

ResultsComponent::ResultsComponent(t_results *box)
    : model_(std::make_unique<Results>(box, this)), list_("results", nullptr) {
    list_.setModel(model_.get());
    list_.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list_.setMultipleSelectionEnabled(box->multiselect != 0);
    list_.setRowHeight(kRowHeight);
    addAndMakeVisible(list_);
}

ResultsComponent::~ResultsComponent() { list_.setModel(nullptr); }

void ResultsComponent::resized() { list_.setBounds(getLocalBounds()); }

// ---- a row ----

ResultsRowComponent::ResultsRowComponent(ResultsComponent *list, juce::Component *preview)
    : list_(list), preview_(preview) {
    if (preview_) addAndMakeVisible(*preview_);
}

ResultsRowComponent::~ResultsRowComponent() = default;

void ResultsRowComponent::setRow(int r, bool selected) {
    const bool changed = r != row_ || selected != selected_;
    row_ = r;
    selected_ = selected;
    if (preview_) {
        char *file = nullptr;
        ask(list_->model(), "rowfilename", rowWord(r), &file);
        const juce::String name = juce::String::fromUTF8(file ? file : "");
        preview_->setComponentID(name);
        preview_->setName(name);
        if (auto *p = dynamic_cast<PreviewComponent *>(preview_.get())) p->stopPreview();
    }
    if (changed) repaint();
}

void ResultsRowComponent::paint(juce::Graphics &g) {
    list_->model().paintRow(row_, g, preview_ ? preview_->getWidth() : 0, getWidth(), getHeight(), selected_);
}

void ResultsRowComponent::resized() {
    if (preview_) preview_->setBounds(1, 1, getHeight() - 2, getHeight() - 2);
}

void ResultsRowComponent::mouseEnter(const juce::MouseEvent &) { ask(list_->model(), "displayinfo", rowWord(row_)); }

void ResultsRowComponent::mouseDown(const juce::MouseEvent &e) {
    juce::Component::SafePointer<ResultsRowComponent> self(this);
    Results &model = list_->model();
    if (e.getNumberOfClicks() > 1) {
        model.listBoxItemDoubleClicked(row_, e);
    } else if (e.mods.isPopupMenu()) {
        model.showContextMenu(row_);
    } else {
        model.listBoxItemClicked(row_, e);
        if (!self) return;
        if (row_ < 0) list_->list().deselectAllRows();
        else list_->list().selectRowsBasedOnModifierKeys(row_, e.mods, false);
    }
}

void ResultsRowComponent::mouseDrag(const juce::MouseEvent &e) {
    if (dragging_ || !e.mouseWasDraggedSinceMouseDown()) return;
    dragging_ = true;
    juce::ListBox &list = list_->list();
    const juce::SparseSet<int> rows = list.getSelectedRows();
    if (rows.isEmpty()) return;
    const juce::var description = list_->model().getDragSourceDescription(rows);
    if (description.toString().isEmpty()) return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(&list);
    if (!container || container->isDragAndDropActive()) return;
    // The picture goes beside the pointer, never under it: a window under
    // the pointer would take the drop from the patcher behind it.
    int x = 0, y = 0;
    juce::ScaledImage picture = list.createSnapshotOfRows(rows, x, y);
    picture.getImage().multiplyAllAlphas(0.6f);
    const juce::Point<int> offset(12, 8);
    container->startDragging(description, &list, picture, true, &offset, &e.source);
}

// The end of a press that dragged rows away tells the controller, which
// may have made room for the drop.
void ResultsRowComponent::mouseUp(const juce::MouseEvent &) {
    const bool dragged = dragging_;
    dragging_ = false;
    if (dragged && list_->model().controller()) object_method(list_->model().controller(), gensym("mouseup"));
}

void results_initclass() {
    if (resultsClass) return;
    t_class *c = class_new("results", reinterpret_cast<method>(resultsNew), reinterpret_cast<method>(resultsFree),
                           int32_t(sizeof(t_results)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    addSymbolAttr(c, "controllername", offsetof(t_results, controllername));
    addSymbolAttr(c, "prefix", offsetof(t_results, prefix));
    addSymbolAttr(c, "kind", offsetof(t_results, kind));
    class_addattr(c, attr_offset_new("multiselect", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_results, multiselect))));
    class_addattr(c, attribute_new("selected", gensym("long"), 0, reinterpret_cast<method>(getListSelected),
                                   reinterpret_cast<method>(setListSelected)));
    class_addmethod(c, reinterpret_cast<method>(resultsNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsRefresh), "refresh", 0);
    class_addmethod(c, reinterpret_cast<method>(resultsRepaintrow), "repaintrow", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(resultsPopup), "popup", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    resultsClass = c;
}

} // namespace tessel::browser
