// The SVG record: a toolkit drawable, and the recolouring of one.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include "graphics/toolkit.h"
#include "tessel/graphics/svg.h"
#include "tessel/object/dictionary.h"

// Drawables are toolkit components: off the message thread they are made and
// deleted under a DrawableLock. The lock is taken only when a
// message thread exists and is another thread; with no message manager at
// all (a test program, a tool) the lock would wait forever for a loop that
// never runs, and there is no other thread to keep out.
class DrawableLock {
public:
    DrawableLock() {
        auto *mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm && !mm->isThisTheMessageThread()) lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};

struct _jsvg {
    std::unique_ptr<juce::Drawable> drawable; // deleted under a DrawableLock
};

// Source drawable (not owned) and, per 32-bit ARGB source colour, the fill
// dictionary it becomes (owned).
struct _jsvg_remap {
    juce::Drawable *source = nullptr;
    std::unordered_map<uint32_t, t_dictionary *> colours;
    ~_jsvg_remap();
};

// Replaces each plain fill and stroke colour found in the remap's table.
void svg_remapcolors(_jsvg_remap *remap, juce::Drawable *drawable);
// Stores the fill dictionary of the destination colour under the source.
void jsvg_remap_storecolor(_jsvg_remap *remap, juce::Colour src, juce::Colour dst);
// Frees the object a holder points at when it still is one (something else
// may have freed it meanwhile), and empties the holder.
void objectholder_free(t_dictionary **holder);
