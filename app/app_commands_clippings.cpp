// The clippings menus: "listclippings_box", "listclippings_dsp.kyt" and
// "listclippings_wft.kyt" fill a menu with one submenu per clippings or
// snippets folder (of the application, the packages and the user's own
// product folder), each listing the files of its kind. Each kind keeps a
// table from item id to the listed file, made anew at every fill.
#include "app/app_commands.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/fourcc.h"
#include "files/path_table.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

using files::fourcc;

t_hashtab *tables[3] = {nullptr, nullptr, nullptr};

bool isFolder(t_fourcc type) { return type == fourcc("fold"); }

// Non-zero skips the entry (folders stay, as submenus). Snippets carry no
// kind of their own here (the object database that would tell their
// code-generation kind is not part of this runtime), so they list as box
// clippings.
long keepBoxClipping(t_fourcc type, const char *, t_pathid) {
    return isFolder(type) || type == fourcc("JSON") || type == fourcc("tSnp") ? 0 : 1;
}
long keepAudioClipping(t_fourcc type, const char *, t_pathid) {
    return isFolder(type) || type == fourcc("gDSP") ? 0 : 1;
}
long keepVideoClipping(t_fourcc type, const char *, t_pathid) {
    return isFolder(type) || type == fourcc("gWFT") ? 0 : 1;
}

struct Kind {
    const char *word;
    t_jmenu_filterfn keep;
    long types; // the type lists the folder walk lists files of
};
const Kind kKinds[3] = {{"box", keepBoxClipping, TYPELIST_DOCUMENTS | TYPELIST_SNIPPETS},
                        {"dsp.kyt", keepAudioClipping, TYPELIST_GENERATORS},
                        {"wft.kyt", keepVideoClipping, TYPELIST_GENERATORS}};

std::string fullPath(t_pathid folder) {
    char text[MAX_PATH_CHARS] = {};
    if (path_topathname(folder, "", text) != 0) return {};
    std::string path = text;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void appendSubpaths(std::vector<t_pathid> &out, const char *name) {
    t_linklist *list = packages_createsubpathlist(name, 1);
    if (!list) return;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        if (auto id = t_pathid(reinterpret_cast<intptr_t>(linklist_getindex(list, i)))) out.push_back(id);
    object_free(list);
}

// The folders in their order: the clippings folders, then the snippets
// folders with the user's own first.
std::vector<t_pathid> clippingsFolders() {
    std::vector<t_pathid> folders;
    appendSubpaths(folders, "clippings");
    t_pathid user = 0;
    if (t_pathid product = path_usertesselfolder(); product && path_getsubfolder(product, "snippets", &user) == 0)
        folders.push_back(user);
    std::vector<t_pathid> snippets;
    appendSubpaths(snippets, "snippets");
    for (t_pathid s : snippets)
        if (s != user) folders.push_back(s);
    return folders;
}

std::string labelFor(const std::string &parent) {
    if (parent == fullPath(path_usertesselfolder())) return "User Snippets";
    if (parent == fullPath(path_getsupportpath())) return "H31";
    return std::filesystem::path(parent).filename().string();
}

void fill(int kind, t_jmenu *menu, t_jcommand *command) {
    if (tables[kind]) object_free(tables[kind]);
    tables[kind] = hashtab_new(0);
    if (!command || !menu) return;
    for (t_pathid folder : clippingsFolders()) {
        std::string path = fullPath(folder);
        if (path.empty()) continue;
        std::string parent = std::filesystem::path(path).parent_path().string();
        t_pathid parentId = files::pathTableAdd(parent);
        std::string label = labelFor(parent);
        std::string name = "enumeratepath_" + label + "_" + kKinds[kind].word + "_" + std::to_string(int(parentId));
        t_jmenu *submenu = jmenu_lookup(gensym(name.c_str()));
        if (submenu) {
            // A menu kept from an earlier fill starts over, so the items
            // are listed once.
            jmenu_clearenums(submenu, command);
        } else {
            submenu = jmenu_new(gensym(name.c_str()), gensym(label.c_str()), nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, 0, JMENU_ENUMERATED | JMENU_FOLDER, 0, nullptr);
            if (!submenu) continue;
            jmenu_addsubmenu(menu, submenu, command);
        }
        jmenu_enumerate_path(submenu, command, folder,
                             JMENU_PATH_SUBFOLDERS | JMENU_PATH_NOSUFFIX | JMENU_PATH_KEEPITEMS, kKinds[kind].keep, kKinds[kind].types,
                             tables[kind], kKinds[kind].word);
    }
}

} // namespace

void *tessel_listclippings(t_tessel *, t_symbol *s, t_jmenu *menu, t_jcommand *command) {
    std::string_view selector = s ? s->s_name : "";
    for (int kind = 0; kind < 3; ++kind)
        if (selector == std::string("listclippings_") + kKinds[kind].word) fill(kind, menu, command);
    return nullptr;
}

void *tessel_listclippings_box(t_tessel *x, t_jmenu *menu, t_jcommand *command) {
    return tessel_listclippings(x, gensym("listclippings_box"), menu, command);
}
void *tessel_listclippings_dsp(t_tessel *x, t_jmenu *menu, t_jcommand *command) {
    return tessel_listclippings(x, gensym("listclippings_dsp.kyt"), menu, command);
}
void *tessel_listclippings_wft(t_tessel *x, t_jmenu *menu, t_jcommand *command) {
    return tessel_listclippings(x, gensym("listclippings_wft.kyt"), menu, command);
}

t_hashtab *clippingsTable(int kind) { return kind >= 0 && kind < 3 ? tables[kind] : nullptr; }

} // namespace tessel::app
