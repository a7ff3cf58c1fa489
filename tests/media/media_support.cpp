// The media suite's shared helpers.
#include "media/media_support.h"

#include <cctype>

#include "tessel/files/path.h"

namespace tessel::test {

// If the scratch folder was not made, the path table is not asked and the identifier keeps its
// initial 0.
MediaFolder::MediaFolder(const char *prefix) : folder_(prefix) {
    char name[MAX_PATH_CHARS] = "";
    if (folder_.made()) path_frompathname(folder_.path().c_str(), &id_, name);
}

std::string hexBytes(const char *hex) {
    std::string out;
    // -1 means that no first digit waits; 0 could not mark this, as it is a digit's own value.
    int high = -1;
    for (const char *p = hex; *p; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p))) continue;
        const int v = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (std::tolower(*p) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            // For "52" the 5 waits in high, then 2 gives (5 << 4) | 2 = 0x52.
            out.push_back(char((high << 4) | v));
            high = -1;
        }
    }
    return out;
}

std::string hexText(const std::string &bytes) {
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, or a byte such as 0x90 could turn negative and index before the digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The braces build the string from a list of characters, so zero bytes are kept: be32(6) is 00 00
// 00 06.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string be16(uint16_t v) { return {char(v >> 8), char(v)}; }
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }

} // namespace tessel::test
