// The plug-in wrapper: creation from a format name and a plug-in file (the
// first plug-in of the file, or the one of the unique id asked for), its
// attributes, the parameter, program and name messages, and freeing, which
// takes the plug-in out of the record first and waits for a block that is
// already inside it.
#include <cstring>
#include <thread>

#include "kernel/toolkit_text.h"
#include "media/direct_words.h"
#include "media/jpluginwrapper.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

// Set at the end of jpluginwrapper_initclass; wrapperNew allocates from it, and while it is null
// the set-up can still run.
t_class *wrapperClass = nullptr;

// The rate and block size a plug-in is created and first prepared with.
constexpr double kFirstRate = 44100.0;
constexpr int kFirstBlock = 512;
// For attributes that report on the plug-in: neither code nor user may set them.
constexpr int32_t kReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET;
// The length limit for parameter names. Reading a name and searching by name use the same limit,
// so a name obtained from getparametername is found again by getparameterindex.
constexpr int kLongestText = 256;

// Texts of the errors, translated while a translation is loaded.
void postError(t_object *target, const char *format, const char *a, const char *b = "", const char *c = "") {
    // The English text is itself the key of the translation, so rewording a message here detaches
    // it from its translated form. A format may use fewer than three texts, as surplus arguments
    // are ignored.
    const char *shown = str_tr(format);
    if (target) object_error(target, shown, a, b, c);
    else error(shown, a, b, c);
}

// The name must match exactly, including case: "vst3" does not find "VST3". A null name finds
// nothing.
juce::AudioPluginFormat *formatNamed(t_symbol *name) {
    juce::AudioPluginFormatManager &m = pluginFormatManager();
    for (int i = 0; i < m.getNumFormats(); ++i)
        if (juce::AudioPluginFormat *f = m.getFormat(i); f && name && f->getName() == kernel::toolkitText(name->s_name))
            return f;
    return nullptr;
}

// The plug-in file's native path, or "" when the path is not in the table.
std::string nativePath(const char *name, t_pathid path) {
    // Two steps: the folder's entry and the file name give a full path, which is then turned into
    // the system's own style. A failure in either gives "", which wrapperNew reports as a file not
    // found.
    const t_pathentry *entry = path_indexlookup(path);
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (!entry || pathentry_topathname(entry, name, full, 0) != 0) return {};
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) != 0) return {};
    return native;
}

