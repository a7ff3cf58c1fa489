// The sound-file object through its messages: WAVE, AIFF, FLAC and raw
// files written and read back, mono reads of stereo files, raw and float
// reads, the AIFF instrument and markers, the failures it answers, the
// write that leaves the old file in place until the new one is complete,
// and playback for an outside host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

#include "media/media_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/sndfile.h"
#include "tessel/media/soundfile.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysfile.h"
#include "tessel/files/path_files.h"

namespace {

using tessel::test::be16;
using tessel::test::be32;
using tessel::test::hexText;
using tessel::test::MediaFolder;

// The first character lands in the top byte, so "FLAC" becomes 0x464C4143. Going through uint8_t
// first keeps a negative char from filling the higher bytes with ones.
constexpr t_fourcc code(const char (&s)[5]) {
    return (t_fourcc(uint8_t(s[0])) << 24) | (t_fourcc(uint8_t(s[1])) << 16) | (t_fourcc(uint8_t(s[2])) << 8) |
           t_fourcc(uint8_t(s[3]));
}

using tessel::test::w;
using tessel::test::word;

// One jsoundfile, made by name as plug-ins make it.
class SoundFile {
public:
    // Creation can answer null for an unknown class, which is why the destructor tests the pointer
    // before it frees the object.
    SoundFile() : x_(static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")))) {}
    ~SoundFile() {
        if (x_) object_free(x_);
    }
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;
    t_object *get() const { return x_; }

    // Arguments left out go as null, which a method reads as 0. The answer comes back in a pointer
    // and word turns it into a number, so -1 can be compared directly.
    intptr_t call(const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr,
                  void *e = nullptr) {
        return word(object_method(x_, gensym(selector), a, b, c, d, e));
    }
    int16_t open(t_pathid path, const char *name, int32_t channels = -1, int32_t readAhead = 0) {
        return int16_t(call("open", w(path), const_cast<char *>(name), w(channels), w(readAhead)));
    }
    // "sr" takes a double: called directly, as a host calls it.
    intptr_t setRate(double rate) {
        // Common calling conventions pass a double in a different register from a pointer, so it
        // cannot travel through the generic message call. The method is fetched together with the
        // object it belongs to and called with its real signature.
        auto fn = reinterpret_cast<void *(*)(void *, double)>(object_method_direct_getmethod(x_, gensym("sr")));
        return word(fn(object_method_direct_getobject(x_, gensym("sr")), rate));
    }
    // The samples are interleaved and the message wants frames: 6000 floats in 2 channels are sent
    // as 3000. The channel count must not be 0, as it divides.
    intptr_t write(const std::vector<float> &samples, uint32_t channels, int32_t bits, bool floating = false) {
        return call("writefloats", const_cast<float *>(samples.data()), w(intptr_t(samples.size() / channels)),
                    w(channels), w(bits), w(floating));
    }
    std::vector<float> read(uint32_t start, uint32_t count, int32_t channels) {
        // The filler -99 lies far outside the range of audio samples, so a place that the object
        // did not write stands out in a comparison.
        std::vector<float> out(size_t(count) * size_t(channels), -99.0f);
        call("readfloats", out.data(), w(start), w(count), w(channels));
        return out;
    }

private:
    t_object *x_;
};

class SoundFileObject : public ::testing::Test {
protected:
    MediaFolder dir{"jsoundfile"};

