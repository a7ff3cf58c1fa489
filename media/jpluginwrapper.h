// The plug-in wrapper's record and what its files share: the process-wide
// plug-in format manager and preset file types, the listener and play head
// that call back into the owner, and the steps of its messages.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "tessel/kernel/types.h"
#include "tessel/media/pluginwrapper.h"

typedef struct _hashtab t_hashtab;

namespace tessel::media {

// The preset files of a format: banks (all programs) and programs.
struct t_presettypes {
    bool banks;
    t_fourcc bankType, programType;
    const char *bankExtension, *programExtension;
};

class WrapperInterface;
class PluginWindow;

struct t_jpluginwrapper {
    t_object ob;
    t_symbol *formatname;
    juce::AudioPluginFormat *format; // the manager's, not owned
    t_object *owner;
    juce::AudioPluginInstance *instance; // owned; null once the object is being freed (atomic access)
    WrapperInterface *interface;
    t_symbol *title;
    PluginWindow *window;
    juce::Component *editor; // shown in window
    char dirty;
    char acceptsmidi;
    char producesmidi;
    char listwindow;
    char haseditor;
    char issynth;
    int32_t parametercount;
    int32_t programcount;
    t_atom_long uniqueid; // never filled
    int32_t initialdelay;
    t_hashtab *idtab; // plug-in name -> unique id, for files of several plug-ins
    const t_presettypes *presettypes;
    char processing; // set while a "perform" is inside the plug-in (atomic access)
    char savesuserpresets;
    // Made with the plug-in and by every preparation, so that "perform"
    // allocates nothing: the MIDI of a block, and channels for a caller
    // that passes fewer than the plug-in has.
    juce::MidiBuffer *midi;
    juce::AudioBuffer<float> *scratch;
};

// The MIDI buffer and scratch channels for blocks of at most that length.
void jpluginwrapper_prepareblocks(t_jpluginwrapper *x, juce::AudioPluginInstance *p, int blockLength);

// The running plug-in, read once per use: null when there is none or the
// object is being freed.
inline juce::AudioPluginInstance *wrapperInstance(t_jpluginwrapper *x) {
    return std::atomic_ref<juce::AudioPluginInstance *>(x->instance).load(std::memory_order_seq_cst);
}

// The process-wide format manager, made with the toolkit's default formats
// on first use, and the preset types of a format (null for none).
juce::AudioPluginFormatManager &pluginFormatManager();
const t_presettypes *presetTypesOf(const juce::String &formatName);
// Every plug-in description the file holds (an LV2 plug-in's file is its
// bundle folder).
void pluginDescriptions(juce::AudioPluginFormat &format, const juce::String &nativePath,
                        juce::OwnedArray<juce::PluginDescription> &out);

// The owner's listener and play head.
WrapperInterface *wrapperInterface_new(t_object *owner);
void wrapperInterface_attach(WrapperInterface *w, juce::AudioPluginInstance *instance);
void wrapperInterface_free(WrapperInterface *w, juce::AudioPluginInstance *instance);

// Message groups defined beside the class.
void jpluginwrapper_addperformmethods(t_class *c);
void jpluginwrapper_addpresetmethods(t_class *c);
void jpluginwrapper_addeditormethods(t_class *c);
void jpluginwrapper_editorview_initclass();
void *jpluginwrapper_closeeditor(t_jpluginwrapper *x);
t_max_err jpluginwrapper_windowrect_get(t_jpluginwrapper *x, t_object *attr, t_atom_long *argc, t_atom **argv);
t_max_err jpluginwrapper_windowrect_set(t_jpluginwrapper *x, t_object *attr, t_atom_long argc, t_atom *argv);

} // namespace tessel::media
