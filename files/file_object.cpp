// The "obfile" object: one file opened by name, read and written by
// messages that each answer one result atom. Reads never run past the end
// of the file and writes need write access: both are refused with an
// error, and nothing is returned for them.
#include "tessel/files/obfile.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "files/project_lookup.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"
#include "object/method_cast.h"

using tessel::M;

namespace {

// Opens one file per object and moves bytes between it and atoms. openFile finds or creates the
// file from the name, folder, types and access in the record, and fixes what the open file permits
// until the next open. Counted reads go through readValues, which limits them to the bytes that
// remain, while readline and readtext read for themselves; writes build a whole buffer and pass it
// to writeBytes. They share one file position, so the order of messages decides which bytes each
// one meets. obfile_initclass must run before an object is made, since it sets the class obfileNew
// allocates from.
constexpr int kMostTypes = 128;

struct ObFile {
    t_object ob;
    t_symbol *filename;
    // 0 makes openFile search for the name. A successful open stores its folder here, and a later
    // open with a nonzero value goes straight to that folder.
    t_pathid folder;
    t_symbol *types[kMostTypes];
    int32_t typecount;
    t_symbol *filetype;
    t_symbol *byteorder;
    t_symbol *linebreak;
    t_symbol *access;
    int32_t open;
    // Null whenever open is 0: closeFile and openFile change the two together, so the messages
    // test only open before they use the handle.
    t_sysfile *file;
    bool openForWriting; // the access the open file was opened with
    bool openForReading;
};

t_class *obfileClass = nullptr;

t_fourcc typeCode(t_symbol *s) {
    // No type given counts as "TEXT".
    if (!s || !s->s_name[0]) return tessel::files::fourcc("TEXT");
    char c[4] = {' ', ' ', ' ', ' '};
    // Short names are padded with blanks and long ones cut after four characters: "C" becomes "C
    // ".
    for (int i = 0; i < 4 && s->s_name[i]; ++i) c[i] = s->s_name[i];
    // The step through uint8_t keeps a character above 127 from being sign-extended over the
    // higher bytes.
    return (t_fourcc(uint8_t(c[0])) << 24) | (t_fourcc(uint8_t(c[1])) << 16) | (t_fourcc(uint8_t(c[2])) << 8) |
           t_fourcc(uint8_t(c[3]));
}
// Padding blanks stay in the symbol, so a filetype given as "C" reads back as "C   " once a file
// has been opened with it.
t_symbol *typeSymbol(t_fourcc code) {
    char c[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return gensym(c);
}

// Takes symbols and string objects alike. Other atoms, numbers included, give the empty symbol
// instead of null, so callers may read s_name directly.
t_symbol *nameOf(const t_atom *a) {
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    if (atom_gettype(a) == ATOMTYPE_OBJ && object_classname(atom_getobj(a)) == gensym("string"))
        return gensym(string_getptr(static_cast<t_string *>(atom_getobj(a))));
    return gensym("");
}

// Only "big" reverses bytes; "little" and "native" both keep the order the values have in memory.
bool bigEndian(ObFile *x) { return x->byteorder == gensym("big"); }
bool writesAllowed(t_symbol *access) { return access == gensym("write") || access == gensym("readwrite"); }
// Writes follow the access the file was opened with: the attribute may have
// changed since, and takes effect only at the next "open".
bool writable(ObFile *x) { return x->open && x->openForWriting; }
// A file opened with access "write" cannot be read: said, rather than
// answered with nothing.
bool readable(ObFile *x, const char *selector) {
    if (x->openForReading) return true;
    object_error(&x->ob, "%s: the file is open for writing only", selector);
    return false;
}

// May be called with nothing open. Clearing the handle keeps a later close, or the object's end,
// from closing it a second time.
void closeFile(ObFile *x) {
    if (x->file) sysfile_close(x->file);
    x->file = nullptr;
    x->open = 0;
    x->openForWriting = false;
    x->openForReading = false;
}

uint64_t remaining(ObFile *x) {
    uint64_t pos = 0, eof = 0;
    sysfile_getpos(x->file, &pos);
    sysfile_geteof(x->file, &eof);
    // The position can lie past the end, where a plain unsigned subtraction would wrap to a huge
    // number: end 10 and position 12 give 0.
    return eof > pos ? eof - pos : 0;
}

bool isNumber(const t_atom *a) { return atom_gettype(a) == ATOMTYPE_LONG || atom_gettype(a) == ATOMTYPE_FLOAT; }
bool isText(const t_atom *a) {
    return atom_gettype(a) == ATOMTYPE_SYM ||
           (atom_gettype(a) == ATOMTYPE_OBJ && object_classname(atom_getobj(a)) == gensym("string"));
}
// Every atom a number, and at least one; else the message is refused.
bool numbersGiven(ObFile *x, t_atom_long argc, const t_atom *argv, const char *selector) {
    bool ok = argc > 0;
    // The writers call this before they build any bytes, so one wrong atom in the list means that
    // nothing of the message is written.
    for (t_atom_long i = 0; ok && i < argc; ++i) ok = isNumber(argv + i);
    if (!ok) object_error(&x->ob, "%s: expects numbers", selector);
    return ok;
}

// Reads up to count whole values of the given size, the count being the
// message's first atom; refuses a read without a count, and one that
// starts at the end or asks for more than the file holds.
std::vector<uint8_t> readValues(ObFile *x, t_atom_long argc, t_atom *argv, size_t size, const char *selector) {
    std::vector<uint8_t> bytes;
    if (!x->open) return bytes;
    if (argc < 1 || !isNumber(argv)) {
        object_error(&x->ob, "%s: expects a count", selector);
        return bytes;
    }
    t_atom_long count = atom_getlong(argv);
    // A count of zero or less ends the call before the access test and thus without an error
    // message.
    if (count <= 0 || !readable(x, selector)) return bytes;
    uint64_t left = remaining(x);
    // Compared as a count of values, so that a huge count cannot wrap round.
    uint64_t wanted = uint64_t(count) > left / size ? left + 1 : uint64_t(count) * size;
    if (wanted > left) {
        object_error(&x->ob, "%s: read past the end of the file", selector);
        // With 10 bytes left and values of 4 bytes, a count of 5 exceeds 10 / 4 = 2, so wanted
        // became 11. The error is posted and wanted drops to 8, the two whole values that are
        // left.
        wanted = left - left % size;
    }
    bytes.resize(size_t(wanted));
    uint64_t n = wanted;
    if (n && sysfile_read(x->file, &n, bytes.data()) != KERNEL_ERR_NONE) n = 0;
    // n now holds the bytes obtained. Trimming to a multiple of size after a short read spares the
    // callers a partial value at the end.
    bytes.resize(size_t(n - n % size));
    return bytes;
}

// True only when all n bytes were written. The callers have already put 0 in their answer and
// replace it only after a true result.
bool writeBytes(ObFile *x, const void *data, uint64_t n, const char *selector) {
    if (!writable(x)) {
        object_error(&x->ob, "%s: the file is open for reading only", selector);
        return false;
    }
    uint64_t count = n;
    return sysfile_write(x->file, &count, data) == KERNEL_ERR_NONE && count == n;
}

template <class T> T fromBytes(const uint8_t *p, bool big) {
    uint8_t b[sizeof(T)];
    // With big set, the file bytes 01 02 land in b as 02 01, which a little-endian machine reads
    // as the int16 258. The copy through memcpy also allows p to be unaligned.
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = big ? p[sizeof(T) - 1 - i] : p[i];
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}
// The mirror of fromBytes: both must reverse under the same condition, or values written by this
// object would not read back.
template <class T> void toBytes(T v, uint8_t *out, bool big) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = big ? b[sizeof(T) - 1 - i] : b[i];
}

void answerArray(t_atom *rv, const std::vector<t_atom> &atoms) {
    // Without values rv is left untouched, which is how a refused read answers nothing instead of
    // an empty array.
    if (atoms.empty() || !rv) return;
    if (t_atomarray *a = atomarray_new(t_atom_long(atoms.size()), atoms.data())) atom_setobj(rv, a);
}
void answerLong(t_atom *rv, t_atom_long v) {
    if (rv) atom_setlong(rv, v);
}

// ---- open ----

t_max_err openFile(ObFile *x) {
    t_fourcc code = typeCode(x->filetype);
    // Closing comes before any check, so a failed open leaves the object closed and not still
    // attached to the previous file.
    closeFile(x);
    // An empty name answers 0 as a successful open does; the "isopen" attribute tells the two
    // apart.
    if (!x->filename || !x->filename->s_name[0]) return 0;
    std::vector<t_fourcc> types;
    for (int32_t i = 0; i < x->typecount; ++i) types.push_back(typeCode(x->types[i]));
    char name[MAX_PATH_CHARS] = {};
    // The buffer starts zeroed and its last byte is not copied to, so a name that is too long is
    // cut but still terminated.
    std::strncpy(name, x->filename->s_name, MAX_PATH_CHARS - 1);
    t_pathid folder = x->folder;
    t_fourcc found = 0;
    int16_t err = 0;
    if (folder == 0) {
        path_nfcnormalize(name);
        // Without types a null list goes with the count 0, since data() of an empty vector is no
        // pointer to rely on.
        const t_fourcc *list = types.empty() ? nullptr : types.data();
        int16_t n = int16_t(types.size());
        // The search has an order: this call first, and only if it fails the current project or,
        // without a project, the path lists. The folder is reset to 0 in between so that no half
        // result is carried over.
        err = xpcoll_locatefile(name, &folder, &found, list, n);
        if (err) {
            folder = 0;
            if (t_object *project = tessel::files::currentProject())
                err = tessel::files::projectLocateFile(project, name, &folder, &found, list, n, 0);
            else
                err = locatefile_pathlists(name, &folder, &found, list, n, 0);
        }
    }
    t_sysfile *f = nullptr;
    bool forWriting = writesAllowed(x->access);
    if (forWriting) {
        int16_t perm = x->access == gensym("write") ? PATH_WRITE_PERM : PATH_RW_PERM;
        if (err == 0) {
            err = path_opensysfile(name, folder, &f, perm);
        } else {
            // A name that was not found is created when the access allows writing. It is split
            // after the last separator: "data/out.txt" gives the folder text "data/" and the file
            // "out.txt". A name without a separator is created as it stands, with folder 0.
            std::string full = name;
            size_t cut = full.find_last_of("/:\\");
            folder = 0;
            std::string file = full;
            if (cut != std::string::npos) {
                char leaf[MAX_PATH_CHARS] = {};
                t_pathid id = 0;
                std::string folderText = full.substr(0, cut + 1);
                if (path_frompathname(folderText.c_str(), &id, leaf) == 0) folder = id;
                file = full.substr(cut + 1);
            }
            std::strncpy(name, file.c_str(), MAX_PATH_CHARS - 1);
            err = path_createsysfile(name, folder, code, &f);
        }
    } else {
        if (err) return err;
        err = path_opensysfile(name, folder, &f, PATH_READ_PERM);
    }
    // No error but no handle either counts as a failure, reported as -1.
    if (err || !f) return err ? err : -1;
    x->file = f;
    x->open = 1;
    x->openForWriting = forWriting;
    x->openForReading = x->access != gensym("write");
    // From here on the open has succeeded. Name, folder and type are overwritten only now, so a
    // failed open keeps them for another attempt. The type found by the search wins over the one
    // asked for.
    x->filetype = typeSymbol(found ? found : code);
    x->filename = gensym(name);
    x->folder = folder;
    return 0;
}

// ---- messages ----

t_max_err obfileOpen(ObFile *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    // The error code travels in the answer atom; the message itself reports success even if no
    // file was opened.
    answerLong(rv, openFile(x));
    return KERNEL_ERR_NONE;
}
void obfileClose(ObFile *x) { closeFile(x); }

t_max_err writeIntegers(ObFile *x, t_atom_long argc, t_atom *argv, t_atom *rv, size_t size, const char *sel) {
    // Put in place first, so that each early return below answers 0 values written.
    answerLong(rv, 0);
    if (!x->open || !numbersGiven(x, argc, argv, sel)) return KERNEL_ERR_NONE;
    // All values go into one buffer and one write, so a message of 100 integers does not turn into
    // 100 calls on the file.
    std::vector<uint8_t> bytes(size_t(argc) * size);
    for (t_atom_long i = 0; i < argc; ++i) {
        uint8_t *p = bytes.data() + size_t(i) * size;
        switch (size) {
        // Values out of range keep their low bits: 300 is written as the byte 44, and writeint16
        // stores 70000 as 4464.
        case 1: *p = uint8_t(atom_getlong(argv + i)); break;
        case 2: toBytes<int16_t>(int16_t(atom_getlong(argv + i)), p, bigEndian(x)); break;
        case 4: toBytes<int32_t>(int32_t(atom_getlong(argv + i)), p, bigEndian(x)); break;
        }
    }
    if (writeBytes(x, bytes.data(), bytes.size(), sel)) answerLong(rv, size == 1 ? t_atom_long(bytes.size()) : argc);
    return KERNEL_ERR_NONE;
}

t_max_err obfileWritebytes(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return writeIntegers(x, argc, argv, rv, 1, "writebytes");
}
t_max_err obfileWriteint16(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return writeIntegers(x, argc, argv, rv, 2, "writeint16");
}
t_max_err obfileWriteint32(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return writeIntegers(x, argc, argv, rv, 4, "writeint32");
}

t_max_err writeFloats(ObFile *x, t_atom_long argc, t_atom *argv, t_atom *rv, size_t size, const char *sel) {
    answerLong(rv, 0);
    if (!x->open || !numbersGiven(x, argc, argv, sel)) return KERNEL_ERR_NONE;
    std::vector<uint8_t> bytes(size_t(argc) * size);
    for (t_atom_long i = 0; i < argc; ++i) {
        uint8_t *p = bytes.data() + size_t(i) * size;
        // Atoms deliver doubles, so the 4-byte form rounds to float precision and the 8-byte form
        // stores the value unchanged.
        if (size == 4) toBytes<float>(float(atom_getfloat(argv + i)), p, bigEndian(x));
        else toBytes<double>(atom_getfloat(argv + i), p, bigEndian(x));
    }
    if (writeBytes(x, bytes.data(), bytes.size(), sel)) answerLong(rv, argc);
    return KERNEL_ERR_NONE;
}
t_max_err obfileWritefloat32(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return writeFloats(x, argc, argv, rv, 4, "writefloat32");
}
t_max_err obfileWritefloat64(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return writeFloats(x, argc, argv, rv, 8, "writefloat64");
}

t_max_err obfileWritechars(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    answerLong(rv, 0);
    if (!x->open || argc <= 0) return KERNEL_ERR_NONE;
    std::vector<uint8_t> bytes;
    for (t_atom_long i = 0; i < argc; ++i) {
        t_symbol *s = nameOf(argv + i);
        // Only the first byte of each text is written: "abc" gives "a". An empty text, which is
        // also what nameOf makes of a number, gives a zero byte, so a zero from readchars can be
        // written back.
        bytes.push_back(uint8_t(s->s_name[0]));
    }
    if (writeBytes(x, bytes.data(), bytes.size(), "writechars")) answerLong(rv, t_atom_long(bytes.size()));
    return KERNEL_ERR_NONE;
}

t_max_err obfileWritestring(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    answerLong(rv, 0);
    if (!x->open) return KERNEL_ERR_NONE;
    if (argc < 1 || !isText(argv)) {
        object_error(&x->ob, "writestring: expects a symbol or a string");
        return KERNEL_ERR_NONE;
    }
    const char *text = nameOf(argv)->s_name;
    size_t n = std::strlen(text);
    // An empty text skips the write and its access check, and answers 0.
    if (n && writeBytes(x, text, n, "writestring")) answerLong(rv, t_atom_long(n));
    return KERNEL_ERR_NONE;
}

t_max_err obfileWriteline(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    answerLong(rv, 0);
    if (!x->open) return KERNEL_ERR_NONE;
    // Without a text the line is empty; a number is no text.
    if (argc > 0 && !isText(argv)) {
        object_error(&x->ob, "writeline: expects a symbol or a string");
        return KERNEL_ERR_NONE;
    }
    std::string line = argc > 0 ? nameOf(argv)->s_name : "";
    // Measured before the line break is added, so "abc" answers 3 although the default break
    // brings the bytes written to 5.
    size_t length = line.size();
    if (x->linebreak == gensym("mac")) line += "\r";
    else if (x->linebreak == gensym("unix")) line += "\n";
    else line += "\r\n";
    if (writeBytes(x, line.data(), line.size(), "writeline")) answerLong(rv, t_atom_long(length));
    return KERNEL_ERR_NONE;
}

t_max_err obfileReadbytes(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    std::vector<uint8_t> bytes = readValues(x, argc, argv, 1, "readbytes");
    std::vector<t_atom> out(bytes.size());
    // The bytes are unsigned, so the answer holds numbers from 0 to 255.
    for (size_t i = 0; i < bytes.size(); ++i) atom_setlong(&out[i], bytes[i]);
    answerArray(rv, out);
    return KERNEL_ERR_NONE;
}

// One symbol per byte value, made on the first call, so that reading many characters needs no
// symbol lookup for each of them. Byte 0 yields the empty symbol.
t_symbol *charSymbol(uint8_t b) {
    static t_symbol *table[256];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 256; ++i) {
            char c[2] = {char(i), 0};
            table[i] = gensym(c);
        }
    });
    return table[b];
}

