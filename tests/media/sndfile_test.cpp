// Sound-file headers: the writer's bytes for each form and rate, the 80-bit
// rates, and the reader over the forms it knows (chunks in any order, the
// AIFF-C types, open-ended NeXT data), over lying or truncated headers, and
// through the path layer's types and errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/media_support.h"
#include "media/sndfile_internal.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/sndfile.h"

namespace {

using tessel::test::be16;
using tessel::test::be32;
using tessel::test::hexBytes;
using tessel::test::hexText;
using tessel::test::le16;
using tessel::test::le32;
using tessel::test::MediaFolder;

// Taking a reference to char[5] accepts exactly four characters plus the terminator, so a literal
// such as "WAV" fails to compile instead of giving a wrong code.
constexpr t_fourcc code(const char (&s)[5]) { return tessel::kernel::fourcc(s); }

// The header sndfile_writeheader writes, as hex.
std::string writtenHeader(t_fourcc type, int32_t datasize, int32_t channels, int32_t samplesize, int32_t rate,
                          t_fourcc compression, int16_t *result = nullptr) {
    char block[128] = {};
    t_sysfile *f = nullptr;
    // The system file works on this stack block, so nothing touches the disk. 128 bytes leave room
    // for the longest header expected below, the 72 bytes of an AIFF-C one: 12 for FORM, 12 for
    // FVER, 32 for COMM and 16 for the start of SSND.
    sysfile_openptrsize(block, sizeof(block), SYSFILE_WRITABLE, &f);
    const int16_t r = sndfile_writeheader(f, type, datasize, channels, samplesize, rate, compression);
    if (result) *result = r;
    uint64_t at = 0;
    // The position after the call stands for the header's length. A refused header leaves it at 0,
    // which turns into the empty string that the refusal test compares with.
    sysfile_getpos(f, &at);
    sysfile_close(f);
    return hexText(std::string(block, size_t(at)));
}

// An info record as the plug-ins pass it: cleared, with its blocks freed
// when the test ends.
struct Info : t_sndfile_info {
    // The cast limits the clearing to the plain C record. Null block pointers matter afterwards:
    // the destructor frees what is not null, also when a read failed before it set either pointer.
    Info() { std::memset(static_cast<t_sndfile_info *>(this), 0, sizeof(t_sndfile_info)); }
    ~Info() {
        if (instrument) sysmem_freeptr(instrument);
        if (markers) sysmem_freeptr(markers);
    }
    // A copy would hold the same two block pointers, and both destructors would free them.
    Info(const Info &) = delete;
    Info &operator=(const Info &) = delete;
};

class SoundFileHeaders : public ::testing::Test {
protected:
    MediaFolder dir{"sndfile"};
    // Puts the bytes in the test's folder and reads their header back through the path layer. A
    // type of 0 leaves the choice to that layer; another value names the format directly, whatever
    // the suffix says.
    int16_t readFile(const char *name, const std::string &bytes, t_fourcc type, Info &info) {
        dir.write(name, bytes);
        return sndfile_info(name, dir.id(), type, &info);
    }
};

std::string chunk(const char *tag, const std::string &body, bool bigEndian) {
    // The size field counts the body without its pad byte, while the next chunk must start at an
    // even offset. A 7-byte body stores 7 but takes 8 + 7 + 1 = 16 bytes.
    return std::string(tag, 4) + (bigEndian ? be32(uint32_t(body.size())) : le32(uint32_t(body.size()))) + body +
           ((body.size() & 1) ? std::string(1, '\0') : std::string());
}

std::string waveFmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
    // Sixteen bytes in the order of the WAVE format: tag, channels, rate, bytes per second, bytes
    // per frame, bits. For 44100 Hz, 2 channels and 16 bits the derived fields are 176400 and 4.
    std::string b = le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                    le16(uint16_t(channels * bits / 8)) + le16(bits);
    // A size above 16 appends zeros, which stand in for the extension fields. The callers use 24
    // to put a sub-format GUID behind them and 40 for a full-length chunk with an empty extension.
    b.resize(size, '\0');
    return b;
}

// The 4 counts the word "WAVE"; the tag and the size field itself, eight bytes together, stay out
// of the RIFF size.
std::string riff(const std::string &chunks) { return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; }

