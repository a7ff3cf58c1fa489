// The sound-file object: opening a file of a folder by its path, or one of a
// container or the default path through the path layer read whole into
// memory, with the first format that reads it; its format code, AIFF
// instrument and markers (from the runtime's own header reader), the reads
// of its samples as floats, and closing. Main thread, or the caller's.
#include "media/direct_words.h"
#include "media/jsoundfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/fourcc.h"
#include "kernel/toolkit_text.h"
#include "media/raw_audio_format.h"
#include "media/sndfile_internal.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/soundfile.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

using kernel::fourcc;

// Set once the class is registered; jsoundfileNew allocates from it.
t_class *soundfileClass = nullptr;

// The result of an open that fails without an error code from the path layer.
constexpr int16_t kNoReader = -1;
// In bytes, without the closing zero: a full path of 512 bytes is refused.
constexpr int kLongestPath = 511;
constexpr int kRawSampleBytes = 4;
// 2^-31, which brings a full-scale 32-bit integer to 1.
constexpr float kIntegerScale = 0x1p-31f;

// INST block offsets (native order but for the release loop, which stays as
// stored, most significant byte first).
constexpr size_t kInstNotes = 8, kInstGain = 14, kInstSustain = 16, kInstRelease = 22, kInstLeast = 28;
// MARK block offsets.
constexpr size_t kMarkCount = 8, kMarkFirst = 10, kMarkerHead = 6;