t_max_err obfileReadchars(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    std::vector<uint8_t> bytes = readValues(x, argc, argv, 1, "readchars");
    std::vector<t_atom> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) atom_setsym(&out[i], charSymbol(bytes[i]));
    answerArray(rv, out);
    return KERNEL_ERR_NONE;
}

t_max_err obfileReadstring(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    // The file position moves over all bytes read, including those the cut below drops: five bytes
    // "ab", NUL, "cd" answer "ab", and the next read starts after "cd".
    std::vector<uint8_t> bytes = readValues(x, argc, argv, 1, "readstring");
    if (bytes.empty() || !rv) return KERNEL_ERR_NONE;
    std::string text(bytes.begin(), bytes.end());
    text = text.c_str(); // cut at the first NUL
    atom_setsym(rv, gensym(text.c_str()));
    return KERNEL_ERR_NONE;
}

template <class T, bool Float>
t_max_err readNumbers(ObFile *x, t_atom_long argc, t_atom *argv, t_atom *rv, const char *sel) {
    std::vector<uint8_t> bytes = readValues(x, argc, argv, sizeof(T), sel);
    // readValues returns whole values only, so this division leaves no rest.
    std::vector<t_atom> out(bytes.size() / sizeof(T));
    for (size_t i = 0; i < out.size(); ++i) {
        T v = fromBytes<T>(bytes.data() + i * sizeof(T), bigEndian(x));
        // Float selects the kind of atom, not the decoding: integers become long atoms with their
        // sign kept, float and double become float atoms.
        if (Float) atom_setfloat(&out[i], double(v));
        else atom_setlong(&out[i], t_atom_long(v));
    }
    answerArray(rv, out);
    return KERNEL_ERR_NONE;
}
t_max_err obfileReadint16(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return readNumbers<int16_t, false>(x, argc, argv, rv, "readint16");
}
t_max_err obfileReadint32(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return readNumbers<int32_t, false>(x, argc, argv, rv, "readint32");
}
t_max_err obfileReadfloat32(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return readNumbers<float, true>(x, argc, argv, rv, "readfloat32");
}
t_max_err obfileReadfloat64(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    return readNumbers<double, true>(x, argc, argv, rv, "readfloat64");
}

