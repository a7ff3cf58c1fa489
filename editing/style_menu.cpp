// The style popup menu of the format palette and the inspector: "No Style",
// then the local styles of the object's patcher, the library styles and the
// factory styles under their headers (the vestibule's are never offered),
// with the row and section of the current style; and the style name an
// item stands for.
#include <cstdio>
#include <string>
#include <vector>

#include "editing/style_library.h"
#include "graphics/popup_menu.h"
#include "kernel/main_thread.h"
#include "patcher/style.h"
#include "tessel/app/translation.h"
#include "tessel/editing/styles.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::patcher;

namespace {

// Item ids of the sections, before the caller's base is combined in.
constexpr long kNoStyleId = 1;
constexpr long kLocalIds = 2000;
constexpr long kLibraryIds = 4000;
constexpr long kFactoryIds = 6000;
constexpr long kStandardMenuStyle = 1;

// "name", or "name (based on parent)" for a style with a parent.
std::string labelOf(t_style *s, t_symbol *name) {
    if (!s || !s->parentstyle || !*s->parentstyle->s_name) return name->s_name;
    return std::string(name->s_name) + " (" + str_tr("based on") + " " + s->parentstyle->s_name + ")";
}

// The name at an index of a list, or null past its end.
t_symbol *nameAt(const std::vector<t_symbol *> &names, long index) {
    return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : nullptr;
}

} // namespace

t_jpopupmenu *style_getmenu(t_object *context, t_symbol *current, long base, long *row, long *section) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!context) return nullptr;
    long outRow = -1, outSection = 0;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return nullptr;
    jpopupmenu_setstandardstyle(menu, kStandardMenuStyle, 0, 0);
    const bool noCurrent = !current || !*current->s_name;
    long rows = 0;
    bool haveNoStyle = false;
    auto addNoStyle = [&] {
        if (haveNoStyle) return;
        if (noCurrent) outRow = rows;
        jpopupmenu_additem(menu, int(kNoStyleId | base), str_tr("No Style"), nullptr, 0, 0, nullptr);
        jpopupmenu_addseperator(menu);
        rows += 2;
        haveNoStyle = true;
    };
    const std::vector<t_symbol *> local = style_getstylenames(context);
    if (!local.empty()) {
        addNoStyle();
        jpopupmenu_addheader(menu, str_tr("Local Styles:"));
        ++rows;
        for (size_t i = 0; i < local.size(); ++i) {
            const bool ticked = local[i] == current;
            if (ticked) {
                outRow = long(i) + 3;
                outSection = 1;
            }
            jpopupmenu_additem(menu, int((kLocalIds + long(i)) | base),
                               labelOf(style_findbyname(context, local[i]), local[i]).c_str(), nullptr, ticked, 0,
                               nullptr);
        }
        rows += long(local.size());
    }
    const std::vector<t_symbol *> library = style_getstylenames(nullptr);
    if (!library.empty()) {
        addNoStyle();
        jpopupmenu_addheader(menu, str_tr("Library Styles:"));
        ++rows;
        for (size_t i = 0; i < library.size(); ++i)
            jpopupmenu_additem(menu, int((kLibraryIds + long(i)) | base),
                               labelOf(style_findbyname(nullptr, library[i]), library[i]).c_str(), nullptr, 0, 0,
                               nullptr);
        rows += long(library.size());
    }
    const std::vector<t_symbol *> factory = style_sortedkeys(style_factorytable());
    if (!factory.empty()) {
        addNoStyle();
        const long header = rows;
        jpopupmenu_addheader(menu, str_tr("Factory Styles:"));
        ++rows;
        for (size_t i = 0; i < factory.size(); ++i) {
            const bool ticked = factory[i] == current;
            if (ticked) {
                outRow = header + 1 + long(i);
                outSection = 1 + (local.empty() ? 0 : 1) + (library.empty() ? 0 : 1);
            }
            jpopupmenu_additem(menu, int((kFactoryIds + long(i)) | base), factory[i]->s_name, nullptr, ticked, 0,
                               nullptr);
        }
        rows += long(factory.size());
    }
    if (row) *row = outRow;
    if (section) *section = outSection;
    return menu;
}

void style_handlemenu(t_object *context, long id, t_symbol **name) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name) return;
    *name = nullptr;
    if (id < 0) return;
    if (id < kLocalIds) {
        *name = gensym("");
    } else if (id < kLibraryIds) {
        *name = nameAt(style_getstylenames(context), id - kLocalIds);
    } else if (id < kFactoryIds) {
        *name = nameAt(style_getstylenames(nullptr), id - kLibraryIds);
        if (*name) style_copytolocal(context, name);
    } else {
        *name = nameAt(style_sortedkeys(style_factorytable()), id - kFactoryIds);
    }
}
