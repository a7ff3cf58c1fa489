// Binbuf files: the compact binary form of a message list. A 4-byte version
// is followed by typed atoms; each name is written once and referred to by
// its number afterwards, and small numbers fit in the type byte. The reader
// and writer keep their state process-wide, so one file is read or written
// at a time, on the main thread. A damaged file is a failure: its reader
// never hands out what it read before the damage as a whole file.
//
// Files go through tool files (runtime/toolfile.cpp). The reader keeps at most
// 4,095 bytes of a name and never stores past that; a damaged atom (an
// unknown type byte, a name number never given, a number or name cut by the
// end of the file) fails the whole read and leaves the binbuf empty. A plain
// file name is written to a temporary file that replaces the target only when
// every byte was written. Reading a file never evaluates it.
#include "runtime/binbuf_file.h"

#include "tessel/runtime/binbuf_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/binbuf.h"
#include "runtime/path_services.h"
#include "runtime/toolfile.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr t_fourcc kBinbufType = ('t' << 24) | ('s' << 16) | ('x' << 8) | 'b';
constexpr int32_t kWrittenVersion = 2;
constexpr size_t kMaxNameKept = 4095;
constexpr int32_t kWriterBuckets = 1024;
constexpr size_t kMaxTempName = 31;

// Type codes: the high nibble of an atom's first byte.
enum : int {
    kCodeLong = 1,
    kCodeFloat = 2,
    kCodeSymbol = 3,
    kCodeShortLong = 5,
    kCodeShortSymbol = 7,
    kCodeShortDollsym = 9,
    kCodeSemicolon = 10,
    kCodeComma = 11,
    kCodeDollar = 12,
    kCodeDollsym = 13
};

struct WriterName {
    t_symbol *symbol;
    int32_t number;
};

// The process-wide state of the one binbuf file being read or written.
struct FileState {
    t_toolfile *file = nullptr;
    bool open = false;
    // Reader: the names read so far, by number.
    std::vector<t_symbol *> names;
    // Writer: names by a running sum of their bytes (10 bits).
    std::vector<std::vector<WriterName>> buckets;
    int32_t nameCount = 0;
    bool protectedFile = false;
    // Set by the reader at a damaged atom: the read is then a failure.
    bool damaged = false;
    std::string tempName, targetName;
    t_pathid targetPath = 0;
    bool usingTemp = false;
};

FileState &state() {
    static FileState s;
    return s;
}

int32_t tempCounter = 0;

bool holdsSeparator(const char *name) {
    if (name[0] == ':' || std::strncmp(name, "./", 2) == 0 || std::strncmp(name, ".\\", 2) == 0) return true;
    return std::strpbrk(name, "/:\\") != nullptr;
}

void putByte(int value) { toolfile_putc(state().file, value & 0xff); }

void putLittleEndian(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) putByte(int(value >> (8 * i)));
}

// The next byte of the file, or -1 at its end.
int nextByte() { return toolfile_getc(state().file); }

void markDamaged() { state().damaged = true; }

void freeNameTables() {
    FileState &s = state();
    s.names.clear();
    s.names.shrink_to_fit();
    s.buckets.clear();
    s.buckets.shrink_to_fit();
    s.nameCount = 0;
}

void resetReaderNames() {
    FileState &s = state();
    s.names.clear();
    s.names.reserve(1024);
    s.nameCount = 0;
    s.damaged = false;
}

