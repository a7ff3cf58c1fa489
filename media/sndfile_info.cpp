// sndfile_info: opens the file through the path layer, picks the reader of
// its kind, and derives the frame size and count once the header gave a
// sample size and a channel count. Also the NeXT/Sun reader, whose header is
// one fixed block, and the chunk walk the WAVE and AIFF readers share.
#include <cstring>

#include "media/sndfile_internal.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_files.h"

namespace tessel::media {

namespace {

constexpr int16_t kUnusable = -1;
constexpr uint32_t kOpenEnded = 0xFFFFFFFFu;
constexpr size_t kNextHeader = 24;

// NeXT/Sun encodings: sample size and format.
struct NextEncoding {
    uint32_t encoding;
    int64_t samplesize;
    t_fourcc compression;
};
constexpr NextEncoding kNextEncodings[] = {
    {1, 1, SNDFILE_COMPRESSION_ULAW}, {2, 1, SNDFILE_COMPRESSION_NONE}, {3, 2, SNDFILE_COMPRESSION_NONE},
    {4, 3, SNDFILE_COMPRESSION_NONE}, {5, 4, SNDFILE_COMPRESSION_NONE}, {6, 4, SNDFILE_COMPRESSION_FL32},
    {7, 8, SNDFILE_COMPRESSION_FL64},
};

} // namespace

ChunkWalk::ChunkWalk(t_sysfile *f) : f_(f) { sysfile_geteof(f, &length_); }

uint64_t ChunkWalk::position() const {
    uint64_t at = 0;
    sysfile_getpos(f_, &at);
    return at;
}

uint64_t ChunkWalk::remaining() const {
    const uint64_t at = position();
    return at < length_ ? length_ - at : 0;
}

bool ChunkWalk::read(void *to, uint64_t n) {
    uint64_t count = n;
    return sysfile_read(f_, &count, to) == 0 && count == n;
}

void ChunkWalk::skip(int64_t n) { sysfile_setpos(f_, SYSFILE_FROMMARK, n); }

int16_t sndfile_readinfo_next(t_sysfile *f, t_sndfile_info *info) {
    ChunkWalk walk(f);
    uint8_t h[kNextHeader];
    if (!walk.read(h, sizeof(h)) || be32(h) != fourcc(".snd")) return kUnusable;
    const uint32_t offset = be32(h + 4), size = be32(h + 8), encoding = be32(h + 12);
    info->dataoffset = offset;
    info->datasize = size == kOpenEnded ? int64_t(walk.length()) - int64_t(offset) : int64_t(int32_t(size));
    info->samplesize = 0;
    info->compression = SNDFILE_COMPRESSION_NONE;
    for (const NextEncoding &e : kNextEncodings)
        if (e.encoding == encoding) info->samplesize = e.samplesize, info->compression = e.compression;
    info->samplerate = int32_t(be32(h + 16));
    info->channels = int32_t(be32(h + 20));
    info->bigendian = 1;
    return 0;
}

int16_t sndfile_readinfo(t_sysfile *f, t_fourcc type, const char *name, t_sndfile_info *info) {
    info->filetype = type;
    int16_t result;
    if (type == SNDFILE_TYPE_WAVE || type == SNDFILE_TYPE_WAV) result = sndfile_readinfo_wave(f, info);
    else if (type == SNDFILE_TYPE_AIFF || type == SNDFILE_TYPE_AIFC) result = sndfile_readinfo_aiff(f, info);
    else if (type == SNDFILE_TYPE_ULAW || type == SNDFILE_TYPE_NEXT) result = sndfile_readinfo_next(f, info);
    else return kUnusable;
    if (result != 0) return result;
    // A negative count from a lying header is refused as a zero one is.
    if (info->samplesize <= 0 || info->channels <= 0) return kUnusable;
    info->framesize = uint64_t(info->samplesize) * uint64_t(info->channels);
    info->frames = uint64_t(info->datasize) / info->framesize;
    // A longer name is cut to the field; the terminator always fits.
    std::strncpy(info->filename, name ? name : "", SNDFILE_NAME_SIZE - 1);
    info->filename[SNDFILE_NAME_SIZE - 1] = '\0';
    return 0;
}

} // namespace tessel::media

using namespace tessel::media;

int16_t sndfile_info(const char *name, t_pathid path, t_fourcc type, t_sndfile_info *info) {
    if (!name || !info) return -1;
    if (type == 0) {
        const int16_t err = path_getfiletype(name, path, &type);
        if (err != 0) return err;
    }
    t_sysfile *f = nullptr;
    const int16_t err = path_opensysfile(name, path, &f, PATH_READ_PERM);
    if (err != 0 || !f) return err != 0 ? err : int16_t(-1);
    const int16_t result = sndfile_readinfo(f, type, name, info);
    sysfile_close(f);
    return result;
}
