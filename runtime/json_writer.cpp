// The JSON writer: dictionaries, atom arrays and atoms into the system's JSON
// layout in a growing handle. One key per line, tabs for depth, " : " after
// keys, CR LF line ends, arrays on one line, a nested object's brace on its
// key's line. Doubles are written so that they read back exactly.
//
// A double is written in its six-decimal form when that reads back exactly,
// else as the shortest text that does.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/number_text.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

struct _jsonwriter {
    t_object ob;
    int32_t depth;
    t_handle output;
    int64_t position;
    uint64_t capacity; // the handle's size, kept here so a put reads no handle record
    int32_t firstItem;
    uint8_t detached;
    uint8_t failed; // the text could not grow: it is incomplete
};

namespace {

t_class *writerClass = nullptr;
std::once_flag classOnce;

constexpr int32_t kMaxTabs = 511;
// Fixed-notation texts longer than this are written in exponent form.
constexpr size_t kLongestFixed = 24;

// The text is zero-terminated only when it is handed out: a put copies its
// bytes and nothing else. The handle grows by doubling, from 64 KB.
constexpr uint64_t kFirstGrowth = 64 * 1024;

bool growFor(t_jsonwriter *w, uint64_t extra) {
    if (w->failed || !w->output) return false;
    uint64_t needed = uint64_t(w->position) + extra + 1;
    uint64_t size = std::max<uint64_t>(needed * 2, kFirstGrowth);
    if (sysmem_resizehandle(w->output, size) != KERNEL_ERR_NONE) {
        w->failed = 1;
        return false;
    }
    w->capacity = size;
    return true;
}

inline void put(t_jsonwriter *w, const char *s, size_t n) {
    if (uint64_t(w->position) + n + 1 > w->capacity && !growFor(w, n)) return;
    std::memcpy(*w->output + w->position, s, n);
    w->position += int64_t(n);
}

void putTabs(t_jsonwriter *w, int32_t depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    int32_t n = depth < 0 ? 0 : depth > kMaxTabs ? kMaxTabs : depth;
    while (n > 0) {
        int32_t k = n < 32 ? n : 32;
        put(w, tabs, size_t(k));
        n -= k;
    }
}

const char kNewline[] = "\r\n";

// The bytes a quoted text cannot hold as they stand (the zero ends it).
constexpr std::array<bool, 256> buildEscaped() {
    std::array<bool, 256> e{};
    for (int c = 0; c < 0x20; ++c) e[size_t(c)] = true;
    e['"'] = e['\\'] = true;
    return e;
}
constexpr std::array<bool, 256> kEscaped = buildEscaped();

// Q(s): the named escapes, \u00XX for the other control bytes, the rest as
// it stands (UTF-8 passes through).
void putQuoted(t_jsonwriter *w, const char *s) {
    if (!s) s = "";
    size_t n = 0;
    while (!kEscaped[uint8_t(s[n])]) ++n;
    if (s[n] == 0) {
        // Nothing to escape (the usual case): quotes and text in one step.
        if (uint64_t(w->position) + n + 3 > w->capacity && !growFor(w, n + 2)) return;
        char *out = *w->output + w->position;
        out[0] = '"';
        std::memcpy(out + 1, s, n);
        out[n + 1] = '"';
        w->position += int64_t(n + 2);
        return;
    }
    put(w, "\"", 1);
    const char *run = s;
    for (const char *p = s;; ++p) {
        auto c = uint8_t(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        if (p > run) put(w, run, size_t(p - run));
        if (c == 0) break;
        char esc[8] = {'\\', 0};
        size_t n = 2;
        switch (c) {
        case '\b': esc[1] = 'b'; break;
        case '\t': esc[1] = 't'; break;
        case '\n': esc[1] = 'n'; break;
        case '\r': esc[1] = 'r'; break;
        case '"': esc[1] = '"'; break;
        case '\\': esc[1] = '\\'; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            esc[1] = 'u';
            esc[2] = '0';
            esc[3] = '0';
            esc[4] = hex[c >> 4];
            esc[5] = hex[c & 15];
            n = 6;
        }
        }
        put(w, esc, n);
        run = p + 1;
    }
    put(w, "\"", 1);
}

bool readsBackAs(const char *s, size_t n, double v) {
    double back = 0;
    auto r = std::from_chars(s, s + n, back);
    return r.ec == std::errc() && back == v;
}

// A finite double: the six-decimal form with trailing zeros trimmed (2.0,
// 1.5) when that reads back exactly; otherwise the shortest text that does,
// in fixed notation while that stays short, else in exponent notation.
size_t formatDouble(char *buf, double v) {
    // Below 1e15 the six-decimal form reads back exactly exactly when the
    // shortest text has at most six decimals, and then the two agree.
    size_t n = tessel::kernel::formatRoundTrip(buf, v);
    if (std::fabs(v) < 1e15) {
        const char *point = static_cast<const char *>(std::memchr(buf, '.', n));
        size_t decimals = point ? n - size_t(point - buf) - 1 : 0;
        if (decimals <= 6) {
            if (decimals == 0) {
                buf[n++] = '0';
                buf[n] = 0;
            }
            return n;
        }
    } else {
        size_t m = tessel::kernel::formatFixed(buf, v, 6);
        if (const char *point = static_cast<const char *>(std::memchr(buf, '.', m))) {
            size_t keep = m;
            size_t minimum = size_t(point - buf) + 2;
            while (keep > minimum && buf[keep - 1] == '0') --keep;
            buf[keep] = 0;
            if (readsBackAs(buf, keep, v)) return keep;
        }
        n = tessel::kernel::formatRoundTrip(buf, v);
    }
    if (n <= kLongestFixed) {
        if (buf[n - 1] == '.') {
            buf[n++] = '0';
            buf[n] = 0;
        }
        return n;
    }
    auto r = std::to_chars(buf, buf + tessel::kernel::kNumberTextCapacity - 1, v, std::chars_format::scientific);
    *r.ptr = 0;
    return size_t(r.ptr - buf);
}

// A dictionary or atom array being written: the walk of its entries or the
// index of its next atom, and the first-item flag it saved.
struct Open {
    t_dictionary *d;
    tessel::object::EntryCursor entries;
    t_atomarray *array;
    t_atom_long index, size;
    int32_t savedFirstItem;
    tessel::object::DictionaryRecord *record; // a nested dictionary no caller asked for
    const t_atom *items;                      // a compact array's atoms
};

// The open dictionaries and arrays, innermost last: nesting of any depth is
// written without recursion.
class OpenStack {
public:
    OpenStack() = default;
    ~OpenStack() {
        while (count_ > 0) pop();
        std::free(items_);
    }
    OpenStack(const OpenStack &) = delete;
    OpenStack &operator=(const OpenStack &) = delete;
    bool empty() const { return count_ == 0; }
    Open &top() { return items_[count_ - 1]; }
    Open *push() {
        if (count_ == capacity_) {
            size_t grown = capacity_ ? capacity_ * 2 : 16;
            void *block = std::realloc(items_, grown * sizeof(Open));
            if (!block) return nullptr;
            items_ = static_cast<Open *>(block);
            capacity_ = grown;
        }
        return new (&items_[count_++]) Open{};
    }
    void pop() {
        Open &o = top();
        if (o.d) tessel::object::cursorEnd(o.entries);
        --count_;
    }

private:
    Open *items_ = nullptr;
    size_t count_ = 0, capacity_ = 0;
};

t_max_err writeScalar(t_jsonwriter *w, const t_atom *a) {
    char buf[tessel::kernel::kNumberTextCapacity];
    switch (a->a_type) {
    case ATOMTYPE_NOTHING: put(w, "null", 4); return KERNEL_ERR_NONE;
    case ATOMTYPE_LONG: put(w, buf, tessel::kernel::formatLong(buf, a->a_w.w_long)); return KERNEL_ERR_NONE;
    case ATOMTYPE_FLOAT:
        if (!std::isfinite(a->a_w.w_float)) {
            object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, "
                                 "replacing with 0");
            put(w, "0.", 2);
            return KERNEL_ERR_NONE;
        }
        put(w, buf, formatDouble(buf, a->a_w.w_float));
        return KERNEL_ERR_NONE;
    case ATOMTYPE_SYM: {
        t_symbol *s = a->a_w.w_sym;
        const char *text = s && s->s_name ? s->s_name : "";
        // These would read back as dollar, comma and semicolon atoms.
        if (text[0] && !text[1] && (text[0] == '$' || text[0] == ',' || text[0] == ';')) {
            static const char hex[] = "0123456789abcdef";
            char esc[] = {'"', '\\', 'u', '0', '0', hex[uint8_t(text[0]) >> 4], hex[uint8_t(text[0]) & 15], '"'};
            put(w, esc, sizeof esc);
            return KERNEL_ERR_NONE;
        }
        putQuoted(w, text);
        return KERNEL_ERR_NONE;
    }
    case ATOMTYPE_OBJ: {
        t_object *o = a->a_w.w_obj;
        if (!o) {
            putQuoted(w, "");
            return KERNEL_ERR_GENERIC;
        }
        if (tessel::object::isStringObject(o)) {
            putQuoted(w, string_getptr(reinterpret_cast<t_string *>(o)));
            return KERNEL_ERR_NONE;
        }
        t_symbol *name = object_classname(o);
        putQuoted(w, name && name->s_name ? name->s_name : "");
        return KERNEL_ERR_GENERIC;
    }
    case ATOMTYPE_SEMI: putQuoted(w, ";"); return KERNEL_ERR_GENERIC;
    case ATOMTYPE_COMMA: putQuoted(w, ","); return KERNEL_ERR_GENERIC;
    case ATOMTYPE_DOLLAR: {
        buf[0] = '$';
        tessel::kernel::formatLong(buf + 1, a->a_w.w_long);
        putQuoted(w, buf);
        return KERNEL_ERR_GENERIC;
    }
    case ATOMTYPE_DOLLSYM: {
        t_symbol *sym = a->a_w.w_sym;
        if (!sym || !sym->s_name) {
            putQuoted(w, "");
            return KERNEL_ERR_GENERIC;
        }
        size_t n = std::strlen(sym->s_name);
        char *text = sysmem_newptr(n + 2);
        if (!text) {
            w->failed = 1;
            return KERNEL_ERR_GENERIC;
        }
        text[0] = '$';
        std::memcpy(text + 1, sym->s_name, n + 1);
        putQuoted(w, text);
        sysmem_freeptr(text);
        return KERNEL_ERR_GENERIC;
    }
    default:
        post("jsonwriter_writeatom: unsupported atom type: %d", int(a->a_type));
        put(w, "null", 4);
        return KERNEL_ERR_GENERIC;
    }
}

