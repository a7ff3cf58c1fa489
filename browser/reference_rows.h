// What the query list and the reference bar share in showing an element:
// its row's texts and icon, the shared row painting, and the interface
// colours they paint with. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/reference_entries.h"

namespace tessel::browser {

struct ReferenceRow {
    juce::Image icon; // null when the kind has none
    juce::String text;
    juce::String secondary; // empty for none
};

// The query list's row: the name, its description as the secondary text.
ReferenceRow queryRowOf(const t_refelement *e);
// The reference bar's row: a document (tutorial, vignette, topic) shows its
// description, else its display name, else its name, alone; anything else
// its display name (else its name) with its description.
ReferenceRow refbarRowOf(const t_refelement *e);

// The file kind's icon of an element type; the patchers of the audio
// containers are patchers.
juce::Image iconOfType(t_symbol *type);

// The shared list row: icon, text and " - " secondary on the background.
// The text is the list rows' light grey, or dark on a light background,
// where the light grey could not be read.
void paintReferenceRow(juce::Graphics &g, int width, int height, const juce::Font &font, const ReferenceRow &row,
                       juce::Colour background);

// An interface colour; fully transparent when the interface has no such
// colour.
juce::Colour referenceColour(const char *name);

} // namespace tessel::browser