    // Writes the samples to the named file of the folder in the format.
    void writeFile(const char *name, t_fourcc format, const std::vector<float> &samples, uint32_t channels, int32_t bits,
                   bool floating = false, double rate = 44100) {
        SoundFile s;
        s.open(dir.id(), name); // sets the target even when nothing reads it
        // The format is set after the open because opening an existing file replaces it with that
        // file's own.
        s.call("format", w(intptr_t(format)));
        s.setRate(rate);
        // A failed ASSERT in a helper returns from the helper alone. The calling test goes on and
        // then usually fails at its own open.
        ASSERT_EQ(s.write(samples, channels, bits, floating), 0) << name;
    }
};

std::vector<float> ramp(size_t frames, uint32_t channels) {
    // A sine at half of full scale, so that clamping cannot affect it. The channels are one radian
    // apart, which makes swapped channels show up as wrong values.
    std::vector<float> v(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) v[i * channels + c] = float(std::sin(0.01 * double(i) + c)) * 0.5f;
    return v;
}

} // namespace

TEST_F(SoundFileObject, ANewObjectIsFlacAndAnswersErrorsWithoutAFile) {
    SoundFile s;
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("FLAC"));
    EXPECT_EQ(s.call("getsr"), -1);
    EXPECT_EQ(s.call("getchannelcount"), -1);
    EXPECT_EQ(s.call("getlength"), -1);
    std::vector<float> dest(4, 7.0f);
    EXPECT_EQ(s.call("readfloats", dest.data(), w(0), w(4), w(1)), -1);
    // A failed read leaves the caller's buffer alone instead of clearing it, unlike a read past
    // the end of an open file.
    EXPECT_EQ(dest[0], 7.0f);
    double position = 5;
    EXPECT_EQ(s.call("getposition", &position), -1);
    EXPECT_EQ(s.call("searchmarkers", w(1)), 0);
    EXPECT_EQ(s.call("getbasepitch"), 0);
    // The rate can be set without a file, and its fraction is dropped, not rounded: 48000.7
    // answers 48000.
    EXPECT_EQ(s.setRate(48000.7), 48000);
}

TEST_F(SoundFileObject, WaveAiffAndFlacAreWrittenAndReadBack) {
    struct Case {
        const char *name;
        t_fourcc format;
        int32_t bits;
        bool floating;
        float tolerance;
    } cases[] = {{"a.wav", code("WAVE"), 16, false, 1.0f / 32768}, {"b.aif", code("AIFF"), 24, false, 1.0f / 8e6f},
                 {"c.flac", code("FLAC"), 0, false, 1.0f / 8e6f},   {"d.wav", code("WAVE"), 32, false, 0.0f},
                 {"e.aif", code("AIFF"), 32, true, 0.0f},           {"f.aif", code("AIFF"), 32, false, 4e-9f}};
    const std::vector<float> samples = ramp(3000, 2);
    for (const Case &c : cases) {
        writeFile(c.name, c.format, samples, 2, c.bits, c.floating, 48000);
        SoundFile s;
        ASSERT_EQ(s.open(dir.id(), c.name), 0) << c.name;
        EXPECT_EQ(t_fourcc(s.call("getformat")), c.format) << c.name;
        EXPECT_EQ(s.call("getchannelcount"), 2) << c.name;
        EXPECT_EQ(s.call("getlength"), 3000) << c.name;
        EXPECT_EQ(s.call("getsr"), 48000) << c.name;
        const std::vector<float> back = s.read(0, 3000, 2);
        // The tolerance follows the stored format: one step of 1/32768 for 16 bits, about one step
        // of 2^-23 for 24 bits, and 0 where the values must come back exactly. FLAC with 0 bits
        // has to meet the 24-bit limit.
        for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(back[i], samples[i], c.tolerance) << c.name << " " << i;
    }
}

TEST_F(SoundFileObject, MonoReadsAverageTheChannelsAndWideReadsRepeatTheFirst) {
    std::vector<float> stereo;
    // Both channels are pushed in one statement by the comma operator. Their average is (0.25 -
    // 0.75) / 2 = -0.25, which neither channel holds, so a read that picked one of them would
    // fail.
    for (int i = 0; i < 100; ++i) stereo.push_back(0.25f), stereo.push_back(-0.75f);
    writeFile("stereo.wav", code("WAVE"), stereo, 2, 24);
    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "stereo.wav"), 0);
    for (float v : s.read(10, 50, 1)) ASSERT_NEAR(v, -0.25f, 1e-6f);
    writeFile("mono.wav", code("WAVE"), std::vector<float>(100, 0.5f), 1, 16);
    // The same object opens a second file without a close in between, and the read that follows
    // must come from the new one.
    ASSERT_EQ(s.open(dir.id(), "mono.wav"), 0);
    const std::vector<float> both = s.read(0, 20, 2);
    for (size_t i = 0; i < both.size(); ++i) ASSERT_NEAR(both[i], 0.5f, 1.0f / 32768) << i;
}

