// The listener and play head of a hosted plug-in: parameter and processor
// changes go to the owner, and the plug-in's question for the host's
// position reads the owner's time record. The plug-in calls them on
// whatever thread it uses, the audio thread among them.
#include "media/direct_words.h"
#include "media/jpluginwrapper.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::media {

// The owner is borrowed. The object is hooked up by wrapperInterface_attach and must be unhooked
// by wrapperInterface_free with the same instance.
class WrapperInterface : public juce::AudioProcessorListener, public juce::AudioPlayHead {
public:
    explicit WrapperInterface(t_object *owner) : owner_(owner) {}

    void audioProcessorParameterChanged(juce::AudioProcessor *, int index, float value) override {
        if (!owner_) return;
        using Changed = void *(*)(void *, t_atom_long, float);
        // Calls the method through its exact signature, on the object the lookup names, which need
        // not be the owner itself.
        if (method m = object_method_direct_getmethod(owner_, gensym("parameterchanged")))
            reinterpret_cast<Changed>(m)(object_method_direct_getobject(owner_, gensym("parameterchanged")), index, value);
    }

    void audioProcessorChanged(juce::AudioProcessor *, const ChangeDetails &) override {
        if (owner_ && object_getmethod(owner_, gensym("processorchanged"))) object_method(owner_, gensym("processorchanged"));
    }

    juce::Optional<PositionInfo> getPosition() const override {
        if (!owner_ || !object_getmethod(owner_, gensym("timeupdate"))) return {};
        t_jpluginwrapper_time *t = nullptr;
        object_method(owner_, gensym("timeupdate"), &t);
        // The owner left no record, so the plug-in is told that no position is known.
        if (!t) return {};
        PositionInfo p;
        // Values whose flag is missing are left unset, which the plug-in can tell apart from a
        // real zero.
        if (t->flags & JPLUGINWRAPPER_TEMPO_VALID) p.setBpm(t->tempo);
        if (t->flags & JPLUGINWRAPPER_TIMESIG_VALID) p.setTimeSignature(TimeSignature{t->numerator, t->denominator});
        p.setTimeInSeconds(0.0);
        p.setEditOriginTime(0.0);
        if (t->flags & JPLUGINWRAPPER_POSITION_VALID) {
            p.setPpqPosition(t->ppqposition);
            // barppq is the distance already covered in the bar: position 9.5 with barppq 1.5 puts
            // the bar's start at 8.0.
            p.setPpqPositionOfLastBarStart(t->ppqposition - t->barppq);
        }
        p.setFrameRate(juce::AudioPlayHead::fpsUnknown);
        if (t->flags & JPLUGINWRAPPER_PLAYING) p.setIsPlaying(true);
        p.setIsRecording(false);
        return p;
    }

private:
    t_object *owner_;
};

WrapperInterface *wrapperInterface_new(t_object *owner) { return new WrapperInterface(owner); }

void wrapperInterface_attach(WrapperInterface *w, juce::AudioPluginInstance *instance) {
    instance->addListener(w);
    instance->setPlayHead(w);
}

// Unhooks before deleting, so that the plug-in keeps no pointer to freed memory. With a null
// instance only the interface is deleted.
void wrapperInterface_free(WrapperInterface *w, juce::AudioPluginInstance *instance) {
    if (instance) {
        instance->removeListener(w);
        instance->setPlayHead(nullptr);
    }
    delete w;
}

} // namespace tessel::media
