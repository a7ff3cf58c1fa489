// Compressed patcher text: zlib streams (level 9) through the toolkit's GZIP
// streams, in its base-64 text form, headless or between marker lines.
// Decompression checks the stream's own header and Adler-32 trailer, so a
// damaged or cut text is refused instead of yielding part of its bytes.
//
// The toolkit's streams run over the system zlib; output is capped at 256 MB.
#include "object/compressed_text.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstring>

#include "kernel/char_class.h"
#include "tessel/object/dictionary_blob.h"

namespace tessel::object {

namespace {

const char kBeginMarker[] = "----------begin_tsx5_patcher----------";
const char kEndMarker[] = "-----------end_tsx5_patcher-----------";
constexpr t_atom_long kMarkerLength = 38;
static_assert(sizeof kBeginMarker - 1 == kMarkerLength && sizeof kEndMarker - 1 == kMarkerLength);
constexpr int kLineLength = 60;

bool isAlphabet(char c) {
    return tessel::kernel::isLetterOrDigit(c) || c == '+' || c == '.';
}

// The headless text of the bytes; false when the toolkit fails.
bool headlessText(const char *data, t_atom_long count, juce::String &out) {
    try {
        juce::MemoryOutputStream compressed;
        {
            juce::GZIPCompressorOutputStream zip(compressed, 9);
            if (count > 0 && !zip.write(data, size_t(count))) return false;
            zip.flush();
        }
        out = compressed.getMemoryBlock().toBase64Encoding();
        return true;
    } catch (...) {
        return false;
    }
}

// Whether a block is one whole zlib stream: a valid header, and a trailer
// whose Adler-32 matches the bytes that came out.
bool streamIsWhole(const juce::MemoryBlock &zipped, const char *out, uint64_t n) {
    auto *z = static_cast<const uint8_t *>(zipped.getData());
    size_t size = zipped.getSize();
    if (size < 6) return false;
    if ((z[0] & 0x0F) != 8 || ((unsigned(z[0]) << 8) | z[1]) % 31 != 0 || (z[1] & 0x20)) return false;
    uLong adler = adler32(0L, Z_NULL, 0);
    for (uint64_t done = 0; done < n;) {
        uInt piece = uInt(std::min<uint64_t>(n - done, 1u << 30));
        adler = adler32(adler, reinterpret_cast<const Bytef *>(out + done), piece);
        done += piece;
    }
    const uint8_t *t = z + size - 4;
    uLong stored = (uLong(t[0]) << 24) | (uLong(t[1]) << 16) | (uLong(t[2]) << 8) | uLong(t[3]);
    return stored == adler;
}

// The base-64 text form: a decimal count of at most ten digits, a full stop,
// and at least the characters that count of bytes needs. The toolkit trusts
// the count, so a wrong one is refused here.
bool wellFormed(const std::string &chars) {
    size_t dot = chars.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 10) return false;
    uint64_t count = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (chars[i] < '0' || chars[i] > '9') return false;
        count = count * 10 + uint64_t(chars[i] - '0');
    }
    uint64_t payload = chars.size() - dot - 1;
    if (count == 0 || count > uint64_t(INT32_MAX) / 8 || payload > uint64_t(INT32_MAX) / 6) return false;
    return payload >= (8 * count + 5) / 6;
}

void setEmpty(t_handle h) {
    if (sysmem_resizehandle(h, 1) == KERNEL_ERR_NONE && *h) (*h)[0] = 0;
}

