// The plug-in wrapper's audio side: one block in place on the owner's
// channel arrays, with the MIDI of the owner's input queue in and the
// plug-in's MIDI out to the owner's output queue; and the preparation for a
// rate and block length. "perform" allocates nothing on the way and takes no
// lock; the processing flag is its only handshake with the free method.
#include <algorithm>
#include <cstring>

#include "media/direct_words.h"
#include "media/jpluginwrapper.h"
#include "tessel/object/class.h"
#include "tessel/runtime/lockfree_queue.h"

namespace tessel::media {

namespace {

constexpr int32_t kLargestInputEvent = 32;
constexpr int kOutputEventBytes = 4;
constexpr size_t kMidiRoom = 4096;

// Program change and channel pressure carry one data byte.
int eventLength(uint8_t status) { return status >= 0xC0 && status < 0xE0 ? 2 : 3; }

void *wrapperPerform(t_jpluginwrapper *x, float **channels, void *countWord, void *samplesWord, t_lockfreequeue *in,
                     t_lockfreequeue *out) {
    std::atomic_ref<char> processing(x->processing);
    processing.store(1, std::memory_order_seq_cst);
    juce::AudioPluginInstance *p = wrapperInstance(x);
    const int count = int(wordValue(countWord)), samples = int(wordValue(samplesWord));
    if (!p || !channels || count < 0 || samples <= 0) {
        processing.store(0, std::memory_order_seq_cst);
        return nullptr;
    }
    const int needed = std::max(p->getTotalNumInputChannels(), p->getTotalNumOutputChannels());
    juce::AudioBuffer<float> &scratch = *x->scratch;
    // Fewer channels than the plug-in has go through the scratch channels;
    // a block longer than the preparation's passes unprocessed.
    const bool direct = count >= needed;
    if (!direct && samples > scratch.getNumSamples()) {
        processing.store(0, std::memory_order_seq_cst);
        return nullptr;
    }
    if (!direct) {
        scratch.clear();
        for (int c = 0; c < count; ++c)
            if (channels[c]) scratch.copyFrom(c, 0, channels[c], samples);
    }
    juce::AudioBuffer<float> buffer(direct ? channels : scratch.getArrayOfWritePointers(), needed, samples);
    juce::MidiBuffer &midi = *x->midi;
    midi.clear();
    // Every waiting event, at the block's start; a queue of elements larger
    // than an event record is not read.
    if (in && in->copy_size > 0 && in->copy_size <= kLargestInputEvent) {
        uint8_t event[kLargestInputEvent];
        while (lockfreequeue_pop(in, event) == LOCKFREEQUEUE_OK) midi.addEvent(event, eventLength(event[0]), 0);
    }
    p->processBlock(buffer, midi);
    if (!direct)
        for (int c = 0; c < count; ++c)
            if (channels[c]) std::memcpy(channels[c], scratch.getReadPointer(c), size_t(samples) * sizeof(float));
    if (out && out->copy_size >= kOutputEventBytes) {
        for (const juce::MidiMessageMetadata m : midi) {
            uint8_t element[kOutputEventBytes] = {};
            std::memcpy(element, m.data, size_t(std::min(m.numBytes, 3)));
            lockfreequeue_push(out, element); // dropped when the queue is full
        }
    }
    processing.store(0, std::memory_order_seq_cst);
    return nullptr;
}

void *wrapperSetRateAndBlock(t_jpluginwrapper *x, void *rate, void *block) {
    if (juce::AudioPluginInstance *p = wrapperInstance(x)) {
        p->releaseResources();
        p->prepareToPlay(double(int32_t(wordValue(rate))), int(int32_t(wordValue(block))));
        jpluginwrapper_prepareblocks(x, p, int(int32_t(wordValue(block))));
    }
    return nullptr;
}

} // namespace

void jpluginwrapper_prepareblocks(t_jpluginwrapper *x, juce::AudioPluginInstance *p, int blockLength) {
    if (!x->midi) x->midi = new juce::MidiBuffer();
    x->midi->ensureSize(kMidiRoom);
    const int needed = std::max(p->getTotalNumInputChannels(), p->getTotalNumOutputChannels());
    if (!x->scratch) x->scratch = new juce::AudioBuffer<float>();
    x->scratch->setSize(std::max(1, needed), std::max(1, blockLength));
}

void jpluginwrapper_addperformmethods(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(wrapperSetRateAndBlock), "setsamplerateandvectorsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(wrapperPerform), "perform", ATOMTYPE_CANT, 0);
}

} // namespace tessel::media
