// The sound-file object's "writefloats": an interleaved float buffer
// written to the file of the last "open" of a folder, by the object's
// format code: FLAC, WAVE and 8- to 24-bit integer AIFF through the
// toolkit's writers; float or 32-bit AIFF (AIFF-C) as the runtime's own
// header with big-endian samples; any other code as a headerless raw file.
// The file is written beside its target and moved into place only once it
// is complete, so a failed write leaves the old file as it was.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/fourcc.h"
#include "media/direct_words.h"
#include "media/jsoundfile.h"
#include "media/raw_audio_format.h"
#include "media/sndfile_internal.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

using kernel::fourcc;

constexpr int kDefaultBits = 24;
constexpr int kFloatBits = 32;
constexpr size_t kLargestStreamBuffer = size_t(1) << 20;
constexpr double kFullScale = 2147483647.0;


// A float's 32-bit integer sample: inside -1..1, so the product stays in
// range (NaN is silence).
int32_t integerSample(float v) {
    if (!(v == v)) return 0;
    const double clamped = std::clamp(double(v), -1.0, 1.0);
    return int32_t(clamped * kFullScale);
}

// The AIFF-C header for float or 32-bit samples, then a raw writer for them.
std::unique_ptr<juce::AudioFormatWriter> aiffcWriter(juce::FileOutputStream *out, double rate, unsigned channels,
                                                     int bits, bool floating, uint32_t frames) {
    const int32_t sampleBytes = bits / 8;
    const t_fourcc compression = floating ? SNDFILE_COMPRESSION_FL32 : SNDFILE_COMPRESSION_NONE;
    uint8_t header[128];
    t_sysfile *mem = nullptr;
    if (sysfile_openptrsize(reinterpret_cast<char *>(header), sizeof(header), SYSFILE_WRITABLE, &mem) != 0) return nullptr;
    const auto datasize = int32_t(uint64_t(frames) * channels * uint64_t(sampleBytes));
    const int16_t r = sndfile_writeheader(mem, SNDFILE_TYPE_AIFF, datasize, int32_t(channels), sampleBytes,
                                          int32_t(rate), compression);
    uint64_t length = 0;
    sysfile_getpos(mem, &length);
    sysfile_close(mem);
    if (r != 0 || !out->write(header, size_t(length))) return nullptr;
    return H31RawAudioFormat::makeWriter(out, rate, channels, bits, floating);
}

} // namespace

void *jsoundfile_writefloats(t_jsoundfile *x, const float *source, void *countWord, void *channelsWord, void *bitsWord,
                             void *floatingWord) {
    const auto n = uint32_t(wordValue(countWord));
    const auto c = uint32_t(wordValue(channelsWord));
    int bits = int(int32_t(wordValue(bitsWord)));
    const bool floating = (wordValue(floatingWord) & 0xFF) != 0;
    if (uint32_t(n * c * 4u) == 0 || !source) return wordResult(-1);
    if (bits == 0) bits = kDefaultBits;
    if (!x->file) {
        error("jsoundfile_writefloats: could not create output stream. check permissions of output directory.");
        return wordResult(-1);
    }
    juce::TemporaryFile beside(*x->file);
    auto stream = std::make_unique<juce::FileOutputStream>(
        beside.getFile(), std::min<size_t>(size_t(n) * c * 4u, kLargestStreamBuffer));
    if (!stream->openedOk() || !stream->setPosition(0)) {
        error("jsoundfile_writefloats: could not create output stream. check permissions of output directory.");
        return wordResult(-1);
    }
    const double rate = double(x->samplerate);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // Whether the samples handed over are the floats' own bits.
    bool floatBits = false;
    const t_fourcc format = x->format;
    if (format == fourcc("FLAC")) {
        juce::FlacAudioFormat flac;
        writer.reset(flac.createWriterFor(stream.get(), rate, c, bits, {}, 0));
    } else if (format == fourcc("WAVE")) {
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), rate, c, bits, {}, 0));
        // The toolkit writes 32-bit WAVE data as floats.
        floatBits = bits == kFloatBits;
    } else if (format == fourcc("AIFF")) {
        if (floating || bits == kFloatBits) {
            writer = aiffcWriter(stream.get(), rate, c, floating ? kFloatBits : bits, floating, n);
            floatBits = floating;
        } else {
            juce::AiffAudioFormat aiff;
            writer.reset(aiff.createWriterFor(stream.get(), rate, c, bits, {}, 0));
        }
    } else {
        writer = H31RawAudioFormat::makeWriter(stream.get(), rate, c, floating ? kFloatBits : bits, floating);
        floatBits = floating;
    }
    if (!writer) {
        error("jsoundfile_writefloats: bogus format specified");
        return wordResult(-1);
    }
    stream.release(); // the writer owns it now
    std::vector<std::vector<int>> channels;
    std::vector<const int *> table;
    try {
        channels.assign(c, std::vector<int>(n));
        for (uint32_t k = 0; k < c; ++k) table.push_back(channels[k].data());
        table.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        error("jsoundfile_writefloats: not enough memory for file, try running in 64-bits");
        return wordResult(-1);
    }
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t k = 0; k < c; ++k) {
            const float v = source[size_t(i) * c + k];
            int32_t sample;
            if (floatBits) std::memcpy(&sample, &v, sizeof(sample));
            else sample = integerSample(v);
            channels[k][i] = sample;
        }
    }
    const bool written = writer->write(table.data(), int(n));
    writer.reset(); // completes and closes the file
    if (!written || !beside.overwriteTargetFileWithTemporary()) {
        error("jsoundfile_writefloats: not enough memory for file, try running in 64-bits");
        return wordResult(-1);
    }
    return wordResult(0);
}

} // namespace tessel::media