// Writes a dictionary's or an array's opening and makes it the innermost
// open one; any other atom is written at once. False when the stack could
// not grow (the text is then incomplete).
// A compact array holding dictionaries (records, or the objects made of
// them) is written item by item through the open stack.
bool holdsDictionaries(const tessel::object::CompactAtoms *c) {
    const t_atom *items = const_cast<tessel::object::CompactAtoms *>(c)->atoms();
    for (int32_t i = 0; i < c->count; ++i)
        if (items[i].a_type == tessel::object::kCompactDictionary || items[i].a_type == ATOMTYPE_OBJ) return true;
    return false;
}

// A dictionary's opening; the caller has set the frame's source.
void openDictionary(t_jsonwriter *w, Open *frame) {
    putTabs(w, w->depth);
    put(w, "{\r\n", 3);
    frame->savedFirstItem = w->firstItem;
    ++w->depth;
    w->firstItem = 0;
}

void closeDictionary(t_jsonwriter *w, const Open &f) {
    --w->depth;
    w->firstItem = f.savedFirstItem;
    put(w, kNewline, 2);
    putTabs(w, w->depth);
    put(w, "}\r\n", 3);
}

// One entry's key, after the comma that parts it from the one before.
void putKey(t_jsonwriter *w, t_symbol *key) {
    if (w->firstItem) put(w, ",\r\n", 3);
    w->firstItem = 1;
    putTabs(w, w->depth);
    putQuoted(w, key && key->s_name ? key->s_name : "");
    put(w, " : ", 3);
}