// Reads the 4-byte version; -1 when the file is shorter.
int64_t readVersion(t_toolfile *f) {
    unsigned char bytes[4];
    if (toolfile_fread(f, bytes, 4) != 4) return -1;
    return int64_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

bool acceptedVersion(int64_t v) { return v == 2 || v == 3; }

// Reads every atom up to the end of the file into atoms; false at a
// damaged atom or when memory runs out (outOfMemory then set).
bool readAllAtoms(std::vector<t_atom> &atoms, bool convertNames, bool *outOfMemory) {
    *outOfMemory = false;
    try {
        atoms.reserve(1024);
        for (;;) {
            t_atom a;
            bf_getatom(&a);
            if (a.a_type == ATOMTYPE_NOTHING) break;
            if (convertNames && a.a_type == ATOMTYPE_SYM) a.a_w.w_sym = charset_macromantoutf8_symbol(a.a_w.w_sym);
            atoms.push_back(a);
        }
    } catch (...) { // out of memory: the read fails, nothing crosses the interface
        *outOfMemory = true;
        return false;
    }
    return !state().damaged;
}

// A message list of the symbol "table" followed by numbers is a table's
// contents, which is not evaluated.
bool isTableContents(const std::vector<t_atom> &atoms) {
    if (atoms.empty() || atoms[0].a_type != ATOMTYPE_SYM || atoms[0].a_w.w_sym != gensym("table")) return false;
    for (size_t i = 1; i + 1 < atoms.size(); ++i)
        if (atoms[i].a_type != ATOMTYPE_LONG) {
            post_warning("extra baggage after %s", "table");
            break;
        }
    return true;
}

void *evaluate(std::vector<t_atom> &atoms, t_atom_long argc, t_atom *argv) {
    if (atoms.empty()) return nullptr;
    return atombuf_eval_imp(t_atom_long(atoms.size()), atoms.data(), argc, argv, nullptr);
}

} // namespace

namespace tessel::runtime {

bool binbufFileProtected() { return state().protectedFile; }
void binbufFileClearProtected() { state().protectedFile = false; }

} // namespace tessel::runtime

// Writing.

void bf_newsymboltable(void) {
    FileState &s = state();
    s.buckets.assign(kWriterBuckets, {});
    s.nameCount = 0;
}

int32_t bf_symbolindex(t_symbol *sym, int32_t *isnew) {
    FileState &s = state();
    if (isnew) *isnew = 0;
    if (s.buckets.empty()) bf_newsymboltable();
    uint32_t sum = 0;
    for (const char *p = sym->s_name; *p; ++p) sum += static_cast<unsigned char>(*p);
    std::vector<WriterName> &bucket = s.buckets[sum & (kWriterBuckets - 1)];
    for (const WriterName &n : bucket)
        if (n.symbol == sym) return n.number;
    bucket.push_back({sym, s.nameCount});
    if (isnew) *isnew = 1;
    return s.nameCount++;
}

void bf_putnumber(int32_t code, int32_t shortcode, int32_t value) {
    if (value >= 0 && value <= 15) {
        putByte(shortcode << 4 | value);
        return;
    }
    int size = 4;
    if (value >= 16 && value <= 255) size = 1;
    else if (value >= -32768 && value <= 32767) size = 2;
    putByte(code << 4 | size);
    putLittleEndian(uint32_t(value), size);
}

int16_t bf_createfile(const char *filename, t_pathid path) {
    FileState &s = state();
    if (!filename) return 1;
    s.targetName = filename;
    s.targetPath = path;
    s.usingTemp = false;
    std::string name = filename;
    if (!holdsSeparator(filename)) {
        std::string temp = name + std::to_string(++tempCounter);
        if (temp.size() <= kMaxTempName) {
            s.tempName = temp;
            s.usingTemp = true;
            name = temp;
        }
    }
    s.file = toolfile_new(name.c_str(), path, kBinbufType);
    if (!s.file) {
        error("%s: error %d creating file", filename, -1);
        s.usingTemp = false;
        return 1;
    }
    s.open = true;
    putLittleEndian(uint32_t(kWrittenVersion), 4);
    bf_newsymboltable();
    return 0;
}