std::string comm(int16_t channels, uint32_t frames, int16_t bits, const char *rate80, const char *type = nullptr) {
    // The plain AIFF body is 2 + 4 + 2 + 10 = 18 bytes. The ten rate bytes come as hex text, so
    // these tests do not depend on the library's own rate conversion.
    std::string b = be16(uint16_t(channels)) + be32(frames) + be16(uint16_t(bits)) + hexBytes(rate80);
    // An AIFF-C body adds the four-character type and two zero bytes, an empty compression name
    // with its pad, which makes 24 bytes. The format test below tells the two kinds apart by this
    // length.
    if (type) b += std::string(type, 4) + std::string(2, '\0');
    return b;
}

// 44100 as an 80-bit float: the exponent 0x400E is the bias 16383 plus 15, and the mantissa starts
// with 0xAC44, which is 44100 with its top bit already in the leading place.
const char *const k44100 = "40 0E AC 44 00 00 00 00 00 00";

std::string form(const char *kind, const std::string &chunks) {
    return "FORM" + be32(uint32_t(4 + chunks.size())) + std::string(kind, 4) + chunks;
}

} // namespace

// The expected bytes are spelled out so that a mistake shared by writer and reader cannot hide. In
// the first case 400 bytes at 2 channels of 2 bytes give 100 frames (0x64), SSND counts 400 + 8 =
// 0x198, and FORM counts 54 + 400 - 8 = 0x1BE.
TEST_F(SoundFileHeaders, TheWriterWritesEachFormByteForByte) {
    struct Case {
        const char *what;
        t_fourcc type;
        int32_t datasize, channels, samplesize, rate;
        t_fourcc compression;
        const char *bytes;
    } cases[] = {
        {"AIFF, 16-bit stereo", code("AIFF"), 400, 2, 2, 44100, code("NONE"),
         "46 4F 52 4D 00 00 01 BE 41 49 46 46 43 4F 4D 4D 00 00 00 12 00 02 00 00 00 64 00 10 "
         "40 0E AC 44 00 00 00 00 00 00 53 53 4E 44 00 00 01 98 00 00 00 00 00 00 00 00"},
        {"AIFF-C, 32-bit float mono (the real depth)", code("AIFF"), 400, 1, 4, 48000, code("FL32"),
         "46 4F 52 4D 00 00 01 D0 41 49 46 43 46 56 45 52 00 00 00 04 A2 80 51 40 43 4F 4D 4D 00 00 00 18 "
         "00 01 00 00 00 64 00 20 40 0E BB 80 00 00 00 00 00 00 66 6C 33 32 00 00 "
         "53 53 4E 44 00 00 01 98 00 00 00 00 00 00 00 00"},
        {"AIFF-C, mu-law keeps its lower-case type", code("AIFF"), 10, 1, 1, 8000, code("ULAW"),
         "46 4F 52 4D 00 00 00 4A 41 49 46 43 46 56 45 52 00 00 00 04 A2 80 51 40 43 4F 4D 4D 00 00 00 18 "
         "00 01 00 00 00 0A 00 08 40 0B FA 00 00 00 00 00 00 00 75 6C 61 77 00 00 "
         "53 53 4E 44 00 00 00 12 00 00 00 00 00 00 00 00"},
        {"WAVE, 16-bit stereo: the 20-byte fmt chunk", code("WAVE"), 400, 2, 2, 48000, code("NONE"),
         "52 49 46 46 B8 01 00 00 57 41 56 45 66 6D 74 20 14 00 00 00 01 00 02 00 80 BB 00 00 00 EE 02 00 "
         "04 00 10 00 00 00 00 00 64 61 74 61 90 01 00 00"},
        {"WAVE, float", code("WAVE"), 8, 1, 4, 96000, code("FL32"),
         "52 49 46 46 30 00 00 00 57 41 56 45 66 6D 74 20 14 00 00 00 03 00 01 00 00 77 01 00 00 DC 05 00 "
         "04 00 20 00 00 00 00 00 64 61 74 61 08 00 00 00"},
        {"WAVE, three channels: the extensible form with mask 7", code("WAVE"), 600, 3, 2, 44100, code("NONE"),
         "52 49 46 46 94 02 00 00 57 41 56 45 66 6D 74 20 28 00 00 00 FE FF 03 00 44 AC 00 00 98 09 04 00 "
         "06 00 10 00 16 00 10 00 07 00 00 00 01 00 00 00 00 00 10 00 80 00 00 AA 00 38 9B 71 "
         "64 61 74 61 58 02 00 00"},
        {"NeXT, mu-law", code("ULAW"), 1000, 1, 1, 8000, code("ULAW"),
         "2E 73 6E 64 00 00 00 18 00 00 03 E8 00 00 00 01 00 00 1F 40 00 00 00 01"},
        {"NeXT, 24-bit", code("ULAW"), 600, 2, 3, 44100, code("NONE"),
         "2E 73 6E 64 00 00 00 18 00 00 02 58 00 00 00 04 00 00 AC 44 00 00 00 02"},
        {"NeXT, A-law is described as 8-bit linear", code("ULAW"), 8, 1, 1, 8000, code("ALAW"),
         "2E 73 6E 64 00 00 00 18 00 00 00 08 00 00 00 02 00 00 1F 40 00 00 00 01"},
    };
    for (const Case &c : cases) {
        // Starts at a value that is neither success nor refusal, so the 0 expected below has to
        // come from the writer.
        int16_t result = 1;
        EXPECT_EQ(writtenHeader(c.type, c.datasize, c.channels, c.samplesize, c.rate, c.compression, &result), c.bytes)
            << c.what;
        EXPECT_EQ(result, 0) << c.what;
        // The header for the final length is as long as the first one.
        EXPECT_EQ(writtenHeader(c.type, 0, c.channels, c.samplesize, c.rate, c.compression).size(),
                  std::string(c.bytes).size())
            << c.what;
    }
}

