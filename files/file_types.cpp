// The file-type table: rows of {suffix, type, flags, description} in
// registration order, with an index by type. Registrations come from the
// main thread; lookups come from any thread and take no lock: each change
// publishes a new snapshot of the lists (rows themselves are shared and
// never freed), and the snapshots it replaces are kept, since a reader may
// still walk one.
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "files/fourcc.h"
#include "files/container_volumes.h"
#include "files/file_types_internal.h"
#include "kernel/char_class.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

// One suffix and type pair. Snapshots share rows by pointer, so suffix, type and flags stay fixed
// once the row is published, while description and ambiguous, which later registrations may
// change, are atomic. The description is never left null: a missing one is stored as the empty
// symbol.
struct Row {
    t_symbol *suffix;
    t_fourcc type;
    int32_t flags;
    std::atomic<t_symbol *> description;
    std::atomic<int16_t> ambiguous;
};

// Both lists hold the same pointers in registration order. Lookups rely on that order, since the
// first match wins for a suffix as well as for a type.
struct Table {
    std::vector<Row *> rows;
    std::unordered_map<t_fourcc, std::vector<Row *>> byType;
};

// Null until file_type_table_init has run and again after freeFileTypeTable, so each reader checks
// for null. The release store pairs with the readers' acquire load, which makes a new row's fields
// visible along with the list that holds it.
std::atomic<const Table *> published{nullptr};
std::mutex writeLock;
// Snapshots replaced by a newer one, kept (and reachable) for readers that
// may still walk them; under writeLock.
// Never destroyed: the retired lists must stay reachable to the very end.
auto *retired = new std::vector<const Table *>;

using tessel::kernel::equalsIgnoringCase;

// The result points into name and includes the dot: "a.b.pat" gives ".pat". It is null when there
// is no dot; name itself must not be null.
const char *suffixOf(const char *name) {
    const char *dot = strrchr(name, '.');
    return dot ? dot : nullptr;
}

const Row *firstRow(const Table *t, const char *suffix) {
    if (!t || !suffix) return nullptr;
    for (const Row *r : t->rows)
        if (equalsIgnoringCase(r->suffix->s_name, suffix)) return r;
    return nullptr;
}

const std::vector<Row *> *rowsOfType(const Table *t, t_fourcc type) {
    if (!t) return nullptr;
    auto found = t->byType.find(type);
    return found == t->byType.end() ? nullptr : &found->second;
}

t_symbol *emptySymbol() { return gensym(""); }

// Under writeLock: the row added to a copy of the table, which is then
// published. The old table stays readable for ever.
void addRowLocked(Row *row) {
    const Table *old = published.load(std::memory_order_acquire);
    // The copy duplicates the lists but not the rows, so a mark set on a row below shows in older
    // snapshots too.
    auto *next = old ? new Table(*old) : new Table;
    next->rows.push_back(row);
    next->byType[row->type].push_back(row);
    // The count includes the new row, so only a second row with the suffix pushes it past 1. When
    // ".pat" as TEXT joins ".pat" as tsxb, same is 2 and both rows are marked, before the list is
    // published.
    int same = 0;
    for (Row *r : next->rows) same += equalsIgnoringCase(r->suffix->s_name, row->suffix->s_name) ? 1 : 0;
    if (same > 1)
        for (Row *r : next->rows)
            if (equalsIgnoringCase(r->suffix->s_name, row->suffix->s_name)) r->ambiguous.store(1, std::memory_order_relaxed);
    published.store(next, std::memory_order_release);
    if (old) retired->push_back(old);
}

// The caller holds writeLock and passes a non-null suffix. A row is identified by type and suffix
// together, so one suffix may have several rows, one for each type. The kind is registered whether
// or not the row was known already.
void registerLocked(t_symbol *suffix, t_fourcc type, int32_t flags, t_symbol *description, t_symbol *kind) {
    const Table *t = published.load(std::memory_order_acquire);
    bool known = false;
    if (t) {
        for (Row *r : t->rows) {
            if (r->type == type && equalsIgnoringCase(r->suffix->s_name, suffix->s_name)) {
                // A second registration only gives the row its description.
                r->description.store(description ? description : emptySymbol(), std::memory_order_relaxed);
                // The flags given the second time are dropped, and a null description replaces the
                // earlier one with the empty symbol.
                known = true;
                break;
            }
        }
    }
    if (!known) {
        auto *row = new Row;
        row->suffix = suffix;
        row->type = type;
        row->flags = flags;
        row->description.store(description ? description : emptySymbol(), std::memory_order_relaxed);
        row->ambiguous.store(0, std::memory_order_relaxed);
        addRowLocked(row);
    }
    if (kind && kind->s_name[0]) {
        // Keyed by the code's four characters, as lookups build the key.
        char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        filekind_register(kind, suffix, gensym(code));
    }
}