// Copies the bytes out instead of casting the pointer, since a field in a block need not be
// aligned for its type.
template <class T> T nativeAt(const char *p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

struct FormatName {
    const char *name;
    t_fourcc code;
};
// The names are compared with what a reader reports as its format name, so they must match that
// text exactly.
constexpr FormatName kFormatCodes[] = {
    {"FLAC file", fourcc("FLAC")}, {"WAV file", fourcc("WAVE")}, {"AIFF file", fourcc("AIFF")}, {kRawFormatName, fourcc("DATA")}};

t_fourcc formatCodeOf(const juce::String &name) {
    for (const FormatName &f : kFormatCodes)
        if (name == f.name) return f.code;
    return fourcc("????");
}

// Resets the numbers only. The marker and instrument blocks are memory, which jsoundfile_close
// frees.
void clearInstrument(t_jsoundfile *x) {
    x->sustainmode = x->sustainstart = x->sustainend = 0;
    x->releasemode = x->releasestart = x->releaseend = 0;
    x->basepitch = x->detune = x->lowpitch = x->highpitch = x->lowvelocity = x->highvelocity = 0;
    x->gain = 0;
}

// The AIFF instrument and markers, from the runtime's own header reader
// over the same bytes the toolkit read.
void takeAiffBlocks(t_jsoundfile *x, t_pathid path, const char *name) {
    t_sndfile_info info;
    // Zeroed so that a header read that finds nothing leaves both block pointers null.
    std::memset(&info, 0, sizeof(info));
    // A file held in memory is read again through a file handle over the same bytes; a file in a
    // folder is read by its path and name.
    if (x->filedata) {
        t_sysfile *f = nullptr;
        if (sysfile_openptrsize(x->filedata, sysmem_ptrsize(x->filedata), 0, &f) != 0) return;
        sndfile_readinfo(f, SNDFILE_TYPE_AIFF, name, &info);
        sysfile_close(f);
    } else {
        sndfile_info(name, path, SNDFILE_TYPE_AIFF, &info);
    }
    // The object takes over both blocks and jsoundfile_close frees them. open has closed the
    // previous file by now, so no older block is overwritten.
    x->markers = info.markers;
    x->instrument = info.instrument;
    const char *b = info.instrument;
    // The last field read is the release loop's end, at 22 + 4 with two bytes, so 28 bytes are the
    // least that can be read. With a shorter block the fields keep the zeros from clearInstrument.
    if (!b || sysmem_ptrsize(const_cast<char *>(b)) < kInstLeast) return;
    // Going through unsigned char keeps bytes above 127 positive: 0xC8 gives 200, not -56.
    auto unsignedByte = [&](size_t at) { return int32_t(static_cast<unsigned char>(b[at])); };
    x->basepitch = unsignedByte(kInstNotes);
    x->detune = unsignedByte(kInstNotes + 1);
    x->lowpitch = unsignedByte(kInstNotes + 2);
    x->highpitch = unsignedByte(kInstNotes + 3);
    x->lowvelocity = unsignedByte(kInstNotes + 4);
    x->highvelocity = unsignedByte(kInstNotes + 5);
    x->gain = nativeAt<int16_t>(b + kInstGain);
    x->sustainmode = nativeAt<int16_t>(b + kInstSustain);
    x->sustainstart = nativeAt<int16_t>(b + kInstSustain + 2);
    x->sustainend = nativeAt<int16_t>(b + kInstSustain + 4);
    const auto *r = reinterpret_cast<const uint8_t *>(b + kInstRelease);
    // The cast to int16_t restores the sign after the bytes are joined: FF FF gives -1, not 65535.
    x->releasemode = int16_t(be16(r));
    x->releasestart = int16_t(be16(r + 2));
    x->releaseend = int16_t(be16(r + 4));
}

void *jsoundfileNew() {
    auto *x = static_cast<t_jsoundfile *>(object_alloc(soundfileClass));
    // The code until open finds a file's own or "format" sets another.
    if (x) x->format = fourcc("FLAC");
    return x;
}

void jsoundfileFree(t_jsoundfile *x) { jsoundfile_close(x); }

// Closes whatever was open, gets a reader by one of two routes, then fills in the format code and
// instrument. Returns 0, the path layer's error, or -1. The old file is gone even when the new one
// can't be opened, and a null name therefore just closes.
void *jsoundfileOpen(t_jsoundfile *x, void *pathWord, const char *name, void *channels, void *readAhead) {
    const auto path = t_pathid(wordValue(pathWord));
    // Cleared first and set again only at the very end, so each early return leaves the object
    // marked as not open.
    x->isopen = 0;
    if (x->transport) x->transport->stop();
    juce::AudioFormatManager manager;
    jsoundfile_registerformats(manager);
    jsoundfile_close(x);
    if (!name) return wordResult(kNoReader);
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 size = 0;
    // A negative id is looked up as a folder, and the toolkit then reads the file from disk as
    // needed. Zero and positive ids go through the path layer, which loads the whole file into
    // filedata.
    if (path < 0) {
        const t_pathentry *entry = path_indexlookup(path);
        char full[MAX_PATH_CHARS] = "";
        if (!entry || pathentry_topathname(entry, name, full, 0) != 0 || std::strlen(full) > size_t(kLongestPath))
            return wordResult(kNoReader);
        // Kept in the object even when no reader is found; the next close deletes it.
        x->file = new juce::File(kernel::toolkitText(full));
        reader.reset(manager.createReaderFor(*x->file));
        size = x->file->getSize();
    } else {
        t_sysfile *f = nullptr;
        const int16_t err = path_opensysfile(name, path, &f, PATH_READ_PERM);
        // The path layer's own error is passed on when there is one, and -1 stands in for a call
        // that succeeds without giving a file.
        if (err != 0 || !f) return wordResult(err != 0 ? err : kNoReader);
        const t_max_err read = sysfile_readtoptr(f, &x->filedata);
        sysfile_close(f);
        if (read != 0 || !x->filedata) return wordResult(kNoReader);
        size = juce::int64(sysmem_ptrsize(x->filedata));
        // Every format tries the stream; the manager takes it back to its
        // start between tries, and deletes it when none reads it.
        x->memstream = new juce::MemoryInputStream(x->filedata, size_t(size), false);
        // Ownership of the stream moves to the manager and then to the reader, so x->memstream is
        // only a borrowed pointer. The stream doesn't copy filedata, which must therefore outlive
        // the reader.
        reader.reset(manager.createReaderFor(std::unique_ptr<juce::InputStream>(x->memstream)));
        if (!reader) x->memstream = nullptr;
    }
    if (!reader) return wordResult(kNoReader);
    // From here the object owns the reader, and jsoundfile_close deletes it.
    x->reader = reader.release();
    // A read-ahead of 0 opens the file for reading samples only, with no playback set up.
    if (wordValue(readAhead) != 0) jsoundfile_setupplayback(x, int32_t(wordValue(channels)), int32_t(wordValue(readAhead)));
    x->format = formatCodeOf(x->reader->getFormatName());
    // For raw data the length comes from the byte size, at four bytes per sample: 400 bytes give
    // 100.
    if (x->format == fourcc("DATA")) x->reader->lengthInSamples = size / kRawSampleBytes;
    // Cleared for each file, so that one which is not AIFF doesn't show the instrument of the file
    // before it.
    clearInstrument(x);
    if (x->format == fourcc("AIFF")) takeAiffBlocks(x, path, name);
    x->isopen = 1;
    return wordResult(0);
}

void *jsoundfileClose(t_jsoundfile *x) {
    jsoundfile_close(x);
    return nullptr;
}

// A 32-bit sample as a float: its own bits for float data, else the
// integer with full scale at 2^31.
inline float sampleValue(bool floats, int v) {
    // For float data the int holds the bits of a float, so they are copied, not converted:
    // 0x3F800000 gives 1.0.
    if (floats) {
        float f;
        std::memcpy(&f, &v, sizeof(f));
        return f;
    }
    // 0x40000000 gives 0.5 and the lowest integer gives -1.0. The highest integer rounds up to
    // 2^31 as a float and gives exactly 1.0.
    return float(v) * kIntegerScale;
}

// The channels' samples as floats, interleaved; stereo, the common case,
// in one pass the compiler vectorises.
template <bool Floats> void interleave(int *const *channels, int c, uint32_t n, float *to) {
    // Frame i of channel k goes to i * c + k. In stereo the order is l[0], r[0], l[1], r[1].
    // Indices are widened to size_t before multiplying so that they don't wrap at 32 bits.
    if (c == 2) {
        const int *l = channels[0], *r = channels[1];
        for (uint32_t i = 0; i < n; ++i) {
            to[2 * size_t(i)] = sampleValue(Floats, l[i]);
            to[2 * size_t(i) + 1] = sampleValue(Floats, r[i]);
        }
        return;
    }
    // Other channel counts go one channel at a time: with three channels, channel 1 fills places
    // 1, 4, 7 and so on.
    for (int k = 0; k < c; ++k) {
        const int *from = channels[k];
        for (uint32_t i = 0; i < n; ++i) to[size_t(i) * size_t(c) + size_t(k)] = sampleValue(Floats, from[i]);
    }
}

// Samples are read and converted a piece at a time: the pieces stay in the
// cache, and a whole file needs no buffers of its own size.
constexpr uint32_t kReadPiece = 4096;

// Reads count frames from a start frame into dest, which must have room for count times the
// requested channels. Returns 0, or -1 without a reader or destination, on a failed buffer
// allocation or on a failed read.
void *jsoundfileReadFloats(t_jsoundfile *x, float *dest, void *startWord, void *countWord, void *channelsWord) {
    if (!x->reader || !dest) return wordResult(-1);
    const auto start = uint32_t(wordValue(startWord));
    const auto count = uint32_t(wordValue(countWord));
    const auto c = int32_t(wordValue(channelsWord));
    const int n = int(x->reader->numChannels);
    // Nothing asked for counts as success, and dest is left untouched.
    if (c <= 0 || count == 0) return wordResult(0);
    // One channel from a file of several gives the mean of all its channels, not the first one.
    // That needs a buffer for each channel of the file, while other requests need only as many as
    // were asked for.
    const bool average = n > 1 && c == 1;
    const int channels = average ? n : c;
    const uint32_t piece = std::min(count, kReadPiece);
    std::vector<std::unique_ptr<int[]>> buffers;
    std::vector<int *> pointers;
    for (int k = 0; k < channels; ++k) {
        // The nothrow form turns a failed buffer allocation into the -1 below instead of an
        // exception passing through the message call.
        buffers.emplace_back(new (std::nothrow) int[piece]);
        if (!buffers.back()) {
            cpost("jsoundfile fail\n");
            return wordResult(-1);
        }
        pointers.push_back(buffers.back().get());
    }
    // forcefloat makes the 32-bit words count as float bits even when the reader reports integers.
    const bool floats = x->reader->usesFloatingPointData || x->forcefloat;
    for (uint32_t done = 0; done < count;) {
        // The last piece is whatever remains: 10000 frames are read as 4096, 4096 and 1808.
        const uint32_t n32 = std::min(piece, count - done);
        // A failed read leaves what the earlier pieces wrote.
        if (!x->reader->read(pointers.data(), channels, juce::int64(start) + done, int(n32), true)) {
            cpost("jsoundfile fail\n");
            return wordResult(-1);
        }
        if (average) {
            for (uint32_t i = 0; i < n32; ++i) {
                // Summed in double and divided by the file's channel count: 0.5 and -0.25 give
                // 0.125.
                double sum = 0.0;
                for (int k = 0; k < n; ++k) sum += double(sampleValue(floats, pointers[size_t(k)][i]));
                dest[done + i] = float(sum / double(n));
            }
        } else if (floats) {
            // Frames already written are skipped in floats, not frames: after one stereo piece the
            // next starts at 4096 * 2 = 8192.
            interleave<true>(pointers.data(), c, n32, dest + size_t(done) * size_t(c));
        } else {
            interleave<false>(pointers.data(), c, n32, dest + size_t(done) * size_t(c));
        }
        done += n32;
    }
    return wordResult(0);
}

// Stores a rate in the object, cut to a whole number, and returns it. It doesn't affect the open
// reader, whose own rate is what "getsr" returns.
void *jsoundfileSr(t_jsoundfile *x, double rate) {
    x->samplerate = int32_t(rate);
    return wordResult(x->samplerate);
}

void *jsoundfileGetSr(t_jsoundfile *x) { return wordResult(x->reader ? intptr_t(int32_t(x->reader->sampleRate)) : -1); }

void *jsoundfileFormat(t_jsoundfile *x, void *code) {
    // The code travels in the argument word itself, not through a pointer. A later successful open
    // replaces it.
    x->format = t_fourcc(uintptr_t(code));
    return wordResult(intptr_t(x->format));
}

void *jsoundfileGetFormat(t_jsoundfile *x) { return wordResult(intptr_t(x->format)); }

void *jsoundfileGetChannelCount(t_jsoundfile *x) { return wordResult(x->reader ? intptr_t(x->reader->numChannels) : -1); }

// The length passes as an unsigned 32-bit number, so that 3000000000 doesn't turn negative; -1
// means no reader.
void *jsoundfileGetLength(t_jsoundfile *x) {
    return wordResult(x->reader ? intptr_t(uint32_t(x->reader->lengthInSamples)) : -1);
}

// Returns the position of the marker with that id. 0 stands for no markers and for an unknown id,
// so a marker at position 0 can't be told from a missing one.
void *jsoundfileSearchMarkers(t_jsoundfile *x, void *idWord) {
    const char *b = x->markers;
    if (!b) return wordResult(0);
    const size_t size = sysmem_ptrsize(const_cast<char *>(b));
    const auto id = uint16_t(wordValue(idWord));
    const uint16_t count = nativeAt<uint16_t>(b + kMarkCount);
    size_t at = kMarkFirst;
    // The loop goes on only while a marker's head and the length byte of its name lie inside the
    // block, so a count larger than the data ends the search early.
    for (uint16_t i = 0; i < count && at + kMarkerHead + 1 <= size; ++i) {
        if (nativeAt<uint16_t>(b + at) == id) return wordResult(intptr_t(nativeAt<uint32_t>(b + at + 2)));
        const size_t nameBytes = 1 + static_cast<unsigned char>(b[at + kMarkerHead]);
        // The name is a length byte and its characters, padded to an even size. "Loop" takes 5
        // bytes and one of padding, so the next marker begins 6 + 6 = 12 bytes on.
        at += kMarkerHead + nameBytes + (nameBytes & 1);
    }
    return wordResult(0);
}

// The instrument getters: one function per field, the field by offset.
template <int32_t t_jsoundfile::*Field> void *instrumentField(t_jsoundfile *x) { return wordResult(intptr_t(x->*Field)); }

} // namespace