t_max_err obfileReadline(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (!x->open) return KERNEL_ERR_NONE;
    if (argc > 0 && !isNumber(argv)) {
        object_error(&x->ob, "readline: expects a maximum length");
        return KERNEL_ERR_NONE;
    }
    if (!readable(x, "readline")) return KERNEL_ERR_NONE;
    // The limit counts the bytes read, line break included. If no break lies within it, the text
    // read so far is the answer and the next call goes on from there.
    t_atom_long most = argc > 0 ? atom_getlong(argv) : 512;
    if (most <= 0) return KERNEL_ERR_NONE;
    // Kept because the read below usually goes beyond the line; the position is later set back
    // relative to this start.
    uint64_t start = 0;
    sysfile_getpos(x->file, &start);
    uint64_t n = std::min<uint64_t>(uint64_t(most), remaining(x));
    if (n == 0) {
        object_error(&x->ob, "readline: read past the end of the file");
        return KERNEL_ERR_NONE;
    }
    std::string text(size_t(n), '\0');
    if (sysfile_read(x->file, &n, text.data()) != KERNEL_ERR_NONE || n == 0) return KERNEL_ERR_NONE;
    text.resize(size_t(n));
    size_t brk = text.find_first_of("\r\n");
    if (brk != std::string::npos) {
        size_t after = brk + 1;
        // Treats CR LF as one break. For "ab\r\ncd" read from position 0 the break is at 2, after
        // becomes 4, the answer is "ab" and the file is set to 4, where "cd" begins.
        if (text[brk] == '\r' && after < text.size() && text[after] == '\n') ++after;
        text.resize(brk);
        sysfile_setpos(x->file, SYSFILE_FROMSTART, int64_t(start + after));
    }
    text = text.c_str();
    if (rv) atom_setsym(rv, gensym(text.c_str()));
    return KERNEL_ERR_NONE;
}