// Everything that can fail for an outside reason (format, file, contents, creation) is tried
// before the wrapper is allocated, so those exits have no half-built object to undo. After that
// the plug-in is prepared, its facts are copied into the fields, and only then is it made visible
// to the audio side.
void *wrapperNew(t_symbol *formatName, const char *fileName, void *pathWord, t_object *owner, t_symbol *displayName,
                 void *idWord) {
    const char *formatText = formatName ? formatName->s_name : "";
    const char *file = fileName ? fileName : "";
    juce::AudioPluginFormat *format = formatNamed(formatName);
    if (!format) {
        postError(owner, "%s: not a valid plug-in format", formatText);
        return nullptr;
    }
    const std::string native = nativePath(file, t_pathid(wordValue(pathWord)));
    // This asks whether the path exists and not whether it is a plain file, since a plug-in may be
    // a bundle, which is a folder on disk.
    if (native.empty() || !juce::File(kernel::toolkitText(native.c_str())).exists()) {
        postError(nullptr, "%s: plugin file not found", file);
        return nullptr;
    }
    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginDescriptions(*format, kernel::toolkitText(native.c_str()), descriptions);
    if (descriptions.isEmpty()) {
        postError(nullptr, "%s: no format %s exists", file, formatText);
        return nullptr;
    }
    // An id of 0 means no preference. In a file with the ids 11, 22 and 33, asking for 22 picks
    // the second; asking for 44 quietly falls back to the first.
    const auto wanted = int(wordValue(idWord));
    const juce::PluginDescription *chosen = descriptions[0];
    if (wanted != 0)
        for (const juce::PluginDescription *d : descriptions)
            if (d->uniqueId == wanted) {
                chosen = d;
                break;
            }
    juce::String failure;
    // Until it is released into the wrapper below, the unique_ptr owns the plug-in, so an early
    // return deletes it.
    std::unique_ptr<juce::AudioPluginInstance> instance =
        pluginFormatManager().createPluginInstance(*chosen, kFirstRate, kFirstBlock, failure);
    if (!instance) {
        postError(nullptr, "%s (format %s): failed to instantiate, error: %s", file, formatText,
                  failure.isEmpty() ? "This plug-in failed to load correctly" : failure.toRawUTF8());
        return nullptr;
    }
    auto *x = static_cast<t_jpluginwrapper *>(object_alloc(wrapperClass));
    if (!x) return nullptr;
    x->formatname = formatName;
    x->format = format;
    x->owner = owner;
    x->presettypes = presetTypesOf(format->getName());
    // Without a usable display name the title is the file's name with its extension, such as
    // "Synth.vst3".
    x->title = displayName && displayName->s_name[0] ? displayName : gensym(juce::File(native).getFileName().toRawUTF8());
    x->listwindow = 1;
    // Only a file with several plug-ins gets a table from plug-in name to unique id, from which
    // another can be chosen; otherwise idtab is left alone.
    if (descriptions.size() > 1) {
        x->idtab = hashtab_new(0);
        for (const juce::PluginDescription *d : descriptions)
            hashtab_storelong(x->idtab, gensym(d->name.toRawUTF8()), t_atom_long(d->uniqueId));
    }
    // Preparation comes before the plug-in is published, because a plug-in must not be asked to
    // process before prepareToPlay.
    instance->prepareToPlay(kFirstRate, kFirstBlock);
    jpluginwrapper_prepareblocks(x, instance.get(), kFirstBlock);
    x->interface = wrapperInterface_new(owner);
    wrapperInterface_attach(x->interface, instance.get());
    // From here on the fields are a snapshot taken at creation. Attributes that read them by
    // offset do not follow later changes in the plug-in, while those made with addAskedAttribute
    // do.
    x->producesmidi = instance->producesMidi();
    x->acceptsmidi = instance->acceptsMidi();
    x->parametercount = instance->getParameters().size();
    x->programcount = instance->getNumPrograms();
    x->haseditor = instance->hasEditor();
    x->initialdelay = instance->getLatencySamples();
    x->savesuserpresets = 0; // the toolkit's plug-ins keep no named presets of their own
    // Comes from the description and not the instance, so it is that of the plug-in chosen by id.
    x->issynth = chosen->isInstrument;
    // The last step of the set-up: once the pointer is stored, another thread may start a block,
    // so all that it needs must be ready by now. Ownership passes to the wrapper, and wrapperFree
    // deletes the plug-in.
    std::atomic_ref<juce::AudioPluginInstance *>(x->instance).store(instance.release(), std::memory_order_seq_cst);
    object_register(gensym("nobox"), symbol_unique(), x);
    return x;
}

void wrapperFree(t_jpluginwrapper *x) {
    // From here a "perform" finds no plug-in; one already inside it is
    // waited for. The flag is set before the plug-in is read, and both
    // sides' steps are sequentially consistent, so neither can miss the
    // other.
    juce::AudioPluginInstance *instance =
        std::atomic_ref<juce::AudioPluginInstance *>(x->instance).exchange(nullptr, std::memory_order_seq_cst);
    while (std::atomic_ref<char>(x->processing).load(std::memory_order_seq_cst)) std::this_thread::yield();
    // The editor has to go while the plug-in still exists, as the toolkit requires an editor to be
    // deleted before its processor.
    jpluginwrapper_closeeditor(x);
    if (instance) instance->releaseResources();
    // The plug-in is passed through the local pointer because the wrapper's own is already null.
    // It must still be alive here, so its deletion follows.
    wrapperInterface_free(x->interface, instance);
    x->interface = nullptr;
    delete instance;
    if (x->idtab) object_free(x->idtab);
    x->idtab = nullptr;
    // These go after the wait above, when no block is inside the plug-in any more.
    delete x->midi;
    x->midi = nullptr;
    delete x->scratch;
    x->scratch = nullptr;
}