// The manager owns the formats and tries them in this order, so an earlier one wins when two could
// read the same file. The flag marks WAV as the default format.
void jsoundfile_registerformats(juce::AudioFormatManager &manager) {
    manager.registerFormat(new juce::WavAudioFormat(), true);
    manager.registerFormat(new juce::AiffAudioFormat(), false);
    manager.registerFormat(new juce::FlacAudioFormat(), false);
    manager.registerFormat(new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat(new H31RawAudioFormat(), false);
    manager.registerFormat(new H31WindowsAudioFormat(), false);
}

// The order matters: playback ends before the reader is deleted, and the reader goes before
// filedata, which its stream reads in place. Each pointer is nulled afterwards, so open, "close"
// and the free method can all call this, in any number.
void jsoundfile_close(t_jsoundfile *x) {
    jsoundfile_closeplayback(x);
    delete x->reader; // and its input stream, memstream among them
    x->reader = nullptr;
    x->memstream = nullptr;
    delete x->file;
    x->file = nullptr;
    if (x->filedata) sysmem_freeptr(x->filedata);
    x->filedata = nullptr;
    if (x->markers) sysmem_freeptr(x->markers);
    x->markers = nullptr;
    if (x->instrument) sysmem_freeptr(x->instrument);
    x->instrument = nullptr;
}

} // namespace tessel::media