t_max_err obfileReadtext(ObFile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    if (!x->open) return KERNEL_ERR_NONE;
    if (argc > 0 && !isNumber(argv)) {
        object_error(&x->ob, "readtext: expects text flags");
        return KERNEL_ERR_NONE;
    }
    if (!readable(x, "readtext")) return KERNEL_ERR_NONE;
    // The terminating flag is added whatever flags the message gives, because the handle's content
    // is used below as a C string.
    uint32_t flags = uint32_t(argc > 0 ? atom_getlong(argv) : 1) | SYSFILE_TEXT_NULLTERMINATE;
    t_handle h = sysmem_newhandle(0);
    if (!h) return KERNEL_ERR_NONE;
    if (sysfile_readtextfile(x->file, h, 0, flags) == KERNEL_ERR_NONE) {
        if (t_string *s = string_new(*h ? *h : ""); s && rv) atom_setobj(rv, s);
    }
    // Reached after a failed read as well, so the handle is released on both paths, and only after
    // the string object has been made from it.
    sysmem_freehandle(h);
    return KERNEL_ERR_NONE;
}

// ---- attributes ----

t_max_err answerOne(t_atom_long *ac, t_atom **av, const t_atom &a) {
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    (*av)[0] = a;
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err getPosition(ObFile *x, t_object *, t_atom_long *ac, t_atom **av) {
    uint64_t pos = 0;
    // A closed object answers 0 instead of touching the null handle; getEof follows the same rule.
    if (x->open) sysfile_getpos(x->file, &pos);
    t_atom a;
    atom_setlong(&a, t_atom_long(pos));
    return answerOne(ac, av, a);
}
t_max_err setPosition(ObFile *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x->open || ac < 1) return KERNEL_ERR_NONE;
    t_atom_long v = atom_getlong(av);
    // A file held in memory keeps the position inside its data; a disk file
    // may be positioned past its end, and a write there leaves a gap.
    sysfile_setpos(x->file, SYSFILE_FROMSTART, v < 0 ? 0 : v);
    return KERNEL_ERR_NONE;
}
t_max_err getEof(ObFile *x, t_object *, t_atom_long *ac, t_atom **av) {
    uint64_t eof = 0;
    if (x->open) sysfile_geteof(x->file, &eof);
    t_atom a;
    atom_setlong(&a, t_atom_long(eof));
    return answerOne(ac, av, a);
}
t_max_err setEof(ObFile *x, t_object *, t_atom_long ac, t_atom *av) {
    // A negative length is ignored, which also keeps the cast to unsigned below from turning -1
    // into an enormous size.
    if (!x->open || ac < 1 || atom_getlong(av) < 0) return KERNEL_ERR_NONE;
    if (!writable(x)) {
        object_error(&x->ob, "eof: the file is open for reading only");
        return KERNEL_ERR_NONE;
    }
    sysfile_seteof(x->file, uint64_t(atom_getlong(av)));
    return KERNEL_ERR_NONE;
}
t_max_err getFolderName(ObFile *x, t_object *, t_atom_long *ac, t_atom **av) {
    char full[MAX_PATH_CHARS] = {};
    // Without a known folder the buffer stays empty and so does the answer.
    if (x->folder) path_topathname(x->folder, "", full);
    t_atom a;
    atom_setsym(&a, gensym(full));
    return answerOne(ac, av, a);
}