juce::AudioProcessorParameter *parameterAt(t_jpluginwrapper *x, intptr_t index) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    // The index counts from 0 and is compared at its full width before being cut to int; otherwise
    // 4294967296 would wrap round to 0 and reach the first parameter.
    if (!p || index < 0 || index >= p->getParameters().size()) return nullptr;
    return p->getParameters()[int(index)];
}

void *wrapperSetParameter(t_jpluginwrapper *x, void *index, double value) {
    // The value is on the toolkit's normalised scale from 0 to 1, not in the parameter's own unit.
    // The notifying call is used so that the parameter's listeners, such as an open editor, hear
    // of the change. A bad index is ignored.
    if (juce::AudioProcessorParameter *p = parameterAt(x, wordValue(index))) p->setValueNotifyingHost(float(value));
    return nullptr;
}

void *wrapperGetParameter(t_jpluginwrapper *x, void *index, double *out) {
    if (!out) return wordResult(-1);
    juce::AudioProcessorParameter *p = parameterAt(x, wordValue(index));
    *out = p ? double(p->getValue()) : 0.0;
    // The status tells a real value of 0.0 from the 0.0 written for a bad index or a missing
    // plug-in.
    return wordResult(p ? 0 : -1);
}

// The parameter texts: name, value text, unit label; null without one.
enum class ParameterText { Name, Value, Label };
// One body serves three messages, the text being chosen at compile time. The value text describes
// the parameter's current value.
template <ParameterText Which> void *wrapperParameterText(t_jpluginwrapper *x, void *index, t_symbol **out) {
    if (!out) return wordResult(-1);
    juce::AudioProcessorParameter *p = parameterAt(x, wordValue(index));
    if (!p) {
        *out = nullptr;
        return wordResult(-1);
    }
    const juce::String text = Which == ParameterText::Name    ? p->getName(kLongestText)
                              : Which == ParameterText::Value ? p->getCurrentValueAsText()
                                                               : p->getLabel();
    *out = gensym(text.toRawUTF8());
    return wordResult(0);
}

// A linear search in which the first match wins: with the names Gain, Mix, Gain, asking for Gain
// gives 0. No index is negative, so -1 can stand for not found.
void *wrapperGetParameterIndex(t_jpluginwrapper *x, t_symbol *name) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    if (!p || !name) return wordResult(-1);
    const auto &params = p->getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName(kLongestText) == kernel::toolkitText(name->s_name)) return wordResult(i);
    return wordResult(-1);
}

void *wrapperSetProgram(t_jpluginwrapper *x, void *index) {
    // An index outside the plug-in's programs leaves the current program selected.
    if (juce::AudioPluginInstance *p = wrapperInstance(x); p && wordValue(index) >= 0 && wordValue(index) < p->getNumPrograms())
        p->setCurrentProgram(int(wordValue(index)));
    return nullptr;
}

void *wrapperGetProgramName(t_jpluginwrapper *x, void *index, t_symbol **out) {
    if (!out) return wordResult(-1);
    juce::AudioPluginInstance *p = wrapperInstance(x);
    *out = p ? gensym(p->getProgramName(int(wordValue(index))).toRawUTF8()) : nullptr;
    return wordResult(p ? 0 : -1);
}

void *wrapperSetProgramName(t_jpluginwrapper *x, t_symbol *name) {
    // The message carries no index: it renames the program that is current, so another one must
    // first be selected with setprogram.
    if (juce::AudioPluginInstance *p = wrapperInstance(x); p && name)
        p->changeProgramName(p->getCurrentProgram(), kernel::toolkitText(name->s_name));
    return nullptr;
}