struct BaseRow {
    const char *suffix;
    const char *type;
    int32_t flags;
    const char *description;
    const char *kind;
};

// The order matters: the first row of a suffix decides its type without sniffing, and the first
// row of a type is the suffix offered for it. Thus ".pat" means tsxb before TEXT, and tsxb yields
// ".pat" before ".tsb".
constexpr BaseRow kBaseRows[] = {
    {".txt", "TEXT", 0, nullptr, "textfile"},
    {".tse", "iLaF", 0, nullptr, "object"},
    {".tse64", "ts64", 0, nullptr, "object"},
    {".exe", "APPL", 0, "Application", "application"},
    {".pat", "tsxb", 0, nullptr, "patcher"},
    {".tsb", "tsxb", 0, nullptr, "patcher"},
    {".pat", "TEXT", 0, nullptr, "patcher"},
    {".tsf", "ts@c", 0, "Collective", "collective"},
    {".help", "tsxb", FILEFORMAT_FLAG_HELP, nullptr, "helpfile"},
    {".help", "TEXT", FILEFORMAT_FLAG_HELP, nullptr, "helpfile"},
    {".tesselpat", "JSON", 0, "Tessel 5 patcher", "patcher"},
    {".tesselhelp", "JSON", FILEFORMAT_FLAG_HELP, "Tessel 5 help file", "helpfile"},
    {".strings", "TEXT", 0, nullptr, "stringsfile"},
    {".atsd", "atsd", 0, "Tessel for Loom device", "tesselforloom"},
    {".tesselsnap", "ts@s", 0, "Tessel Snapshot", "tesselsnapshot"},
    {".tesselpresets", "JSON", 0, "Tessel Presets", "presets"},
};

} // namespace

// The suffix decides first, and content is read only if maySniff is set and the suffix is missing,
// unknown or ambiguous. The types list narrows sniffing for a missing or unknown suffix; the type
// of a known suffix is returned without being checked against it.
bool fileTypeOf(const char *name, t_pathid path, const char *fullpath, t_fourcc *type, const t_fourcc *types,
                int count, bool maySniff) {
    const Table *t = published.load(std::memory_order_acquire);
    if (!t || !name) return false;
    const char *suffix = suffixOf(name);
    if (!suffix) return maySniff && sniffFile(name, path, fullpath, type, types, count);
    const Row *row = firstRow(t, suffix);
    if (!row) {
        if (maySniff) return sniffFile(name, path, fullpath, type, types, count);
        // An unknown suffix still counts as an answer, with type 0, whereas a name without a
        // suffix returns false when sniffing is off.
        if (type) *type = 0;
        return true;
    }
    if (row->ambiguous.load(std::memory_order_relaxed) && maySniff) {
        // Only the types that share this suffix are offered, in registration order. For ".pat"
        // these are tsxb and TEXT, so a file starting with bytes 2 and 0 is tsxb and one of plain
        // printable text is TEXT. If neither test passes, the first row's type is used below.
        t_fourcc shared[16];
        int n = 0;
        for (const Row *r : t->rows)
            if (n < 16 && equalsIgnoringCase(r->suffix->s_name, suffix)) shared[n++] = r->type;
        if (sniffFile(name, path, fullpath, type, shared, n)) return true;
    }
    if (type) *type = row->type;
    return true;
}

void fileformatMessage(long argc, const t_atom *argv) {
    if (argc < 2 || !argv || atom_gettype(&argv[0]) != ATOMTYPE_SYM || atom_gettype(&argv[1]) != ATOMTYPE_SYM) return;
    int32_t flags = argc > 2 ? int32_t(atom_getlong(&argv[2])) : 0;
    t_symbol *description = argc > 3 ? atom_getsym(&argv[3]) : nullptr;
    t_symbol *kind = argc > 4 ? atom_getsym(&argv[4]) : nullptr;
    fileformat_registertype(atom_getsym(&argv[0]), atom_getsym(&argv[1]), flags, description, kind);
}

// Rows and retired snapshots are deleted here, so no lookup may still be running. A later
// registration finds published null and builds the base table again.
void freeFileTypeTable() {
    std::lock_guard<std::mutex> g(writeLock);
    const Table *t = published.exchange(nullptr, std::memory_order_acq_rel);
    // Every row ever registered is in the newest snapshot: rows are never
    // removed, and the snapshots only share them.
    if (t)
        for (Row *r : t->rows) delete r;
    for (const Table *old : *retired) delete old;
    retired->clear();
    delete t;
}

