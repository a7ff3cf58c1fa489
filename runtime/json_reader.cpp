// The JSON reader: a table-driven pushdown automaton (30 states by 31
// character classes, negative entries are structural actions) over a stack
// of entries that collect the values of the objects and arrays being read.
// A text that is damaged, empty or cut short fails with a message; nothing
// half-built ever reaches the caller. Beyond strict JSON it keeps the
// lenient forms the system's files use (an empty fraction: 1. reads as 1.0;
// control bytes other than tab, CR and LF are skipped). A \u0000 escape is
// an error: the texts it makes are zero-terminated, so it could only cut
// the string short without a word.
//
// Plain string bytes and blanks run sixteen bytes at a time, digits and whole
// plain numbers in fast runs; a text that is not one whole value fails (-1
// and a message) and everything built is freed.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/char_class.h"
#include "kernel/memory.h"
#include "kernel/number_text.h"
#include "kernel/string_object.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace {

// Entry modes; the numbers index the mode names of the messages.
enum Mode : int32_t { kDone = 1, kDictionary = 2, kKey = 3, kDictValue = 5, kArray = 9 };
const char *const kModeNames[] = {"unknown", "done",   "dictionary", "key",    "string",
                                  "dictvalue", "value", "number",    "string", "array"};

enum Action : int8_t {
    kError = -1,
    kColon = -2,
    kNextItem = -3,
    kEndString = -4,
    kEndArray = -5,
    kBeginArray = -6,
    kEndObject = -7,
    kBeginObject = -8,
    kEndEmptyObject = -9
};

constexpr int kStates = 30;

// The automaton's states. A value starts in kValue (or kArrayStart, right
// after '['); a string runs through kString, kEscape and the four digits of
// a \u escape, a number from kMinus to kExponentDigits, and the words true,
// false and null through the letters read so far.
enum State : int8_t {
    kStart = 0,       // before the document's '{' or '['
    kObjectStart = 1, // after '{': a key or '}'
    kArrayStart = 2,  // after '[': a value or ']'
    kString = 3,
    kEscape = 4, // after a backslash
    kHex1 = 5,
    kHex2 = 6,
    kHex3 = 7,
    kHex4 = 8,
    kAfterValue = 9, // ',' or a closing bracket
    kTrueT = 10,
    kTrueR = 11,
    kTrueU = 12,
    kFalseF = 13,
    kFalseA = 14,
    kFalseL = 15,
    kFalseS = 16,
    kNullN = 17,
    kNullU = 18,
    kNullL = 19,
    kMinus = 20,
    kZero = 21,
    kInteger = 22,
    kFraction = 23,
    kExponent = 24,
    kExponentSign = 25,
    kExponentDigits = 26,
    kAfterKey = 27, // ':' expected
    kValue = 28,    // a value expected: after ':' or an array's ','
    kNextKey = 29,  // a key expected: after an object's ','
};
static_assert(kNextKey + 1 == kStates);
constexpr int kClasses = 31;
constexpr int8_t kIgnored = -1;

enum Class : int8_t {
    C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS, C_SLASH,
    C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F,
    C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC
};

constexpr std::array<int8_t, 128> buildClasses() {
    std::array<int8_t, 128> c{};
    for (int i = 0; i < 32; ++i) c[i] = kIgnored;
    for (int i = 32; i < 128; ++i) c[i] = C_ETC;
    c[' '] = C_SPACE;
    c['\t'] = c['\n'] = c['\r'] = C_WHITE;
    c['{'] = C_LCURB;
    c['}'] = C_RCURB;
    c['['] = C_LSQRB;
    c[']'] = C_RSQRB;
    c[':'] = C_COLON;
    c[','] = C_COMMA;
    c['"'] = C_QUOTE;
    c['\\'] = C_BACKS;
    c['/'] = C_SLASH;
    c['+'] = C_PLUS;
    c['-'] = C_MINUS;
    c['.'] = C_POINT;
    c['0'] = C_ZERO;
    for (int i = '1'; i <= '9'; ++i) c[i] = C_DIGIT;
    const char lows[] = "abcdeflnrstu";
    for (int i = 0; lows[i]; ++i) c[uint8_t(lows[i])] = int8_t(C_LOW_A + i);
    for (int i = 'A'; i <= 'D'; ++i) c[i] = C_ABCDF;
    c['F'] = C_ABCDF;
    c['E'] = C_E;
    return c;
}

constexpr std::array<int8_t, 128> kClassOf = buildClasses();

using Table = std::array<std::array<int8_t, kClasses>, kStates>;

constexpr void blanks(Table &t, int s, int next) {
    t[s][C_SPACE] = int8_t(next);
    t[s][C_WHITE] = int8_t(next);
}

constexpr void valueStart(Table &t, int s) {
    t[s][C_LCURB] = kBeginObject;
    t[s][C_LSQRB] = kBeginArray;
    t[s][C_QUOTE] = kString;
    t[s][C_MINUS] = kMinus;
    t[s][C_ZERO] = kZero;
    t[s][C_DIGIT] = kInteger;
    t[s][C_LOW_T] = kTrueT;
    t[s][C_LOW_F] = kFalseF;
    t[s][C_LOW_N] = kNullN;
}

constexpr void valueEnd(Table &t, int s) {
    t[s][C_RCURB] = kEndObject;
    t[s][C_RSQRB] = kEndArray;
    t[s][C_COMMA] = kNextItem;
}

constexpr void hexDigits(Table &t, int s, int next) {
    for (int c : {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E})
        t[s][c] = int8_t(next);
}

constexpr void digits(Table &t, int s, int next) {
    t[s][C_ZERO] = int8_t(next);
    t[s][C_DIGIT] = int8_t(next);
}

