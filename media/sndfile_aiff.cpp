// The AIFF and AIFF-C header reader: walks the FORM's chunks by their
// sizes, takes channels, sample size, rate and format from COMM, the sample
// data from SSND, and copies the MARK and INST chunks into blocks the
// caller keeps, their numbers turned to the machine's order. Every size is
// checked against the rest of the file before anything is allocated or
// read, and the marker walk never leaves its block.
#include <algorithm>
#include <cstring>

#include "media/sndfile_internal.h"
#include "tessel/kernel/memory.h"

namespace tessel::media {

namespace {

constexpr int16_t kUnusable = -1;
constexpr size_t kChunkHeader = 8;
constexpr size_t kCommRead = 32;       // a COMM chunk is read up to this, header included
constexpr uint32_t kPlainCommSize = 18; // AIFF's COMM, without a compression type
constexpr uint32_t kSsndPrefix = 8;    // offset and block size
constexpr size_t kLeastMarkBlock = 272;
constexpr size_t kLeastInstBlock = 28;

// Offsets in a COMM chunk, header included.
constexpr size_t kCommChannels = 8, kCommBits = 14, kCommRate = 16, kCommCompression = 26;

// Offsets in an INST chunk, header included: the gain and the sustain
// loop's play mode and marker ids.
constexpr size_t kInstSize = 4, kInstGain = 14, kInstSustainMode = 16, kInstSustainBegin = 18, kInstSustainEnd = 20;
// And in a MARK chunk.
constexpr size_t kMarkSize = 4, kMarkCount = 8, kMarkFirst = 10;
constexpr size_t kMarkerIdAndPosition = 6;

struct AiffState : HeaderFields {
    bool littleEndian = false; // 'sowt'
};

// The AIFF-C compression types: stored format and sample size (0: bits / 8).
struct Compression {
    const char *type;
    t_fourcc format;
    int64_t samplesize;
};
constexpr Compression kCompressions[] = {
    {"NONE", SNDFILE_COMPRESSION_NONE, 0}, {"in24", SNDFILE_COMPRESSION_NONE, 3},
    {"IN24", SNDFILE_COMPRESSION_NONE, 3}, {"in32", SNDFILE_COMPRESSION_NONE, 4},
    {"IN32", SNDFILE_COMPRESSION_NONE, 4}, {"sowt", SNDFILE_COMPRESSION_NONE, 2},
    {"fl32", SNDFILE_COMPRESSION_FL32, 4}, {"FL32", SNDFILE_COMPRESSION_FL32, 4},
    {"fl64", SNDFILE_COMPRESSION_FL64, 8}, {"FL64", SNDFILE_COMPRESSION_FL64, 8},
    {"ulaw", SNDFILE_COMPRESSION_ULAW, 1}, {"ULAW", SNDFILE_COMPRESSION_ULAW, 1},
    {"alaw", SNDFILE_COMPRESSION_ALAW, 1}, {"ALAW", SNDFILE_COMPRESSION_ALAW, 1},
};

template <class T> void storeNative(uint8_t *at, T value) { std::memcpy(at, &value, sizeof(T)); }
void nativeFromBe16(uint8_t *at) { storeNative<uint16_t>(at, be16(at)); }
void nativeFromBe32(uint8_t *at) { storeNative<uint32_t>(at, be32(at)); }

int readComm(ChunkWalk &walk, uint32_t size, AiffState &s) {
    const uint64_t whole = uint64_t(size) + kChunkHeader;
    const size_t take = size_t(std::min<uint64_t>(whole, kCommRead));
    uint8_t c[kCommRead] = {}; // a short chunk reads as zeros past its end
    walk.skip(-int64_t(kChunkHeader));
    if (!walk.read(c, take)) return 1;
    if (whole > take) walk.skip(int64_t(whole - take));
    s.channels = int16_t(be16(c + kCommChannels));
    const int16_t bits = int16_t(be16(c + kCommBits));
    s.samplesize = bits / 8;
    const double rate = ieee_extended_to_double(c + kCommRate);
    s.samplerate = rate >= 2147483647.0 || rate <= -2147483648.0 || rate != rate ? 0 : int32_t(rate);
    if (size <= kPlainCommSize) {
        s.compression = SNDFILE_COMPRESSION_NONE;
        return 0;
    }
    for (const Compression &k : kCompressions) {
        if (std::memcmp(c + kCommCompression, k.type, 4) != 0) continue;
        s.compression = k.format;
        // 'NONE' keeps its own bit depth, 24 and 32 included.
        if (k.samplesize) s.samplesize = k.samplesize;
        s.littleEndian = std::memcmp(k.type, "sowt", 4) == 0;
        return 0;
    }
    return kUnusable;
}

// The whole chunk, header included, in a block of at least the given size;
// null when the file ends inside it.
uint8_t *readChunkBlock(ChunkWalk &walk, uint32_t size, size_t least, size_t *blockSize) {
    const uint64_t whole = uint64_t(size) + kChunkHeader;
    // A chunk that claims more than the file holds is not allocated for.
    if (whole > walk.remaining() + kChunkHeader) return nullptr;
    *blockSize = std::max<size_t>(size_t(whole), least);
    auto *block = reinterpret_cast<uint8_t *>(sysmem_newptrclear(uint64_t(*blockSize)));
    if (!block) return nullptr;
    walk.skip(-int64_t(kChunkHeader));
    if (!walk.read(block, whole)) {
        sysmem_freeptr(block);
        return nullptr;
    }
    return block;
}

void convertMarkers(uint8_t *block, size_t blockSize) {
    nativeFromBe32(block + kMarkSize);
    const uint16_t count = be16(block + kMarkCount);
    nativeFromBe16(block + kMarkCount);
    size_t at = kMarkFirst;
    for (uint16_t i = 0; i < count; ++i) {
        // Each marker: id, position, then a counted name made even.
        if (at + kMarkerIdAndPosition + 1 > blockSize) break;
        nativeFromBe16(block + at);
        nativeFromBe32(block + at + 2);
        const size_t name = 1 + block[at + kMarkerIdAndPosition];
        at += kMarkerIdAndPosition + name + (name & 1);
    }
}

void convertInstrument(uint8_t *block) {
    nativeFromBe32(block + kInstSize);
    for (size_t at : {kInstGain, kInstSustainMode, kInstSustainBegin, kInstSustainEnd}) nativeFromBe16(block + at);
}

// A copied chunk replaces an earlier one of its kind, which is freed.
void keepBlock(char **field, uint8_t *block) {
    if (*field) sysmem_freeptr(*field);
    *field = reinterpret_cast<char *>(block);
}

// One chunk: 0 to go on, -1 for an unusable header, 1 when the file ends
// inside a chunk (the walk stops with what it found).
int aiff_parse(ChunkWalk &walk, AiffState &s, t_sndfile_info *info) {
    uint8_t tag[4], size4[4];
    if (!walk.read4(tag) || !walk.read4(size4)) return 1;
    const uint32_t size = be32(size4);
    const uint32_t pad = size & 1u;
    if (std::memcmp(tag, "FORM", 4) == 0) {
        uint8_t form[4];
        if (!walk.read4(form)) return 1;
        return std::memcmp(form, "AIFF", 4) == 0 || std::memcmp(form, "AIFC", 4) == 0 ? 0 : kUnusable;
    }
    if (std::memcmp(tag, "COMM", 4) == 0) return readComm(walk, size, s);
    if (std::memcmp(tag, "SSND", 4) == 0) {
        if (size < kSsndPrefix) return kUnusable;
        s.datasize = int64_t(int32_t(size - kSsndPrefix));
        walk.skip(kSsndPrefix);
        s.dataoffset = walk.position();
        walk.skip(int64_t(size - kSsndPrefix) + pad);
        return 0;
    }
    const bool marks = std::memcmp(tag, "MARK", 4) == 0;
    if (marks || std::memcmp(tag, "INST", 4) == 0) {
        size_t blockSize = 0;
        uint8_t *block = readChunkBlock(walk, size, marks ? kLeastMarkBlock : kLeastInstBlock, &blockSize);
        if (!block) return 1;
        if (marks) {
            convertMarkers(block, blockSize);
            keepBlock(&info->markers, block);
        } else {
            convertInstrument(block);
            keepBlock(&info->instrument, block);
        }
        return 0;
    }
    walk.skip(int64_t(size) + pad);
    return 0;
}

} // namespace

int16_t sndfile_readinfo_aiff(t_sysfile *f, t_sndfile_info *info) {
    info->instrument = nullptr;
    info->markers = nullptr;
    ChunkWalk walk(f);
    AiffState s;
    int status = 0;
    while (status == 0 && !walk.atEnd()) status = aiff_parse(walk, s, info);
    if (status == kUnusable) return kUnusable;
    s.storeInto(info);
    info->bigendian = s.littleEndian ? 0 : 1;
    return 0;
}

} // namespace tessel::media