// Returns one of the allowed words or the fallback, so the attribute fields can later be compared
// with gensym results by pointer. Matching is exact, case included.
t_symbol *oneOf(t_atom_long ac, t_atom *av, std::initializer_list<const char *> allowed, const char *otherwise) {
    t_symbol *s = ac > 0 ? nameOf(av) : gensym("");
    for (const char *a : allowed)
        if (s == gensym(a)) return s;
    return gensym(otherwise);
}
t_max_err setAccess(ObFile *x, t_object *, t_atom_long ac, t_atom *av) {
    // A missing or misspelled word becomes "read", so a typing error in this attribute does not
    // open a file for writing.
    x->access = oneOf(ac, av, {"read", "write", "readwrite"}, "read");
    return KERNEL_ERR_NONE;
}
t_max_err setByteOrder(ObFile *x, t_object *, t_atom_long ac, t_atom *av) {
    x->byteorder = oneOf(ac, av, {"big", "little"}, "native");
    return KERNEL_ERR_NONE;
}
t_max_err setLineBreak(ObFile *x, t_object *, t_atom_long ac, t_atom *av) {
    // The fallback "native" is written by writeline as CR LF, the same as "dos".
    x->linebreak = oneOf(ac, av, {"dos", "mac", "unix"}, "native");
    return KERNEL_ERR_NONE;
}