// A refusal must come before the first byte is written, hence the empty text beside each -1. With
// zero channels or a zero sample size the frame size is 0, and the frame count that COMM needs
// cannot be divided out.
TEST_F(SoundFileHeaders, TheWriterRefusesOtherTypesAndAnAiffWithoutFrames) {
    int16_t result = 0;
    EXPECT_EQ(writtenHeader(code("FLAC"), 4, 1, 2, 44100, code("NONE"), &result), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(writtenHeader(code("AIFF"), 4, 0, 2, 44100, code("NONE"), &result), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(writtenHeader(code("AIFF"), 4, 2, 0, 44100, code("FL32"), &result), "");
    EXPECT_EQ(result, -1);
}

// The rates cover whole, fractional, zero and negative values. 22050.5 shows the scaling: its
// exponent is 16383 + 14 = 0x400D, and the mantissa begins with 0xAC45 = 44101, twice the rate. A
// negative rate sets the top bit, turning 40 into C0.
TEST(SoundFileRates, TheEightyBitFormHoldsTheStandardRatesExactly) {
    struct Case {
        double rate;
        const char *bytes;
    } cases[] = {{44100, "40 0E AC 44 00 00 00 00 00 00"}, {48000, "40 0E BB 80 00 00 00 00 00 00"},
                 {96000, "40 0F BB 80 00 00 00 00 00 00"}, {8000, "40 0B FA 00 00 00 00 00 00 00"},
                 {22050.5, "40 0D AC 45 00 00 00 00 00 00"}, {1, "3F FF 80 00 00 00 00 00 00 00"},
                 {0, "00 00 00 00 00 00 00 00 00 00"},  {-44100, "C0 0E AC 44 00 00 00 00 00 00"}};
    for (const Case &c : cases) {
        uint8_t b[10];
        tessel::media::double_to_ieee_extended(c.rate, b);
        EXPECT_EQ(hexText(std::string(reinterpret_cast<char *>(b), 10)), c.bytes) << c.rate;
        // Exact equality is right here, because a double and the 80-bit form can both hold these
        // values without rounding.
        EXPECT_EQ(tessel::media::ieee_extended_to_double(b), c.rate) << c.rate;
    }
    // An exponent of all ones is the pattern for infinity. The reader is expected to answer the
    // finite 1.0 for it.
    const std::string infinity = hexBytes("7F FF 80 00 00 00 00 00 00 00");
    EXPECT_EQ(tessel::media::ieee_extended_to_double(reinterpret_cast<const uint8_t *>(infinity.data())), 1.0);
}

TEST_F(SoundFileHeaders, AWaveWithChunksBeforeItsFormatIsReadToItsDataOffset) {
    // Forty equal bytes that occur nowhere else in the file, so searching for them below gives the
    // true data offset: 12 for RIFF, then 36, 16, 48 and 16 for the four chunks before it, and 8
    // for the data chunk's head, 136 in all.
    const std::string data(40, '\x11');
    // The 7-byte "bext" body carries a pad byte. A reader that skipped just the stored size would
    // look for "fmt " one byte too early. The chunk after the data must not change what was found.
    const std::string file = riff(chunk("JUNK", std::string(28, '\0'), false) + chunk("bext", std::string(7, 'b'), false) +
                                  chunk("fmt ", waveFmt(1, 2, 44100, 16, 40), false) +
                                  chunk("LIST", "INFOxxxx", false) + chunk("data", data, false) +
                                  chunk("cue ", std::string(4, 'c'), false));
    Info info;
    ASSERT_EQ(readFile("speech.wav", file, code("WAVE"), info), 0);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplesize, 2);
    EXPECT_EQ(info.compression, code("NONE"));
    EXPECT_EQ(info.bigendian, 0);
    EXPECT_EQ(info.datasize, 40);
    // Two channels of two bytes make a frame of 4, so the 40 data bytes hold 10 frames.
    EXPECT_EQ(info.framesize, 4u);
    EXPECT_EQ(info.frames, 10u);
    EXPECT_EQ(info.dataoffset, file.find(data));
    EXPECT_STREQ(info.filename, "speech.wav");
    EXPECT_EQ(info.filetype, code("WAVE"));
}

TEST_F(SoundFileHeaders, EachWaveFormatTagAndSubFormatReadsAsItsCode) {
    // The extensible form's GUID, right and with its fields in the wrong order.
    auto extensible = [](uint32_t data1, bool swapped) {
        // The 24 bytes are the 16 common ones and 8 of extension; the 16 GUID bytes that follow
        // bring the chunk to 40.
        std::string b = waveFmt(0xFFFE, 1, 44100, 32, 24);
        // For sub-format 3 the first eight GUID bytes are 00 00 00 03 00 00 00 10 here, against 03
        // 00 00 00 00 00 10 00 in the right order. The explicit length 4 keeps the leading zeros,
        // at which a plain literal would end.
        if (swapped) b += be32(data1) + std::string("\x00\x00\x00\x10", 4);
        else b += le32(data1) + le16(0) + le16(0x10);
        return b + hexBytes("80 00 00 AA 00 38 9B 71");
    };
    struct Case {
        const char *what;
        std::string fmt;
        t_fourcc compression;
        bool posts;
    } cases[] = {
        {"8-bit PCM", waveFmt(1, 1, 8000, 8), code("UNSN"), false},
        {"24-bit PCM", waveFmt(1, 2, 44100, 24), code("NONE"), false},
        {"float", waveFmt(3, 1, 44100, 32), code("FL32"), false},
        {"double", waveFmt(3, 1, 44100, 64), code("FL64"), false},
        {"A-law", waveFmt(6, 1, 8000, 8), code("ALAW"), false},
        {"mu-law", waveFmt(7, 1, 8000, 8), code("ULAW"), false},
        {"extensible float", extensible(3, false), code("FL32"), false},
        {"extensible float, swapped GUID fields", extensible(3, true), code("FL32"), false},
        {"extensible of an unknown GUID", extensible(0x55, false), code("????"), false},
        {"an unknown tag", waveFmt(0x55, 1, 44100, 16), code("????"), true},
    };
    for (const Case &c : cases) {
        // A fresh capture for each case keeps a message posted by one from counting for the next.
        tessel::test::ConsoleCapture console;
        Info info;
        EXPECT_EQ(readFile("tag.wav", riff(chunk("fmt ", c.fmt, false) + chunk("data", "abcd", false)), code("WAVE"),
                           info),
                  0)
            << c.what;
        EXPECT_EQ(info.compression, c.compression) << c.what;
        // Comparing with the flag checks the silent cases too, so a message for a known format
        // fails the test.
        EXPECT_EQ(console.mentions("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat"), c.posts) << c.what;
    }
}

TEST_F(SoundFileHeaders, AiffAndAiffcReadTheirFormatsAndSampleSizes) {
    struct Case {
        const char *what;
        std::string comm;
        int64_t samplesize;
        t_fourcc compression;
        int32_t bigendian;
    } cases[] = {
        {"AIFF, 18-byte COMM, 24-bit", comm(2, 999, 24, k44100), 3, code("NONE"), 1},
        {"AIFF, 8-bit", comm(2, 999, 8, k44100), 1, code("NONE"), 1},
        {"AIFF-C 'NONE' 24-bit keeps 3 bytes", comm(2, 999, 24, k44100, "NONE"), 3, code("NONE"), 1},
        {"AIFF-C 'NONE' 32-bit keeps 4 bytes", comm(2, 999, 32, k44100, "NONE"), 4, code("NONE"), 1},
        {"AIFF-C 'sowt'", comm(2, 999, 16, k44100, "sowt"), 2, code("NONE"), 0},
        {"AIFF-C 'in24'", comm(2, 999, 0, k44100, "in24"), 3, code("NONE"), 1},
        {"AIFF-C 'IN32'", comm(2, 999, 0, k44100, "IN32"), 4, code("NONE"), 1},
        {"AIFF-C 'fl32'", comm(2, 999, 32, k44100, "fl32"), 4, code("FL32"), 1},
        {"AIFF-C 'FL64'", comm(2, 999, 64, k44100, "FL64"), 8, code("FL64"), 1},
        {"AIFF-C 'ulaw'", comm(2, 999, 16, k44100, "ulaw"), 1, code("ULAW"), 1},
        {"AIFF-C 'ALAW'", comm(2, 999, 16, k44100, "ALAW"), 1, code("ALAW"), 1},
    };
    for (const Case &c : cases) {
        // A COMM body longer than the 18 bytes of plain AIFF carries a compression type, which
        // needs the AIFC form and its FVER chunk.
        const bool aifc = c.comm.size() > 18;
        Info info;
        const std::string file =
            form(aifc ? "AIFC" : "AIFF",
                 (aifc ? chunk("FVER", hexBytes("A2 80 51 40"), true) : "") + chunk("COMM", c.comm, true) +
                     chunk("ANNO", "note", true) + chunk("SSND", std::string(8, '\0') + std::string(48, 'x'), true));
        ASSERT_EQ(readFile("tone.aif", file, code("AIFF"), info), 0) << c.what;
        // The AIFF-C type can overrule the bit depth in COMM: "in24" with 0 bits reads as 3 bytes,
        // and "ulaw" with 16 bits as 1. The plain types take the size from the bits, 24 / 8 = 3.
        EXPECT_EQ(info.samplesize, c.samplesize) << c.what;
        EXPECT_EQ(info.compression, c.compression) << c.what;
        EXPECT_EQ(info.bigendian, c.bigendian) << c.what;
        EXPECT_EQ(info.samplerate, 44100) << c.what;
        // SSND holds 56 bytes, of which the first 8 are its offset and block-size fields. The
        // remaining 48 divide evenly by each frame size used here: with 3-byte stereo samples they
        // give 8 frames, although COMM claims 999.
        EXPECT_EQ(info.datasize, 48) << c.what;
        // From the SSND size, never from the COMM's frame count.
        EXPECT_EQ(info.frames, uint64_t(48 / (2 * c.samplesize))) << c.what;
        // SSND is the last chunk and its length is even, so its samples are exactly the final 48
        // bytes for both forms.
        EXPECT_EQ(info.dataoffset, file.size() - 48) << c.what;
        EXPECT_EQ(info.markers, nullptr);
    }
}

TEST_F(SoundFileHeaders, MarkersAndInstrumentComeBackInTheMachinesOrder) {
    // Each marker is an id, a position and a name with a length byte in front. The last literal is
    // split because "e" is a hex digit and would otherwise join the escape \x03. The whole body is
    // 2 + 12 + 10 = 24 bytes.
    const std::string marks = be16(2) + be16(1) + be32(100) + "\x05start" + be16(2) + be32(4000) + "\x03" "end";
    // The twenty INST bytes are six single-byte fields, the gain, and two loops of three words
    // each: mode, start and end. The loops name marker ids, not sample positions.
    const std::string inst = hexBytes("3C 00 00 7F 01 7F") + be16(uint16_t(-6)) + be16(1) + be16(1) + be16(2) +
                             be16(0) + be16(0) + be16(0);
    Info info;
    ASSERT_EQ(readFile("loop.aif",
                       form("AIFF", chunk("COMM", comm(1, 10, 16, k44100), true) + chunk("MARK", marks, true) +
                                        chunk("INST", inst, true) + chunk("SSND", std::string(28, '\0'), true)),
                       code("AIFF"), info),
              0);
    ASSERT_NE(info.markers, nullptr);
    ASSERT_NE(info.instrument, nullptr);
    // memcpy reads a number in the machine's own order from any address. Comparing the results as
    // plain numbers therefore passes on a little-endian machine only if the reader swapped the
    // file's big-endian fields.
    auto u16 = [](const char *p) { uint16_t v; std::memcpy(&v, p, 2); return v; };
    auto u32 = [](const char *p) { uint32_t v; std::memcpy(&v, p, 4); return v; };
    EXPECT_EQ(std::string(info.markers, 4), "MARK");
    // The block keeps an 8-byte head of tag and size, so the chunk's own fields start at offset 8:
    // the count there, the first id at 10, its position at 12 and its name at 16. The name's 6
    // bytes put the second marker at 22.
    EXPECT_EQ(u32(info.markers + 4), marks.size());
    EXPECT_EQ(u16(info.markers + 8), 2);
    EXPECT_EQ(u16(info.markers + 10), 1);
    EXPECT_EQ(u32(info.markers + 12), 100u);
    EXPECT_EQ(u16(info.markers + 22), 2); // after "\5start", made even
    EXPECT_EQ(u32(info.markers + 24), 4000u);
    EXPECT_EQ(std::string(info.instrument, 4), "INST");
    EXPECT_EQ(uint8_t(info.instrument[8]), 0x3C);
    // The gain follows the head and the six single-byte fields, at 8 + 6 = 14, and has to keep its
    // sign.
    EXPECT_EQ(int16_t(u16(info.instrument + 14)), -6);
    EXPECT_EQ(u16(info.instrument + 16), 1);
    EXPECT_EQ(u16(info.instrument + 18), 1);
    EXPECT_EQ(u16(info.instrument + 20), 2);
    // The block is larger than the 8-byte head and the 24 marker bytes need.
    EXPECT_EQ(sysmem_ptrsize(info.markers), 272u);
}

TEST_F(SoundFileHeaders, LyingMarkerChunksStayInsideTheirBlock) {
    // A count of 1,000 markers in a chunk that holds one, a marker cut in
    // the middle, and a second MARK chunk that replaces the first.
    const std::string liar = be16(1000) + be16(1) + be32(5) + "\x04name" + be16(7) + std::string(1, '\0');
    // One marker with an empty name, written as a zero length and a pad byte. The length 2 is
    // needed because a literal of zeros alone would make an empty string.
    const std::string second = be16(1) + be16(9) + be32(77) + std::string("\0\0", 2);
    Info info;
    ASSERT_EQ(readFile("liar.aif",
                       form("AIFF", chunk("COMM", comm(1, 0, 16, k44100), true) + chunk("MARK", liar, true) +
                                        chunk("MARK", second, true) + chunk("SSND", std::string(8, '\0'), true)),
                       code("AIFF"), info),
              0);
    uint16_t id = 0;
    std::memcpy(&id, info.markers + 10, 2);
    // Offset 10 is the first marker's id. It would be 1 if the block of the first MARK chunk were
    // still in place.
    EXPECT_EQ(id, 9);
    // A marker chunk that claims more than the file holds is not copied.
    Info cut;
    // MARK claims 0x7FFFFFF0 bytes and two follow. COMM has been read by then, so the call still
    // succeeds and leaves the marker pointer null.
    EXPECT_EQ(readFile("cut.aif",
                       form("AIFF", chunk("COMM", comm(1, 0, 16, k44100), true)) + "MARK" + be32(0x7FFFFFF0) + be16(1),
                       code("AIFF"), cut),
              0);
    EXPECT_EQ(cut.markers, nullptr);
}

TEST_F(SoundFileHeaders, NextFilesReadTheirEncodingAndAnOpenEndedLength) {
    struct Case {
        uint32_t encoding;
        int64_t samplesize;
        t_fourcc compression;
    } cases[] = {{1, 1, code("ULAW")}, {2, 1, code("NONE")}, {3, 2, code("NONE")}, {4, 3, code("NONE")},
                 {5, 4, code("NONE")}, {6, 4, code("FL32")}, {7, 8, code("FL64")}};
    for (const Case &c : cases) {
        Info info;
        // The header's six words take 24 bytes, but its offset field says 32: the first 8 of the
        // trailing bytes are header text and the other 96 are samples. The size 0xFFFFFFFF means
        // that the length is not known.
        const std::string file =
            ".snd" + be32(32) + be32(0xFFFFFFFF) + be32(c.encoding) + be32(22050) + be32(1) + std::string(8 + 96, 'z');
        // The type "NxTS" leads to the same reader as "ULAW", which the other NeXT tests use.
        ASSERT_EQ(readFile("voice.snd", file, code("NxTS"), info), 0) << c.encoding;
        EXPECT_EQ(info.samplesize, c.samplesize) << c.encoding;
        EXPECT_EQ(info.compression, c.compression) << c.encoding;
        // With an open-ended size the length is what remains after the offset: 128 bytes of file
        // minus 32.
        EXPECT_EQ(info.datasize, 96);
        EXPECT_EQ(info.dataoffset, 32u);
        EXPECT_EQ(info.bigendian, 1);
        EXPECT_EQ(info.samplerate, 22050);
    }
    Info info;
    EXPECT_EQ(readFile("odd.snd", ".snd" + be32(24) + be32(8) + be32(23) + be32(8000) + be32(1), code("ULAW"), info), -1)
        << "an encoding it does not know leaves no sample size";
}

TEST_F(SoundFileHeaders, WhatTheWriterWritesTheReaderReadsBack) {
    struct Case {
        t_fourcc type;
        int32_t channels, samplesize, rate;
        t_fourcc compression;
    } cases[] = {{code("AIFF"), 2, 2, 44100, code("NONE")}, {code("AIFF"), 1, 4, 48000, code("FL32")},
                 {code("AIFF"), 2, 1, 8000, code("ULAW")},  {code("WAVE"), 2, 3, 96000, code("NONE")},
                 {code("WAVE"), 6, 4, 48000, code("FL32")}, {code("ULAW"), 1, 2, 32000, code("NONE")}};
    for (const Case &c : cases) {
        // Sixty frames in each case, for example 60 * 6 * 4 = 1440 bytes for six float channels.
        // The product is even, so no pad byte is due after the samples and the file-size check at
        // the end stays exact.
        const int32_t datasize = 60 * c.channels * c.samplesize;
        // The loop variable is a reference, so its address minus the array's start is the case's
        // index. The shared suffix does not matter, as the type is passed to both the creating and
        // the reading call.
        const std::string name = "round" + std::to_string(&c - cases) + ".snd";
        t_sysfile *f = nullptr;
        ASSERT_EQ(path_createsysfile(name.c_str(), dir.id(), c.type, &f), 0);
        ASSERT_EQ(sndfile_writeheader(f, c.type, datasize, c.channels, c.samplesize, c.rate, c.compression), 0);
        std::vector<char> samples(size_t(datasize), 1);
        uint64_t n = samples.size();
        sysfile_write(f, &n, samples.data());
        // The file has to be closed before it is opened again by name and measured.
        sysfile_close(f);
        Info info;
        ASSERT_EQ(sndfile_info(name.c_str(), dir.id(), c.type, &info), 0);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.samplesize, c.samplesize);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.compression, c.compression);
        EXPECT_EQ(info.frames, 60u);
        // Offset plus data length reaching the end of the file shows that the reader's offset
        // equals the length of the header just written.
        EXPECT_EQ(info.dataoffset + uint64_t(datasize), std::filesystem::file_size(dir.file(name.c_str())));
    }
}

