// "opened" and the open handlers: an "opened" object asks to be told when
// the application opens a file of its type (or of any type) that has no
// opener of its own. It records the file, loads a patcher it names, and
// reports the file from its outlets, right to left, through a queue
// element: several files before the main thread gets to it report once,
// with the last. An older-interface class, declared when the first one is
// made.
#include <cstring>
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "files/open_handlers.h"
#include "kernel/static_symbols.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

// The type an "opened" made without one handles: every type.
constexpr t_fourcc kAnyFileType = 0x2D2D2D2D; // '----'

struct Opened {
    t_object ob;
    void *obex;
    t_qelem *report;
    t_symbol *path;
    t_symbol *filename;
    t_symbol *typeText;
    t_outlet *pathOut, *nameOut, *typeOut;
    t_fourcc type;
    t_symbol *patcherName;
    Opened *next;
};

t_messlist *openedHandle = nullptr;
t_messlist openedConstructorEntry{};
Opened *handlers = nullptr; // newest first

void openedReport(Opened *x) {
    t_atom a;
    atom_setsym(&a, x->typeText);
    outlet_anything(x->typeOut, ps_symbol, 1, &a);
    atom_setsym(&a, x->filename);
    outlet_anything(x->nameOut, ps_symbol, 1, &a);
    atom_setsym(&a, x->path);
    outlet_anything(x->pathOut, ps_symbol, 1, &a);
}

void openedAssist(Opened *, void *, t_atom_long direction, t_atom_long index, char *s) {
    static const char *const outlets[] = {" Pathname", " Filename", " Four-character Type Code"};
    if (direction == kAssistInlet) assistf(s, " bang Reports Opened Filename and Type");
    else if (index >= 0 && index < 3) assistf(s, "%s", outlets[index]);
}

void openedFree(Opened *x) {
    for (Opened **link = &handlers; *link; link = &(*link)->next) {
        if (*link != x) continue;
        *link = x->next;
        break;
    }
    if (x->report) qelem_free(x->report);
}

// The first four characters, the first one most significant; a shorter
// text is completed with zero bytes.
t_fourcc fourccOfText(const char *text) {
    t_fourcc code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | (text[0] ? uint8_t(*text++) : 0);
    return code;
}

void *openedNew(t_symbol *type, t_symbol *patcherName);

void openedDeclare() {
    if (openedHandle) return;
    class_build_begin(&openedConstructorEntry, gensym("opened"), 0, nullptr);
    setup(&openedHandle, M(openedNew), M(openedFree), int32_t(sizeof(Opened)), nullptr, ATOMTYPE_DEFSYM,
          ATOMTYPE_DEFSYM, 0);
    addmess(M(openedReport), "bang", 0);
    addmess(M(openedAssist), "assist", ATOMTYPE_CANT, 0);
    class_build_end(nullptr);
    if (openedHandle) useObexAt(reinterpret_cast<t_class *>(openedHandle[0].m_sym), offsetof(Opened, obex));
}

void *openedNew(t_symbol *type, t_symbol *patcherName) {
    openedDeclare();
    auto *x = static_cast<Opened *>(newobject(openedHandle));
    if (!x) return nullptr;
    x->typeOut = outlet_new_sym(x, nullptr);
    x->nameOut = outlet_new_sym(x, nullptr);
    x->pathOut = outlet_new_sym(x, nullptr);
    x->report = qelem_new(x, M(openedReport));
    x->path = x->filename = x->typeText = ps_emptysymbol;
    x->type = type && type->s_name[0] ? fourccOfText(type->s_name) : kAnyFileType;
    x->patcherName = patcherName ? patcherName : ps_emptysymbol;
    x->next = handlers;
    handlers = x;
    return x;
}

void openedLoadPatcher(Opened *x) {
    char name[MAX_PATH_CHARS];
    std::strncpy(name, x->patcherName->s_name, sizeof name - 1);
    name[sizeof name - 1] = 0;
    path_nfcnormalize(name);
    const t_fourcc types[] = {0x74737862 /* 'tsxb' */, 0x54455854 /* 'TEXT' */};
    t_pathid path = 0;
    t_fourcc type = 0;
    bool found = xpcoll_locatefile(name, &path, &type, types, 2) == 0 ||
                 locatefile_pathlists(name, &path, &type, types, 2, 0) == 0;
    if (!found) {
        object_error(&x->ob, "can't open %s", x->patcherName->s_name);
        return;
    }
    t_atom args[10];
    crosshatch(args);
    int16_t out = 0;
    if (t_object *p = fileload_extended(name, path, type, 10, args, &out)) object_method(p, gensym("front"));
}

} // namespace

void *opened_create(t_symbol *type, t_symbol *patcherName) { return openedNew(type, patcherName); }

int16_t openfile_byhandlers(const char *name, t_pathid path, t_fourcc type) {
    if (!name) return 0;
    // A patcher a handler loads may make or free handlers: the matching
    // ones are taken first, and each is checked to be listed still.
    std::vector<Opened *> matching;
    for (Opened *x = handlers; x; x = x->next)
        if (x->type == type || x->type == kAnyFileType) matching.push_back(x);
    auto listed = [](Opened *x) {
        for (Opened *h = handlers; h; h = h->next)
            if (h == x) return true;
        return false;
    };
    int16_t taken = 0;
    for (Opened *x : matching) {
        if (!listed(x)) continue;
        x->filename = gensym(name);
        char full[MAX_PATH_CHARS] = "";
        path_topathname(path, name, full);
        x->path = gensym(full);
        char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        x->typeText = gensym(text);
        taken = 1;
        if (x->patcherName->s_name[0]) {
            openedLoadPatcher(x);
            // What the patcher did as it loaded may have freed the handler.
            if (!listed(x)) continue;
        }
        qelem_set(x->report);
    }
    return taken;
}

void opened_installhandlers() { tessel::files::installOpenHandlers(openfile_byhandlers); }

} // namespace tessel::builtins
