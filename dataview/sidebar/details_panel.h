// The details panel, box class "details": a short explanation in each
// patcher view that shows the box, either the default title, digest and
// description kept in the box's attributes or a title given with "show",
// with up to three link buttons whose clicks reach the box's clients as
// "action" with the button's link word. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "tessel/box/jbox.h"
#include "tessel/graphics/types.h"

namespace tessel::dataview {

class DetailsComponent;

struct t_details {
    t_jbox box;
    DetailsComponent *component; // of the view last made; the view owns it
    t_symbol *fontname;
    t_symbol *deftitle, *defdigest, *defdesc;
    t_symbol *button1[2], *button2[2], *button3[2];
    t_jrgba bgcolor, defaultbgcolor, titlecolor, defaulttitlecolor, textcolor, linkcolor;
};

class DetailsComponent : public juce::Component, private juce::Button::Listener {
public:
    explicit DetailsComponent(t_details *box);
    ~DetailsComponent() override;

    // "show": the title (the empty symbol for the defaults) and a second
    // word kept with it.
    void show(t_symbol *title, t_symbol *second);
    t_symbol *title() const { return title_; }
    bool showingDefaults() const { return showingDefaults_; }
    juce::HyperlinkButton *linkButton(int i) const { return buttons_[size_t(i)].get(); }
    const juce::String &description() const { return description_; }
    juce::String headline() const;

    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void rebuild();
    void buttonClicked(juce::Button *b) override;

    t_details *box_;
    t_symbol *title_, *second_;
    std::array<std::unique_ptr<juce::HyperlinkButton>, 3> buttons_;
    std::array<t_symbol *, 3> links_{};
    juce::AttributedString headline_;
    juce::TextLayout layout_;
    juce::String description_;
    juce::Font linkFont_;
    bool showingDefaults_ = true;
    bool shown_ = false;
};

void details_initclass();

} // namespace tessel::dataview
