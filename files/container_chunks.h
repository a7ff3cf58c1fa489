// The chunk layer of the container format: a 4-character tag, a big-endian
// u32 size that counts the 8-byte header, and the payload. Every size read
// is checked against what holds it (the parent chunk or the file) before
// anything is allocated or read, so a damaged file can only end the parse.
#pragma once

#include <cstdint>

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::files {

constexpr uint32_t kChunkHeader = 8;

// Results of the chunk reads besides 0: the end of what holds the chunks,
// and a chunk that cannot be (short header, size below 8, past its end).
constexpr int kChunkEnd = -1;
constexpr int kChunkCorrupt = -2;

struct Chunk {
    t_fourcc tag = 0;
    uint32_t size = 0; // the whole chunk, header included
    const uint8_t *payload = nullptr;
    uint32_t length = 0; // size - 8
};

uint32_t readU32(const uint8_t *p);
uint64_t readU64(const uint8_t *p);
void putU32(uint8_t *p, uint32_t v);
void putU64(uint8_t *p, uint64_t v);

// The sub-chunks of a payload, one after another.
class ChunkReader {
public:
    ChunkReader(const uint8_t *data, uint32_t length) : data_(data), length_(length) {}
    explicit ChunkReader(const Chunk &parent) : ChunkReader(parent.payload, parent.length) {}
    // 0 with the next chunk; kChunkEnd after the last; kChunkCorrupt.
    int next(Chunk *out);

private:
    const uint8_t *data_;
    uint32_t length_;
    uint32_t pos_ = 0;
};

// A chunk read from a file at its position, its payload in a block of its
// own. kChunkEnd when the position is at or past the end of the file (or
// its view); kChunkCorrupt when the chunk does not fit in what is left of
// the file; the file's error when a read fails.
class FileChunk {
public:
    FileChunk() = default;
    ~FileChunk();
    FileChunk(const FileChunk &) = delete;
    FileChunk &operator=(const FileChunk &) = delete;

    t_max_err read(t_sysfile *f);
    const Chunk &chunk() const { return chunk_; }

private:
    Chunk chunk_;
    uint8_t *block_ = nullptr;
};

// The u32 of a fixed sub-chunk; false when its payload is shorter.
bool chunkU32(const Chunk &c, uint32_t *value);
// The text of a text sub-chunk: its bytes up to the first zero, rewritten
// in NFC when it holds bytes of 0x80 and above. An empty payload gives the
// empty symbol; a payload without a zero byte gives false.
bool chunkText(const Chunk &c, t_symbol **text);

} // namespace tessel::files