using namespace tessel::media;

// Repeated calls return at once. The class pointer is stored last, so a failed class_new can be
// tried again.
void jsoundfile_initclass(void) {
    if (soundfileClass) return;
    t_class *c = class_new("jsoundfile", reinterpret_cast<method>(jsoundfileNew), reinterpret_cast<method>(jsoundfileFree),
                           int32_t(sizeof(t_jsoundfile)), nullptr, 0);
    if (!c) return;
    // The functions are called with raw words, which is why most of them take void pointers and
    // unpack them with wordValue. "sr" differs and expects a real double.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(jsoundfileOpen, "open");
    add(jsoundfileClose, "close");
    add(jsoundfileReadFloats, "readfloats");
    add(jsoundfile_writefloats, "writefloats");
    add(jsoundfileSr, "sr");
    add(jsoundfileGetSr, "getsr");
    add(jsoundfileFormat, "format");
    add(jsoundfileGetFormat, "getformat");
    add(jsoundfileGetChannelCount, "getchannelcount");
    add(jsoundfileGetLength, "getlength");
    add(instrumentField<&t_jsoundfile::sustainmode>, "getsustainloopmode");
    add(instrumentField<&t_jsoundfile::sustainstart>, "getsustainloopstart");
    add(instrumentField<&t_jsoundfile::sustainend>, "getsustainloopend");
    add(instrumentField<&t_jsoundfile::releasemode>, "getreleaseloopmode");
    add(instrumentField<&t_jsoundfile::releasestart>, "getreleaseloopstart");
    add(instrumentField<&t_jsoundfile::releaseend>, "getreleaseloopend");
    add(instrumentField<&t_jsoundfile::basepitch>, "getbasepitch");
    add(instrumentField<&t_jsoundfile::detune>, "getdetune");
    add(instrumentField<&t_jsoundfile::lowpitch>, "getlowpitch");
    add(instrumentField<&t_jsoundfile::highpitch>, "gethighpitch");
    add(instrumentField<&t_jsoundfile::lowvelocity>, "getlowvelocity");
    add(instrumentField<&t_jsoundfile::highvelocity>, "gethighvelocity");
    add(instrumentField<&t_jsoundfile::gain>, "getgain");
    add(jsoundfileSearchMarkers, "searchmarkers");
    jsoundfile_addplaybackmethods(c);
    // With no accessors given, the attribute works straight on the field. readfloats looks at it
    // once per call, so a change takes effect from the next read.
    class_addattr(c, attr_offset_new("forcefloat", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_jsoundfile, forcefloat))));
    class_register(gensym("nobox"), c);
    soundfileClass = c;
}
