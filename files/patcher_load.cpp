// The central patcher loader: a file of any patcher form, by its type, made
// into a patcher (or its messages evaluated), inside the load bracket that
// sends load-bang once at the end of the outermost load. The JSON road and
// its dictionary cache live in patcher_load_json.cpp.
//
// Every road ends in lowload_jpatcher_fromfile (name, folder or volume,
// type). A "JSON" file whose first 256 bytes hold "patcher" goes to
// jpatcher_load, which hands the "patcher" dictionary (with "arguments",
// "filename", "vol" and "classnamespace" put in) to a new "jpatcher"; other
// text is read into a binbuf and evaluated as messages (a container's run
// options are such a file); a "tsxb" file goes to bf_readpatcherfile, which
// takes its symbols from the older character set (format code 2). The load
// bracket clears the load-bang queue at its start and, unless
// loadbang_suspend holds it, sends load-bang into the new patcher tree once
// at its end (loadbang_sendtopatcher: subpatchers first). A stack of the
// names being loaded refuses a file that loads itself. Container entries load
// through fileload_type (installed into the container code by
// jpatcher_ui_init), which reports an opened patcher on the console; the main
// patcher takes the container as its collective and holds a reference on it,
// as the application holds one on its own container.
#include <cstring>
#include <string>

#include "files/container_load.h"
#include "files/device_file_internal.h"
#include "files/fourcc.h"
#include "files/load_services.h"
#include "files/patcher_load_state.h"
#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/binbuf_file.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::files {

PatcherLoadState &patcherLoadState() {
    static PatcherLoadState state;
    return state;
}

// Outside a load the flag tells nothing: it is cleared only as one begins.
bool loadRanOutOfMemory() {
    return patcherLoadState().inLoad && tessel::kernel::outOfMemory.load(std::memory_order_relaxed) != 0;
}

void instanceArguments(int16_t argc, const t_atom *argv, t_atom *out) {
    PatcherLoadState &s = patcherLoadState();
    atom_setlong(out, s.instanceCounter++);
    int16_t used = argv ? (argc < 9 ? argc : int16_t(9)) : int16_t(0);
    for (int16_t i = 0; i < 9; ++i) {
        if (i < used) out[1 + i] = argv[i];
        else atom_setlong(out + 1 + i, 0);
    }
}

bool isPatcherFile(const char *name, t_pathid path) {
    t_sysfile *f = nullptr;
    if (!name || path_opensysfile(name, path, &f, PATH_READ_PERM) != 0 || !f) return false;
    char head[257] = {};
    uint64_t count = 256;
    if (sysfile_read(f, &count, head) != 0 && count == 0) count = 0;
    sysfile_close(f);
    if (count > 256) count = 256;
    head[count] = 0;
    // Search the bytes as they are: a zero byte inside must not end the search.
    static const char word[] = "\"patcher\"";
    std::string bytes(head, size_t(count));
    return bytes.find(word) != std::string::npos;
}

TextFileOpener textFileOpener() {
    t_class *editor = class_findbyname(gensym("nobox"), gensym("jed"));
    t_messlist *open = editor ? class_messlist_lookup(editor, gensym("openfile")) : nullptr;
    return open && open->m_fun ? reinterpret_cast<TextFileOpener>(open->m_fun) : nullptr;
}

} // namespace tessel::files

using namespace tessel::files;

namespace {

// The begin and end of one load. Only the outermost one is a top-level
// load; it owns the in-load flag and sends load-bang at its end.
// The load-bang queue as installed; a part left out does nothing.
bool loadbangDequeueing() {
    auto fn = tessel::files::loadbangQueue().dequeueing;
    return fn && fn();
}

void clearLoadbangQueue() {
    if (auto fn = tessel::files::loadbangQueue().clear) fn();
}

struct LoadBracket {
    bool topLevel = false;
    // The out-of-memory flag as the load found it: the load clears it to
    // see its own failures, and sets it again at its end when it was set,
    // so that a caller that watches it (a patcher being read, which holds
    // this load's abstraction) still sees its own.
    bool ranOutBefore = false;

    explicit LoadBracket(t_pathid path) {
        TESSEL_ASSERT_MAIN_THREAD();
        PatcherLoadState &s = patcherLoadState();
        if (!s.inLoad) {
            topLevel = true;
            ranOutBefore = tessel::kernel::outOfMemory.exchange(0, std::memory_order_relaxed) != 0;
            if (s.suspended == 0 && !loadbangDequeueing()) clearLoadbangQueue();
            s.inLoad = true;
        }
        s.containerLoad = path > 0;
    }