TEST_F(SoundFileObject, FloatsBeyondFullScaleAreClampedAndZeroSamplesTouchNothing) {
    // The NaN has no place on the integer scale and must be stored as silence. 1.0 itself is one
    // step above the largest 16-bit value, 32767/32768, which is why the read below allows for one
    // step.
    writeFile("loud.wav", code("WAVE"), {2.0f, -3.0f, 0.5f, NAN}, 1, 16);
    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "loud.wav"), 0);
    const std::vector<float> back = s.read(0, 4, 1);
    EXPECT_NEAR(back[0], 1.0f, 1.0f / 32768);
    EXPECT_NEAR(back[1], -1.0f, 1.0f / 32768);
    EXPECT_NEAR(back[2], 0.5f, 1.0f / 32768);
    EXPECT_EQ(back[3], 0.0f);
    const std::string before = dir.read("loud.wav");
    // An empty vector gives a count of 0 frames. The write must be refused before the file is
    // replaced, which the comparison of its bytes confirms.
    EXPECT_EQ(s.write({}, 1, 16), -1);
    EXPECT_EQ(dir.read("loud.wav"), before);
}

TEST_F(SoundFileObject, AFailedWriteLeavesTheOldFileAsItWas) {
    writeFile("keep.flac", code("FLAC"), ramp(100, 1), 1, 16);
    const std::string before = dir.read("keep.flac");
    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "keep.flac"), 0);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(s.write(ramp(50, 1), 1, 8), -1); // FLAC has no 8-bit writer
    EXPECT_TRUE(console.contains("jsoundfile_writefloats: bogus format specified"));
    EXPECT_EQ(dir.read("keep.flac"), before);
    // Counts the folder's entries: the kept file is one, and a temporary file left by the failed
    // write would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.folder().path()), {}), 1)
        << "no temporary file is left beside it";
}

TEST_F(SoundFileObject, RawFilesReadAsBigEndianWordsAndWriteHeaderless) {
    std::string raw;
    // The largest word, 999 * 4096 = 4091904, is below 2^24, so a float holds each of them exactly
    // and the scaled values can be compared for equality.
    for (uint32_t i = 0; i < 1000; ++i) raw += be32(i * 4096u);
    dir.write("noise.raw", raw);
    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "noise.raw"), 0);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("DATA"));
    // 4000 bytes at 4 bytes a word are 1000 mono samples. Channel count and rate are defaults,
    // because raw data has no header to say them.
    EXPECT_EQ(s.call("getlength"), 1000);
    EXPECT_EQ(s.call("getchannelcount"), 1);
    EXPECT_EQ(s.call("getsr"), 44100);
    const std::vector<float> tail = s.read(990, 10, 1);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(tail[i], float((990 + i) * 4096u) * 0x1p-31f);
    // Past the end: the request is cleared, the rest read.
    const std::vector<float> past = s.read(998, 4, 1);
    // Samples 998 and 999 exist, while the last two places lie past the end. They held the filler
    // -99, so the zeros show that the object cleared them.
    EXPECT_EQ(past[1], float(999 * 4096u) * 0x1p-31f);
    EXPECT_EQ(past[2], 0.0f);
    EXPECT_EQ(past[3], 0.0f);

    // With forcefloat, the words are floats.
    std::string floats;
    for (float v : {0.25f, -1.5f}) {
        uint32_t bits;
        // Copies the float's bit pattern into an integer, so be32 can lay it out in the file's
        // byte order.
        std::memcpy(&bits, &v, 4);
        floats += be32(bits);
    }
    dir.write("floats.data", floats);
    object_attr_setlong(s.get(), gensym("forcefloat"), 1);
    ASSERT_EQ(s.open(dir.id(), "floats.data"), 0);
    // -1.5 comes back unchanged: float words are neither scaled nor clamped when read.
    EXPECT_EQ(s.read(0, 2, 1), (std::vector<float>{0.25f, -1.5f}));

    // Written headerless: the top bytes of each sample, frame by frame.
    SoundFile out;
    // The file does not exist yet, so the result is left unchecked. The call is there to name the
    // target.
    out.open(dir.id(), "out.raw");
    out.call("format", w(intptr_t(code("DATA"))));
    // 0.5 scales to 0x3FFFFFFF, and its top two bytes are 3F FF; the lower bytes are cut off,
    // since rounding would give 40 00. The later writes to the same name replace the file, as
    // their shorter or different contents show.
    ASSERT_EQ(out.write({0.5f, -1.0f}, 2, 16), 0);
    EXPECT_EQ(hexText(dir.read("out.raw")), "3F FF 80 00");
    ASSERT_EQ(out.write({0.5f}, 1, 24), 0);
    EXPECT_EQ(hexText(dir.read("out.raw")), "3F FF FF");
    ASSERT_EQ(out.write({0.25f}, 1, 32, true), 0);
    EXPECT_EQ(hexText(dir.read("out.raw")), "3E 80 00 00");
}