void postFormats() {
    const Table *t = published.load(std::memory_order_acquire);
    if (!t) return;
    for (const Row *r : t->rows) {
        char code[5] = {char(r->type >> 24), char(r->type >> 16), char(r->type >> 8), char(r->type), 0};
        post("%s -> %s, flags %ld, ambiguous %d", r->suffix->s_name, code, long(r->flags),
             int(r->ambiguous.load(std::memory_order_relaxed)));
    }
}

} // namespace tessel::files

using namespace tessel::files;

void fourcc_fromsymbol(t_symbol *s, t_fourcc *code) {
    if (!code) return;
    const char *name = s ? s->s_name : "";
    t_fourcc c = 0;
    bool ended = false;
    // Short names are padded with spaces: "AB" becomes 0x41422020. Once the terminator is met,
    // ended keeps the loop from reading beyond it. Characters after the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        unsigned char ch = ' ';
        if (!ended && name[i]) ch = static_cast<unsigned char>(name[i]);
        else
            ended = true;
        c = (c << 8) | ch;
    }
    *code = c;
}

void fourcc_tosymbol(t_fourcc code, t_symbol **s) {
    if (!s) return;
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    int n = 4;
    while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
    *s = gensym(text);
}

// Repeated calls do nothing, as published is tested under the lock. installBaseSniffers takes the
// sniffer list's own lock while this one is held, so code holding that lock must not call in here.
void file_type_table_init(void) {
    std::lock_guard<std::mutex> g(writeLock);
    if (published.load(std::memory_order_acquire)) return;
    published.store(new Table, std::memory_order_release);
    for (const BaseRow &b : kBaseRows) {
        t_fourcc type;
        fourcc_fromsymbol(gensym(b.type), &type);
        registerLocked(gensym(b.suffix), type, b.flags, b.description ? gensym(b.description) : nullptr,
                       gensym(b.kind));
    }
    installBaseSniffers();
}

void fileformat_registertype(t_symbol *suffix, t_symbol *type, int32_t flags, t_symbol *description,
                             t_symbol *kind) {
    if (!suffix || !type) return;
    // This must come before the lock is taken, because file_type_table_init takes the same
    // non-recursive mutex. If another thread is still filling the table, the lock below waits for
    // it to finish.
    if (!published.load(std::memory_order_acquire)) file_type_table_init();
    t_fourcc code;
    fourcc_fromsymbol(type, &code);
    std::lock_guard<std::mutex> g(writeLock);
    registerLocked(suffix, code, flags, description, kind);
}

int16_t fileformat_gettype(const char *name, t_pathid path, t_fourcc *type, const t_fourcc *types, int16_t count,
                           int16_t may_sniff) {
    return fileTypeOf(name, path, nullptr, type, types, count, may_sniff != 0) ? 1 : 0;
}

int16_t fileformat_suffix(const char *name, char *suffix) {
    if (!suffix) return 0;
    suffix[0] = 0;
    const char *dot = name ? suffixOf(name) : nullptr;
    if (dot) strcpy(suffix, dot);
    return 0;
}

int16_t fileformat_divide(const char *name, char *suffix, char *base) {
    if (suffix) suffix[0] = 0;
    if (base) base[0] = 0;
    if (!name) return 0;
    if (base) strcpy(base, name);
    const char *dot = strrchr(name, '.');
    // A leading dot does not start a suffix here, so ".txt" keeps its whole name as base and gets
    // an empty suffix. "a.b.pat" splits into "a.b" and ".pat".
    if (dot && dot > name) {
        if (base) base[dot - name] = 0;
        if (suffix) strcpy(suffix, dot);
    }
    return 0;
}

// Writes the name's suffix in lower case if it is registered for one of the types, otherwise an
// empty string. Null or empty types match nothing.
void fileformat_findsuffix(const char *name, char *out, const t_fourcc *types, int16_t count) {
    if (!out) return;
    out[0] = 0;
    const Table *t = published.load(std::memory_order_acquire);
    const char *suffix = name ? suffixOf(name) : nullptr;
    if (!t || !suffix || !types) return;
    auto registered = [&](const char *s) {
        for (int16_t i = 0; i < count; ++i) {
            const std::vector<Row *> *rows = rowsOfType(t, types[i]);
            if (!rows) continue;
            size_t seen = 0;
            for (const Row *r : *rows) {
                // The same limit as in fileformat_suffixesfortype, so a suffix matches only if
                // that function would also list it.
                if (++seen > FILEFORMAT_MAX_SUFFIXES) break;
                if (equalsIgnoringCase(r->suffix->s_name, s)) return true;
            }
        }
        return false;
    };
    if (!registered(suffix)) return;
    if (!equalsIgnoringCase(suffix, ".xml")) {
        for (size_t i = 0; suffix[i]; ++i) out[i] = tessel::kernel::toLowerAscii(suffix[i]), out[i + 1] = 0;
        return;
    }
    // An ".xml" name may carry a double suffix (a.ref.xml) of its own type.
    strcpy(out, ".xml");
    // Finds the last dot before ".xml". The whole tail, such as ".ref.xml", must be registered as
    // a suffix for one of the types; otherwise out keeps ".xml".
    const char *second = nullptr;
    for (const char *p = name; p < suffix; ++p)
        if (*p == '.') second = p;
    if (second && registered(second))
        for (size_t i = 0; second[i]; ++i) out[i] = tessel::kernel::toLowerAscii(second[i]), out[i + 1] = 0;
}