// A compact value of a dictionary without dictionaries inside, written
// straight from its record.
void writeCompact(t_jsonwriter *w, const t_atom *a) {
    using namespace tessel::object;
    if (a->a_type == kCompactString) {
        putQuoted(w, compactText(*a));
        return;
    }
    CompactAtoms *c = compactAtoms(*a);
    const t_atom *items = c->atoms();
    put(w, "[ ", 2);
    for (int32_t i = 0; i < c->count; ++i) {
        if (i > 0) put(w, ", ", 2);
        if (items[i].a_type == kCompactString) putQuoted(w, compactText(items[i]));
        else writeScalar(w, &items[i]);
    }
    put(w, " ]", 2);
}

bool begin(t_jsonwriter *w, OpenStack &open, const t_atom *a, t_max_err *result) {
    using tessel::object::ValueKind;
    using tessel::object::kCompactArray;
    using tessel::object::kCompactDictionary;
    bool record = a->a_type == kCompactDictionary;
    bool items = a->a_type == kCompactArray && holdsDictionaries(tessel::object::compactAtoms(*a));
    if (record || items) {
        Open *frame = open.push();
        if (!frame) {
            w->failed = 1;
            return false;
        }
        *result = KERNEL_ERR_NONE;
        if (record) {
            frame->record = tessel::object::compactRecord(*a);
            openDictionary(w, frame);
        } else {
            tessel::object::CompactAtoms *c = tessel::object::compactAtoms(*a);
            frame->items = c->atoms();
            frame->size = c->count;
            put(w, "[ ", 2);
            ++w->depth;
        }
        return true;
    }
    if (tessel::object::isCompact(*a)) {
        writeCompact(w, a);
        *result = KERNEL_ERR_NONE;
        return true;
    }
    t_object *o = a->a_type == ATOMTYPE_OBJ ? a->a_w.w_obj : nullptr;
    ValueKind kind = o ? tessel::object::valueKindOf(o) : ValueKind::None;
    bool dictionary = kind == ValueKind::Dictionary;
    bool array = kind == ValueKind::AtomArray;
    if (kind == ValueKind::String) {
        putQuoted(w, string_getptr(reinterpret_cast<t_string *>(o)));
        *result = KERNEL_ERR_NONE;
        return true;
    }
    if (!dictionary && !array) {
        *result = writeScalar(w, a);
        return true;
    }
    Open *frame = open.push();
    if (!frame) {
        w->failed = 1;
        return false;
    }
    *result = KERNEL_ERR_NONE;
    if (dictionary) {
        frame->d = reinterpret_cast<t_dictionary *>(o);
        openDictionary(w, frame);
        tessel::object::cursorBegin(frame->entries, frame->d);
    } else {
        frame->array = reinterpret_cast<t_atomarray *>(o);
        frame->size = atomarray_getsize(frame->array);
        put(w, "[ ", 2);
        ++w->depth;
    }
    return true;
}

