// What the media suite's tests share: a scratch folder known to the path
// table, byte strings written from hex text, and whole-file reads.
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_folder.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// A fresh folder with its path identifier.
class MediaFolder {
public:
    explicit MediaFolder(const char *prefix);
    t_pathid id() const { return id_; }
    const TempFolder &folder() const { return folder_; }
    std::string file(const char *name) const { return folder_.file(name); }
    void write(const char *name, const std::string &bytes) const { folder_.write(name, bytes); }
    std::string read(const char *name) const { return folder_.read(name); }

private:
    TempFolder folder_;
    t_pathid id_ = 0;
};

// "52 49 46 46" and the like as bytes; blanks are ignored.
std::string hexBytes(const char *hex);
// The bytes as hex text, two digits each, blank between.
std::string hexText(const std::string &bytes);

// Direct-call arguments and results are machine words.
inline void *w(intptr_t v) { return reinterpret_cast<void *>(v); }
inline intptr_t word(void *p) { return reinterpret_cast<intptr_t>(p); }

// Numbers as bytes of either order.
std::string be32(uint32_t v);
std::string be16(uint16_t v);
std::string le32(uint32_t v);
std::string le16(uint16_t v);

} // namespace tessel::test
