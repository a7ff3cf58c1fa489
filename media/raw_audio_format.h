// The runtime's own audio formats for the toolkit's format framework: the
// headerless big-endian PCM format of ".raw" and ".data" files, and the
// format of compressed audio, whose decoder this system does not have (it
// is registered by name and extensions and opens nothing).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tessel::media {

inline constexpr const char *kRawFormatName = "H31 Raw file";
inline constexpr const char *kCompressedFormatName = "H31 Windows Audio file";

// A raw file reads as one channel of big-endian 32-bit values at 44,100 Hz;
// written samples are the top bytes of the toolkit's left-justified 32-bit
// samples, or big-endian floats.
class H31RawAudioFormat : public juce::AudioFormat {
public:
    H31RawAudioFormat();
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return false; }
    // Accepts any stream: its length is 0 until the owner sets it.
    juce::AudioFormatReader *createReaderFor(juce::InputStream *in, bool deleteStreamIfOpeningFails) override;
    // Integer data; none for 0 bits.
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *out, double sampleRate, unsigned int channels,
                                             int bitsPerSample, const juce::StringPairArray &metadata,
                                             int quality) override;
    // The same with floating-point data (32-bit big-endian floats) when
    // floating is set.
    static std::unique_ptr<juce::AudioFormatWriter> makeWriter(juce::OutputStream *out, double sampleRate,
                                                               unsigned int channels, int bitsPerSample, bool floating);
};

class H31RawAudioFormatReader : public juce::AudioFormatReader {
public:
    explicit H31RawAudioFormatReader(juce::InputStream *in);
    bool readSamples(int *const *destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;
};

class H31RawAudioFormatWriter : public juce::AudioFormatWriter {
public:
    H31RawAudioFormatWriter(juce::OutputStream *out, double sampleRate, unsigned int channels, int bitsPerSample,
                            bool floating);
    // False, writing nothing, for depths other than 8, 16, 24 and 32 bits
    // (32 for floats).
    bool write(const int **samples, int numSamples) override;

private:
    juce::MemoryBlock temp_;
};

// The compressed-audio format: its name and extensions only.
class H31WindowsAudioFormat : public juce::AudioFormat {
public:
    H31WindowsAudioFormat();
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return false; }
    // None: there is no decoder here.
    juce::AudioFormatReader *createReaderFor(juce::InputStream *in, bool deleteStreamIfOpeningFails) override;
    // A writer whose every write fails; none for 0 bits.
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *out, double sampleRate, unsigned int channels,
                                             int bitsPerSample, const juce::StringPairArray &metadata,
                                             int quality) override;
};

class H31WindowsAudioFormatWriter : public juce::AudioFormatWriter {
public:
    H31WindowsAudioFormatWriter(juce::OutputStream *out, double sampleRate, unsigned int channels, int bitsPerSample);
    bool write(const int **, int) override { return false; }
};

} // namespace tessel::media