TEST_F(SoundFileObject, AFileOutsideAFolderIsReadFromMemoryAndAnyBytesReadAsRaw) {
    // No header matches these bytes and the suffix names no audio format, so the object falls back
    // to raw words: 4000 / 4 = 1000 samples.
    dir.write("mystery.bin", std::string(4000, '\x01'));
    SoundFile s;
    // With a path id of 0 the name is a full path, which names no folder file. Reading works, but
    // the write further down has no target and answers -1.
    ASSERT_EQ(s.open(0, dir.file("mystery.bin").c_str()), 0);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("DATA"));
    EXPECT_EQ(s.call("getlength"), 1000);
    writeFile("real.wav", code("WAVE"), ramp(64, 1), 1, 16);
    ASSERT_EQ(s.open(0, dir.file("real.wav").c_str()), 0);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("WAVE"));
    EXPECT_EQ(s.call("getlength"), 64);
    // Nothing to write: no folder file was named.
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(s.write({0.1f}, 1, 16), -1);
    EXPECT_TRUE(console.mentions("could not create output stream"));
    EXPECT_NE(s.open(0, dir.file("absent.wav").c_str()), 0);
}

TEST_F(SoundFileObject, CompressedFilesHaveNoReaderHere) {
    dir.write("song.mp3", std::string(2000, '\x55'));
    SoundFile s;
    // The raw fallback that took "mystery.bin" does not apply to this name: the open fails, and
    // the object is left without a reader.
    EXPECT_EQ(s.open(dir.id(), "song.mp3"), -1);
    EXPECT_EQ(s.call("getsr"), -1);
}