void bf_putatom(t_atom *a) {
    if (!a || !state().file) return;
    switch (a->a_type) {
    case ATOMTYPE_LONG: {
        t_atom_long v = a->a_w.w_long;
        if (v > INT32_MAX || v < INT32_MIN) post_warning("bf_putatom: atom contains value too big for binbuf!");
        bf_putnumber(kCodeLong, kCodeShortLong, int32_t(uint32_t(uint64_t(v))));
        break;
    }
    case ATOMTYPE_FLOAT: {
        float f = float(a->a_w.w_float);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        putByte(kCodeFloat << 4 | 4);
        putLittleEndian(bits, 4);
        break;
    }
    case ATOMTYPE_SYM:
    case ATOMTYPE_DOLLSYM: {
        t_symbol *sym = a->a_w.w_sym ? a->a_w.w_sym : gensym("");
        int32_t isnew = 0;
        int32_t number = bf_symbolindex(sym, &isnew);
        if (a->a_type == ATOMTYPE_SYM) bf_putnumber(kCodeSymbol, kCodeShortSymbol, number);
        else bf_putnumber(kCodeDollsym, kCodeShortDollsym, number);
        if (isnew) toolfile_fwrite(state().file, sym->s_name, t_atom_long(std::strlen(sym->s_name) + 1));
        break;
    }
    case ATOMTYPE_SEMI: putByte(kCodeSemicolon << 4); break;
    case ATOMTYPE_COMMA: putByte(kCodeComma << 4); break;
    case ATOMTYPE_DOLLAR: putByte(kCodeDollar << 4 | int(a->a_w.w_long & 0xf)); break;
    default: post_bug("bf_putatom"); break;
    }
}

int16_t bf_closewrite(int16_t err) {
    FileState &s = state();
    freeNameTables();
    s.file = nullptr;
    s.open = false;
    if (!s.usingTemp) return err;
    s.usingTemp = false;
    if (err) {
        // A half-written temporary file is of no use to anyone.
        tessel::runtime::pathDeleteFile(s.tempName.c_str(), s.targetPath);
        return err;
    }
    t_max_err committed =
        tessel::runtime::pathCommitFile(s.tempName.c_str(), s.targetName.c_str(), s.targetPath, kBinbufType);
    // A failed commit leaves the temporary file and the target as they are.
    if (committed) return int16_t(committed);
    tessel::runtime::pathDeleteFile(s.tempName.c_str(), s.targetPath);
    return 0;
}

// Reading.

t_toolfile *bf_openread(const char *filename, t_pathid path, int16_t *binbuffile) {
    if (binbuffile) *binbuffile = 0;
    if (!filename) return nullptr;
    t_toolfile *f = toolfile_new(filename, path, 0);
    if (!f) {
        error("%s: error %d opening file", filename, -1);
        return nullptr;
    }
    unsigned char head[4];
    if (toolfile_fread(f, head, 4) != 4) {
        error("%s: error %d reading file", filename, SYSFILE_ERR_EOF);
        freeobject(reinterpret_cast<t_object *>(f));
        return nullptr;
    }
    toolfile_rewind(f);
    if (binbuffile) *binbuffile = head[3] != 1;
    return f;
}

int16_t bf_readheader(t_toolfile *f, int16_t) {
    int64_t version = f ? readVersion(f) : -1;
    if (!acceptedVersion(version)) return 1;
    FileState &s = state();
    s.file = f;
    s.open = true;
    resetReaderNames();
    s.protectedFile = version == 3;
    return 0;
}

