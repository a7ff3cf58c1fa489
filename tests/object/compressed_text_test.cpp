// Byte blocks in dictionaries and compressed patcher text: the alphabet
// encoding, decoding and its refusals, headless and full forms, texts pasted
// inside other text, and damaged, cut or oversized input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "object/compressed_text.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_blob.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

// Owns a sysmem handle for one scope, so it is released even when a failing ASSERT leaves the test
// early. It starts at size 0, and the functions under test resize it to fit their output.
struct Handle {
    t_handle h = sysmem_newhandle(0);
    ~Handle() { sysmem_freehandle(h); }
    // Reads up to the first zero byte, so it needs terminated contents and would shorten data with
    // zeros inside.
    std::string text() const { return std::string(*h); }
};

// Returns the text that a byte block is stored as. The block becomes three atoms: the byte count,
// the type symbol and a string object with the characters. Another layout yields an empty string,
// which then fails the caller's comparison.
std::string encoded(const std::string &bytes) {
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(binarydata_appendtodictionary(bytes.data(), t_atom_long(bytes.size()), gensym("k"), gensym("raw"), d),
              KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms_ext(d, gensym("k"), 0, &ac, &av);
    std::string out;
    // Copied out before the dictionary that holds the string object is freed.
    if (ac == 3 && isStringObject(av[2].a_w.w_obj)) out = string_getptr(reinterpret_cast<t_string *>(av[2].a_w.w_obj));
    object_free(d);
    return out;
}

// Builds repetitive patcher-like text whose length grows with the number of boxes. It contains no
// zero byte, so a decompressed copy can be compared as a C string.
std::string patcherText(size_t boxes) {
    std::string s = "{\r\n\t\"patcher\" : \t{\r\n\t\t\"boxes\" : [ ";
    for (size_t i = 0; i < boxes; ++i) s += "{ \"box\" : { \"id\" : \"obj-" + std::to_string(i) + "\" } }, ";
    return s + "]\r\n\t}\r\n}\r\n";
}

} // namespace

TEST(ByteBlock, AlphabetEncodingOfKnownBlocks) {
    // Bits are taken six at a time, lowest bit first, as an index into an alphabet that starts
    // with '.', then A to Z, a to z, 0 to 9 and '+'. The byte 0x01 gives 1 ('A') and then two
    // remaining zero bits ('.'); 0xFF gives 63 ('+') and then 3 ('C').
    EXPECT_EQ(encoded(std::string(1, '\x01')), "A.");
    EXPECT_EQ(encoded(std::string(1, '\xFF')), "+C");
    EXPECT_EQ(encoded("abc"), "gI1X");
    // There is no padding: 16 bits take three characters, and the ten bytes below take 85 / 6 =
    // 14.
    EXPECT_EQ(encoded("ab").size(), 3u);
    EXPECT_EQ(encoded(std::string(10, 'z')).size(), (8u * 10 + 5) / 6);
}

TEST(ByteBlock, DecodesBackToTheSameBytesAndType) {
    std::string bytes;
    // Because 37 is odd, 256 consecutive steps pass through all byte values, so zeros and bytes
    // above 127 are covered.
    for (int i = 0; i < 1000; ++i) bytes.push_back(char((i * 37) & 0xFF));
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(binarydata_appendtodictionary(bytes.data(), t_atom_long(bytes.size()), gensym("blob"), gensym("wav"), d),
              KERNEL_ERR_NONE);
    t_object *array = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym("blob"), &array), KERNEL_ERR_NONE);
    void *out = nullptr;
    t_atom_long n = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_atomarray *>(array), &out, &n, &type), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(type, gensym("wav"));
    EXPECT_EQ(std::memcmp(out, bytes.data(), bytes.size()), 0);
    // The decoded buffer belongs to the caller, while the atom array stays with the dictionary and
    // goes with it.
    sysmem_freeptr(out);
    object_free(d);
}