constexpr Table buildTable() {
    Table t{};
    for (auto &row : t) row.fill(kError);
    blanks(t, kStart, kStart);
    t[kStart][C_LCURB] = kBeginObject;
    t[kStart][C_LSQRB] = kBeginArray;
    blanks(t, kObjectStart, kObjectStart);
    t[kObjectStart][C_RCURB] = kEndEmptyObject;
    t[kObjectStart][C_QUOTE] = kString;
    blanks(t, kArrayStart, kArrayStart);
    valueStart(t, kArrayStart);
    t[kArrayStart][C_RSQRB] = kEndArray;
    for (int c = 0; c < kClasses; ++c) t[kString][c] = kString;
    t[kString][C_WHITE] = kError;
    t[kString][C_QUOTE] = kEndString;
    t[kString][C_BACKS] = kEscape;
    for (int c : {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T}) t[kEscape][c] = kString;
    t[kEscape][C_LOW_U] = kHex1;
    hexDigits(t, kHex1, kHex2);
    hexDigits(t, kHex2, kHex3);
    hexDigits(t, kHex3, kHex4);
    hexDigits(t, kHex4, kString);
    blanks(t, kAfterValue, kAfterValue);
    valueEnd(t, kAfterValue);
    t[kTrueT][C_LOW_R] = kTrueR;
    t[kTrueR][C_LOW_U] = kTrueU;
    t[kTrueU][C_LOW_E] = kAfterValue;
    t[kFalseF][C_LOW_A] = kFalseA;
    t[kFalseA][C_LOW_L] = kFalseL;
    t[kFalseL][C_LOW_S] = kFalseS;
    t[kFalseS][C_LOW_E] = kAfterValue;
    t[kNullN][C_LOW_U] = kNullU;
    t[kNullU][C_LOW_L] = kNullL;
    t[kNullL][C_LOW_L] = kAfterValue;
    t[kMinus][C_ZERO] = kZero;
    t[kMinus][C_DIGIT] = kInteger;
    blanks(t, kZero, kAfterValue);
    valueEnd(t, kZero);
    t[kZero][C_POINT] = kFraction;
    t[kZero][C_LOW_E] = kExponent; // 0e1 is a number, as 1e1 is
    t[kZero][C_E] = kExponent;
    blanks(t, kInteger, kAfterValue);
    valueEnd(t, kInteger);
    t[kInteger][C_POINT] = kFraction;
    digits(t, kInteger, kInteger);
    t[kInteger][C_LOW_E] = kExponent;
    t[kInteger][C_E] = kExponent;
    blanks(t, kFraction, kAfterValue);
    valueEnd(t, kFraction);
    digits(t, kFraction, kFraction);
    t[kFraction][C_LOW_E] = kExponent;
    t[kFraction][C_E] = kExponent;
    t[kExponent][C_PLUS] = kExponentSign;
    t[kExponent][C_MINUS] = kExponentSign;
    digits(t, kExponent, kExponentDigits);
    digits(t, kExponentSign, kExponentDigits);
    blanks(t, kExponentDigits, kAfterValue);
    valueEnd(t, kExponentDigits);
    digits(t, kExponentDigits, kExponentDigits);
    blanks(t, kAfterKey, kAfterKey);
    t[kAfterKey][C_COLON] = kColon;
    blanks(t, kValue, kValue);
    valueStart(t, kValue);
    blanks(t, kNextKey, kNextKey);
    t[kNextKey][C_QUOTE] = kString;
    return t;
}

constexpr Table kTable = buildTable();

constexpr bool isNumberState(int s) { return s >= kMinus && s <= kExponentDigits; }

// Only called on a digit the automaton has taken as hexadecimal.
int hexValue(uint8_t c) { return tessel::kernel::hexDigitValue(c); }

bool leads(uint8_t b, int minLength) {
    if (minLength <= 2 && b >= 0xC0 && b <= 0xDF) return true;
    if (minLength <= 3 && b >= 0xE0 && b <= 0xEF) return true;
    return b >= 0xF0 && b <= 0xF7;
}
bool continues(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// A byte a string takes as it stands in every context (0xA0 needs a look at
// the bytes before it).
constexpr std::array<bool, 256> buildPlainBytes() {
    std::array<bool, 256> p{};
    for (int c = 0x20; c < 256; ++c) p[size_t(c)] = c != '"' && c != '\\' && c != 0xA0;
    return p;
}
constexpr std::array<bool, 256> kPlainBytes = buildPlainBytes();
inline bool isPlainStringByte(uint8_t c) { return kPlainBytes[c]; }

constexpr std::array<bool, 256> buildBlanks() {
    std::array<bool, 256> b{};
    b[' '] = b['\t'] = b['\r'] = b['\n'] = true;
    return b;
}
constexpr std::array<bool, 256> kBlanks = buildBlanks();

// The ends of the runs the reader takes at once: of plain string bytes and
// of blanks, from pos (the first byte at or after it that is not one, or n).
// Sixteen bytes at a time while they lie inside the text: the end is then
// found without a branch per byte.
inline int32_t plainRunEnd(const uint8_t *t, int32_t pos, int32_t n) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    const __m128i noBreak = _mm_set1_epi8(char(0xA0)), control = _mm_set1_epi8(0x1F);
    while (pos + 16 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos));
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                    _mm_or_si128(_mm_cmpeq_epi8(v, noBreak),
                                                 _mm_cmpeq_epi8(_mm_max_epu8(v, control), control)));
        if (int mask = _mm_movemask_epi8(stop)) return pos + __builtin_ctz(unsigned(mask));
        pos += 16;
    }
#endif
    while (pos < n && isPlainStringByte(t[pos])) ++pos;
    return pos;
}

inline int32_t blankRunEnd(const uint8_t *t, int32_t pos, int32_t n) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (pos + 16 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos));
        __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (int mask = ~_mm_movemask_epi8(blank) & 0xFFFF) return pos + __builtin_ctz(unsigned(mask));
        pos += 16;
    }
#endif
    while (pos < n && kBlanks[t[pos]]) ++pos;
    return pos;
}

// 0xA0 continues a UTF-8 sequence, or is a stray Latin-1 no-break space
// (whitespace).
int8_t classOfNoBreak(const uint8_t *text, t_atom_long pos) {
    uint8_t p1 = pos >= 1 ? text[pos - 1] : 0;
    uint8_t p2 = pos >= 2 ? text[pos - 2] : 0;
    uint8_t p3 = pos >= 3 ? text[pos - 3] : 0;
    if (leads(p1, 2)) return C_ETC;
    if (continues(p1) && leads(p2, 3)) return C_ETC;
    if (continues(p1) && continues(p2) && leads(p3, 4)) return C_ETC;
    return C_WHITE;
}

t_class *readerClass = nullptr;
t_class *entryClass = nullptr;
std::once_flag classOnce;

} // namespace

struct JsonStackEntry;

// Keys repeat: the symbols of recent ones, by a hash of their bytes, spare
// gensym's lookup. Symbols live for good, so a slot never goes stale.
struct KeySlot {
    t_symbol *sym;
    int32_t length;
};
constexpr int32_t kKeySlots = 256;
constexpr int32_t kCachedKeyLength = 64;

struct _jsonreader {
    t_object ob;
    const uint8_t *text;
    int32_t length;
    int32_t position;
    int32_t state;
    t_symbol *key;
    JsonStackEntry **stack; // bottom first; top at depth - 1
    int32_t depth;
    int32_t stackCapacity;
    int64_t result;
    int32_t line;
    int32_t column;
    int32_t topMode;
    char *token;
    int32_t tokenLength;
    int32_t tokenCapacity;
    int32_t unicode;
    int32_t hex;         // the code unit of the \u escape being read
    int32_t highSurrogate; // a \u high surrogate waiting for its low half
    int32_t failed;
    int32_t nesting;  // objects and arrays open
    int32_t tooDeep;  // the parse stopped at the nesting limit
    int32_t outOfMemory; // the parse failed for want of memory
    KeySlot keys[kKeySlots];
    // Where strings, arrays of plain atoms and nested dictionaries are kept
    // in the form the dictionary code takes (kCompactString, kCompactArray,
    // kCompactDictionary), each written once when it ends; made at the
    // first. The reader's own reference is let go at the end of the parse,
    // so the dictionaries that point into it keep it.
    tessel::object::Region *region;
};