void *wrapperGetPresetName(t_jpluginwrapper *, void *, t_symbol **out) {
    // No plug-in keeps named presets of its own here.
    if (out) *out = nullptr;
    return wordResult(-1);
}

// The plug-in's name for itself, which can differ from the title attribute, taken from the display
// name or the file.
void *wrapperGetPluginName(t_jpluginwrapper *x, t_symbol **out) {
    if (!out) return wordResult(-1);
    juce::AudioPluginInstance *p = wrapperInstance(x);
    *out = p ? gensym(p->getName().toRawUTF8()) : nullptr;
    return wordResult(p ? 0 : -1);
}

void *wrapperSetLatency(t_jpluginwrapper *x, void *samples) {
    // This changes the latency the plug-in reports. The initialdelay attribute asks the plug-in
    // each time and so shows the new value; the field of that name keeps the one from creation.
    if (juce::AudioPluginInstance *p = wrapperInstance(x)) p->setLatencySamples(int(wordValue(samples)));
    return nullptr;
}

void *wrapperGetIdTab(t_jpluginwrapper *x, t_hashtab **out) {
    // The table still belongs to the wrapper and is freed with it, so the caller must neither free
    // it nor keep it longer.
    if (out) *out = x->idtab;
    return nullptr;
}

void *wrapperCanClose(t_jpluginwrapper *) { return wordResult(1); }
// Shared by updatecommand and setpower, so that both messages are accepted although there is
// nothing to do.
void *wrapperNothing(t_jpluginwrapper *) { return nullptr; }

// Getters of the attributes asked of the plug-in each time.
t_max_err setOneLong(t_atom_long *argc, t_atom **argv, t_atom_long v) {
    char alloc = 0;
    // On failure the getter returns -1 without touching *argv, which may not point to an atom.
    if (atom_alloc(argc, argv, &alloc) != 0) return -1;
    atom_setlong(*argv, v);
    return 0;
}

enum class Asked { AcceptsMidi, PresetCount, InitialDelay, Inputs, Outputs };
template <Asked What> t_max_err askedGetter(t_jpluginwrapper *x, t_object *, t_atom_long *argc, t_atom **argv) {
    juce::AudioPluginInstance *p = wrapperInstance(x);
    // Stays 0 when there is no plug-in, as after wrapperFree has taken it out, so the getters
    // succeed even then.
    t_atom_long v = 0;
    if (p) {
        // What is a template constant, so each attribute gets a getter of its own with a single
        // case in use.
        switch (What) {
        case Asked::AcceptsMidi: v = p->acceptsMidi(); break;
        // A fixed 0, in keeping with getpresetname, which has no name to give for any index.
        case Asked::PresetCount: v = 0; break;
        case Asked::InitialDelay: v = p->getLatencySamples(); break;
        case Asked::Inputs: v = p->getTotalNumInputChannels(); break;
        case Asked::Outputs: v = p->getTotalNumOutputChannels(); break;
        }
    }
    return setOneLong(argc, argv, v);
}

// The attribute reads and writes the field's memory directly, without a function of this file, so
// the type name must match the field's width: "int32" over a char field would take in its
// neighbours.
void addOffsetAttribute(t_class *c, const char *name, const char *type, int32_t flags, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, nullptr, int32_t(offset)));
}

template <Asked What> void addAskedAttribute(t_class *c, const char *name, const char *type) {
    // There is no setter, and the read-only flags say the same to whoever lists the attributes.
    class_addattr(c, attribute_new(name, gensym(type), kReadOnly, reinterpret_cast<method>(askedGetter<What>), nullptr));
}

} // namespace

} // namespace tessel::media

using namespace tessel::media;

