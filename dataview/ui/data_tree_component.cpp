// The data tree's tree view and nodes: every node asks its tree's callbacks
// what to show, paints its row (the odd rows and the selection tinted), and
// passes clicks, selection and opening on.
#include "dataview/ui/data_tree_component.h"

#include "graphics/look_and_feel.h"
#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// The size of the zeroed buffer lent to the children callback, of which the first byte is read.
constexpr size_t kChildrenFlags = 32;
constexpr float kNodeFontSize = 14.0f;
const juce::Colour kOddRow = juce::Colour::fromRGB(240, 255, 240).withAlpha(0.5f);
const juce::Colour kSelectedRow = juce::Colour::fromRGB(176, 224, 230).withAlpha(0.5f);

// The toolkit's justification of a text layout's code: 1 left, 2 right,
// 4 centred, each across the whole row.
juce::Justification justificationOf(long j) {
    switch (j) {
    case 2:
        return juce::Justification::centredRight;
    case 4:
        return juce::Justification::centred;
    default:
        return juce::Justification::centredLeft;
    }
}

} // namespace

DataTreeComponent::DataTreeComponent(t_object *userData) : userData_(userData) {}

// The toolkit's tree view does not own its root, so it is taken off first and then deleted. That
// deletes the nodes below it and frees their item objects.
DataTreeComponent::~DataTreeComponent() {
    juce::TreeViewItem *root = getRootItem();
    setRootItem(nullptr);
    delete root; // with its nodes
}

DataTreeItemComponent::DataTreeItemComponent(t_object *item, t_symbol *name, void *data)
    : item_(item), name_(name), data_(data) {
    setLinesDrawnForSubItems(true);
}

// A parent's item is told before those of its children, because the toolkit's base class deletes
// the sub-nodes after this body has run.
DataTreeItemComponent::~DataTreeItemComponent() {
    if (item_) object_method(item_, gensym("free_cb"));
}

// Null while the node is not in a view, for instance while a subtree is being built; the methods
// below then call nothing back.
DataTreeComponent *DataTreeItemComponent::tree() const { return dynamic_cast<DataTreeComponent *>(getOwnerView()); }

// Without a view or a children callback the sub-nodes really present decide. With one, its answer
// stands even if no child has been added.
bool DataTreeItemComponent::mightContainSubItems() {
    DataTreeComponent *t = tree();
    if (!t || !t->callbacks.children) return getNumSubItems() > 0;
    char flags[kChildrenFlags] = {};
    t->callbacks.children(t->userData(), item_, flags);
    return flags[0] != 0;
}

void DataTreeItemComponent::itemOpennessChanged(bool isNowOpen) {
    if (DataTreeComponent *t = tree(); t && t->callbacks.openState) t->callbacks.openState(t->userData(), item_, isNowOpen);
}

void DataTreeItemComponent::itemClicked(const juce::MouseEvent &e) {
    if (DataTreeComponent *t = tree(); t && t->callbacks.click) t->callbacks.click(t->userData(), item_, e.x, e.y);
}

void DataTreeItemComponent::itemDoubleClicked(const juce::MouseEvent &e) {
    if (DataTreeComponent *t = tree(); t && t->callbacks.doubleClick)
        t->callbacks.doubleClick(t->userData(), item_, e.x, e.y);
}

void DataTreeItemComponent::itemSelectionChanged(bool isNowSelected) {
    if (DataTreeComponent *t = tree(); t && t->callbacks.selection)
        t->callbacks.selection(t->userData(), item_, isNowSelected);
}

// Paints from back to front: the tint of odd rows, the selection's over it, then the text. Row 0
// stays untinted and row 1 is tinted. kHeight equals the toolkit's default row height of 20, which
// is not overridden, so changing kHeight alone would not change the rows.
void DataTreeItemComponent::paintItem(juce::Graphics &g, int w, int) {
    DataTreeComponent *t = tree();
    if (!t || t->callbacks.customPaint) return;
    // Opaque black, plain and left aligned are what a callback finds and may leave as they are.
    t_jrgba colour{0, 0, 0, 1};
    if (t->callbacks.colour) t->callbacks.colour(t->userData(), item_, &colour);
    long style = 0, justification = 1;
    if (t->callbacks.style) t->callbacks.style(t->userData(), item_, &style, &justification);
    char *text = nullptr;
    long length = 0;
    if (t->callbacks.text) t->callbacks.text(t->userData(), item_, &text, &length);
    if (getRowNumberInTree() & 1) {
        g.setColour(kOddRow);
        g.fillRect(0, 0, w, kHeight);
    }
    if (isSelected()) {
        g.setColour(kSelectedRow);
        g.fillRect(0, 0, w, kHeight);
    }
    g.setFont(graphics::interfaceFont(kNodeFontSize, int(style)));
    g.setColour(graphics::toolkitColour(colour));
    const juce::String shown = text ? kernel::toolkitText(text) : kernel::toolkitText(name_ ? name_->s_name : "");
    g.drawText(shown, 0, 0, w, kHeight, justificationOf(justification), true);
    // The text callback hands over its block; it is freed once the string has been made from it
    // and drawn.
    sysmem_freeptr(text);
}

} // namespace tessel::dataview