TEST(ByteBlock, MalformedArraysAreRefused) {
    // The outputs start with non-empty values so that the checks after the first refusal prove
    // they were reset.
    void *out = reinterpret_cast<void *>(1);
    t_atom_long n = 5;
    t_symbol *type = gensym("x");
    t_atom atoms[3];
    atom_setlong(atoms, 3);
    atom_setsym(atoms + 1, gensym("t"));
    // Three bytes need four characters, so the length is right and the '!', which is not in the
    // alphabet, is the one defect.
    t_string *bad = string_new("gI1!");
    atom_setobj(atoms + 2, bad);
    t_atomarray *badText = atomarray_new(3, atoms);
    EXPECT_EQ(atomarray_decodebinarydata(badText, &out, &n, &type), KERNEL_ERR_GENERIC);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
    t_atomarray *two = atomarray_new(2, atoms);
    EXPECT_EQ(atomarray_decodebinarydata(two, &out, &n, &type), KERNEL_ERR_GENERIC);
    atom_setlong(atoms, 0);
    t_atomarray *zero = atomarray_new(3, atoms);
    EXPECT_EQ(atomarray_decodebinarydata(zero, &out, &n, &type), KERNEL_ERR_GENERIC);
    atom_setlong(atoms, 3);
    // These characters would decode to "abc", but they arrive as a symbol where a string object is
    // required.
    atom_setsym(atoms + 2, gensym("gI1X"));
    t_atomarray *noObject = atomarray_new(3, atoms);
    EXPECT_EQ(atomarray_decodebinarydata(noObject, &out, &n, &type), KERNEL_ERR_GENERIC);
    EXPECT_EQ(atomarray_decodebinarydata(nullptr, &out, &n, &type), KERNEL_ERR_GENERIC);
    for (t_atomarray *a : {badText, two, zero, noObject}) object_free(a);
    // The arrays do not take over the string, so the test frees it itself, after the arrays that
    // refer to it.
    object_free(bad);
}

TEST(CompressedText, HeadlessTextRoundTrips) {
    // Data that already ends in a zero byte (a text saved with its
    // terminator) gets no second one.
    std::string terminated = patcherText(200);
    terminated.push_back('\0');
    for (const std::string &bytes :
         {std::string(), std::string("x"), patcherText(200), terminated, std::string(100000, '\0')}) {
        bool endsInZero = !bytes.empty() && bytes.back() == '\0';
        Handle packed;
        ASSERT_EQ(compression_compressjson_headless(bytes.data(), t_atom_long(bytes.size()), packed.h), KERNEL_ERR_NONE);
        std::string text = packed.text();
        // The text form is a decimal byte count, a '.', and then the encoded characters.
        EXPECT_TRUE(text[0] >= '0' && text[0] <= '9') << text;
        EXPECT_NE(text.find('.'), std::string::npos);
        // The handle must have room for a terminator beyond the visible text, which text() above
        // depends on.
        EXPECT_GE(sysmem_handlesize(packed.h), text.size() + 1);
        Handle unpacked;
        ASSERT_EQ(compression_decompressjson_headless(text.c_str(), t_atom_long(text.size()), unpacked.h),
                  KERNEL_ERR_NONE);
        // Decompression adds a terminator unless the data already ends in one: "x" comes back as 2
        // bytes and the empty string as 1, while the 100000 zeros stay at 100000.
        ASSERT_EQ(sysmem_handlesize(unpacked.h), bytes.size() + (endsInZero ? 0 : 1)) << bytes.size();
        EXPECT_EQ(std::memcmp(*unpacked.h, bytes.data(), bytes.size()), 0);
        EXPECT_EQ((*unpacked.h)[sysmem_handlesize(unpacked.h) - 1], 0);
    }
}