// Decodes the alphabet characters gathered from a text into h.
t_max_err decodeInto(const std::string &chars, t_handle h, uint64_t cap) {
    try {
        juce::MemoryBlock zipped;
        if (!wellFormed(chars) || !zipped.fromBase64Encoding(juce::StringRef(chars.c_str()))) {
            setEmpty(h);
            return KERNEL_ERR_GENERIC;
        }
        juce::MemoryInputStream source(zipped, false);
        juce::GZIPDecompressorInputStream unzip(&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
        uint64_t used = 0;
        if (sysmem_resizehandle(h, 32768) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
        for (;;) {
            uint64_t room = sysmem_handlesize(h) - used;
            if (room < 1024) {
                uint64_t grown = sysmem_handlesize(h) + 32768;
                if (grown > cap + 32768 ||
                    sysmem_resizehandle(h, grown) != KERNEL_ERR_NONE) {
                    setEmpty(h);
                    return KERNEL_ERR_GENERIC;
                }
                room = sysmem_handlesize(h) - used;
            }
            int want = int(std::min<uint64_t>(room - 1, 1 << 20));
            int got = unzip.read(*h + used, want);
            if (got <= 0) break;
            used += uint64_t(got);
            if (used > cap) {
                setEmpty(h);
                return KERNEL_ERR_GENERIC;
            }
        }
        if (!streamIsWhole(zipped, *h, used)) {
            setEmpty(h);
            return KERNEL_ERR_GENERIC;
        }
        // Terminated, with one zero byte: data saved with its terminator
        // already ends in it.
        bool terminated = used > 0 && (*h)[used - 1] == 0;
        if (sysmem_resizehandle(h, terminated ? used : used + 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
        if (!terminated) (*h)[used] = 0;
        return KERNEL_ERR_NONE;
    } catch (...) {
        setEmpty(h);
        return KERNEL_ERR_GENERIC;
    }
}

// The position of the begin marker, or -1.
t_atom_long findBeginMarker(const char *text, t_atom_long length) {
    for (t_atom_long p = 0; p < length - kMarkerLength && text[p]; ++p)
        if (text[p] == '-' && std::memcmp(text + p, kBeginMarker, size_t(kMarkerLength)) == 0) return p;
    return -1;
}

} // namespace

t_max_err compression_compressbytes(const char *data, t_atom_long count, t_handle h) {
    if (!h || count < 0 || (count > 0 && !data)) return KERNEL_ERR_GENERIC;
    juce::String text;
    if (!headlessText(data, count, text)) return KERNEL_ERR_GENERIC;
    const char *t = text.toRawUTF8();
    auto n = t_atom_long(std::strlen(t));
    uint64_t reserve = uint64_t(n) + 2 * uint64_t((n + 13) / kLineLength) + 120;
    if (sysmem_resizehandle(h, reserve) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    char *out = *h;
    size_t k = 0;
    auto put = [&](const char *s, size_t len) {
        std::memcpy(out + k, s, len);
        k += len;
    };
    put("<pre><code>\r\n", 13);
    put(kBeginMarker, size_t(kMarkerLength));
    put("\r\n", 2);
    for (t_atom_long i = 0; i < n; i += kLineLength) {
        put(t + i, size_t(std::min<t_atom_long>(kLineLength, n - i)));
        put("\r\n", 2);
    }
    put(kEndMarker, size_t(kMarkerLength));
    put("\r\n", 2);
    put("</code></pre>\r\n", 15);
    out[k] = 0;
    return KERNEL_ERR_NONE;
}

t_max_err compression_decompresstext(const char *text, t_atom_long length, t_handle h) {
    if (!text || !h || length < 0) return KERNEL_ERR_GENERIC;
    t_atom_long begin = findBeginMarker(text, length);
    if (begin < 0) return KERNEL_ERR_GENERIC;
    std::string chars;
    try {
        for (t_atom_long p = begin + kMarkerLength; p < length && text[p]; ++p) {
            if (length - p < kMarkerLength) break;
            if (text[p] == '-' && std::memcmp(text + p, kEndMarker, size_t(kMarkerLength)) == 0) break;
            if (isAlphabet(text[p])) chars.push_back(text[p]);
        }
    } catch (...) {
        return KERNEL_ERR_GENERIC;
    }
    return decodeInto(chars, h, uint64_t(COMPRESSION_MAX_OUTPUT));
}

int32_t compression_hasbeginmarker(const char *text, t_atom_long length) {
    if (!text) return 0;
    return findBeginMarker(text, length) >= 0 ? 1 : 0;
}

} // namespace tessel::object

using namespace tessel::object;

t_max_err compression_compressjson_headless(const char *data, t_atom_long count, t_handle h) {
    if (!h || count < 0 || (count > 0 && !data)) return KERNEL_ERR_GENERIC;
    juce::String text;
    if (!headlessText(data, count, text)) return KERNEL_ERR_GENERIC;
    const char *t = text.toRawUTF8();
    uint64_t n = std::strlen(t);
    if (sysmem_resizehandle(h, n + 2 * (n / kLineLength) + 12) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    std::memcpy(*h, t, n + 1);
    return KERNEL_ERR_NONE;
}

namespace tessel::object {

t_max_err decompressHeadlessCapped(const char *text, t_atom_long length, t_handle h, uint64_t cap) {
    if (!text || !h || length < 0) return KERNEL_ERR_GENERIC;
    std::string chars;
    try {
        for (t_atom_long p = 0; p < length && text[p]; ++p)
            if (isAlphabet(text[p])) chars.push_back(text[p]);
    } catch (...) {
        return KERNEL_ERR_GENERIC;
    }
    return decodeInto(chars, h, cap);
}

} // namespace tessel::object

t_max_err compression_decompressjson_headless(const char *text, t_atom_long length, t_handle h) {
    return decompressHeadlessCapped(text, length, h, uint64_t(COMPRESSION_MAX_OUTPUT));
}