struct JsonStackEntry {
    t_object ob;
    t_jsonreader *reader;
    int32_t mode;
    int32_t count;
    t_atom *atoms;
    int32_t capacity;
};

namespace {

void freeHeldObjects(JsonStackEntry *e) {
    for (int32_t i = 0; i < e->count; ++i)
        if (e->atoms[i].a_type == ATOMTYPE_OBJ && e->atoms[i].a_w.w_obj) object_free(e->atoms[i].a_w.w_obj);
    e->count = 0;
}

void entryDestroy(JsonStackEntry *e) {
    if (e->reader && e->reader->result != 0) freeHeldObjects(e);
    sysmem_freeptr(e->atoms);
    e->atoms = nullptr;
}

JsonStackEntry *entryNew(t_jsonreader *r) {
    auto *e = static_cast<JsonStackEntry *>(object_alloc(entryClass));
    if (!e) return nullptr;
    e->reader = r;
    e->mode = 0;
    e->count = 0;
    e->capacity = 4;
    e->atoms = reinterpret_cast<t_atom *>(sysmem_newptr(4 * sizeof(t_atom)));
    if (!e->atoms) {
        e->capacity = 0;
        object_free(e);
        return nullptr;
    }
    return e;
}

inline void setLong(t_atom &a, t_atom_long v) {
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = v;
}
inline void setFloat(t_atom &a, double v) {
    a.a_type = ATOMTYPE_FLOAT;
    a.a_w.w_float = v;
}
inline void setSym(t_atom &a, t_symbol *v) {
    a.a_type = ATOMTYPE_SYM;
    a.a_w.w_sym = v;
}
inline void setObj(t_atom &a, void *v) {
    a.a_type = ATOMTYPE_OBJ;
    a.a_w.w_obj = static_cast<t_object *>(v);
}


// Room in the region (made at the first need), or null.
void *regionRoom(t_jsonreader *r, size_t n, size_t align) {
    if (!r->region && !(r->region = tessel::object::regionNew())) return nullptr;
    return tessel::object::regionTake(r->region, n, align);
}

bool compactString(t_jsonreader *r, const char *t, int32_t n, t_atom *a) {
    auto *p = static_cast<char *>(regionRoom(r, size_t(n) + 1, 1));
    if (!p) return false;
    std::memcpy(p, t, size_t(n));
    p[n] = 0;
    a->a_type = tessel::object::kCompactString;
    a->a_w.w_obj = reinterpret_cast<t_object *>(p);
    return true;
}

// Atoms a compact array may hold: plain ones, strings and records.
bool isPlain(const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_NOTHING:
    case ATOMTYPE_LONG:
    case ATOMTYPE_FLOAT:
    case ATOMTYPE_SYM:
    case ATOMTYPE_SEMI:
    case ATOMTYPE_COMMA:
    case ATOMTYPE_DOLLAR:
    case ATOMTYPE_DOLLSYM:
    case tessel::object::kCompactString:
    case tessel::object::kCompactDictionary: return true;
    default: return false;
    }
}

// Values that may go into a record: anything but an object (the arrays
// that had to be made as objects).
bool recordable(const t_atom *pairs, int32_t pairCount) {
    for (int32_t i = 0; i < pairCount; ++i)
        if (pairs[2 * i + 1].a_type == ATOMTYPE_OBJ) return false;
    return true;
}

// Records among atoms that go into an object become their dictionaries.
bool recordsToObjects(t_atom *atoms, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (atoms[i].a_type == tessel::object::kCompactDictionary) {
            t_dictionary *d = tessel::object::dictionaryFromRecord(tessel::object::compactRecord(atoms[i]));
            if (!d) return false;
            atoms[i].a_type = ATOMTYPE_OBJ;
            atoms[i].a_w.w_obj = reinterpret_cast<t_object *>(d);
        }
    return true;
}

// Compact strings become string objects, for an array that is made as an
// object. False when one cannot be made (those made so far stay the entry's).
bool stringsToObjects(t_atom *atoms, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (atoms[i].a_type == tessel::object::kCompactString) {
            const char *p = tessel::object::compactText(atoms[i]);
            t_string *s = tessel::kernel::stringNewWithBytes(p, std::strlen(p));
            if (!s) return false;
            atoms[i].a_type = ATOMTYPE_OBJ;
            atoms[i].a_w.w_obj = reinterpret_cast<t_object *>(s);
        }
    return true;
}

bool entryGrow(JsonStackEntry *e) {
    int32_t grown = e->capacity * 2;
    void *block = sysmem_resizeptr(e->atoms, uint64_t(grown) * sizeof(t_atom));
    if (!block) return false;
    e->atoms = static_cast<t_atom *>(block);
    e->capacity = grown;
    return true;
}

// Inline, and fed atoms built field by field here rather than by the atom
// setters, so the atom goes straight from registers into the entry.
inline bool entryAppend(JsonStackEntry *e, const t_atom &a) {
    if (e->count == e->capacity && !entryGrow(e)) return false;
    // Field by field: an atom just written in two stores, read back as one
    // 16-byte load, would stall on the store forwarding.
    t_atom &slot = e->atoms[e->count++];
    slot.a_type = a.a_type;
    slot.a_w = a.a_w;
    return true;
}

// Entries stay allocated for the whole parse: a popped level is reused by
// the next push at its depth.
JsonStackEntry *push(t_jsonreader *r, int32_t mode) {
    if (r->depth == r->stackCapacity) {
        int32_t grown = r->stackCapacity ? r->stackCapacity * 2 : 16;
        uint64_t bytes = uint64_t(grown) * sizeof(void *);
        void *block = r->stack ? sysmem_resizeptr(r->stack, bytes) : sysmem_newptrclear(bytes);
        if (!block) return nullptr;
        r->stack = static_cast<JsonStackEntry **>(block);
        for (int32_t i = r->stackCapacity; i < grown; ++i) r->stack[i] = nullptr;
        r->stackCapacity = grown;
    }
    JsonStackEntry *&slot = r->stack[r->depth];
    if (!slot && !(slot = entryNew(r))) return nullptr;
    slot->mode = mode;
    slot->count = 0;
    ++r->depth;
    return slot;
}

JsonStackEntry *top(t_jsonreader *r) { return r->depth > 0 ? r->stack[r->depth - 1] : nullptr; }
JsonStackEntry *below(t_jsonreader *r) { return r->depth > 1 ? r->stack[r->depth - 2] : nullptr; }

void dropRegion(t_jsonreader *r) {
    if (r->region) tessel::object::regionRelease(r->region);
    r->region = nullptr;
}

