// The WAVE header reader: walks the RIFF chunks by their sizes alone, takes
// the format from the "fmt " chunk (plain tags and the extensible form's
// sub-format) and the sample data's length and place from "data". Chunks
// may come in any order and any number; those it does not know are skipped.
#include <cstring>

#include "media/sndfile_internal.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

constexpr int16_t kUnusable = -1;
constexpr uint32_t kLongestFormat = 44;
constexpr size_t kChunkHeader = 8;

enum : uint16_t { kTagPcm = 1, kTagFloat = 3, kTagAlaw = 6, kTagUlaw = 7, kTagExtensible = 0xFFFE };

// The tail every standard sub-format GUID shares.
constexpr uint16_t kGuidData2 = 0x0000, kGuidData3 = 0x0010;
constexpr uint8_t kGuidData4[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Offsets in the fmt chunk's data.
constexpr size_t kFmtChannels = 2, kFmtRate = 4, kFmtBits = 14, kFmtSubFormat = 24;

using WaveState = HeaderFields;

// The format of a tag; false for a tag it does not know.
bool formatOfTag(uint32_t tag, int64_t samplesize, t_fourcc *out) {
    switch (tag) {
    case kTagPcm: *out = samplesize == 1 ? SNDFILE_COMPRESSION_UNSN : SNDFILE_COMPRESSION_NONE; return true;
    case kTagFloat: *out = samplesize == 8 ? SNDFILE_COMPRESSION_FL64 : SNDFILE_COMPRESSION_FL32; return true;
    case kTagAlaw: *out = SNDFILE_COMPRESSION_ALAW; return true;
    case kTagUlaw: *out = SNDFILE_COMPRESSION_ULAW; return true;
    default: return false;
    }
}

uint16_t swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

// The extensible form: the sub-format's GUID names a plain tag; some
// writers store its fields in the wrong byte order, so that is tried too.
t_fourcc extensibleFormat(const uint8_t *guid, int64_t samplesize) {
    uint32_t data1 = le32(guid);
    uint16_t data2 = le16(guid + 4), data3 = le16(guid + 6);
    const bool tail = std::memcmp(guid + 8, kGuidData4, sizeof(kGuidData4)) == 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        t_fourcc format;
        if (tail && data2 == kGuidData2 && data3 == kGuidData3 && formatOfTag(data1, samplesize, &format))
            return format;
        data1 = swap32(data1), data2 = swap16(data2), data3 = swap16(data3);
    }
    return SNDFILE_COMPRESSION_UNKNOWN;
}

// One chunk: 0 to go on, -1 for an unusable header, 1 when the file ends
// inside a chunk header (the walk stops with what it found).
int wave_parse(ChunkWalk &walk, WaveState &s) {
    uint8_t tag[4], size4[4];
    if (!walk.read4(tag) || !walk.read4(size4)) return 1;
    const uint32_t size = le32(size4);
    const uint32_t pad = size & 1u;
    if (std::memcmp(tag, "RIFF", 4) == 0) {
        uint8_t form[4];
        if (!walk.read4(form)) return 1;
        return std::memcmp(form, "WAVE", 4) == 0 ? 0 : kUnusable;
    }
    if (std::memcmp(tag, "data", 4) == 0) {
        s.datasize = int64_t(int32_t(size));
        s.dataoffset = walk.position();
        walk.skip(int64_t(size) + pad);
        return 0;
    }
    if (std::memcmp(tag, "fmt ", 4) == 0) {
        if (size > kLongestFormat) return kUnusable;
        // Read with its header into a zeroed buffer: a chunk shorter than
        // the fields it should hold gives zeros, not stale bytes.
        uint8_t chunk[kChunkHeader + kLongestFormat] = {};
        walk.skip(-int64_t(kChunkHeader));
        if (!walk.read(chunk, kChunkHeader + size)) return 1;
        const uint8_t *d = chunk + kChunkHeader;
        s.channels = int32_t(le16(d + kFmtChannels));
        s.samplerate = int32_t(le32(d + kFmtRate));
        s.samplesize = le16(d + kFmtBits) / 8;
        const uint16_t formatTag = le16(d);
        if (formatTag == kTagExtensible) {
            s.compression = extensibleFormat(d + kFmtSubFormat, s.samplesize);
        } else if (!formatOfTag(formatTag, s.samplesize, &s.compression)) {
            error("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat");
            s.compression = SNDFILE_COMPRESSION_UNKNOWN;
        }
        return 0;
    }
    walk.skip(int64_t(size) + pad);
    return 0;
}

} // namespace

int16_t sndfile_readinfo_wave(t_sysfile *f, t_sndfile_info *info) {
    ChunkWalk walk(f);
    WaveState s;
    int status = 0;
    while (status == 0 && !walk.atEnd()) status = wave_parse(walk, s);
    if (status == kUnusable) return kUnusable;
    s.storeInto(info);
    info->bigendian = 0;
    return 0;
}

} // namespace tessel::media
