// The sound-file object's record and what its files share: the format
// manager of every open, the read-ahead thread of playback, and the steps of
// its messages.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::media {

struct t_jsoundfile {
    t_object ob;
    void *cbcontext;                  // handed to the end callback
    void (*cbfunction)(void *);       // the end callback, or null
    juce::File *file;                 // the folder file the last "open" named: "writefloats" writes here
    juce::MemoryInputStream *memstream; // over filedata; the reader owns it once there is one
    char *filedata;                   // a container's or default path's file, read whole
    juce::AudioFormatReader *reader;
    juce::AudioFormatReaderSource *readersource; // playback only, as the next three
    juce::ResamplingAudioSource *resampler;      // its input is the transport
    juce::AudioTransportSource *transport;       // its source is the reader source
    juce::AudioSampleBuffer *renderbuffer;       // channels x read-ahead
    juce::AudioSourceChannelInfo *renderinfo;    // where the next block renders
    int32_t samplerate;
    int32_t blocksize;
    t_fourcc format; // 'FLAC', 'WAVE', 'AIFF', 'DATA' or '????'
    int32_t sustainmode, sustainstart, sustainend, releasemode, releasestart, releaseend;
    int32_t basepitch, detune, lowpitch, highpitch, lowvelocity, highvelocity;
    int32_t gain;
    char started; // set by "start"; the audio thread clears it (atomic access)
    char *markers;    // the AIFF marker block (native order), owned
    char forcefloat;  // attribute: take 32-bit samples as floats
    char isopen;
    char *instrument; // the AIFF instrument block it came from, owned
};

// The formats, in the order they get their try: the toolkit's WAVE (the
// default), AIFF, FLAC and Ogg Vorbis, then the raw and compressed ones.
void jsoundfile_registerformats(juce::AudioFormatManager &manager);

void jsoundfile_close(t_jsoundfile *x);
// The playback set-up of "open", and its part of "close".
void jsoundfile_setupplayback(t_jsoundfile *x, int32_t channels, int32_t readAhead);
void jsoundfile_closeplayback(t_jsoundfile *x);

// Messages defined in the files beside this one.
void *jsoundfile_writefloats(t_jsoundfile *x, const float *source, void *count, void *channels, void *bits,
                             void *floating);
void jsoundfile_addplaybackmethods(t_class *c);

} // namespace tessel::media