void freeStack(t_jsonreader *r) {
    for (int32_t i = 0; i < r->stackCapacity; ++i)
        if (JsonStackEntry *e = r->stack[i]) {
            if (i >= r->depth) e->count = 0; // popped: its values belong elsewhere
            object_free(e);
        }
    sysmem_freeptr(r->stack);
    r->stack = nullptr;
    r->depth = r->stackCapacity = 0;
}

// A "dictvalue" entry's key and value go to the dictionary's entry below,
// where they wait until the dictionary is built at its end.
bool handOnPair(t_jsonreader *r, JsonStackEntry *e) {
    JsonStackEntry *under = below(r);
    if (!under || under->mode != kDictionary || e->count < 1) return false;
    t_atom value;
    if (e->count >= 2) value = e->atoms[1];
    else {
        value.a_type = ATOMTYPE_NOTHING;
        value.a_w.w_obj = nullptr;
    }
    if (under->count + 2 > under->capacity && !entryGrow(under)) return false;
    entryAppend(under, e->atoms[0]);
    entryAppend(under, value);
    return true;
}

// Pops the top entry of the mode, handing its values on.
bool pop(t_jsonreader *r, int32_t mode) {
    JsonStackEntry *e = top(r);
    if (!e || e->mode != mode) return false;
    JsonStackEntry *under = below(r);
    switch (mode) {
    case kKey:
        r->key = e->count > 0 && e->atoms[0].a_type == ATOMTYPE_SYM ? e->atoms[0].a_w.w_sym : nullptr;
        break;
    case kDictValue:
        if (!handOnPair(r, e)) return false;
        break;
    case kDictionary: {
        if (!under) return false;
        int32_t pairs = e->count / 2;
        t_atom a;
        if (under->mode != kDone && recordable(e->atoms, pairs)) {
            // Nested: a record in the region until a caller asks for it.
            if (!r->region && !(r->region = tessel::object::regionNew())) return false;
            if (!tessel::object::recordFromPairs(e->atoms, pairs, r->region, &a)) return false;
            e->count = 0;
            if (!entryAppend(under, a)) return false;
        } else {
            t_dictionary *d = tessel::object::dictionaryFromPairs(e->atoms, pairs, r->region);
            if (!d) return false;
            e->count = 0; // its values are the dictionary's now
            tessel::object::dictionarySetReadOnly(d, true);
            setObj(a, d);
            if (!entryAppend(under, a)) {
                object_free(d);
                return false;
            }
        }
        break;
    }
    case kArray: {
        if (!under) return false;
        if (under->mode == kDictValue) {
            bool plain = true;
            for (int32_t i = 0; i < e->count && plain; ++i) plain = isPlain(e->atoms[i]);
            if (plain) {
                void *block = regionRoom(r, tessel::object::compactAtomsBytes(size_t(e->count)), 16);
                if (!block) return false;
                if (!entryAppend(under, tessel::object::compactArrayAt(block, e->count, e->atoms, false))) return false;
                break;
            }
        }
        if (!stringsToObjects(e->atoms, e->count) || !recordsToObjects(e->atoms, e->count)) return false;
        t_atomarray *array = atomarray_new(e->count, e->atoms);
        if (!array) return false;
        if (atomarray_getsize(array) != e->count) {
            object_free(array);
            return false;
        }
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        t_atom a;
        setObj(a, array);
        if (!entryAppend(under, a)) {
            atomarray_flags(array, 0); // the atoms still belong to the entry
            object_free(array);
            return false;
        }
        break;
    }
    default: return false;
    }
    e->count = 0;
    --r->depth;
    return true;
}

bool tokenReserve(t_jsonreader *r, int32_t extra) {
    if (r->tokenLength + extra < r->tokenCapacity - 8) return true;
    int64_t grown = r->tokenCapacity;
    while (r->tokenLength + extra >= grown - 8) grown *= 2;
    if (grown > INT32_MAX) return false;
    void *block = sysmem_resizeptr(r->token, uint64_t(grown));
    if (!block) return false;
    r->token = static_cast<char *>(block);
    r->tokenCapacity = int32_t(grown);
    return true;
}

bool tokenPut(t_jsonreader *r, const char *bytes, int32_t n) {
    if (!tokenReserve(r, n)) return false;
    std::memcpy(r->token + r->tokenLength, bytes, size_t(n));
    r->tokenLength += n;
    return true;
}

bool putCodePoint(t_jsonreader *r, uint32_t cp) {
    char b[4];
    int n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    return tokenPut(r, b, n);
}

// A high surrogate with no low half after it stands for U+FFFD.
bool flushSurrogate(t_jsonreader *r) {
    if (!r->highSurrogate) return true;
    r->highSurrogate = 0;
    return putCodePoint(r, 0xFFFD);
}

// The fourth hex digit of a \u escape: a surrogate pair becomes one code
// point; a lone surrogate U+FFFD. The code 0 cannot stand in a text and is
// an error.
bool putEscapedUnit(t_jsonreader *r, uint32_t u) {
    r->unicode = 1;
    if (r->highSurrogate) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
            uint32_t cp = 0x10000 + ((uint32_t(r->highSurrogate) - 0xD800) << 10) + (u - 0xDC00);
            r->highSurrogate = 0;
            return putCodePoint(r, cp);
        }
        if (!flushSurrogate(r)) return false;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
        r->highSurrogate = int32_t(u);
        return true;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return putCodePoint(r, 0xFFFD);
    if (u == 0) return false;
    return putCodePoint(r, u);
}

// The n bytes as a terminated text: where they stand when they end the
// (terminated) token, else a copy at the token's start.
const char *terminated(t_jsonreader *r, const char *t, int32_t n) {
    auto at = reinterpret_cast<uintptr_t>(t), token = reinterpret_cast<uintptr_t>(r->token);
    if (at >= token && at < token + uintptr_t(r->tokenCapacity)) {
        if (t[n] != 0) return nullptr; // a part of the token is only ever its end
        return t;
    }
    r->tokenLength = 0;
    if (!tokenPut(r, t, n)) return nullptr;
    r->token[n] = 0; // tokenPut leaves room past the end
    return r->token;
}

t_symbol *gensymOf(t_jsonreader *r, const char *t, int32_t n) {
    const char *name = terminated(r, t, n);
    return name ? gensym(name) : nullptr;
}

