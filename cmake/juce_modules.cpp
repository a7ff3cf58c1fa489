// Anchor translation unit of the internal JUCE library; the module sources
// come in through the JUCE module targets linked into it.