// Writes one value, dictionaries and arrays with everything inside them.
// Entries and atoms are all written whatever their own results; the result
// is that of a plain value, or whether a dictionary's or array's text is
// complete.
t_max_err writeValue(t_jsonwriter *w, const t_atom *value) {
    OpenStack open;
    t_max_err result = KERNEL_ERR_NONE;
    if (!begin(w, open, value, &result)) return KERNEL_ERR_GENERIC;
    if (open.empty()) return result;
    t_max_err ignored;
    while (!open.empty()) {
        Open &f = open.top();
        if (f.d) {
            t_dictionary_entry *e = tessel::object::cursorNext(f.entries);
            if (!e) {
                closeDictionary(w, f);
                open.pop();
                continue;
            }
            putKey(w, e->key);
            t_atom v = e->value;
            if (!begin(w, open, &v, &ignored)) break;
        } else if (f.record) {
            if (f.index >= f.record->count) {
                closeDictionary(w, f);
                open.pop();
                continue;
            }
            const tessel::object::RecordEntry &e = f.record->entries()[f.index++];
            putKey(w, e.key);
            t_atom v = e.value;
            if (!begin(w, open, &v, &ignored)) break;
        } else if (f.items) {
            if (f.index >= f.size) {
                --w->depth;
                put(w, " ]", 2);
                open.pop();
                continue;
            }
            t_atom item = f.items[f.index];
            if (f.index++ > 0) put(w, ", ", 2);
            if (!begin(w, open, &item, &ignored)) break;
        } else {
            t_atom item;
            if (f.index >= f.size || atomarray_getindex(f.array, f.index, &item) != KERNEL_ERR_NONE) {
                --w->depth;
                put(w, " ]", 2);
                open.pop();
                continue;
            }
            if (f.index++ > 0) put(w, ", ", 2);
            if (!begin(w, open, &item, &ignored)) break;
        }
    }
    return w->failed ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
}