// gensym of a key of n bytes. Names gensym rewrites (those starting with
// "---") always go to it.
t_symbol *keySymbol(t_jsonreader *r, const char *t, int32_t n) {
    if (n > kCachedKeyLength || (n >= 3 && t[0] == '-' && t[1] == '-' && t[2] == '-')) return gensymOf(r, t, n);
    // The length and the first and last eight bytes tell keys apart well
    // enough; a clash only costs a gensym. The token has room past its end.
    uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, t, 8);
        std::memcpy(&tail, t + n - 8, 8);
    } else {
        // One word read and cut to the key where eight bytes can be read
        // (the token keeps room past its end); else gathered a byte at a time.
        const char *textEnd = reinterpret_cast<const char *>(r->text) + r->length;
        bool inText = t >= reinterpret_cast<const char *>(r->text) && t < textEnd;
        const char *limit = inText ? textEnd : r->token + r->tokenCapacity;
        if (t + 8 <= limit) {
            std::memcpy(&head, t, 8);
            head &= n == 0 ? 0 : ~uint64_t(0) >> (64 - 8 * n);
        } else {
            for (int32_t i = 0; i < n; ++i) head |= uint64_t(uint8_t(t[i])) << (8 * i);
        }
    }
    uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ uint64_t(n);
    KeySlot &slot = r->keys[(h >> 56) & (kKeySlots - 1)];
    if (slot.sym && slot.length == n && std::memcmp(slot.sym->s_name, t, size_t(n)) == 0) return slot.sym;
    t_symbol *s = gensymOf(r, t, n);
    if (!s) return nullptr;
    slot.sym = s;
    slot.length = n;
    return s;
}

// The atom of a finished string of n bytes: the token (terminated), or a
// run of the text that needed no decoding. Keys become symbols.
bool stringAtom(t_jsonreader *r, const char *t, int32_t n, bool isKey, t_atom *a) {
    if (isKey) {
        t_symbol *key = keySymbol(r, t, n);
        if (!key) return false;
        setSym(*a, key);
        return true;
    }
    if (!r->unicode) {
        if (n == 1 && t[0] == ';') {
            a->a_type = ATOMTYPE_SEMI;
            a->a_w.w_long = 0;
            return true;
        }
        if (n == 1 && t[0] == ',') {
            a->a_type = ATOMTYPE_COMMA;
            a->a_w.w_long = 0;
            return true;
        }
        if (n >= 2 && t[0] == '$' && t[1] >= '1' && t[1] <= '9') {
            if (n == 2) {
                a->a_type = ATOMTYPE_DOLLAR;
                a->a_w.w_long = t[1] - '0';
                return true;
            }
            if (!(t[2] >= '1' && t[2] <= '9')) {
                t_symbol *name = gensymOf(r, t + 1, n - 1);
                if (!name) return false;
                a->a_type = ATOMTYPE_DOLLSYM;
                a->a_w.w_sym = name;
                return true;
            }
        }
    }
    // Kept compact: an array made as an object turns it into a string object.
    return compactString(r, t, n, a);
}

// The string of n bytes ends: its atom goes to the top entry.
bool endString(t_jsonreader *r, const char *t, int32_t n) {
    JsonStackEntry *e = top(r);
    if (!e) return false;
    int next = e->mode == kKey ? kAfterKey : (e->mode == kDictValue || e->mode == kArray) ? kAfterValue : -1;
    if (next < 0) return false;
    t_atom a;
    if (!stringAtom(r, t, n, e->mode == kKey, &a)) return false;
    if (!entryAppend(e, a)) {
        if (a.a_type == ATOMTYPE_OBJ) object_free(a.a_w.w_obj);
        return false;
    }
    r->state = next;
    return true;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number token whose digits fit 2^53 and whose decimal exponent is within
// 22: the digits and the power of ten are both exact doubles, so one
// multiplication or division rounds exactly as a full conversion would.
// False sends the token to the full conversion.
bool shortDecimal(const char *p, const char *end, double *out) {
    bool negative = p < end && *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int32_t exponent = 0;
    constexpr uint64_t kLimit = uint64_t(1) << 53;
    for (; p < end && tessel::kernel::isDigit(*p); ++p) {
        digits = digits * 10 + uint64_t(*p - '0');
        if (digits > kLimit) return false;
    }
    if (p < end && *p == '.')
        for (++p; p < end && tessel::kernel::isDigit(*p); ++p) {
            digits = digits * 10 + uint64_t(*p - '0');
            if (digits > kLimit) return false;
            --exponent;
        }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        int32_t e = 0;
        for (; p < end && tessel::kernel::isDigit(*p); ++p) {
            e = e * 10 + (*p - '0');
            if (e > 1000) return false;
        }
        exponent += down ? -e : e;
    }
    if (p != end || exponent < -22 || exponent > 22) return false;
    double d = double(digits);
    d = exponent < 0 ? d / kPowersOfTen[-exponent] : d * kPowersOfTen[exponent];
    *out = negative ? -d : d;
    return true;
}

// The number token ends: longs in the states kZero and kInteger, floats after a
// point or an exponent. A long outside the 64-bit range is an error.
bool finishNumber(t_jsonreader *r, int state) {
    t_atom a;
    const char *t = r->token;
    int32_t n = r->tokenLength;
    if (state == kZero || state == kInteger) {
        t_atom_long v = 0;
        auto res = std::from_chars(t, t + n, v);
        if (res.ec != std::errc() || res.ptr != t + n) return false;
        setLong(a, v);
    } else {
        double d;
        if (!shortDecimal(t, t + n, &d)) d = tessel::kernel::parseFloatToken(t, size_t(n));
        setFloat(a, d);
    }
    JsonStackEntry *e = top(r);
    return e && entryAppend(e, a);
}

// A number in its plain form (-?digits, a fraction of at least one digit, no
// exponent) that ends where the automaton would end it (a blank, ',', ']'
// or '}'), read straight from the text at a value's start: the same atom the
// automaton's states kMinus to kFraction make, and the state after a value. Any other
// form (exponents, "01", a bare "1.", a number at the end of the text, one
// the bracket after it makes an error) is left to the automaton: false,
// having changed nothing.
// The end of a run of decimal digits from p: eight bytes at a time while
// they lie inside the text. In a word read little-endian, the lowest byte
// that is no digit is the lowest with its top bit set after adding 0x46
// (bytes above '9') or subtracting 0x30 (bytes below '0'): the digits below
// it neither carry nor borrow.
inline int32_t digitRunEnd(const uint8_t *t, int32_t p, int32_t n) {
    while (p + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, t + p, 8);
        uint64_t other = ((w + 0x4646464646464646ull) | (w - 0x3030303030303030ull)) & 0x8080808080808080ull;
        if (other) return p + int32_t(__builtin_ctzll(other) >> 3);
        p += 8;
    }
    while (p < n && tessel::kernel::isDigit(t[p])) ++p;
    return p;
}

// The value of k decimal digits (1 to 8) at t, eight bytes of which can be
// read: the digits are moved to the word's top bytes (zeros, leading zero
// digits, below them) and combined pairwise, then in fours, then in eights.
inline uint64_t digitsValue(const uint8_t *t, int32_t k) {
    uint64_t w;
    std::memcpy(&w, t, 8);
    int shift = 8 * (8 - k);
    w = (w << shift) - (0x3030303030303030ull << shift);
    w = w * 10 + (w >> 8);
    w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    return w;
}