    void end(t_object *made) {
        PatcherLoadState &s = patcherLoadState();
        s.containerLoad = false;
        if (!topLevel) return;
        s.inLoad = false;
        if (ranOutBefore) tessel::kernel::outOfMemory.store(1, std::memory_order_relaxed);
        if (s.suspended != 0) return;
        eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 0, made);
        if (auto send = tessel::files::loadbangQueue().sendToPatcher; made && send) send(made);
        if (!loadbangDequeueing()) clearLoadbangQueue();
        eventcontext_end();
    }
};

std::string suffixOf(const char *name) {
    const char *dot = std::strrchr(name, '.');
    return dot ? std::string(dot) : std::string();
}

bool containsAny(const std::string &text, std::initializer_list<const char *> parts) {
    for (const char *p : parts)
        if (text.find(p) != std::string::npos) return true;
    return false;
}

// A reference document goes to the global object's "showdoc".
void showReferenceDocument(const char *name, t_pathid path) {
    char full[MAX_PATH_CHARS] = {};
    if (path_topathname(path, name, full) != 0) std::strncpy(full, name, sizeof full - 1);
    tessel::files::ReferenceDocumentViewer show = tessel::files::referenceDocumentViewer();
    if (!show) {
        error("method %s called on invalid object", "showdoc");
        return;
    }
    show(full);
}

// How a TEXT file is read. false: not opened at all (a reference document).
bool textIsJson(const char *name, t_pathid path, const std::string &suffix, bool *json) {
    *json = false;
    if (suffix.empty()) return true;
    if (fileformat_typeforsuffixsym(gensym(suffix.c_str())) == fourcc("JSON")) {
        *json = isPatcherFile(name, path);
        return true;
    }
    if (!tessel::kernel::startsWithIgnoringCase(suffix, ".xml")) return true;
    // The double suffix: ".tesselref.xml" and the like.
    std::string n(name);
    std::string dbl;
    size_t last = n.rfind('.');
    size_t before = last == std::string::npos || last == 0 ? std::string::npos : n.rfind('.', last - 1);
    if (before != std::string::npos) dbl = n.substr(before);
    if (dbl.empty()) dbl = ".xml";
    if (containsAny(dbl, {".tesselref.", ".tesseltut.", ".tesselvig."})) {
        showReferenceDocument(name, path);
        return false;
    }
    return true;
}

// A file that holds no message text, shown as text when asked to: by the
// text editor when its class is loaded ("jed" answering "openfile").
void openAsText(const char *name, t_pathid path) {
    if (TextFileOpener open = textFileOpener()) open(name, path);
}

// The older forms: a binbuf read from the file and evaluated.
t_object *loadMessageFile(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv,
                          int16_t showText, int16_t *format) {
    bool binary = type == fourcc("tsxb");
    *format = binary ? 1 : 0;
    t_binbuf *b = binbuf_new();
    if (!b) return nullptr;
    t_object *made = nullptr;
    if (binbuf_read(b, name, path, binary ? 1 : 0) == 0 && binbuf_hasfileheader(b)) {
        t_atom_long ti = 0, vo = 0;
        t_atom first{};
        binbuf_getatom(b, &ti, &vo, &first);
        if (!(first.a_type == ATOMTYPE_SYM && first.a_w.w_sym == gensym("table")))
            made = static_cast<t_object *>(binbuf_evalfile(b, argc, argv));
    } else if (showText && !loadRanOutOfMemory()) {
        // A file that could not be read for want of memory is refused, not
        // shown as text.
        openAsText(name, path);
    }
    object_free(b);
    return made;
}

// Each file loaded inside another (an abstraction in an abstraction) costs
// a deep stretch of stack; a chain of distinct files has no other end, so
// loads nested past this depth are refused instead of overflowing it.
constexpr int kMaxLoadNesting = 256;
int loadNesting = 0;

struct NestedLoad {
    NestedLoad() { ++loadNesting; }
    ~NestedLoad() { --loadNesting; }
    NestedLoad(const NestedLoad &) = delete;
    NestedLoad &operator=(const NestedLoad &) = delete;
};

bool onLoadingStack(t_symbol *name) {
    for (t_symbol *s : patcherLoadState().loadingNames)
        if (s == name) return true;
    return false;
}

} // namespace

