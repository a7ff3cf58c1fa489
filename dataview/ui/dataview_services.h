// What the data view's components need of the layers above them: the drag
// layer's drop target and its drags (rows dragged out, colours dragged in
// and out), the font panel, the style menu, and the patcher view's drawing
// context during a cell's custom paint. The start-up installs the table; without an entry
// the feature is absent (no drops, no drags, no font panel, an empty style menu) and nothing
// else changes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

struct DataViewServices {
    // A drop target over the component that hands drops to target() in
    // view() as the drag layer's messages; the object also takes file drops
    // when it is a juce::FileDragAndDropTarget.
    std::unique_ptr<juce::DragAndDropTarget> (*makeDropRecipient)(juce::Component *component,
                                                                   std::function<t_object *()> target,
                                                                   std::function<t_object *()> view) = nullptr;
    // The description of a drag of one object (a row's), which the drag
    // layer keeps as the current drag; empty refuses.
    juce::String (*beginObjectDrag)(t_object *object) = nullptr;
    // The description of a colour drag with the option symbol.
    juce::String (*beginColourDrag)(t_symbol *option, double r, double g, double b, double a) = nullptr;
    // Of the drag a description names: whether it carries the role, and
    // the object of its first item (null when it names no drag).
    bool (*dragMatchesRole)(const juce::String &description, t_symbol *role) = nullptr;
    t_object *(*dragFirstObject)(const juce::String &description) = nullptr;
    // The font panel, retargeted to the objects and shown.
    void (*showFontPanel)(int64_t count, t_object **objects, void *extra) = nullptr;
    // The recent and favourite fonts of the font panel, and adding to them.
    juce::StringArray (*recentFonts)() = nullptr;
    juce::StringArray (*favouriteFonts)() = nullptr;
    void (*addRecentFont)(t_symbol *font) = nullptr;
    void (*addFavouriteFont)(t_symbol *font) = nullptr;
    // The style menu of the style target with the current style ticked (its
    // index in *current), and the style a chosen item names.
    bool (*buildStyleMenu)(t_object *target, t_symbol *current, juce::PopupMenu &menu, int *currentIndex) = nullptr;
    t_symbol *(*styleForChoice)(t_object *target, int chosen) = nullptr;
    // patcherview_set_jgraphics.
    t_max_err (*setViewDrawingContext)(t_object *view, t_jgraphics *g) = nullptr;
};

DataViewServices &dataViewServices();

} // namespace tessel::dataview