bool plainNumber(t_jsonreader *r, const uint8_t *text, int32_t pos, int32_t n, int32_t *end) {
    int32_t p = pos;
    bool negative = text[p] == '-';
    if (negative) ++p;
    int32_t digitsAt = p;
    if (p < n && text[p] == '0') ++p;
    else p = digitRunEnd(text, p, n);
    if (p == digitsAt || (p < n && tessel::kernel::isDigit(text[p]))) return false;
    int32_t integerDigits = p - digitsAt, fractionAt = p + 1, fractionDigits = 0;
    bool fraction = p < n && text[p] == '.';
    if (fraction) {
        int32_t first = ++p;
        p = digitRunEnd(text, p, n);
        if (p == first) return false;
        fractionDigits = p - first;
    }
    if (p >= n) return false;
    // A closing bracket of the other kind is an error the automaton names
    // after the bracket: left to it.
    JsonStackEntry *e = top(r);
    if (!e) return false;
    uint8_t c = text[p];
    if (!(kBlanks[c] || c == ',' || (c == ']' && e->mode == kArray) || (c == '}' && e->mode == kDictValue)))
        return false;
    const char *t = reinterpret_cast<const char *>(text + pos);
    const char *stop = reinterpret_cast<const char *>(text + p);
    t_atom a;
    // Up to eight digits on each side of the point, in a text that goes on
    // eight bytes past them: the digits' value without a loop per digit. A
    // double is then made as shortDecimal makes it (digits within 2^53,
    // divided by an exact power of ten), so both give the same value.
    bool words = integerDigits <= 8 && fractionDigits <= 8 && digitsAt + 8 <= n && (!fraction || fractionAt + 8 <= n);
    if (words && fraction) {
        uint64_t digits = digitsValue(text + digitsAt, integerDigits) * uint64_t(kPowersOfTen[fractionDigits]) +
                          digitsValue(text + fractionAt, fractionDigits);
        if (digits <= (uint64_t(1) << 53)) {
            double d = double(digits) / kPowersOfTen[fractionDigits];
            setFloat(a, negative ? -d : d);
            if (!entryAppend(e, a)) return false;
            *end = p;
            return true;
        }
    } else if (words) {
        auto v = t_atom_long(digitsValue(text + digitsAt, integerDigits));
        setLong(a, negative ? -v : v);
        if (!entryAppend(e, a)) return false;
        *end = p;
        return true;
    }
    if (fraction) {
        double d;
        if (!shortDecimal(t, stop, &d)) return false;
        setFloat(a, d);
    } else {
        t_atom_long v = 0;
        auto res = std::from_chars(t, stop, v);
        if (res.ec != std::errc() || res.ptr != stop) return false;
        setLong(a, v);
    }
    if (!entryAppend(e, a)) return false;
    *end = p;
    return true;
}

// Values nest at most this deep: freeing and writing them recurses once per
// level, so a text of many brackets must not exhaust the stack.
constexpr int32_t kMaxNesting = 1024;

bool enter(t_jsonreader *r) {
    if (r->nesting >= kMaxNesting) {
        r->tooDeep = 1;
        return false;
    }
    ++r->nesting;
    return true;
}

bool act(t_jsonreader *r, int action) {
    switch (action) {
    case kBeginObject: {
        // The dictionary is made at the end, from the pairs its entry holds.
        if (!enter(r)) return false;
        JsonStackEntry *e = push(r, kDictionary);
        if (!e) return false;
        if (!push(r, kKey)) return false;
        r->state = kObjectStart;
        return true;
    }
    case kEndEmptyObject:
        if (!pop(r, kKey) || !pop(r, kDictionary)) return false;
        --r->nesting;
        r->state = kAfterValue;
        return true;
    case kEndObject:
        if (!pop(r, kDictValue) || !pop(r, kDictionary)) return false;
        --r->nesting;
        r->state = kAfterValue;
        return true;
    case kBeginArray:
        if (!enter(r) || !push(r, kArray)) return false;
        r->state = kArrayStart;
        return true;
    case kEndArray:
        if (!pop(r, kArray)) return false;
        --r->nesting;
        r->state = kAfterValue;
        return true;
    case kEndString: {
        if (!flushSurrogate(r) || !tokenReserve(r, 1)) return false;
        r->token[r->tokenLength] = 0;
        return endString(r, r->token, r->tokenLength);
    }
    case kNextItem: {
        JsonStackEntry *e = top(r);
        if (e && e->mode == kDictValue) {
            // Popping the value and pushing the next key would reuse this
            // very entry: it is handed on and turned into the key's.
            if (!handOnPair(r, e)) return false;
            e->mode = kKey;
            e->count = 0;
            r->state = kNextKey;
            return true;
        }
        if (e && e->mode == kArray) {
            r->state = kValue;
            return true;
        }
        return false;
    }
    case kColon: {
        // Popping the key and pushing its value would reuse this very
        // entry: the key atom stays where it is, first in the value's entry.
        JsonStackEntry *e = top(r);
        if (!e || e->mode != kKey) return false;
        r->key = e->count > 0 && e->atoms[0].a_type == ATOMTYPE_SYM ? e->atoms[0].a_w.w_sym : nullptr;
        if (!r->key) return false;
        e->mode = kDictValue;
        e->count = 1;
        r->state = kValue;
        return true;
    }
    default: return false;
    }
}

// Character collection for the states that gather a token.
bool collect(t_jsonreader *r, uint8_t c, int next) {
    int state = r->state;
    if (!(state >= kString && state <= kHex4) && !isNumberState(state)) { // not inside a string or number
        r->tokenLength = 0;
        r->unicode = 0;
        r->highSurrogate = 0;
    }
    if (state == kHex4) return putEscapedUnit(r, uint32_t((r->hex << 4) | hexValue(c)));
    if (!flushSurrogate(r)) return false;
    if (state == kEscape) {
        char e = char(c);
        switch (c) {
        case 'b': e = '\b'; break;
        case 'f': e = '\f'; break;
        case 'n': e = '\n'; break;
        case 'r': e = '\r'; break;
        case 't': e = '\t'; break;
        default: break;
        }
        return tokenPut(r, &e, 1);
    }
    if (state != kString && next == kString) return true; // the opening quote
    char ch = char(c);
    return tokenPut(r, &ch, 1);
}

void failAt(t_jsonreader *r) { r->failed = 1; }

// The line and column of the last byte read, for the error text: each byte
// moves one column on; CR, LF and CR LF each end a line, and the byte after
// a line end is in column 2 (the line end itself is column 1).
void locate(t_jsonreader *r, int32_t end) {
    const uint8_t *t = r->text;
    int32_t line = 1, column = 1;
    for (int32_t i = 0; i < end; ++i) {
        ++column;
        if (t[i] == '\r') {
            ++line;
            column = 1;
        } else if (t[i] == '\n') {
            column = 1;
            if (!(i > 0 && t[i - 1] == '\r')) ++line;
        }
    }
    r->line = line;
    r->column = column;
}