void jpluginwrapper_initclass(void) {
    if (wrapperClass) return;
    t_class *c = class_new("jpluginwrapper", reinterpret_cast<method>(wrapperNew), reinterpret_cast<method>(wrapperFree),
                           int32_t(sizeof(t_jpluginwrapper)), nullptr, ATOMTYPE_CANT, 0);
    // The class pointer is still null here, so a later call tries again.
    if (!c) return;
    // The signature is lost in the cast: each function has to take the very arguments its message
    // is sent with, in the same order.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    jpluginwrapper_addperformmethods(c);
    jpluginwrapper_addeditormethods(c);
    add(wrapperCanClose, "canclose");
    add(wrapperNothing, "updatecommand");
    add(wrapperNothing, "setpower");
    add(wrapperGetIdTab, "getidtab");
    add(wrapperSetParameter, "setparameter");
    add(wrapperGetParameter, "getparameter");
    add(wrapperParameterText<ParameterText::Name>, "getparametername");
    add(wrapperParameterText<ParameterText::Value>, "getparametertext");
    add(wrapperParameterText<ParameterText::Label>, "getparameterlabel");
    add(wrapperGetParameterIndex, "getparameterindex");
    add(wrapperSetProgram, "setprogram");
    add(wrapperGetProgramName, "getprogramname");
    add(wrapperSetProgramName, "setprogramname");
    add(wrapperGetPresetName, "getpresetname");
    add(wrapperGetPluginName, "getpluginname");
    add(wrapperSetLatency, "setlatency");
    jpluginwrapper_addpresetmethods(c);

    // These three have no read-only flag, so they can be set from outside; the writes go straight
    // into the fields.
    addOffsetAttribute(c, "title", "symbol", 0, offsetof(t_jpluginwrapper, title));
    addOffsetAttribute(c, "dirty", "char", 0, offsetof(t_jpluginwrapper, dirty));
    addOffsetAttribute(c, "listwindow", "char", 0, offsetof(t_jpluginwrapper, listwindow));
    // Goes through functions in both directions and not through an offset, so reading or setting
    // the rectangle can involve more than one field.
    class_addattr(c, attribute_new("windowrect", gensym("float64"), 0, reinterpret_cast<method>(jpluginwrapper_windowrect_get),
                                   reinterpret_cast<method>(jpluginwrapper_windowrect_set)));
    // Asked of the plug-in at each reading, although wrapperNew also keeps a copy in the
    // acceptsmidi field.
    addAskedAttribute<Asked::AcceptsMidi>(c, "acceptsmidi", "char");
    addOffsetAttribute(c, "producesmidi", "char", kReadOnly, offsetof(t_jpluginwrapper, producesmidi));
    // The counts are those found at creation. The parameter messages check indexes against the
    // plug-in itself, so they still hold if its parameter list changes.
    addOffsetAttribute(c, "parametercount", "int32", kReadOnly, offsetof(t_jpluginwrapper, parametercount));
    addOffsetAttribute(c, "programcount", "int32", kReadOnly, offsetof(t_jpluginwrapper, programcount));
    addAskedAttribute<Asked::PresetCount>(c, "presetcount", "int32");
    addOffsetAttribute(c, "haseditor", "char", kReadOnly, offsetof(t_jpluginwrapper, haseditor));
    addOffsetAttribute(c, "issynth", "char", kReadOnly, offsetof(t_jpluginwrapper, issynth));
    addOffsetAttribute(c, "uniqueid", "long", kReadOnly, offsetof(t_jpluginwrapper, uniqueid));
    addAskedAttribute<Asked::InitialDelay>(c, "initialdelay", "int32");
    addAskedAttribute<Asked::Inputs>(c, "numinputs", "int32");
    addAskedAttribute<Asked::Outputs>(c, "numoutputs", "int32");
    addOffsetAttribute(c, "savesuserpresets", "char", kReadOnly, offsetof(t_jpluginwrapper, savesuserpresets));
    class_register(gensym("nobox"), c);
    // Set only after methods and attributes are in place, so wrapperNew cannot allocate from a
    // class that is still being built.
    wrapperClass = c;
    jpluginwrapper_editorview_initclass();
    // The format manager comes with the first wrapper: making it reads the
    // plug-in folders and writes the toolkit's own LV2 bundles, work a
    // start-up without plug-ins has no need of.
}
