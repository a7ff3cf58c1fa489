// Reading chunks of the container format from a payload or from a file,
// with every size checked against what holds the chunk.
#include "files/container_chunks.h"

#include <cstring>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/utf.h"

namespace tessel::files {

uint32_t readU32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t readU64(const uint8_t *p) { return (uint64_t(readU32(p)) << 32) | readU32(p + 4); }

void putU32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void putU64(uint8_t *p, uint64_t v) {
    putU32(p, uint32_t(v >> 32));
    putU32(p + 4, uint32_t(v));
}

int ChunkReader::next(Chunk *out) {
    if (pos_ >= length_) return kChunkEnd;
    uint32_t left = length_ - pos_;
    if (left < kChunkHeader) return kChunkCorrupt;
    const uint8_t *p = data_ + pos_;
    uint32_t size = readU32(p + 4);
    // A size below the header would never move on; one past the parent
    // would read the neighbour's bytes (or beyond the block).
    if (size < kChunkHeader || size > left) return kChunkCorrupt;
    out->tag = readU32(p);
    out->size = size;
    out->payload = p + kChunkHeader;
    out->length = size - kChunkHeader;
    pos_ += size;
    return 0;
}

FileChunk::~FileChunk() { sysmem_freeptr(block_); }

t_max_err FileChunk::read(t_sysfile *f) {
    sysmem_freeptr(block_);
    block_ = nullptr;
    chunk_ = Chunk{};
    uint64_t pos = 0, eof = 0;
    t_max_err err = sysfile_getpos(f, &pos);
    if (!err) err = sysfile_geteof(f, &eof);
    if (err) return err;
    if (pos >= eof) return kChunkEnd;
    uint64_t left = eof - pos;
    if (left < kChunkHeader) return kChunkCorrupt;
    uint8_t header[kChunkHeader];
    uint64_t n = kChunkHeader;
    err = sysfile_read(f, &n, header);
    if (err) return err;
    if (n != kChunkHeader) return kChunkCorrupt;
    uint32_t size = readU32(header + 4);
    // Never allocate more than the file still holds.
    if (size < kChunkHeader || size > left) return kChunkCorrupt;
    uint32_t length = size - kChunkHeader;
    // One byte more than asked, so that an empty payload still has a block.
    block_ = reinterpret_cast<uint8_t *>(sysmem_newptr(uint64_t(length) + 1));
    if (!block_) return -1;
    n = length;
    if (length) {
        err = sysfile_read(f, &n, block_);
        if (err) return err;
        if (n != length) return kChunkCorrupt;
    }
    chunk_.tag = readU32(header);
    chunk_.size = size;
    chunk_.payload = block_;
    chunk_.length = length;
    return 0;
}

bool chunkU32(const Chunk &c, uint32_t *value) {
    if (c.length < 4) return false;
    *value = readU32(c.payload);
    return true;
}

bool chunkText(const Chunk &c, t_symbol **text) {
    if (c.length == 0) {
        *text = gensym("");
        return true;
    }
    const void *zero = std::memchr(c.payload, 0, c.length);
    if (!zero) return false;
    const char *s = reinterpret_cast<const char *>(c.payload);
    size_t n = size_t(static_cast<const uint8_t *>(zero) - c.payload);
    char *nfc = nullptr;
    int64_t nfcSize = 0;
    if (charset_utf8_normalize(s, int64_t(n), &nfc, &nfcSize)) {
        *text = gensym(nfc);
        sysmem_freeptr(nfc);
    } else {
        *text = gensym(s);
    }
    return true;
}

} // namespace tessel::files
