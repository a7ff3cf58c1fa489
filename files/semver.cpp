// Semantic versions of package descriptions and version checks: the parser
// and the ordering of pre-release and build tails. The ordering is the
// system's own, not the semver.org one: build tails take part, and text
// identifiers are ordered by length only.
#include "tessel/files/semver.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/char_class.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/string_utils.h"

namespace {

constexpr size_t kMaxVersionText = 255;
constexpr size_t kMaxPiece = 50; // core pieces and whole tails
constexpr size_t kMaxTailNumbers = 50;

using tessel::kernel::isDigit;

bool isValid(const char *text) {
    if (!text) return false;
    static constexpr std::string_view allowed =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-+";
    size_t n = 0;
    for (const char *s = text; *s; ++s, ++n)
        if (n >= kMaxVersionText || allowed.find(*s) == std::string_view::npos) return false;
    return true;
}

char *copyTail(std::string_view s) {
    char *block = sysmem_newptr(s.size() + 1);
    if (!block) return nullptr;
    std::memcpy(block, s.data(), s.size());
    block[s.size()] = 0;
    return block;
}

// Calls f(piece) for each non-empty piece of s between dots, until f says stop.
template <typename F> void forEachPiece(std::string_view s, F f) {
    size_t start = 0;
    while (start <= s.size()) {
        size_t dot = s.find('.', start);
        if (dot == std::string_view::npos) dot = s.size();
        if (dot > start && !f(s.substr(start, dot - start))) return;
        start = dot + 1;
    }
}

struct Identifiers {
    bool hasText = false;
    std::string text; // the non-numeric identifiers joined by "."
    std::vector<int64_t> numbers;
};

bool splitTail(const char *tail, Identifiers &out) {
    std::string_view s(tail);
    if (s.size() > kMaxPiece) return false;
    bool ok = true;
    forEachPiece(s, [&](std::string_view piece) {
        bool digits = true;
        for (char c : piece) digits = digits && isDigit(c);
        if (digits) {
            int64_t v = 0;
            auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
            if (r.ec != std::errc() || out.numbers.size() >= kMaxTailNumbers) return ok = false;
            out.numbers.push_back(v);
        } else {
            if (out.hasText) out.text += '.';
            out.text.append(piece);
            out.hasText = true;
        }
        return true;
    });
    return ok;
}

int sign(int v) { return (v > 0) - (v < 0); }

int32_t compareTails(const char *a, const char *b) {
    if (!a) return b ? 1 : 0;
    if (!b) return -1;
    Identifiers x, y;
    // A tail that cannot be split (too long, too many numbers) still needs a
    // consistent place, or sorting versions breaks: such tails order after
    // every splittable tail, and among themselves by their text.
    bool xs = splitTail(a, x), ys = splitTail(b, y);
    if (!xs || !ys) return xs ? -1 : ys ? 1 : sign(std::strcmp(a, b));
    if (x.hasText != y.hasText) return x.hasText ? -1 : 1;
    if (x.hasText && x.text.size() != y.text.size()) return x.text.size() < y.text.size() ? 1 : -1;
    if (x.numbers.size() != y.numbers.size()) return x.numbers.size() < y.numbers.size() ? 1 : -1;
    for (size_t i = 0; i < x.numbers.size(); ++i)
        if (x.numbers[i] != y.numbers[i]) return x.numbers[i] > y.numbers[i] ? 1 : -1;
    return 0;
}

} // namespace

int32_t semver_parse(const char *text, t_semver *version) {
    if (!text || !version) return -1;
    *version = t_semver{};
    if (!isValid(text)) return -1;
    std::string_view core(text);
    size_t plus = core.find('+');
    if (plus != std::string_view::npos) {
        version->build = copyTail(core.substr(plus + 1));
        core = core.substr(0, plus);
    }
    size_t minus = core.find('-');
    if (minus != std::string_view::npos) {
        version->prerelease = copyTail(core.substr(minus + 1));
        core = core.substr(0, minus);
    }

    int32_t *fields[] = {&version->major, &version->minor, &version->patch, nullptr};
    size_t index = 0;
    bool ok = true;
    forEachPiece(core, [&](std::string_view piece) {
        if (index == 4) return false; // pieces after the fourth are not looked at
        bool digits = piece.size() <= kMaxPiece;
        for (char c : piece) digits = digits && isDigit(c);
        if (!digits) return ok = false;
        int64_t v = 0;
        auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (r.ec != std::errc() || v > INT32_MAX) v = INT32_MAX;
        if (fields[index]) *fields[index] = int32_t(v);
        ++index;
        return true;
    });
    return ok ? 0 : -1;
}

int32_t semver_isvalid(const char *text) { return isValid(text) ? 1 : 0; }

int32_t semver_compareversions(const t_semver *x, const t_semver *y) {
    if (!x || !y) return 0;
    // Field by field: packing the fields into one number lets one overflow
    // into the next.
    const int32_t xs[] = {x->major, x->minor, x->patch}, ys[] = {y->major, y->minor, y->patch};
    for (int i = 0; i < 3; ++i)
        if (xs[i] != ys[i]) return xs[i] > ys[i] ? 1 : -1;
    int32_t r = semver_compare(x->prerelease, y->prerelease);
    if (r == 0 || (x->build && y->build)) r = semver_compare(x->build, y->build);
    return r;
}

int32_t semver_compare(const char *a, const char *b) {
    // std::string and std::vector may throw; nothing may cross the interface.
    try {
        return compareTails(a, b);
    } catch (...) {
        return -1;
    }
}

// Declared with the string helpers; it compares two version texts with the
// ordering above.
int32_t semver_comparestrings(const char *a, const char *b) {
    t_semver x{}, y{};
    int32_t result = 0;
    // This function answers "b is higher" with 1, the reverse of the ordering.
    if (semver_parse(a, &x) == 0 && semver_parse(b, &y) == 0) result = -semver_compareversions(&x, &y);
    sysmem_freeptr(x.prerelease);
    sysmem_freeptr(x.build);
    sysmem_freeptr(y.prerelease);
    sysmem_freeptr(y.build);
    return result;
}