// Cuts the suffix off in place, if it belongs to one of the types. Help suffixes stay unless force
// is set: "a.help" is left alone, but becomes "a" with force.
void fileformat_matchsuffix(char *name, const t_fourcc *types, int16_t count, int16_t force) {
    if (!name) return;
    char suffix[MAX_PATH_CHARS];
    fileformat_findsuffix(name, suffix, types, count);
    if (!suffix[0]) return;
    const Row *row = firstRow(published.load(std::memory_order_acquire), suffix);
    if (row && (row->flags & FILEFORMAT_FLAG_HELP) && !force) return;
    // Lower-casing keeps the length, so the copy measures the original: "song.PAT" has 8
    // characters, ".pat" 4, leaving "song".
    name[strlen(name) - strlen(suffix)] = 0;
}

void fileformat_stripsuffix(char *name, const t_fourcc *types, int16_t count) {
    fileformat_matchsuffix(name, types, count, 0);
}

// Returns 1 for any name with a suffix, so an unknown suffix shows only as type 0. Without a
// suffix, type is left untouched.
int16_t fileformat_typeforsuffix(const char *name, t_fourcc *type) {
    const char *suffix = name ? suffixOf(name) : nullptr;
    if (!suffix) return 0;
    const Row *row = firstRow(published.load(std::memory_order_acquire), suffix);
    if (type) *type = row ? row->type : 0;
    return 1;
}

t_fourcc fileformat_typeforsuffixsym(t_symbol *suffix) {
    const Row *row = suffix ? firstRow(published.load(std::memory_order_acquire), suffix->s_name) : nullptr;
    return row ? row->type : 0;
}

int32_t fileformat_suffixflags(const char *name) {
    const char *suffix = name ? suffixOf(name) : nullptr;
    const Row *row = firstRow(published.load(std::memory_order_acquire), suffix);
    return row ? row->flags : 0;
}

void fileformat_suffixfortype(t_fourcc type, t_symbol **suffix) {
    if (!suffix) return;
    const std::vector<Row *> *rows = rowsOfType(published.load(std::memory_order_acquire), type);
    *suffix = rows && !rows->empty() ? rows->front()->suffix : emptySymbol();
}

// Fills the arrays in registration order, up to FILEFORMAT_MAX_SUFFIXES entries, and returns the
// number filled. Either array may be null; the base table gives 3 for tsxb.
int32_t fileformat_suffixesfortype(t_fourcc type, t_symbol **suffixes, t_symbol **descriptions) {
    const std::vector<Row *> *rows = rowsOfType(published.load(std::memory_order_acquire), type);
    int32_t n = 0;
    if (!rows) return 0;
    for (const Row *r : *rows) {
        if (n >= FILEFORMAT_MAX_SUFFIXES) break;
        if (suffixes) suffixes[n] = r->suffix;
        if (descriptions) descriptions[n] = r->description.load(std::memory_order_relaxed);
        ++n;
    }
    return n;
}

// A name without a suffix counts as text. All TEXT rows are searched, so ".pat" passes although
// its first row is tsxb.
int16_t fileformat_istextsuffix(const char *name) {
    const Table *t = published.load(std::memory_order_acquire);
    if (!t || !name) return 0;
    const char *suffix = suffixOf(name);
    if (!suffix) return 1;
    const std::vector<Row *> *rows = rowsOfType(t, fourcc("TEXT"));
    if (!rows) return 0;
    for (const Row *r : *rows)
        if (equalsIgnoringCase(r->suffix->s_name, suffix)) return 1;
    return 0;
}

// Returns 0 on success, the reverse of fileformat_gettype. A positive path is answered by the
// container's entry information, with -1 on failure; other paths go by suffix alone, with 1 when
// the name has none.
int16_t path_getfiletype(const char *name, t_pathid path, t_fourcc *type) {
    if (path > 0) {
        auto entryInfo = containerVolumes().entryInfo;
        t_fileinfo info{};
        if (!entryInfo || !name || entryInfo(name, path, &info, nullptr, 0) != 0) return -1;
        if (type) *type = info.type;
        return 0;
    }
    return fileformat_gettype(name, path, type, nullptr, 0, 0) ? 0 : 1;
}
