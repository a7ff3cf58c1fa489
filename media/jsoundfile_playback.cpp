// The sound-file object's playback for an outside audio host: the reader
// source, a transport that buffers ahead on a background thread, and a
// resampler; "playsamples" renders each block on the host's audio thread
// into the render buffer and copies it out. A block never runs past the
// render buffer: the render position wraps before it would, and a block
// longer than the buffer renders in pieces.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "media/direct_words.h"
#include "media/jsoundfile.h"
#include "tessel/object/class.h"

namespace tessel::media {

namespace {


// One read-ahead thread for every playing file, there while any is set up.
std::mutex threadLock;
// Counts the set-ups that hold the thread; threadLock guards both this and the pointer below. The
// thread exists exactly while the count is above zero.
int threadUsers = 0;
juce::TimeSliceThread *readAheadThread = nullptr;

// The first taker, moving the count from 0 to 1, creates and starts the thread; later ones get the
// same pointer. Each call needs one matching dropThread.
juce::TimeSliceThread *takeThread() {
    std::lock_guard<std::mutex> g(threadLock);
    if (threadUsers++ == 0) {
        readAheadThread = new juce::TimeSliceThread("jsoundfile read-ahead");
        readAheadThread->startThread();
    }
    return readAheadThread;
}

// The last user stops and deletes the thread while still holding the lock, so a takeThread at that
// moment waits and then makes a new one. The caller's transport must have let go of the thread
// before this call.
void dropThread() {
    std::lock_guard<std::mutex> g(threadLock);
    if (--threadUsers == 0) {
        readAheadThread->stopThread(1000);
        delete readAheadThread;
        readAheadThread = nullptr;
    }
}

// The started flag crosses from the message side to the audio thread.
std::atomic_ref<char> startedFlag(t_jsoundfile *x) { return std::atomic_ref<char>(x->started); }

// Rewinds, then starts. The flag is stored last: were it set before the transport runs, a
// playsamples in between would see a stopped transport with the flag up and report the end at
// once.
void *jsoundfileStart(t_jsoundfile *x) {
    if (!x->transport) return nullptr;
    x->transport->setPosition(0.0);
    x->transport->start();
    startedFlag(x).store(1, std::memory_order_release);
    return nullptr;
}

// Keeps the read position, which is why "pause" can share it. The started flag stays as it was, so
// the next playsamples on an open file takes the stopped transport as the end.
void *jsoundfileStop(t_jsoundfile *x) {
    if (x->transport) x->transport->stop();
    return nullptr;
}

// Goes on from the current position, unlike "start", and leaves the started flag alone.
void *jsoundfileResume(t_jsoundfile *x) {
    if (x->transport) x->transport->start();
    return nullptr;
}

void *jsoundfileLoop(t_jsoundfile *x, void *flag, void *, void *) {
    if (x->readersource) x->readersource->setLooping(int32_t(wordValue(flag)) != 0);
    return nullptr;
}

// The ratio is input samples per output sample: 2.0 plays twice as fast, 0.5 at half speed. Null,
// negative and NaN ratios leave the old one in force.
void *jsoundfileSpeed(t_jsoundfile *x, const double *ratio) {
    if (x->resampler && ratio && *ratio >= 0.0) x->resampler->setResamplingRatio(*ratio);
    return nullptr;
}

// Gives the position as a fraction of the length, not in seconds: 2.5 s into a 10 s file is 0.25.
// A zero length gives 0.0 rather than a division by zero.
void *jsoundfileGetPosition(t_jsoundfile *x, double *out) {
    if (!out) return wordResult(-1);
    if (!x->transport) {
        *out = 0.0;
        return wordResult(-1);
    }
    const double length = x->transport->getLengthInSeconds();
    *out = length > 0.0 ? x->transport->getCurrentPosition() / length : 0.0;
    return wordResult(0);
}

// Block size and rate are stored even with no file open, so that jsoundfile_setupplayback can
// prepare a resampler made later. A null rate keeps the stored one.
void *jsoundfilePrepareToPlay(t_jsoundfile *x, void *blockWord, const double *rate) {
    x->blocksize = int32_t(wordValue(blockWord));
    if (rate) x->samplerate = int32_t(*rate);
    if (x->resampler && x->blocksize > 0) x->resampler->prepareToPlay(x->blocksize, double(x->samplerate));
    return nullptr;
}

// A null function turns the end report off. The function is called from playsamples, so on the
// thread that renders.
void *jsoundfileSetCallback(t_jsoundfile *x, void *context, void (*fn)(void *)) {
    x->cbcontext = context;
    x->cbfunction = fn;
    return nullptr;
}

void *jsoundfilePlaySamples(t_jsoundfile *x, void *countWord, void *samplesWord, double **outputs) {
    const int k = int(int32_t(wordValue(countWord)));
    const int n = int(int32_t(wordValue(samplesWord)));
    if (n <= 0 || k <= 0 || !outputs) return nullptr;
    // An empty buffer, as a read-ahead of 0 makes, has to leave here: each piece below would be 0
    // samples long and the loop would never finish.
    if (!x->resampler || !x->renderbuffer || !x->renderinfo || x->renderbuffer->getNumSamples() == 0) {
        for (int c = 0; c < k; ++c)
            if (outputs[c]) std::fill(outputs[c], outputs[c] + n, 0.0);
        return nullptr;
    }
    juce::AudioSampleBuffer &buffer = *x->renderbuffer;
    juce::AudioSourceChannelInfo &info = *x->renderinfo;
    const int length = buffer.getNumSamples();
    const int rendered = std::min(k, buffer.getNumChannels());
    for (int done = 0; done < n;) {
        const int piece = std::min(n - done, length);
        // With a 1024-sample buffer and blocks of 400, pieces start at 0, 400 and 800 would
        // follow; 800 + 400 passes 1024, so that third piece starts at 0 instead.
        if (info.startSample + piece > length) info.startSample = 0;
        info.numSamples = piece;
        x->resampler->getNextAudioBlock(info);
        for (int c = 0; c < rendered; ++c) {
            if (!outputs[c]) continue;
            const float *from = buffer.getReadPointer(c, info.startSample);
            for (int i = 0; i < piece; ++i) outputs[c][done + i] = double(from[i]);
        }
        info.startSample += piece;
        if (info.startSample >= length) info.startSample -= length;
        done += piece;
    }
    // Outputs beyond the file's channels are silent.
    for (int c = rendered; c < k; ++c)
        if (outputs[c]) std::fill(outputs[c], outputs[c] + n, 0.0);
    if (!x->transport->isPlaying() && x->isopen) {
        char expected = 1;
        // The exchange lets one "start" yield at most one end report, and clears the flag even
        // with no callback set. Clearing before the call means a "start" made inside the callback
        // keeps its new flag.
        if (startedFlag(x).compare_exchange_strong(expected, 0, std::memory_order_acq_rel) && x->cbfunction)
            x->cbfunction(x->cbcontext);
    }
    return nullptr;
}

} // namespace

// A negative read-ahead means no playback: all the pointers stay null, which the message methods
// test for. A negative channel count takes the reader's own.
void jsoundfile_setupplayback(t_jsoundfile *x, int32_t channels, int32_t readAhead) {
    if (readAhead < 0) return;
    // The false here, and in the resampler below, leaves ownership of the input with the object,
    // so jsoundfile_closeplayback must delete each link itself.
    x->readersource = new juce::AudioFormatReaderSource(x->reader, false);
    x->transport = new juce::AudioTransportSource();
    // The 0.0 tells the transport not to correct for the file's sample rate; the resampler's ratio
    // is the only speed change applied.
    x->transport->setSource(x->readersource, readAhead, takeThread(), 0.0,
                            channels < 0 ? int(x->reader->numChannels) : channels);
    const int renderChannels = channels < 0 ? int(x->reader->numChannels) : channels;
    x->resampler = new juce::ResamplingAudioSource(x->transport, false, std::max(1, renderChannels));
    x->renderbuffer = new juce::AudioSampleBuffer(renderChannels, readAhead);
    x->renderbuffer->clear();
    x->renderinfo = new juce::AudioSourceChannelInfo(x->renderbuffer, 0, 0);
    x->transport->setPosition(0.0);
    if (x->blocksize != 0) x->resampler->prepareToPlay(x->blocksize, double(x->samplerate));
}

// Takes the chain down from its output end, since each link points to the one before it. A second
// call finds only nulls and drops no thread.
void jsoundfile_closeplayback(t_jsoundfile *x) {
    const bool hadThread = x->transport != nullptr;
    delete x->resampler;
    x->resampler = nullptr;
    // Detaches the reader source, and the read-ahead buffering with it, before either the source
    // or the thread goes away.
    if (x->transport) x->transport->setSource(nullptr);
    delete x->transport;
    x->transport = nullptr;
    delete x->readersource;
    x->readersource = nullptr;
    delete x->renderbuffer;
    x->renderbuffer = nullptr;
    delete x->renderinfo;
    x->renderinfo = nullptr;
    if (hadThread) dropThread();
}

// Numbers arrive as pointer-sized words, which the methods unpack with wordValue, while doubles
// arrive by pointer; callers must match each method's C signature.
void jsoundfile_addplaybackmethods(t_class *c) {
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(jsoundfileStart, "start");
    add(jsoundfileStop, "stop");
    add(jsoundfileStop, "pause");
    add(jsoundfileResume, "resume");
    add(jsoundfileLoop, "loop");
    add(jsoundfileSpeed, "speed");
    add(jsoundfileGetPosition, "getposition");
    add(jsoundfilePrepareToPlay, "preparetoplay");
    add(jsoundfilePlaySamples, "playsamples");
    add(jsoundfileSetCallback, "setcallback");
}

} // namespace tessel::media