t_max_err parseText(t_jsonreader *r, const char *text, t_atom_long length, t_atom *result) {
    if (!r || !text || !result || length < 0) return KERNEL_ERR_GENERIC;
    if (length > 0 && text[length - 1] == 0) --length;
    if (length > INT32_MAX) return KERNEL_ERR_GENERIC;
    r->text = reinterpret_cast<const uint8_t *>(text);
    r->length = int32_t(length);
    r->position = 0;
    r->result = 0;
    r->state = kStart;
    r->line = 1;
    r->column = 1;
    r->topMode = 0;
    r->key = nullptr;
    r->failed = 0;
    r->nesting = 0;
    r->tooDeep = 0;
    r->unicode = 0;
    r->hex = 0;
    r->highSurrogate = 0;
    freeStack(r);
    sysmem_freeptr(r->token);
    r->token = sysmem_newptr(8192);
    r->tokenCapacity = r->token ? 8192 : 0;
    r->tokenLength = 0;
    if (!r->token || !push(r, kDone)) {
        r->result = -1;
        freeStack(r);
        return KERNEL_ERR_GENERIC;
    }

    const uint8_t *t = r->text;
    const int32_t n = r->length;
    int32_t pos = 0;
    for (; pos < n; ++pos) {
        uint8_t c = t[pos];
        if (c == 0) break;
        // The structure between values, taken as the automaton takes it but
        // without its table: each step below ends in the state the automaton
        // would be in after the same bytes, so leaving to it at any point
        // (an escape, an unexpected byte) changes nothing it would do.
        if (int state = r->state; c == '"' && (state == kObjectStart || state == kNextKey || state == kValue ||
                                              state == kArrayStart)) {
            // The opening quote starts a token, as collect() does.
            r->tokenLength = 0;
            r->unicode = 0;
            r->highSurrogate = 0;
            r->state = kString;
            int32_t from = pos + 1, end = plainRunEnd(t, from, n);
            if (end >= n || t[end] != '"') continue; // escapes and the rest: byte by byte
            pos = end;
            if (!endString(r, reinterpret_cast<const char *>(t + from), end - from)) {
                failAt(r);
                break;
            }
            if (r->state == kAfterKey) {
                // A key: the blanks and the colon after it, and the blanks
                // before its value.
                int32_t p = blankRunEnd(t, pos + 1, n);
                if (p < n && t[p] == ':') {
                    pos = p;
                    if (!act(r, kColon)) {
                        failAt(r);
                        break;
                    }
                    p = blankRunEnd(t, p + 1, n);
                }
                pos = p - 1;
            }
            continue;
        } else if (state == kAfterValue && (c == ',' || c == '}' || c == ']')) {
            if (!act(r, c == ',' ? kNextItem : c == '}' ? kEndObject : kEndArray)) {
                failAt(r);
                break;
            }
            // After a comma the automaton stays where it is over blanks.
            if (c == ',') pos = blankRunEnd(t, pos + 1, n) - 1;
            continue;
        }
        // Runs that the automaton would take one byte at a time without a
        // change of state: plain string bytes, blanks between tokens, digits.
        if (int state = r->state; state == kString && isPlainStringByte(c)) {
            int32_t end = pos + 1;
            end = plainRunEnd(t, end, n);
            // A whole string without escapes is taken from the text as it stands.
            if (end < n && t[end] == '"' && r->tokenLength == 0 && !r->unicode && !r->highSurrogate) {
                if (!endString(r, reinterpret_cast<const char *>(t + pos), end - pos)) {
                    pos = end;
                    failAt(r);
                    break;
                }
                pos = end;
                continue;
            }
            if (!flushSurrogate(r) || !tokenPut(r, reinterpret_cast<const char *>(t + pos), end - pos)) {
                failAt(r);
                break;
            }
            pos = end - 1;
            continue;
        } else if (kBlanks[c] && state != kString && kTable[size_t(state)][C_SPACE] == state) {
            int32_t end = pos + 1;
            end = blankRunEnd(t, end, n);
            pos = end - 1;
            continue;
        } else if ((state == kValue || state == kArrayStart) && (c == '-' || tessel::kernel::isDigit(c))) {
            int32_t end;
            if (plainNumber(r, t, pos, n, &end)) {
                r->state = kAfterValue;
                pos = end - 1;
                continue;
            }
        } else if ((state == kInteger || state == kFraction || state == kExponentDigits) && tessel::kernel::isDigit(c)) {
            int32_t end = pos + 1;
            while (end < n && tessel::kernel::isDigit(t[end])) ++end;
            if (!tokenPut(r, reinterpret_cast<const char *>(t + pos), end - pos)) {
                failAt(r);
                break;
            }
            pos = end - 1;
            continue;
        }
        int8_t cls = c < 128 ? kClassOf[c] : (c == 0xA0 ? classOfNoBreak(t, pos) : int8_t(C_ETC));
        if (cls == kIgnored) continue;
        int state = r->state;
        int next = kTable[size_t(state)][size_t(cls)];
        if (isNumberState(state) && !isNumberState(next)) {
            if (!tokenReserve(r, 1)) {
                failAt(r);
                break;
            }
            r->token[r->tokenLength] = 0;
            if (!finishNumber(r, state)) {
                failAt(r);
                break;
            }
            r->state = next;
            if (next < 0 && (next == kError || !act(r, next))) {
                failAt(r);
                break;
            }
            continue;
        }
        if (next == kAfterValue && (state == kTrueU || state == kFalseS || state == kNullL)) {
            t_atom a;
            if (state == kTrueU) setLong(a, 1);
            else if (state == kFalseS) setLong(a, 0);
            else {
                a.a_type = ATOMTYPE_NOTHING;
                a.a_w.w_obj = nullptr;
            }
            JsonStackEntry *e = top(r);
            if (!e || !entryAppend(e, a)) {
                failAt(r);
                break;
            }
            r->state = kAfterValue;
            continue;
        }
        if (next < 0) {
            if (next == kError || !act(r, next)) {
                failAt(r);
                break;
            }
            continue;
        }
        if (next == kString || isNumberState(next)) {
            if (!collect(r, c, next)) {
                failAt(r);
                break;
            }
        } else if (next >= kHex1 && next <= kHex4) {
            r->hex = next == kHex1 ? 0 : (r->hex << 4) | hexValue(c);
        }
        r->state = next;
    }
    r->position = pos;

    JsonStackEntry *done = top(r);
    bool complete = !r->failed && r->state == kAfterValue && done && done->mode == kDone && done->count == 1;
    r->topMode = done ? done->mode : 0;
    if (complete) {
        *result = done->atoms[0];
        done->count = 0;
        r->result = 0;
    } else {
        // Cut short or damaged: every object made so far goes with the stack.
        r->result = -1;
        locate(r, pos < n ? pos + 1 : n);
    }
    freeStack(r);
    dropRegion(r);
    sysmem_freeptr(r->token);
    r->token = nullptr;
    r->tokenLength = r->tokenCapacity = 0;
    return complete ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// A failed parse tells a text that is damaged from memory that ran out.
t_max_err parse(t_jsonreader *r, const char *text, t_atom_long length, t_atom *result) {
    tessel::kernel::OutOfMemoryScope memory;
    t_max_err err = parseText(r, text, length, result);
    if (r) r->outOfMemory = err != KERNEL_ERR_NONE && memory.ranOut();
    return err;
}

const char *messageFormat(t_jsonreader *r, char *out, size_t size) {
    const char *key = r->key && r->key->s_name ? r->key->s_name : "<unknown>";
    int mode = r->topMode;
    const char *modeName = kModeNames[(mode >= 0 && mode <= 9) ? mode : 0];
    if (r->outOfMemory) return "out of memory";
    if (r->tooDeep) {
        std::snprintf(out, size, "values nested more than %d deep", int(kMaxNesting));
        return out;
    }
    int s = r->state;
    switch (s) {
    case -9: return "'}' character unexpected (empty)";
    case -8: return "'{' character unexpected";
    case -7: return "'}' character unexpected";
    case -6: return "'[' character unexpected";
    case -5: return "']' character unexpected";
    case -4: return "'\"' character unexpected";
    case -3: return "',' character unexpected";
    case -2: return "':' character unexpected";
    case -1:
        if (mode == kDictValue) std::snprintf(out, size, "syntax error in value for key '%s'", key);
        else std::snprintf(out, size, "syntax error in %s", modeName);
        return out;
    case kStart: return "parsing object, possible missing initial '{' character";
    case kObjectStart: return "parsing object";
    case kArrayStart: return "parsing array";
    case kString:
    case kEscape:
        return mode == kKey ? "parsing key, possible missing quote" : "parsing string, possible missing quote";
    case kHex1:
    case kHex2:
    case kHex3:
    case kHex4: return "parsing unicode escape";
    case kAfterValue:
        if (mode == kDictValue) {
            std::snprintf(out, size, "',' or '}' character expected after value for key '%s'", key);
            return out;
        }
        return mode == kArray ? "',' or ']' character expected in array" : "',' or ']' or '}' character expected";
    case kAfterKey:
        return (mode == kKey || mode == kDictValue) ? "':' character expected after key" : "':' character expected";
    case kValue:
        if (mode == kDictValue) {
            std::snprintf(out, size, "value expected for key '%s'", key);
            return out;
        }
        return mode == kArray ? "value expected in array, possible extra comma or missing ']'"
                              : "value expected, possible extra comma";
    case kNextKey: return "key expected, possible extra comma or missing '}'";
    default:
        if (s >= kTrueT && s <= kFalseS) return "parsing boolean";
        if (s >= kNullN && s <= kNullL) return "parsing null";
        if (s >= kMinus && s <= kExponentDigits) return "parsing number";
        std::snprintf(out, size, "state=%d", s);
        return out;
    }
}

void *parseMessage(t_jsonreader *r, const char *text, t_atom *result) {
    if (!r || !text || !result) return reinterpret_cast<void *>(intptr_t(KERNEL_ERR_GENERIC));
    return reinterpret_cast<void *>(intptr_t(parse(r, text, t_atom_long(std::strlen(text)), result)));
}

void *parseLenMessage(t_jsonreader *r, const char *text, t_atom_long length, t_atom *result) {
    return reinterpret_cast<void *>(intptr_t(jsonreader_parse(r, text, length, result)));
}

void *errorStringMessage(t_jsonreader *r, const char *text, char *buf) {
    return reinterpret_cast<void *>(intptr_t(jsonreader_errorstring(r, text, buf)));
}

void readerDestroy(t_jsonreader *r) {
    freeStack(r);
    dropRegion(r);
    sysmem_freeptr(r->token);
    r->token = nullptr;
}

} // namespace

