// The program's one set of 56 colour swatches, the swatches file that keeps
// them ("swatches.tesselswatches" in the preferences folder, read the first
// time a selector shows them and written at shutdown when they changed),
// and the selector that shows them. Main thread only.
#pragma once

#include "tessel/kernel/types.h"
#include "uikit/colour/colour_selector.h"

namespace tessel::uikit::colour {

constexpr int kSwatchCount = 56;

t_jrgba swatchColour(int index);
// Stores one swatch and marks the set changed.
void storeSwatch(int index, const t_jrgba &c);
bool swatchesChanged();

// 0 when the file gave swatches, -1 otherwise (the set is then unchanged):
// up to 56 entries are taken; an entry without four numbers under "color"
// keeps its swatch.
int colorswatches_read(const char *name, t_pathid path);
// Writes all 56; always 0.
int colorswatches_write(const char *name, t_pathid path);

// The first read of the process, from the preferences folder; done once,
// whatever it gives.
void colorswatches_loadonce();
// That read from a folder: "swatches.tesselswatches", else the older
// "swatches.tesselpref"; 0 when one of them gave swatches.
int colorswatches_initialread(t_pathid folder);
// The selector's "load" and "save": the system's file dialogs. Load answers
// false when the user cancelled; otherwise the set counts as changed
// whatever the file held.
bool colorswatches_loaddialog();
void colorswatches_savedialog();
// Shutdown: the set goes back to the preferences folder when it changed.
void colorswatches_shutdown();

// The selector of the colour panel: the swatches in a grid under the
// sliders.
class ColourSelectorWithSwatches : public JColourSelector {
public:
    ColourSelectorWithSwatches();
    int getNumSwatches() override;
    juce::Colour getSwatchColour(int index) override;
    void setSwatchColour(int index, juce::Colour colour) override;
};

} // namespace tessel::uikit::colour