TEST(CompressedText, FullFormHasMarkersAndSixtyCharacterLines) {
    std::string bytes = patcherText(300);
    Handle packed;
    ASSERT_EQ(compression_compressbytes(bytes.data(), t_atom_long(bytes.size()), packed.h), KERNEL_ERR_NONE);
    std::string text = packed.text();
    const std::string head = "<pre><code>\r\n----------begin_tsx5_patcher----------\r\n";
    const std::string tail = "-----------end_tsx5_patcher-----------\r\n</code></pre>\r\n";
    ASSERT_EQ(text.rfind(head, 0), 0u);
    ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string body = text.substr(head.size(), text.size() - head.size() - tail.size());
    size_t start = 0;
    // Walks the payload line by line. A line followed by another must be exactly 60 characters
    // long; the last may be shorter, but it still needs its line end.
    while (start < body.size()) {
        size_t end = body.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        size_t len = end - start;
        if (end + 2 < body.size()) EXPECT_EQ(len, 60u);
        else EXPECT_LE(len, 60u);
        start = end + 2;
    }
    EXPECT_EQ(compression_hasbeginmarker(text.c_str(), t_atom_long(text.size())), 1);
    Handle unpacked;
    ASSERT_EQ(compression_decompresstext(text.c_str(), t_atom_long(text.size()), unpacked.h), KERNEL_ERR_NONE);
    EXPECT_EQ(std::string(*unpacked.h), bytes);
}

TEST(CompressedText, PastedInsideOtherTextWithOtherLineEndsStillDecompresses) {
    std::string bytes = patcherText(50);
    Handle packed;
    compression_compressbytes(bytes.data(), t_atom_long(bytes.size()), packed.h);
    std::string text = packed.text();
    std::string unix;
    for (char c : text)
        if (c != '\r') unix += c;
    // Lines rewrapped at 20 characters, words around.
    std::string rewrapped;
    // The searched text is 18 characters long, so begin lands on the first payload character after
    // the marker line.
    size_t begin = unix.find("patcher----------\n") + 18;
    size_t end = unix.find("-----------end");
    std::string payload;
    for (size_t i = begin; i < end; ++i)
        if (unix[i] != '\n') payload += unix[i];
    rewrapped = "Here is my patch:\n" + unix.substr(0, begin);
    // The two spaces before each line end check that the decoder skips blanks as well as line
    // breaks.
    for (size_t i = 0; i < payload.size(); i += 20) rewrapped += payload.substr(i, 20) + "  \n";
    rewrapped += unix.substr(end) + "thanks!";
    for (const std::string &variant : {unix, rewrapped}) {
        Handle unpacked;
        ASSERT_EQ(compression_decompresstext(variant.c_str(), t_atom_long(variant.size()), unpacked.h),
                  KERNEL_ERR_NONE);
        EXPECT_EQ(std::string(*unpacked.h), bytes);
    }
}

TEST(CompressedText, DamagedOrCutTextIsRefused) {
    std::string bytes = patcherText(100);
    Handle packed;
    compression_compressjson_headless(bytes.data(), t_atom_long(bytes.size()), packed.h);
    std::string text = packed.text();
    std::string flipped = text;
    // Always changes the character, and to one that is still in the alphabet. Count and length
    // keep agreeing, so the damage has to be noticed while decompressing.
    flipped[text.size() / 2] = flipped[text.size() / 2] == 'A' ? 'B' : 'A';
    std::string cut = text.substr(0, text.size() * 2 / 3);
    std::string noCount = text.substr(text.find('.'));
    // The last one came from fuzzing: a count far past the characters.
    const std::string fuzzed("\xff\xff" "1111111111111 c :z : \"t\"111. wo!\tx y  ;\"\"\"\"\"\"\"\"\xba ");
    // The short cases break the count in different ways: "12." would need 16 characters but has 4,
    // "hello" has no count, 4294967295 is the largest 32-bit value, and "0." announces no data.
    for (const std::string &bad : {flipped, cut, noCount, std::string("12.ABCD"), std::string("hello"),
                                   std::string("4294967295.AAAA"), std::string("0."), fuzzed}) {
        Handle unpacked;
        EXPECT_EQ(compression_decompressjson_headless(bad.c_str(), t_atom_long(bad.size()), unpacked.h),
                  KERNEL_ERR_GENERIC)
            << bad.substr(0, 40);
        // A refusal leaves an empty string in the handle rather than partly decompressed output.
        EXPECT_STREQ(*unpacked.h, "");
    }
    Handle h;
    EXPECT_EQ(compression_decompressjson_headless(text.c_str(), -1, h.h), KERNEL_ERR_GENERIC);
    EXPECT_EQ(compression_decompressjson_headless(nullptr, 3, h.h), KERNEL_ERR_GENERIC);
}