void jsonreader_initclass(void) {
    std::call_once(classOnce, [] {
        t_class *e = class_new("jsonreader_stack_entry", nullptr, reinterpret_cast<method>(entryDestroy),
                               int32_t(sizeof(JsonStackEntry)), nullptr, ATOMTYPE_CANT, 0);
        t_class *c = class_new("jsonreader", reinterpret_cast<method>(jsonreader_new),
                               reinterpret_cast<method>(readerDestroy), int32_t(sizeof(t_jsonreader)), nullptr, 0);
        if (!e || !c) return;
        class_addmethod(c, reinterpret_cast<method>(parseMessage), "parse", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(parseLenMessage), "parse_len", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(errorStringMessage), "errorstring", ATOMTYPE_CANT, 0);
        t_symbol *nobox = gensym("nobox");
        class_register(nobox, e);
        class_register(nobox, c);
        entryClass = e;
        readerClass = c;
    });
}

t_jsonreader *jsonreader_new(void) {
    if (!readerClass) jsonreader_initclass();
    if (!readerClass) return nullptr;
    return static_cast<t_jsonreader *>(object_alloc(readerClass));
}

t_max_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result) {
    return parse(x, text, length, result);
}

t_max_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buf) {
    if (!x || !buf) return KERNEL_ERR_GENERIC;
    if (x->result == 0) {
        std::snprintf(buf, JSONREADER_ERRORSTRING_SIZE, "error: none");
        return KERNEL_ERR_NONE;
    }
    char scratch[256];
    const char *message = messageFormat(x, scratch, sizeof scratch);
    char shown[72]; // at most 65 bytes of the text
    size_t k = 0;
    if (text) {
        int32_t p = x->position;
        int32_t last = p < x->length ? p : x->length - 1;
        int32_t first = p - 64 > 0 ? p - 64 : 0;
        bool inBlank = false;
        for (int32_t i = first; i <= last && k + 1 < sizeof shown; ++i) {
            char c = text[i];
            if (c == 0) break;
            bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (blank) {
                if (!inBlank) shown[k++] = ' ';
                inBlank = true;
                continue;
            }
            inBlank = false;
            shown[k++] = c;
        }
    }
    shown[k] = 0;
    std::snprintf(buf, JSONREADER_ERRORSTRING_SIZE, "%.255s: line=%ld, char=%ld, text='...%s'", message,
                  long(x->line), long(x->column), shown);
    return KERNEL_ERR_NONE;
}

const char *json_objectend(const char *text) {
    if (!text || *text != '{') return nullptr;
    int depth = 1;
    bool inString = false;
    for (const char *p = text + 1; *p; ++p) {
        char c = *p;
        if (inString) {
            if (c == '\\') {
                if (!*++p) return nullptr;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{') ++depth;
        else if (c == '}' && --depth == 0) return p + 1;
    }
    return nullptr;
}