// ---- life ----

void *obfileNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<ObFile *>(object_alloc(obfileClass));
    if (!x) return nullptr;
    t_symbol *empty = gensym("");
    x->filename = argc > 0 ? nameOf(argv) : empty;
    x->access = argc > 1 ? nameOf(argv + 1) : gensym("read");
    x->byteorder = gensym("native");
    x->linebreak = gensym("native");
    x->filetype = empty;
    for (t_atom_long i = 2; i < argc && x->typecount < kMostTypes; ++i) x->types[x->typecount++] = nameOf(argv + i);
    // The first type listed also serves as the type of a file that has to be created.
    if (x->typecount > 0) x->filetype = x->types[0];
    // The result is not looked at: the object is made even when no file opens, and the script can
    // check "isopen" or send "open" later.
    openFile(x);
    return x;
}
void obfileFree(ObFile *x) { closeFile(x); }

} // namespace

void obfile_initclass(void) {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("obfile", M(obfileNew), M(obfileFree), int32_t(sizeof(ObFile)), nullptr,
                               ATOMTYPE_GIMME, 0);
        if (!c) return;
        class_addmethod(c, M(obfileOpen), "open", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(c, M(obfileClose), "close", 0);
        struct Row {
            const char *name;
            method m;
        } rows[] = {{"writebytes", M(obfileWritebytes)},     {"readbytes", M(obfileReadbytes)},
                    {"writechars", M(obfileWritechars)},     {"readchars", M(obfileReadchars)},
                    {"writestring", M(obfileWritestring)},   {"readstring", M(obfileReadstring)},
                    {"writeint16", M(obfileWriteint16)},     {"readint16", M(obfileReadint16)},
                    {"writeint32", M(obfileWriteint32)},     {"readint32", M(obfileReadint32)},
                    {"writefloat32", M(obfileWritefloat32)}, {"readfloat32", M(obfileReadfloat32)},
                    {"writefloat64", M(obfileWritefloat64)}, {"readfloat64", M(obfileReadfloat64)},
                    {"writeline", M(obfileWriteline)},       {"readline", M(obfileReadline)},
                    {"readtext", M(obfileReadtext)}};
        // Each function in the table has the same signature with an answer atom at the end, as
        // ATOMTYPE_GIMMEBACK calls it; a handler of another shape, such as obfileClose, has to be
        // added separately.
        for (const Row &r : rows) class_addmethod(c, r.m, r.name, ATOMTYPE_GIMMEBACK, 0);
        t_symbol *sym = gensym("symbol"), *lng = gensym("long");
        auto offset = [](size_t o) { return int32_t(o); };
        class_addattr(c, attr_offset_new("filename", sym, 0, nullptr, nullptr, offset(offsetof(ObFile, filename))));
        class_addattr(c, attribute_new("foldername", sym, ATTR_FLAG_USER_NO_SET, M(getFolderName), nullptr));
        // Position and eof have no field behind them: both are asked from the open file at each
        // read, so they follow the reads and writes of the other messages.
        class_addattr(c, attribute_new("position", lng, 0, M(getPosition), M(setPosition)));
        class_addattr(c, attribute_new("eof", lng, 0, M(getEof), M(setEof)));
        class_addattr(c, attr_offset_new("isopen", lng, ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                         offset(offsetof(ObFile, open))));
        class_addattr(c, attr_offset_new("access", sym, 0, nullptr, M(setAccess), offset(offsetof(ObFile, access))));
        class_addattr(c, attr_offset_new("byteorder", sym, 0, nullptr, M(setByteOrder),
                                         offset(offsetof(ObFile, byteorder))));
        class_addattr(c, attr_offset_new("linebreak", sym, 0, nullptr, M(setLineBreak),
                                         offset(offsetof(ObFile, linebreak))));
        class_addattr(c, attr_offset_new("filetype", sym, 0, nullptr, nullptr, offset(offsetof(ObFile, filetype))));
        // The count and the array are registered together, and kMostTypes is both the size of the
        // array and the limit given here, so the two must stay equal.
        class_addattr(c, attr_offset_array_new("typelist", sym, kMostTypes, 0, nullptr, nullptr,
                                               offset(offsetof(ObFile, typecount)), offset(offsetof(ObFile, types))));
        class_register(gensym("nobox"), c);
        obfileClass = c;
    });
}
