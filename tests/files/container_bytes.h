// Containers built byte by byte, as another writer would lay them out: the
// reader's tests take these rather than the runtime's own writer, so a
// fault shared by reader and writer cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

inline std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

inline std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

inline std::string chunk(const std::string &tag, const std::string &payload) {
    return tag + be32(uint32_t(8 + payload.size())) + payload;
}

inline std::string u32Chunk(const std::string &tag, uint32_t v) { return chunk(tag, be32(v)); }

// A four-character code as a number, first character most significant.
inline uint32_t code(const std::string &c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// The text, its zero and zeros up to a multiple of 4.
inline std::string textChunk(const std::string &tag, const std::string &text) {
    std::string payload = text + '\0';
    while (payload.size() % 4) payload += '\0';
    return chunk(tag, payload);
}

// An entry's usual fields in the writer's order.
inline std::string fields(const std::string &type, const std::string &name, uint32_t size, uint32_t offset,
                          uint32_t flags = 0, uint32_t date = 0) {
    return u32Chunk("type", code(type)) + (name.empty() ? "" : textChunk("fnam", name)) + u32Chunk("sz32", size) +
           u32Chunk("of32", offset) + u32Chunk("vers", 0) + u32Chunk("flag", flags) + u32Chunk("mdat", date);
}

// Entries' bytes one after another behind the header, then a directory of
// the given "dire" payloads (and any other chunks given).
class HandMade {
public:
    // Appends the bytes; their offset from the start of the file.
    uint32_t add(const std::string &bytes) {
        uint32_t at = uint32_t(16 + data_.size());
        data_ += bytes;
        return at;
    }
    void entry(const std::string &fieldChunks) { directory_ += chunk("dire", fieldChunks); }
    void rawDirectoryChunk(const std::string &c) { directory_ += c; }

    std::string bytes(const std::string &headerTag = "ts@c") const {
        return headerTag + be32(16) + be64(16 + data_.size()) + data_ + chunk("dlst", directory_);
    }

private:
    std::string data_;
    std::string directory_;
};

} // namespace tessel::test
