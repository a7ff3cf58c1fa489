// UTF-8 to UTF-16 and back through the kernel's conversions, for ASCII and
// for mixed text, against glibc's iconv doing the same conversion.
#include <benchmark/benchmark.h>

#include <iconv.h>
#include <string>
#include <vector>

#include "kernel/utf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/utf.h"

namespace {

// Whole pieces are appended, so a character is never cut and the result can exceed the size asked
// for: the ASCII piece is 28 bytes, so asking for 64 gives 84. The rates are therefore counted
// from text.size(), not from the argument.
std::string sample(bool mixed, size_t bytes) {
    const std::string piece = mixed ? "Grüße aus Köln, 東京の夜 🎹 " : "patcher box message list 42 ";
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

void BM_Utf8ToUtf16(benchmark::State &state) {
    std::string text = sample(state.range(0) != 0, size_t(state.range(1)));
    for (auto _ : state) {
        int64_t n = 0;
        // The call allocates its result, so each timed pass includes that allocation and the free
        // below.
        char16_t *w = charset_utf8toutf16(text.c_str(), &n);
        benchmark::DoNotOptimize(w);
        sysmem_freeptr(w);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// Four runs: ASCII (0) and mixed (1) text, each at 64 and 65536 bytes or just over.
BENCHMARK(BM_Utf8ToUtf16)->ArgsProduct({{0, 1}, {64, 65536}});

// The exported call normalises any non-ASCII text it makes (NFC).
void BM_Utf16ToUtf8Normalised(benchmark::State &state) {
    std::string text = sample(state.range(0) != 0, size_t(state.range(1)));
    int64_t units = 0;
    // Made once outside the loop, so only the way back is timed.
    char16_t *w = charset_utf8toutf16(text.c_str(), &units);
    for (auto _ : state) {
        int64_t n = 0;
        char *p = charset_utf16toutf8(w, units, &n);
        benchmark::DoNotOptimize(p);
        sysmem_freeptr(p);
    }
    sysmem_freeptr(w);
    // Counted in UTF-8 bytes although the input is UTF-16, so both directions report comparable
    // rates.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf16ToUtf8Normalised)->ArgsProduct({{0, 1}, {64, 65536}});

// The conversion loop alone, without allocation or normalisation.
void BM_Utf16ToUtf8Loop(benchmark::State &state) {
    std::string text = sample(state.range(0) != 0, size_t(state.range(1)));
    // The length is computed first because the conversion gets only a bare pointer to write
    // through.
    std::u16string w(tessel::kernel::utf8ToUtf16Length(reinterpret_cast<const unsigned char *>(text.data()), text.size()),
                     u'\0');
    tessel::kernel::utf8ToUtf16(reinterpret_cast<const unsigned char *>(text.data()), text.size(), w.data());
    std::string out(text.size() + 16, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tessel::kernel::utf16ToUtf8(w.data(), w.size(), out.data()));
        // Makes the compiler treat the writes to out as seen, so it cannot drop them.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf16ToUtf8Loop)->ArgsProduct({{0, 1}, {64, 65536}});

void BM_IconvUtf8ToUtf16(benchmark::State &state) {
    std::string text = sample(state.range(0) != 0, size_t(state.range(1)));
    // A UTF-8 byte yields at most one UTF-16 unit, so two bytes per input byte are enough.
    std::vector<char> out(text.size() * 2 + 16);
    // Naming the byte order keeps iconv from writing a byte order mark.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // iconv advances the pointers and lowers the counts, so all four are set again on each
        // pass; otherwise the second would find no input.
        char *ip = text.data();
        size_t il = text.size();
        char *op = out.data();
        size_t ol = out.size();
        benchmark::DoNotOptimize(iconv(cd, &ip, &il, &op, &ol));
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf8ToUtf16)->ArgsProduct({{0, 1}, {64, 65536}});

void BM_IconvUtf16ToUtf8(benchmark::State &state) {
    std::string text = sample(state.range(0) != 0, size_t(state.range(1)));
    std::vector<char> wide(text.size() * 2 + 16);
    iconv_t to = iconv_open("UTF-16LE", "UTF-8");
    char *ip = text.data();
    size_t il = text.size();
    char *op = wide.data();
    size_t ol = wide.size();
    iconv(to, &ip, &il, &op, &ol);
    // Bytes, not units: 84 ASCII characters give 168.
    size_t wideBytes = size_t(op - wide.data());
    iconv_close(to);
    std::vector<char> out(text.size() + 16);
    // Opened once, so its setup stays out of the timing.
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    for (auto _ : state) {
        char *wp = wide.data();
        size_t wl = wideBytes;
        char *o = out.data();
        size_t l = out.size();
        benchmark::DoNotOptimize(iconv(cd, &wp, &wl, &o, &l));
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf16ToUtf8)->ArgsProduct({{0, 1}, {64, 65536}});

} // namespace