TEST_F(SoundFileObject, AnAiffInstrumentAndItsMarkersAreAnsweredUntilTheNextFile) {
    // An AIFF written by the header writer, with INST and MARK chunks.
    const std::string marks = be16(2) + be16(1) + be32(100) + std::string("\x05start", 6) + be16(2) + be32(400) +
                              std::string("\x03" "end", 4);
    std::string inst = std::string("\x3C\xFE\x10\x70\x05\x7F", 6) + be16(uint16_t(-3)) + be16(1) + be16(1) + be16(2) +
                       be16(2) + be16(1) + be16(2);
    t_sysfile *f = nullptr;
    ASSERT_EQ(path_createsysfile("loop.aif", dir.id(), code("AIFF"), &f), 0);
    std::string body;
    {
        // 64 bytes are enough for the plain AIFF header, which is 12 for FORM, 26 for COMM and 16
        // for SSND with its prefix, 54 in all.
        char header[64];
        t_sysfile *m = nullptr;
        sysfile_openptrsize(header, sizeof(header), SYSFILE_WRITABLE, &m);
        sndfile_writeheader(m, code("AIFF"), 1000, 1, 2, 44100, code("NONE"));
        sysfile_close(m);
        body.assign(header, 54);
    }
    // FORM, COMM, then MARK and INST before the SSND.
    const std::string extra = "MARK" + be32(uint32_t(marks.size())) + marks + "INST" + be32(20) + inst;
    // Offset 38 is the end of COMM (12 + 26), so the new chunks fall between whole chunks. The
    // SSND size stays right because its samples still follow it directly.
    std::string file = body.substr(0, 38) + extra + body.substr(38) + std::string(1000, '\0');
    // The writer's FORM size knew nothing of the inserted 60 bytes. The file is now 54 + 60 + 1000
    // = 1114 bytes, so the field becomes 1106, without the tag and the size itself.
    const uint32_t formSize = uint32_t(file.size() - 8);
    file.replace(4, 4, be32(formSize));
    uint64_t n = file.size();
    sysfile_write(f, &n, file.data());
    sysfile_close(f);

    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "loop.aif"), 0);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("AIFF"));
    EXPECT_EQ(s.call("getbasepitch"), 0x3C);
    // The detune byte is answered unsigned, 254 rather than -2, while the gain below keeps its
    // sign.
    EXPECT_EQ(s.call("getdetune"), 0xFE);
    EXPECT_EQ(s.call("getlowpitch"), 0x10);
    EXPECT_EQ(s.call("gethighpitch"), 0x70);
    EXPECT_EQ(s.call("getlowvelocity"), 5);
    EXPECT_EQ(s.call("gethighvelocity"), 0x7F);
    EXPECT_EQ(s.call("getgain"), -3);
    EXPECT_EQ(s.call("getsustainloopmode"), 1);
    EXPECT_EQ(s.call("getsustainloopstart"), 1);
    EXPECT_EQ(s.call("getsustainloopend"), 2);
    EXPECT_EQ(s.call("getreleaseloopmode"), 2);
    EXPECT_EQ(s.call("getreleaseloopstart"), 1);
    EXPECT_EQ(s.call("getreleaseloopend"), 2);
    // The loop fields answer marker ids, which searchmarkers turns into sample positions: id 2
    // gives 400. An id that is not in the file gives 0, as does a file without markers.
    EXPECT_EQ(s.call("searchmarkers", w(s.call("getsustainloopend"))), 400);
    EXPECT_EQ(s.call("searchmarkers", w(1)), 100);
    EXPECT_EQ(s.call("searchmarkers", w(9)), 0);
    writeFile("plain.wav", code("WAVE"), ramp(10, 1), 1, 16);
    // Opening a file without INST and MARK chunks must drop what the previous one left, or its
    // values would be taken for this file's.
    ASSERT_EQ(s.open(dir.id(), "plain.wav"), 0);
    EXPECT_EQ(s.call("getbasepitch"), 0);
    EXPECT_EQ(s.call("getgain"), 0);
    EXPECT_EQ(s.call("searchmarkers", w(1)), 0);
}

