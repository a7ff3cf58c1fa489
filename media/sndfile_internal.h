// What the sound-file header readers and writers share: byte-order access,
// the walk over an open system file, the readers of each kind over an open
// file (the road sndfile_info takes once it has opened the file, also taken
// by the fuzz target over bytes in memory), and the 80-bit numbers of AIFF
// sample rates.
#pragma once

#include <cstdint>

#include "kernel/fourcc.h"
#include "tessel/media/sndfile.h"

namespace tessel::media {

using kernel::fourcc;

inline uint16_t be16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t be32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void putBe16(uint8_t *p, uint32_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }
inline void putBe32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
inline void putLe16(uint8_t *p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
inline void putLe32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// The chunk walk over an open file: reads that tell whether they got every
// byte, skips relative to the position (kept inside a view by the system
// file), and the file's length.
class ChunkWalk {
public:
    explicit ChunkWalk(t_sysfile *f);
    uint64_t length() const { return length_; }
    uint64_t position() const;
    bool atEnd() const { return position() >= length_; }
    // True only when all n bytes were read.
    bool read(void *to, uint64_t n);
    bool read4(uint8_t out[4]) { return read(out, 4); }
    void skip(int64_t n);
    // The bytes left behind the position.
    uint64_t remaining() const;

private:
    t_sysfile *f_;
    uint64_t length_ = 0;
};

// What a chunk walk finds, stored into the record once the walk is done.
struct HeaderFields {
    int32_t samplerate = 0;
    int32_t channels = 0;
    int64_t samplesize = 0;
    int64_t datasize = 0;
    uint64_t dataoffset = 0;
    t_fourcc compression = SNDFILE_COMPRESSION_NONE;

    void storeInto(t_sndfile_info *info) const {
        info->samplerate = samplerate;
        info->channels = channels;
        info->datasize = datasize;
        info->compression = compression;
        info->samplesize = samplesize;
        info->dataoffset = dataoffset;
    }
};

// The readers of each kind: 0, or -1 for a header they cannot use.
int16_t sndfile_readinfo_wave(t_sysfile *f, t_sndfile_info *info);
int16_t sndfile_readinfo_aiff(t_sysfile *f, t_sndfile_info *info);
int16_t sndfile_readinfo_next(t_sysfile *f, t_sndfile_info *info);
// The kind's reader and the checks and derived fields that follow it; the
// file stays open.
int16_t sndfile_readinfo(t_sysfile *f, t_fourcc type, const char *name, t_sndfile_info *info);

// 80-bit extended numbers, 10 bytes most significant first.
double ieee_extended_to_double(const uint8_t *bytes);
void double_to_ieee_extended(double value, uint8_t *bytes);

} // namespace tessel::media
