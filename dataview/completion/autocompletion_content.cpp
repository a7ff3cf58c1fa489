// The completion popup's content: its list, the description pane and the
// receiver of the pane's links.
#include "dataview/completion/autocompletion_content.h"

#include "dataview/completion/completion_helpers.h"

#include <cstdint>

#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

using completion::interfaceColour;
using completion::kPlainData;

namespace {

// Places a list above a fixed-height strip for a description, and renders that description through
// a temporary layout object, or as plain text when none can be made. showDescription switches the
// strip on and has the children placed again; setDescription fills it, so the strip must be on
// first. The pane's laidOut flag, written by setDescription and read by Pane::paint, decides which
// way the text is drawn.
constexpr int32_t kActantSize = 32;
constexpr int kHiddenPaneSize = 10;

t_object *actant = nullptr;

// A link's action text, "object NAME": taken, and nothing more is done.
void *actantAction(t_object *, const char *text) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!text || atom_setparse(&ac, &av, text) != KERNEL_ERR_NONE) return nullptr;
    // The count is tested first because the second atom is read as well.
    if (ac >= 2 && atom_getsym(av) == gensym("object")) (void)atom_getsym(av + 1);
    sysmem_freeptr(av);
    return nullptr;
}

} // namespace

t_object *autocompletion_actant() {
    // Only a finished instance is remembered, so a call after a failed class_new starts over,
    // while later calls return the same object.
    if (actant) return actant;
    t_class *c = class_new("autocompletion_actant", nullptr, nullptr, kActantSize, nullptr, 0);
    if (!c) return nullptr;
    class_addmethod(c, reinterpret_cast<method>(actantAction), "action", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    actant = static_cast<t_object *>(object_alloc(c));
    return actant;
}

AutoCompletionContentComp::AutoCompletionContentComp(juce::Component &list) : list_(list) {
    autocompletion_actant();
    addAndMakeVisible(list_);
    addAndMakeVisible(pane_);
    tags_ = hashtab_new(0);
    if (tags_) {
        hashtab_flags(tags_, kPlainData);
        hashtab_storeflags(tags_, gensym("o"), reinterpret_cast<t_object *>(gensym("object %s")), kPlainData);
    }
}

AutoCompletionContentComp::~AutoCompletionContentComp() {
    if (tags_) hashtab_chuck(tags_);
}

void AutoCompletionContentComp::showDescription(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    resized();
    repaint();
}

void AutoCompletionContentComp::setDescription(const juce::String &text) {
    // Text arriving while the pane is hidden is dropped, not kept for the next time it is shown.
    if (!shown_) return;
    pane_.text = text;
    // Cleared before the attempt, so that Pane::paint falls back to plain text when the class is
    // absent or object_new fails.
    pane_.laidOut = false;
    t_class *layoutClass = class_findbyname(gensym("nobox"), gensym("layout"));
    if (layoutClass) {
        if (auto *layout = static_cast<t_object *>(object_new(gensym("nobox"), gensym("layout")))) {
            t_jrgba textColour{0, 0, 0, 1}, linkColour{0, 0, 1, 1};
            jcolor_getcolor(gensym("toolbar_enabled_off"), &textColour, nullptr);
            jcolor_getcolor(gensym("iceice"), &linkColour, nullptr);
            // Kept in a named string because initparsing receives a bare pointer into it; the
            // string outlives both the parse and the layout object.
            const std::string utf8 = text.toStdString();
            object_method(layout, gensym("setcomponent"), static_cast<juce::Component *>(&pane_));
            object_method(layout, gensym("setjustification"), reinterpret_cast<void *>(intptr_t(0)));
            object_method(layout, gensym("setinitialfont"), gensym("Arial"), reinterpret_cast<void *>(intptr_t(11)),
                          &textColour);
            object_method(layout, gensym("setlinkstyle"), &linkColour);
            object_method(layout, gensym("initparsing"), const_cast<char *>(utf8.c_str()), tags_);
            object_method(layout, gensym("parse"));
            object_free(layout);
            pane_.laidOut = true;
        }
    }
    pane_.repaint();
}

void AutoCompletionContentComp::resized() {
    if (shown_) {
        // With a height of 200 the list covers 0 to 140 and the pane 141 to 200; row 140 between
        // them shows the background filled by paint().
        list_.setBounds(0, 0, getWidth(), getHeight() - kPaneHeight);
        pane_.setBounds(0, getHeight() - (kPaneHeight - 1), getWidth(), kPaneHeight - 1);
    } else {
        list_.setBounds(getLocalBounds());
        // When hidden, the pane remains a visible child but is parked 10 pixels below the bottom
        // edge, outside the component's area.
        pane_.setBounds(0, getHeight() + kHiddenPaneSize, kHiddenPaneSize, kHiddenPaneSize);
    }
}

void AutoCompletionContentComp::paint(juce::Graphics &g) {
    if (!shown_) return;
    // A component shorter than the pane fills just its own height.
    const int h = std::min(getHeight(), kPaneHeight);
    g.setColour(interfaceColour("toolbar_background_active", juce::Colours::transparentBlack));
    g.fillRect(0, getHeight() - h, getWidth(), h);
}

void AutoCompletionContentComp::Pane::paint(juce::Graphics &g) {
    if (laidOut || text.isEmpty()) return;
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym("toolbar_enabled_off"), &c, nullptr);
    g.setColour(graphics::toolkitColour(c));
    g.setFont(11.0f);
    g.drawFittedText(text, getLocalBounds().reduced(4), juce::Justification::topLeft, 4);
}

} // namespace tessel::dataview