int32_t bf_getlong(int32_t size) {
    unsigned char bytes[4] = {};
    if (size != 1 && size != 2 && size != 4) {
        error("bf_getlong: data size error %d", int(size));
        markDamaged();
        return 0;
    }
    for (int i = 0; i < size; ++i) {
        int b = nextByte();
        if (b < 0) {
            // The file ends inside a number.
            markDamaged();
            return 0;
        }
        bytes[i] = static_cast<unsigned char>(b);
    }
    if (size == 1) return bytes[0];
    if (size == 2) return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

t_symbol *bf_getname(void) {
    // At most kMaxNameKept bytes are kept; the rest of a longer name is
    // read past, never stored.
    char name[kMaxNameKept + 1];
    size_t length = 0;
    for (;;) {
        int b = nextByte();
        if (b < 0) {
            markDamaged();
            return nullptr;
        }
        if (b == 0) break;
        if (length < kMaxNameKept) name[length++] = char(b);
    }
    name[length] = 0;
    return gensym(name);
}

void bf_getatom(t_atom *a) {
    if (!a) return;
    a->a_type = ATOMTYPE_NOTHING;
    a->a_w.w_long = 0;
    FileState &s = state();
    if (!s.file) {
        post_bug("no text yet");
        return;
    }
    if (s.damaged) return;
    int byte = nextByte();
    if (byte < 0) return;
    int code = byte >> 4, low = byte & 0xf;
    bool named = false;
    int32_t number = 0;
    switch (code) {
    case kCodeLong: {
        int32_t v = bf_getlong(low);
        if (!s.damaged) atom_setlong(a, v);
        return;
    }
    case kCodeShortLong: atom_setlong(a, low); return;
    case kCodeFloat: {
        if (low != 4) error("unknown floating-point size");
        uint32_t bits = uint32_t(bf_getlong(4));
        if (s.damaged) return;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        atom_setfloat(a, f);
        return;
    }
    case kCodeSymbol:
    case kCodeDollsym:
        number = bf_getlong(low);
        if (s.damaged) return;
        named = true;
        break;
    case kCodeShortSymbol:
    case kCodeShortDollsym:
        number = low;
        named = true;
        break;
    case kCodeSemicolon: a->a_type = ATOMTYPE_SEMI; return;
    case kCodeComma: a->a_type = ATOMTYPE_COMMA; return;
    case kCodeDollar:
        a->a_type = ATOMTYPE_DOLLAR;
        a->a_w.w_long = low;
        return;
    default: break;
    }
    if (!named) {
        error("bad file byte %d", byte);
        markDamaged();
        return;
    }
    t_symbol *sym = nullptr;
    if (number == s.nameCount) {
        sym = bf_getname();
        if (!sym) return;
        try {
            s.names.push_back(sym);
        } catch (...) { // out of memory: the read fails
            markDamaged();
            return;
        }
        ++s.nameCount;
    } else if (number >= 0 && number < s.nameCount) {
        sym = s.names[size_t(number)];
    } else {
        // A number no name was given for: the file is damaged.
        error("bad file byte %d", byte);
        markDamaged();
        return;
    }
    bool dollsym = code == kCodeDollsym || code == kCodeShortDollsym;
    a->a_type = dollsym ? ATOMTYPE_DOLLSYM : ATOMTYPE_SYM;
    a->a_w.w_sym = sym;
}

void bf_closeread(void) {
    FileState &s = state();
    if (s.file) freeobject(reinterpret_cast<t_object *>(s.file));
    s.file = nullptr;
    s.open = false;
    freeNameTables();
}

int16_t bf_checkheader(const char *filename, t_pathid path, int16_t *binbuffile) {
    if (binbuffile) *binbuffile = 0;
    t_toolfile *f = filename ? toolfile_new(filename, path, 0) : nullptr;
    unsigned char head[4];
    if (!f || toolfile_fread(f, head, 4) != 4) {
        if (f) freeobject(reinterpret_cast<t_object *>(f));
        error("%s: error %d opening file", filename ? filename : "", -1);
        return 1;
    }
    freeobject(reinterpret_cast<t_object *>(f));
    if (binbuffile) *binbuffile = head[3] != 1;
    return 0;
}

void *bf_readpatcherfile(const char *filename, t_pathid path, t_atom_long argc, t_atom *argv) {
    if (!filename) return nullptr;
    t_toolfile *f = toolfile_new(filename, path, 0);
    if (!f) {
        error("%s: can't open, error %d", filename, -1);
        return nullptr;
    }
    int64_t version = readVersion(f);
    if (!acceptedVersion(version)) {
        error("%s: can't open, bad header.", filename);
        freeobject(reinterpret_cast<t_object *>(f));
        return nullptr;
    }
    FileState &s = state();
    s.file = f;
    s.open = true;
    resetReaderNames();
    if (!s.protectedFile) s.protectedFile = version == 3;
    std::vector<t_atom> atoms;
    bool outOfMemory = false;
    bool whole = readAllAtoms(atoms, true, &outOfMemory);
    bf_closeread();
    if (outOfMemory) {
        error("%s: can't read, out of memory", filename);
        return nullptr;
    }
    if (!whole) {
        error("%s: error reading file", filename);
        return nullptr;
    }
    if (isTableContents(atoms)) return nullptr;
    return evaluate(atoms, argc, argv);
}

void *bf_singlefast(t_handle h, t_atom_long length, t_atom_long argc, t_atom *argv) {
    if (!h) return nullptr;
    t_toolfile *f = toolfile_new_fromhandle(h, length);
    if (!f) {
        sysmem_freehandle(h);
        return nullptr;
    }
    FileState &s = state();
    std::vector<t_atom> atoms;
    bool whole = false;
    if (acceptedVersion(readVersion(f))) {
        s.file = f;
        s.open = true;
        resetReaderNames();
        s.protectedFile = true;
        bool outOfMemory = false;
        whole = readAllAtoms(atoms, false, &outOfMemory);
        s.protectedFile = false;
        bf_closeread();
    } else {
        freeobject(reinterpret_cast<t_object *>(f));
    }
    sysmem_freehandle(h);
    return whole ? evaluate(atoms, argc, argv) : nullptr;
}

namespace tessel::runtime {

int32_t binbufReadBinary(t_binbuf *x, const char *filename, t_pathid path) {
    binbuf_clear(x);
    int16_t isBinbufFile = 0;
    t_toolfile *f = bf_openread(filename, path, &isBinbufFile);
    if (!f) return 1;
    if (!isBinbufFile) {
        // The older format: read whole, then refused.
        int32_t length = toolfile_getlength(f);
        t_handle h = sysmem_newhandle(uint64_t(length > 0 ? length : 0));
        if (!h || !*h) error("%s: can't load, out of memory", filename);
        else if (toolfile_fread(f, *h, length) != length) error("%s: error reading file", filename);
        else error("%s: can't read old format files", filename);
        if (h) sysmem_freehandle(h);
        freeobject(reinterpret_cast<t_object *>(f));
        return 1;
    }
    if (bf_readheader(f, 1) != 0) {
        error("%s: bad magic number", filename);
        freeobject(reinterpret_cast<t_object *>(f));
        return -1;
    }
    bool appended = true;
    for (;;) {
        t_atom a;
        bf_getatom(&a);
        if (a.a_type == ATOMTYPE_NOTHING) break;
        if (kernel::binbufStore(x, 1, &a, true) != KERNEL_ERR_NONE) {
            appended = false;
            break;
        }
    }
    bool damaged = state().damaged;
    bf_closeread();
    if (!appended || damaged) {
        // Part of a file is not the file: the caller gets nothing of it.
        binbuf_clear(x);
        if (damaged) error("%s: error reading file", filename);
        else error("%s: can't read, out of memory", filename);
        return 1;
    }
    return 0;
}

int32_t binbufWriteBinary(t_binbuf *x, const char *filename, t_pathid path) {
    if (bf_createfile(filename, path) != 0) return 1;
    t_atom_long typeindex = 0, valueoffset = 0;
    t_atom a;
    while (binbuf_getatom(x, &typeindex, &valueoffset, &a) == 0) bf_putatom(&a);
    t_toolfile *f = state().file;
    int16_t err = tessel::runtime::toolfileFlush(f);
    freeobject(reinterpret_cast<t_object *>(f));
    state().file = nullptr;
    err = bf_closewrite(err);
    if (err) {
        error("%s: error %d writing file", filename, int(err));
        return 1;
    }
    return 0;
}

} // namespace tessel::runtime