t_max_err writeObject(t_jsonwriter *w, void *o) {
    t_atom a;
    a.a_type = ATOMTYPE_OBJ;
    a.a_w.w_obj = static_cast<t_object *>(o);
    return writeValue(w, &a);
}

void writerDestroy(t_jsonwriter *w) {
    if (w->output && !w->detached) sysmem_freehandle(w->output);
    w->output = nullptr;
}

void *detachMessage(t_jsonwriter *w, t_atom_long detach) {
    return reinterpret_cast<void *>(intptr_t(jsonwriter_detachoutput(w, detach)));
}

} // namespace

void jsonwriter_initclass(void) {
    std::call_once(classOnce, [] {
        t_class *c = class_new("jsonwriter", reinterpret_cast<method>(jsonwriter_new),
                               reinterpret_cast<method>(writerDestroy), int32_t(sizeof(t_jsonwriter)), nullptr, 0);
        if (!c) return;
        class_addmethod(c, reinterpret_cast<method>(jsonwriter_writedictionary), "writedictionary", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(jsonwriter_writeatomarray), "writeatomarray", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(jsonwriter_writeatom), "writeatom", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(jsonwriter_getoutput), "getoutput", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(detachMessage), "detachoutput", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        writerClass = c;
    });
}

t_jsonwriter *jsonwriter_new(void) {
    if (!writerClass) jsonwriter_initclass();
    if (!writerClass) return nullptr;
    auto *w = static_cast<t_jsonwriter *>(object_alloc(writerClass));
    if (!w) return nullptr;
    w->output = sysmem_newhandle(16);
    if (!w->output || sysmem_resizehandle(w->output, 1) != KERNEL_ERR_NONE) {
        object_free(w);
        return nullptr;
    }
    (*w->output)[0] = 0;
    w->capacity = 1;
    return w;
}

t_max_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d) {
    if (!x || !d) return KERNEL_ERR_GENERIC;
    return writeObject(x, d);
}

t_max_err jsonwriter_writeatomarray(t_jsonwriter *x, t_atomarray *a) {
    if (!x || !a) return KERNEL_ERR_GENERIC;
    return writeObject(x, a);
}

t_max_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a) {
    if (!x || !a) return KERNEL_ERR_GENERIC;
    t_max_err err = writeValue(x, a);
    return x->failed ? t_max_err(KERNEL_ERR_GENERIC) : err;
}

t_max_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *out) {
    if (!x || !out || !x->output) return KERNEL_ERR_GENERIC;
    if (sysmem_resizehandle(x->output, uint64_t(x->position) + 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    x->capacity = uint64_t(x->position) + 1;
    (*x->output)[x->position] = 0;
    *out = x->output;
    return x->failed ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE;
}

t_max_err jsonwriter_detachoutput(t_jsonwriter *x, t_atom_long detach) {
    if (!x) return KERNEL_ERR_GENERIC;
    x->detached = detach ? 255 : 0;
    return KERNEL_ERR_NONE;
}
