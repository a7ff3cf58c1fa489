// The component of a box whose rows come from a hierarchical list model of
// its own: the model made for the box, the list filling the component.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/hierarchical_list_box.h"

namespace tessel::browser {

template <class Model> class ModelListComponent : public juce::Component {
public:
    explicit ModelListComponent(t_object *box)
        : model_(std::make_unique<Model>(box)), list_(std::make_unique<uikit::HierarchicalListBox>(model_.get())) {
        list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list_->setRowHeight(Model::kRowHeight);
        addAndMakeVisible(*list_);
    }
    // The list goes first: it still reads its model while it is taken down.
    ~ModelListComponent() override {
        list_.reset();
        model_.reset();
    }
    void resized() override { list_->setBounds(getLocalBounds()); }
    uikit::HierarchicalListBox &list() { return *list_; }
    // The list's rows made again from the model.
    void refresh() {
        list_->updateContent();
        list_->repaint();
    }

private:
    std::unique_ptr<Model> model_;
    std::unique_ptr<uikit::HierarchicalListBox> list_;
};

} // namespace tessel::browser