TEST_F(SoundFileHeaders, UnusableAndTruncatedHeadersAreRefused) {
    // A good format chunk, so that the unknown kind in the last case is refused for its type and
    // not for its bytes. The truncated file further down starts with it too.
    const std::string fmt = chunk("fmt ", waveFmt(1, 2, 44100, 16), false);
    struct Case {
        const char *what;
        t_fourcc type;
        std::string bytes;
    } cases[] = {
        {"a RIFF form that is not WAVE", code("WAVE"), "RIFF" + le32(4) + "AVI "},
        {"a fmt chunk longer than 44 bytes", code("WAVE"), riff(chunk("fmt ", std::string(46, '\1'), false))},
        {"a fmt chunk of four bytes: no sample size", code("WAVE"), riff(chunk("fmt ", le16(1) + le16(2), false))},
        {"no fmt chunk at all", code("WAVE"), riff(chunk("data", "abcd", false))},
        {"a FORM that is not AIFF", code("AIFF"), form("8SVX", chunk("COMM", comm(1, 0, 16, k44100), true))},
        {"an AIFF-C type it does not know", code("AIFC"), form("AIFC", chunk("COMM", comm(1, 0, 16, k44100, "ima4"), true))},
        {"zero channels", code("AIFF"), form("AIFF", chunk("COMM", comm(0, 0, 16, k44100), true))},
        {"a negative channel count", code("AIFF"), form("AIFF", chunk("COMM", comm(-2, 0, 16, k44100), true))},
        {"an SSND chunk shorter than its own prefix", code("AIFF"),
         form("AIFF", chunk("COMM", comm(1, 0, 16, k44100), true) + chunk("SSND", "abc", true))},
        {"a wrong NeXT magic", code("ULAW"), ".SND" + std::string(20, '\0')},
        {"a NeXT header cut short", code("ULAW"), ".snd" + be32(24)},
        {"an empty file", code("WAVE"), ""},
        {"a kind it does not read", code("FLAC"), riff(fmt)},
    };
    for (const Case &c : cases) {
        Info info;
        EXPECT_EQ(readFile("bad.snd", c.bytes, c.type, info), -1) << c.what;
        // A refused file leaves the frame count and the name as the cleared record had them, so a
        // caller never sees half-filled values there.
        EXPECT_EQ(info.frames, 0u) << c.what;
        EXPECT_STREQ(info.filename, "") << c.what;
    }
    // A file that ends inside its chunks reports what it found.
    Info cut;
    // The cut keeps the whole 36 bytes of RIFF head and format chunk, then adds two letters of a
    // next tag. The format is known by then, so the call answers 0 with no data instead of
    // refusing.
    EXPECT_EQ(readFile("cut.wav", riff(fmt).substr(0, 12 + 8 + 16) + "da", code("WAVE"), cut), 0);
    EXPECT_EQ(cut.datasize, 0);
    EXPECT_EQ(cut.frames, 0u);
}