TEST(CompressedText, OutputBeyondTheCapIsRefused) {
    // A stream of zeros larger than the limit, compressed directly with zlib.
    const uint64_t cap = 4u << 20;
    const uint64_t size = cap + (1u << 20);
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::vector<unsigned char> zeros(1 << 20, 0), out;
    std::vector<unsigned char> chunk(1 << 16);
    for (uint64_t done = 0; done < size;) {
        z.next_in = zeros.data();
        z.avail_in = uInt(zeros.size());
        // Counted before the flush mode is chosen, so that the fifth piece is the one sent with
        // Z_FINISH.
        done += zeros.size();
        int flush = done >= size ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled chunk may mean that zlib has more output waiting, so deflate is
        // called again until it leaves room.
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // In the toolkit's text form through the byte-block alphabet: count, '.', characters.
    std::string chars;
    const char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    for (uint64_t g = 0; g < (8 * out.size() + 5) / 6; ++g) {
        unsigned v = 0;
        for (unsigned k = 0; k < 6; ++k) {
            // Character g covers bits 6g to 6g + 5, with bit 0 the lowest of the first byte. For g
            // = 1 and k = 2 that is bit 8, the lowest bit of the second byte. Bits past the end
            // count as zero.
            uint64_t bit = 6 * g + k;
            if (bit / 8 < out.size() && (out[bit / 8] >> (bit % 8)) & 1) v |= 1u << k;
        }
        chars += alphabet[v];
    }
    // The count is that of the compressed bytes, so the text does not announce how large the
    // output will be.
    std::string text = std::to_string(out.size()) + "." + chars;
    Handle unpacked;
    EXPECT_EQ(decompressHeadlessCapped(text.c_str(), t_atom_long(text.size()), unpacked.h, cap), KERNEL_ERR_GENERIC);
    EXPECT_STREQ(*unpacked.h, "");
    Handle whole;
    // A cap equal to the unpacked size is accepted, so the limit is inclusive.
    EXPECT_EQ(decompressHeadlessCapped(text.c_str(), t_atom_long(text.size()), whole.h, size), KERNEL_ERR_NONE);
    EXPECT_EQ(sysmem_handlesize(whole.h), size); // zeros end in their own terminator
}

TEST(CompressedText, MarkerScanOnShortAndMarkerlessTexts) {
    const char *shortTexts[] = {"", "-", "----------begin", "abc"};
    for (const char *t : shortTexts) {
        EXPECT_EQ(compression_hasbeginmarker(t, t_atom_long(std::strlen(t))), 0) << t;
        Handle h;
        EXPECT_EQ(compression_decompresstext(t, t_atom_long(std::strlen(t)), h.h), KERNEL_ERR_GENERIC);
    }
    EXPECT_EQ(compression_hasbeginmarker(nullptr, 10), 0);
    // The leading characters show that the marker need not stand at the start.
    std::string withMarker = "xx----------begin_tsx5_patcher----------\r\nABC";
    EXPECT_EQ(compression_hasbeginmarker(withMarker.c_str(), t_atom_long(withMarker.size())), 1);
    // The marker past the given length, or after a zero byte, is not seen.
    EXPECT_EQ(compression_hasbeginmarker(withMarker.c_str(), 20), 0);
    // The explicit length 2 keeps the zero byte in the string. The size passed on covers the whole
    // marker, so the zero alone must stop the scan.
    std::string afterZero = std::string("a\0", 2) + withMarker;
    EXPECT_EQ(compression_hasbeginmarker(afterZero.data(), t_atom_long(afterZero.size())), 0);
}