t_object *lowload_jpatcher_fromfile(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv,
                                    int16_t showText) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name || !*name) return nullptr;
    if (argc < 0 || (argc > 0 && !argv)) argc = 0;
    std::string suffix = suffixOf(name);
    bool json = false;
    if (type == fourcc("atsd")) {
        return tessel::files::loadDeviceFile(name, path);
    } else if (type == fourcc("JSON") || type == fourcc("tSnp")) {
        tessel::kernel::OutOfMemoryScope sniffing;
        json = isPatcherFile(name, path);
        // A file that could not be looked at for want of memory is refused,
        // not taken for text to be shown as such.
        if (!json && sniffing.ranOut()) return nullptr;
    } else if (type == fourcc("TEXT")) {
        if (!textIsJson(name, path, suffix, &json)) return nullptr;
    } else if (type != fourcc("KytX") && type != fourcc("tsxb")) {
        return nullptr;
    }

    PatcherLoadState &s = patcherLoadState();
    t_symbol *sym = gensym(name);
    if (onLoadingStack(sym)) {
        error("patcher attempting to load itself: %s", name);
        error("perhaps you have mistakenly named a patcher file the same name as an object it contains. this is not "
              "permitted.");
        return nullptr;
    }
    if (loadNesting >= kMaxLoadNesting) {
        error("%s: patchers nested more than %d deep", name, kMaxLoadNesting);
        return nullptr;
    }
    NestedLoad nested;
    s.loadingNames.push_back(sym);
    LoadBracket bracket(path);

    t_object *made = nullptr;
    int16_t format = 0;
    int16_t binbufFile = 0;
    if (json) {
        made = jpatcher_load(name, path, argc, argv);
    } else if (type == fourcc("tsxb") && bf_checkheader(name, path, &binbufFile) != 0) {
        // Not opened (the check said so): the load ends with nothing.
    } else if (binbufFile) {
        // The older binary patcher form: its symbols are in the older
        // character set, which its own reader converts.
        made = static_cast<t_object *>(bf_readpatcherfile(name, path, argc, argv));
        format = 2;
    } else {
        made = loadMessageFile(name, path, type, argc, argv, showText, &format);
    }

    if (made && loadRanOutOfMemory()) {
        error("%s: can't load, out of memory", name);
        object_free(made);
        made = nullptr;
    }
    if (made && zgetfn(made, gensym("filename")))
        object_method(made, gensym("filename"), sym, reinterpret_cast<void *>(intptr_t(path)),
                      reinterpret_cast<void *>(intptr_t(format)));
    if (!s.loadingNames.empty()) s.loadingNames.pop_back();
    bracket.end(made);
    return made;
}

t_object *lowload_jpatcher_frombuffer(const char *text, t_atom_long length) {
    TESSEL_ASSERT_MAIN_THREAD();
    LoadBracket bracket(1);
    patcherLoadState().containerLoad = true;
    t_object *made = jpatcher_load_frombuffer(nullptr, 0, text, length, 0, nullptr);
    bracket.end(made);
    return made;
}

t_object *lowload_jpatcher_frombuffer_withobexprototype(const char *text, t_atom_long length, t_hashtab *options) {
    gensym("##nextobexprototype##")->s_thing = options;
    t_object *made = lowload_jpatcher_frombuffer(text, length);
    // A load that made no patcher leaves no options for the next one.
    if (gensym("##nextobexprototype##")->s_thing == options) gensym("##nextobexprototype##")->s_thing = nullptr;
    return made;
}

t_atom_long loadbang_suspend(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    PatcherLoadState &s = patcherLoadState();
    if (s.suspended == 0 && !loadbangDequeueing()) clearLoadbangQueue();
    return ++s.suspended;
}

void loadbang_resume(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    PatcherLoadState &s = patcherLoadState();
    // An unmatched resume leaves the count at 0: below it, every later load
    // would end without its load-bang.
    if (s.suspended <= 0) {
        s.suspended = 0;
        return;
    }
    bool wasOne = s.suspended == 1;
    --s.suspended;
    if (auto dequeue = tessel::files::loadbangQueue().dequeue; wasOne && !s.inLoad && dequeue) dequeue();
}

void inspector_open(t_object *, t_object *, t_object *) {}
void notify_free(t_object *) {}
int16_t rescopy(t_fourcc, int16_t) { return -1; }