TEST_F(SoundFileHeaders, TheTypeComesFromThePathLayerAndItsErrorsPassThrough) {
    const std::string wave = riff(chunk("fmt ", waveFmt(1, 1, 44100, 16), false) + chunk("data", "abcd", false));
    // The registration ties the suffix to a type, and the read with type 0 just below depends on
    // it having run first.
    fileformat_registertype(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audio"));
    Info byName;
    EXPECT_EQ(readFile("typed.wav", wave, 0, byName), 0);
    EXPECT_EQ(byName.filetype, code("WAVE"));
    Info dotWav;
    // A type given by the caller is reported back as it was given: ".WAV" selects the WAVE reader
    // but is not turned into "WAVE".
    EXPECT_EQ(readFile("typed.wav", wave, code(".WAV"), dotWav), 0);
    EXPECT_EQ(dotWav.filetype, code(".WAV"));
    Info noSuffix;
    dir.write("nosuffix", wave);
    // Without a suffix and without a type nothing says which reader to use. The error value
    // belongs to the path layer, so the test asks just for something other than 0.
    EXPECT_NE(sndfile_info("nosuffix", dir.id(), 0, &noSuffix), 0);
    Info missing;
    EXPECT_NE(sndfile_info("missing.wav", dir.id(), code("WAVE"), &missing), 0);
    // A name longer than the field is cut, terminated.
    const std::string longName = std::string(150, 'n') + ".wav";
    Info cut;
    EXPECT_EQ(readFile(longName.c_str(), wave, code("WAVE"), cut), 0);
    EXPECT_EQ(std::strlen(cut.filename), 127u);
}