namespace {

// The counter's address also serves as the callback's context, so the callback can check that it
// gets back the pointer it was registered with.
int endCalls = 0;
void onEnd(void *context) {
    ++endCalls;
    EXPECT_EQ(context, &endCalls);
}

// Renders blocks until the transport has played the file or a limit is
// reached; the outputs' largest magnitude.
double playBlocks(SoundFile &s, int channels, int length, int blocks) {
    std::vector<std::vector<double>> out(size_t(channels), std::vector<double>(size_t(length), 0.0));
    // The object takes one pointer per channel. They stay valid because the vectors are not
    // resized after this loop.
    std::vector<double *> outputs;
    for (auto &o : out) outputs.push_back(o.data());
    double loudest = 0;
    for (int b = 0; b < blocks; ++b) {
        s.call("playsamples", w(channels), w(length), outputs.data());
        for (auto &o : out)
            for (double v : o) loudest = std::max(loudest, std::fabs(v));
        // 48 samples last about a millisecond at 44100 Hz, but the loop renders them much faster.
        // The short sleep gives threads that read ahead time to run.
        if (b % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return loudest;
}

} // namespace

TEST_F(SoundFileObject, PlaybackRendersTheFileAndCallsTheEndOnceAStartHasEnded) {
    writeFile("beep.wav", code("WAVE"), std::vector<float>(2000, 0.5f), 1, 16);
    SoundFile s;
    // Blocks of 48 against a read-ahead of 100: the render position wraps
    // before a block would pass the buffer.
    ASSERT_EQ(s.open(dir.id(), "beep.wav", 2, 100), 0);
    double rate = 44100;
    // The rate goes by address, so the variable has to live until the call returns; a double could
    // not pass through the generic call as a value.
    s.call("preparetoplay", w(48), &rate);
    endCalls = 0;
    s.call("setcallback", &endCalls, reinterpret_cast<void *>(onEnd));
    EXPECT_EQ(playBlocks(s, 2, 48, 4), 0.0) << "silent before a start";
    s.call("start");
    double loudest = 0;
    // 2000 samples need at least 42 blocks of 48, five rounds of this loop. The limit of 400
    // rounds turns an end that never comes into a failed expectation instead of a hang.
    for (int tries = 0; tries < 400 && endCalls == 0; ++tries) loudest = std::max(loudest, playBlocks(s, 2, 48, 10));
    EXPECT_EQ(endCalls, 1);
    EXPECT_GT(loudest, 0.4);
    playBlocks(s, 2, 48, 20);
    EXPECT_EQ(endCalls, 1) << "once per start";
    double position = -1;
    // The answer is a status, 0 here and -1 without a file; the position itself goes to the
    // variable.
    EXPECT_EQ(s.call("getposition", &position), 0);
    // A block longer than the read-ahead renders in pieces; extra outputs
    // are silent.
    std::vector<std::vector<double>> out(3, std::vector<double>(250, 9.0));
    // The buffers start at 9.0, so the third channel, which the two-channel playback does not
    // supply, is silent only if the object cleared it. 250 samples also exceed the read-ahead of
    // 100.
    double *outputs[] = {out[0].data(), out[1].data(), out[2].data()};
    s.call("playsamples", w(3), w(250), outputs);
    for (double v : out[2]) ASSERT_EQ(v, 0.0);
    s.call("close");
    std::vector<double> silent(16, 9.0);
    double *one[] = {silent.data()};
    // After the close there is nothing to play, yet the host's buffer still has to be cleared
    // rather than left with old contents.
    s.call("playsamples", w(1), w(16), one);
    for (double v : silent) ASSERT_EQ(v, 0.0);
}

TEST_F(SoundFileObject, OggVorbisFilesReadAsFloatsWithAnUnknownFormatCode) {
    // Written by the toolkit's Ogg Vorbis writer (the system's libvorbis).
    {
        juce::OggVorbisAudioFormat ogg;
        // The writer takes ownership of the stream once it is created. Both go away at the end of
        // this block, which completes the file before the object opens it.
        auto *out = new juce::FileOutputStream(juce::File(dir.file("tone.ogg")));
        std::unique_ptr<juce::AudioFormatWriter> writer(ogg.createWriterFor(out, 44100, 1, 16, {}, 5));
        ASSERT_NE(writer, nullptr);
        juce::AudioBuffer<float> tone(1, 44100);
        for (int i = 0; i < 44100; ++i) tone.setSample(0, i, 0.5f * std::sin(0.05f * float(i)));
        writer->writeFromAudioSampleBuffer(tone, 0, 44100);
    }
    SoundFile s;
    ASSERT_EQ(s.open(dir.id(), "tone.ogg"), 0);
    EXPECT_EQ(t_fourcc(s.call("getformat")), code("????"));
    EXPECT_EQ(s.call("getchannelcount"), 1);
    // The length may differ from the 44100 samples written, since the codec works in blocks; the
    // test allows 2048 samples either way.
    EXPECT_NEAR(double(s.call("getlength")), 44100.0, 2048.0);
    float loudest = 0;
    // At 0.05 radians a sample one cycle takes about 126 samples, so 4000 samples cover some 31
    // peaks. The coding is lossy, hence the wide tolerance around 0.5.
    for (float v : s.read(1000, 4000, 1)) loudest = std::max(loudest, std::fabs(v));
    EXPECT_NEAR(loudest, 0.5f, 0.05f);
}
