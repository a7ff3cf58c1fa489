// The box "svgcolor": an SVG icon in a patcher recoloured by state (always,
// pointer over, pressed, toggled on, toggled off; up to eight colour
// substitutions each), reporting mouse activity to the box's clients, as a
// toggle when asked, with an opacity pulse, and draggable as an item. Each
// view gets its own button component; the box remembers the last one.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

typedef struct _jsvg t_jsvg;

namespace tessel::inspector {

class SvgButtonComponent;

enum SvgRemapTable { kRemapGlobal, kRemapMouseover, kRemapMousedown, kRemapOn, kRemapOff, kRemapTables };
constexpr int kRemapPairs = 8;

struct t_svgremaptable {
    t_jrgba from[kRemapPairs];
    t_jrgba to[kRemapPairs];
    long count;
};

struct t_svgcolor {
    t_jbox box;
    SvgButtonComponent *component; // of the last view made; null after "freepatcherview"
    t_object *view;                // registered through "patcherview_vis" (attached)
    t_symbol *filename, *dataname, *dragrole;
    t_atom_long dataindex;
    char togglemode, draggable, freesize, visible;
    int state;
    char pulsing;
    t_svgremaptable remap[kRemapTables];
    t_object *dictionary; // held after "dictionary"
};

// The table a remap selector names, -1 for any other symbol.
int svgcolor_remaptable_index(t_symbol *s);

class SvgButtonComponent : public juce::Component, private juce::Timer {
public:
    static constexpr int kPulseMs = 50;
    static constexpr float kPulseStep = 0.05f;

    // The view it is made for hosts it; the button asks nothing of it.
    SvgButtonComponent(t_svgcolor *box, t_object *view, t_symbol *filename);

    void setFile(t_symbol *filename);
    void setToggleMode(bool on) { toggleMode_ = on; }
    void setState(int state);
    int state() const { return state_; }
    void setKeepAspect(bool on) { keepAspect_ = on; }
    void startPulse(bool on);
    float opacity() const { return opacity_; }
    bool hasDrawable() const { return svg_ != nullptr; }
    // The substitutions that apply now, by source colour (8-bit ARGB).
    std::vector<std::pair<juce::Colour, juce::Colour>> currentRemap() const;
    juce::String getDragDescription();

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void timerCallback() override;
    void passToBox(const juce::MouseEvent &e, bool enter);

    t_svgcolor *box_;
    t_jsvg *svg_ = nullptr; // shared with the SVG cache
    bool pressed_ = false, over_ = false, toggleMode_ = false, dragging_ = false, keepAspect_ = true;
    int state_ = 0;
    float opacity_ = 1.0f, step_ = kPulseStep;
};

void svgcolor_initclass();

} // namespace tessel::inspector
