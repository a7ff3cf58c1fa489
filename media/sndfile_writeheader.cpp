// sndfile_writeheader: the AIFF, AIFF-C, WAVE (plain and extensible) and
// NeXT/Sun headers, built in memory and written at the file's position in
// one write. A recorder writes one with a length of 0 before its samples and
// then again over it with the final length: both are the same size.
#include <cstring>

#include "media/sndfile_internal.h"

namespace tessel::media {

namespace {

constexpr int16_t kRefused = -1;
// Each size counts everything up to the first sample byte. Plain AIFF is 12 (FORM) + 26 (COMM) +
// 16 (SSND with its offset and block size) = 54; AIFF-C adds a 12-byte FVER chunk and 6 bytes of
// compression fields, giving 72. The length fields below are derived from these totals, so they
// must change together.
constexpr size_t kAiffHeader = 54, kAifcHeader = 72, kWaveHeader = 48, kWaveExtensibleHeader = 68, kNextHeader = 24;
constexpr int32_t kExtensibleFrom = 3; // channels
constexpr uint8_t kAifcVersion1[4] = {0xA2, 0x80, 0x51, 0x40};
// The GUID bytes after its first 32-bit field, in file order; they match the tail that the WAVE
// reader compares against.
constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void writeAll(t_sysfile *f, const uint8_t *bytes, size_t n) {
    uint64_t count = n;
    sysfile_write(f, &count, bytes);
}

// A code not listed passes through unchanged as the chunk's type.
t_fourcc aifcCompressionType(t_fourcc c) {
    switch (c) {
    case SNDFILE_COMPRESSION_ALAW: return fourcc("alaw");
    case SNDFILE_COMPRESSION_FL32: return fourcc("fl32");
    case SNDFILE_COMPRESSION_FL64: return fourcc("fl64");
    case SNDFILE_COMPRESSION_ULAW: return fourcc("ulaw");
    default: return c;
    }
}

int16_t aiff_writeheader(t_sysfile *f, int32_t datasize, int32_t channels, int32_t samplesize, int32_t samplerate,
                         t_fourcc compression) {
    // COMM holds both as 16-bit numbers, so the frame size is computed from the narrowed values:
    // 65536 channels become 0 and are refused below.
    const int32_t ch = int16_t(channels), ss = int16_t(samplesize);
    const int64_t frameBytes = int64_t(ch) * int64_t(ss);
    // Without a frame size there is no frame count to write.
    if (frameBytes == 0) return kRefused;
    // 1000 bytes of 2-channel, 2-byte samples give 250 frames; a partial frame is dropped.
    // Dividing in 64 bits keeps the most negative length over -1 from overflowing.
    const auto frames = uint32_t(int32_t(int64_t(datasize) / frameBytes));
    const bool plain = compression == SNDFILE_COMPRESSION_NONE;
    uint8_t h[kAifcHeader] = {};
    uint8_t *comm;
    if (plain) {
        std::memcpy(h, "FORM", 4);
        // The FORM size leaves out its own 8-byte header: 54 - 8 = 46 here, 72 - 8 = 64 for
        // AIFF-C.
        putBe32(h + 4, uint32_t(datasize) + 46u);
        std::memcpy(h + 8, "AIFFCOMM", 8);
        putBe32(h + 16, 18);
        comm = h + 20;
    } else {
        std::memcpy(h, "FORM", 4);
        putBe32(h + 4, uint32_t(datasize) + 64u);
        std::memcpy(h + 8, "AIFCFVER", 8);
        putBe32(h + 16, 4);
        std::memcpy(h + 20, kAifcVersion1, 4);
        std::memcpy(h + 24, "COMM", 4);
        putBe32(h + 28, 24);
        comm = h + 32;
    }
    putBe16(comm, uint32_t(ch));
    putBe32(comm + 2, frames);
    putBe16(comm + 6, uint32_t(8 * ss)); // the real depth for AIFF-C too
    double_to_ieee_extended(double(samplerate), comm + 8);
    // The common COMM fields take 2 + 4 + 2 + 10 = 18 bytes, so SSND follows at once unless
    // compression fields come between.
    uint8_t *ssnd = comm + 18;
    if (!plain) {
        putBe32(comm + 18, aifcCompressionType(compression));
        // An empty compression name: count byte 0 and pad byte 0.
        ssnd = comm + 24;
    }
    std::memcpy(ssnd, "SSND", 4);
    // The 8 extra bytes are the offset and block size, left zero by the cleared buffer; the AIFF
    // reader subtracts them again.
    putBe32(ssnd + 4, uint32_t(datasize) + 8u);
    writeAll(f, h, plain ? kAiffHeader : kAifcHeader);
    return 0;
}

// Both float formats share tag 3, and the bit depth tells them apart on reading.
uint32_t waveTag(t_fourcc c) {
    switch (c) {
    case SNDFILE_COMPRESSION_ALAW: return 6;
    case SNDFILE_COMPRESSION_FL32:
    case SNDFILE_COMPRESSION_FL64: return 3;
    case SNDFILE_COMPRESSION_ULAW: return 7;
    default: return 1;
    }
}

int16_t wave_writeheader(t_sysfile *f, int32_t datasize, int32_t channels, int32_t samplesize, int32_t samplerate,
                         t_fourcc compression) {
    const bool extensible = channels >= kExtensibleFrom;
    const uint32_t tag = waveTag(compression);
    uint8_t h[kWaveExtensibleHeader] = {};
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, uint32_t(datasize) + (extensible ? 60u : 40u));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // The plain form's 20 bytes are the 16 standard ones and 4 left zero; the extensible form's 40
    // are 16, a 2-byte extension size and the 22 bytes it counts.
    putLe32(h + 16, extensible ? 40 : 20);
    putLe16(h + 20, extensible ? 0xFFFE : tag);
    putLe16(h + 22, uint32_t(channels));
    putLe32(h + 24, uint32_t(samplerate));
    // Unsigned arithmetic wraps instead of overflowing. For 44100 Hz, 2 channels and 2 bytes this
    // gives 176400, with a frame of 4 bytes next.
    putLe32(h + 28, uint32_t(samplerate) * uint32_t(channels) * uint32_t(samplesize));
    putLe16(h + 32, uint32_t(channels) * uint32_t(samplesize));
    putLe16(h + 34, 8u * uint32_t(samplesize));
    uint8_t *data = h + 40;
    if (extensible) {
        putLe16(h + 36, 22);
        putLe16(h + 38, 8u * uint32_t(samplesize));
        // One speaker bit per channel from the lowest up: 3 channels give 7. The remainder keeps
        // the shift below 32, so 32 channels give a mask of 0.
        putLe32(h + 40, (1u << (uint32_t(channels) % 32u)) - 1u);
        putLe32(h + 44, tag);
        std::memcpy(h + 48, kGuidTail, sizeof(kGuidTail));
        data = h + 60;
    }
    std::memcpy(data, "data", 4);
    putLe32(data + 4, uint32_t(datasize));
    writeAll(f, h, extensible ? kWaveExtensibleHeader : kWaveHeader);
    return 0;
}

// The format is tested before the size because sizes overlap: 4-byte floats must give 6, not the 5
// of 4-byte integers.
uint32_t nextEncoding(t_fourcc compression, int32_t samplesize) {
    if (compression == SNDFILE_COMPRESSION_FL32) return 6;
    if (compression == SNDFILE_COMPRESSION_FL64) return 7;
    if (compression == SNDFILE_COMPRESSION_ULAW) return 1;
    switch (samplesize) {
    case 1: return 2;
    case 3: return 4;
    case 4: return 5;
    default: return 3;
    }
}

int16_t next_writeheader(t_sysfile *f, int32_t datasize, int32_t channels, int32_t samplesize, int32_t samplerate,
                         t_fourcc compression) {
    // Not cleared first, since the magic and five 32-bit fields below fill all 24 bytes.
    uint8_t h[kNextHeader];
    std::memcpy(h, ".snd", 4);
    putBe32(h + 4, uint32_t(kNextHeader));
    // A length of -1 is stored as 0xFFFFFFFF, which the NeXT/Sun reader takes as running to the
    // end of the file.
    putBe32(h + 8, uint32_t(datasize));
    putBe32(h + 12, nextEncoding(compression, samplesize));
    putBe32(h + 16, uint32_t(samplerate));
    putBe32(h + 20, uint32_t(channels));
    writeAll(f, h, sizeof(h));
    return 0;
}

} // namespace

} // namespace tessel::media

using namespace tessel::media;

// The sample size is in bytes. AIFF-C has no type of its own here: the AIFF type with a
// compression other than SNDFILE_COMPRESSION_NONE selects it. Header length depends on compression
// for AIFF and on channel count for WAVE, so a rewrite over an earlier header must pass the same
// values for these.
int16_t sndfile_writeheader(t_sysfile *f, t_fourcc type, int32_t datasize, int32_t channels, int32_t samplesize,
                            int32_t samplerate, t_fourcc compression) {
    if (!f) return -1;
    switch (type) {
    case SNDFILE_TYPE_AIFF: return aiff_writeheader(f, datasize, channels, samplesize, samplerate, compression);
    case SNDFILE_TYPE_WAVE: return wave_writeheader(f, datasize, channels, samplesize, samplerate, compression);
    case SNDFILE_TYPE_ULAW: return next_writeheader(f, datasize, channels, samplesize, samplerate, compression);
    default: return -1;
    }
}
