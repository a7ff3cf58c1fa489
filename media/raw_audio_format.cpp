// The raw and compressed-audio formats. The raw format takes any stream, so
// the sound-file object registers it after the toolkit's formats, which then
// get the first try at a stream.
#include "media/raw_audio_format.h"

#include <algorithm>
#include <cstring>

namespace tessel::media {

namespace {

constexpr double kRawRate = 44100.0;
constexpr int kRawBits = 32;
// Must stay kRawBits / 8: readSamples turns sample positions into byte positions with it and reads
// straight into 32-bit ints.
constexpr int kSampleBytes = 4;

juce::Array<int> sampleRates() { return {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}; }

juce::StringArray rawExtensions() { return {".data", ".raw"}; }
juce::StringArray compressedExtensions() { return {".mp3", ".aif", ".wav"}; }

} // namespace

H31RawAudioFormat::H31RawAudioFormat() : juce::AudioFormat(kRawFormatName, rawExtensions()) {}

juce::Array<int> H31RawAudioFormat::getPossibleSampleRates() { return sampleRates(); }
// Lists 32 alone, but makeWriter does not consult the list, and the writer also packs 8, 16 and 24
// bits.
juce::Array<int> H31RawAudioFormat::getPossibleBitDepths() { return {kRawBits}; }

// Any non-null stream is accepted without looking at its content, so a refusal means there was no
// stream, and the delete flag has nothing to act on.
juce::AudioFormatReader *H31RawAudioFormat::createReaderFor(juce::InputStream *in, bool) {
    return in ? new H31RawAudioFormatReader(in) : nullptr;
}

juce::AudioFormatWriter *H31RawAudioFormat::createWriterFor(juce::OutputStream *out, double sampleRate,
                                                            unsigned int channels, int bitsPerSample,
                                                            const juce::StringPairArray &, int) {
    // Writers made through the toolkit's interface hold integers; floating samples need makeWriter
    // itself. The release hands the writer to the caller.
    return makeWriter(out, sampleRate, channels, bitsPerSample, false).release();
}

std::unique_ptr<juce::AudioFormatWriter> H31RawAudioFormat::makeWriter(juce::OutputStream *out, double sampleRate,
                                                                       unsigned int channels, int bitsPerSample,
                                                                       bool floating) {
    // On a refusal the stream is untouched and still the caller's; a writer, once made, owns it.
    if (!out || bitsPerSample == 0) return nullptr;
    return std::make_unique<H31RawAudioFormatWriter>(out, sampleRate, channels, bitsPerSample, floating);
}

H31RawAudioFormatReader::H31RawAudioFormatReader(juce::InputStream *in) : juce::AudioFormatReader(in, kRawFormatName) {
    // The stream is not examined for its layout, so these are fixed values.
    numChannels = 1;
    sampleRate = kRawRate;
    bitsPerSample = kRawBits;
    usesFloatingPointData = false;
    // While this stays 0, every request lies past the end and readSamples gives only zeros.
    lengthInSamples = 0;
}

bool H31RawAudioFormatReader::readSamples(int *const *dest, int numDest, int offset, juce::int64 start, int n) {
    // Past the end: the whole request is cleared and what is left is read.
    if (lengthInSamples - start < n) {
        for (int c = 0; c < numDest; ++c)
            if (dest[c]) std::fill(dest[c] + offset, dest[c] + offset + n, 0);
        // With 100 samples, start 90 and n 20, n becomes 10; with start 120 it becomes 0. The
        // result is below the old n, so it fits an int.
        n = int(std::max<juce::int64>(0, lengthInSamples - start));
    }
    if (n <= 0 || numDest < 1 || !dest[0]) return true;
    int *to = dest[0] + offset;
    // Sample 0 is at byte 0, with no header skipped: sample 10 starts at byte 40.
    input->setPosition(start * kSampleBytes);
    const int bytes = input->read(to, n * kSampleBytes);
    // A short read leaves zeros, never stale samples.
    const int got = std::max(0, bytes) / kSampleBytes;
    // A partly read sample counts as unread: 10 bytes give got = 2, and to[2], half filled by the
    // read, is zeroed with the rest.
    std::fill(to + got, to + n, 0);
    // Stored samples are big-endian: bytes 00 00 01 00 become 256.
    for (int i = 0; i < got; ++i) to[i] = int(juce::ByteOrder::swapIfLittleEndian(uint32_t(to[i])));
    return true;
}

H31RawAudioFormatWriter::H31RawAudioFormatWriter(juce::OutputStream *out, double rate, unsigned int channels,
                                                 int bits, bool floating)
    : juce::AudioFormatWriter(out, kRawFormatName, rate, channels, unsigned(bits)) {
    usesFloatingPointData = floating;
}

bool H31RawAudioFormatWriter::write(const int **samples, int n) {
    const int bytesPerSample = int(bitsPerSample) / 8;
    const bool known = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    // Floating samples arrive as bit patterns in the int arrays, so only the full 32 bits preserve
    // them. A negative n must stop here, before the cast to size_t makes it huge.
    if (!known || (usesFloatingPointData && bitsPerSample != 32) || n < 0) return false;
    const size_t total = size_t(bytesPerSample) * size_t(n) * numChannels;
    // The block grows but does not shrink between calls, so total, not the block's size, gives the
    // bytes to write.
    temp_.ensureSize(total);
    auto *p = static_cast<uint8_t *>(temp_.getData());
    // The source channel list ends at its first null; a missing channel
    // writes zeros.
    int present = 0;
    while (present < int(numChannels) && samples[present]) ++present;
    // Channels are interleaved frame by frame. At 16 bits, 0x12345678 goes out as 12 34, the lower
    // half dropped without rounding.
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < int(numChannels); ++c) {
            const auto v = uint32_t(c < present ? samples[c][i] : 0);
            // The top bytes, most significant first; a float's bits whole.
            for (int b = 0; b < bytesPerSample; ++b) *p++ = uint8_t(v >> (24 - 8 * b));
        }
    }
    return output->write(temp_.getData(), total);
}

H31WindowsAudioFormat::H31WindowsAudioFormat() : juce::AudioFormat(kCompressedFormatName, compressedExtensions()) {}

juce::Array<int> H31WindowsAudioFormat::getPossibleSampleRates() { return sampleRates(); }
juce::Array<int> H31WindowsAudioFormat::getPossibleBitDepths() { return {kRawBits}; }

juce::AudioFormatReader *H31WindowsAudioFormat::createReaderFor(juce::InputStream *in, bool deleteStreamIfOpeningFails) {
    // Every stream is refused, so this format only writes. Without the flag the stream remains the
    // caller's.
    if (deleteStreamIfOpeningFails) delete in;
    return nullptr;
}

juce::AudioFormatWriter *H31WindowsAudioFormat::createWriterFor(juce::OutputStream *out, double rate,
                                                                unsigned int channels, int bits,
                                                                const juce::StringPairArray &, int) {
    if (!out || bits == 0) return nullptr;
    return new H31WindowsAudioFormatWriter(out, rate, channels, bits);
}

H31WindowsAudioFormatWriter::H31WindowsAudioFormatWriter(juce::OutputStream *out, double rate, unsigned int channels,
                                                         int bits)
    : juce::AudioFormatWriter(out, kCompressedFormatName, rate, channels, unsigned(bits)) {}

} // namespace tessel::media
