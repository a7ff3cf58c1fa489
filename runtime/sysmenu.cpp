// Menus and their items: owner records, texts kept in the platform's UTF-16
// form with "&" as the mnemonic marker, check marks, enabled states,
// command ids, submenus, and copies of item ranges between menus.
#include "kernel/char_class.h"
#include "runtime/sysmenu_internal.h"

#include <cerrno>
#include <cstring>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/utf.h"
#include "tessel/runtime/post.h"

using tessel::runtime::kItemTextUnits;
using tessel::runtime::SysMenuItem;
using tessel::runtime::SysMenuOwner;
using tessel::runtime::utf8ToPlatform;

namespace {

SysMenuItem *itemAt(t_sysmenu *menu, int16_t item) {
    if (!menu || item < 1 || size_t(item) > menu->items.size()) return nullptr;
    return &menu->items[size_t(item) - 1];
}

// At most kItemTextUnits units, as reading an item back gives; empty when
// the text does not convert.
std::string toUtf8(const std::u16string &text) {
    size_t n = std::min(text.size(), kItemTextUnits);
    if (n == 0) return {};
    int64_t len = 0;
    char *utf8 = charset_utf16toutf8(text.data(), int64_t(n), &len);
    if (!utf8) return {};
    std::string s(utf8, size_t(len));
    sysmem_freeptr(utf8);
    return s;
}

void insertItem(t_sysmenu *menu, size_t at, SysMenuItem item) {
    if (at > menu->items.size()) at = menu->items.size();
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), std::move(item));
}

} // namespace

namespace tessel::runtime {

// UTF-8 to the platform's UTF-16; false when the text does not convert.
bool utf8ToPlatform(const char *text, std::u16string &out) {
    if (!text) return false;
    if (!*text) {
        out.clear();
        return true;
    }
    int64_t n = 0;
    char16_t *wide = charset_utf8toutf16(text, &n);
    if (!wide) return false;
    out.assign(wide, size_t(n));
    sysmem_freeptr(wide);
    return true;
}

std::u16string shownText(const std::u16string &text) {
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') shown += u'&';
            ++i; // the marked character itself is shown
            if (i < text.size() && text[i] != u'&') shown += text[i];
            continue;
        }
        shown += text[i];
    }
    return shown;
}

} // namespace tessel::runtime

t_sysmenu *sysmenu_new(int32_t id, const char *title) {
    auto *menu = new (std::nothrow) t_sysmenu;
    if (!menu) return nullptr;
    auto *owner = reinterpret_cast<SysMenuOwner *>(sysmem_newptrclear(sizeof(SysMenuOwner)));
    if (owner) {
        owner->id = id;
        size_t n = title ? std::strlen(title) : 0;
        owner->title = sysmem_newptr(n + 1);
        if (owner->title) {
            if (n) std::memcpy(owner->title, title, n);
            owner->title[n] = 0;
        }
    }
    menu->owner = owner;
    return menu;
}

void sysmenu_dispose(t_sysmenu *menu) {
    if (!menu) return;
    if (menu->owner) {
        sysmem_freeptr(menu->owner->title);
        sysmem_freeptr(menu->owner);
    }
    delete menu;
}

int16_t sysmenu_getid(t_sysmenu *menu) { return menu && menu->owner ? int16_t(menu->owner->id) : 0; }

int32_t sysmenu_gettitle(t_sysmenu *menu, char *title) {
    if (!menu || !menu->owner || !title) return 0;
    std::strcpy(title, menu->owner->title ? menu->owner->title : "");
    return 1;
}

void sysmenu_setreference(t_sysmenu *menu, void *, t_object *reference) {
    if (menu && menu->owner) menu->owner->reference = reference;
}

t_object *sysmenu_getowner(t_sysmenu *menu) { return menu && menu->owner ? menu->owner->reference : nullptr; }

void sysmenu_appendrawitem(t_sysmenu *menu, const char *text) {
    if (!menu) return;
    SysMenuItem item;
    if (!utf8ToPlatform(text, item.text)) return;
    menu->items.push_back(std::move(item));
}

void sysmenu_appenditem(t_sysmenu *menu, const char *text) {
    if (!menu || !text) return;
    size_t n = std::strlen(text);
    if (n >= 2 && text[n - 2] == '/' && !tessel::kernel::isDigit(text[0])) {
        sysmenu_appendrawitem(menu, text);
        return;
    }
    menu->items.push_back(SysMenuItem{});
    sysmenu_settext(menu, int16_t(menu->items.size()), text);
}

void sysmenu_appendseparator(t_sysmenu *menu) {
    if (!menu) return;
    SysMenuItem item;
    item.separator = true;
    menu->items.push_back(std::move(item));
}

void sysmenu_settext(t_sysmenu *menu, int16_t item, const char *text) {
    if (!text) return;
    char buffer[SYSMENU_TEXTSIZE];
    size_t out = 0;
    const char *p = text;
    for (; *p; ++p) {
        size_t need = *p == '&' ? 2 : 1;
        if (out + need > sizeof buffer - 1) break;
        buffer[out++] = *p;
        if (*p == '&') buffer[out++] = '&';
    }
    // A cut inside a character drops that character's first bytes too.
    if (*p && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) {
        while (out > 0 && (static_cast<unsigned char>(buffer[out - 1]) & 0xC0) == 0x80) --out;
        if (out > 0) --out;
    }
    buffer[out] = 0;
    sysmenu_processitemtext(menu, item, buffer);
}

void sysmenu_processitemtext(t_sysmenu *menu, int16_t item, char *text) {
    SysMenuItem *it = itemAt(menu, item);
    std::u16string wide;
    if (!it) {
        error("sysmenu_processitemtext: error %d from SetMenuItemInfo", EINVAL);
        return;
    }
    if (!utf8ToPlatform(text, wide)) return; // the item keeps its text
    it->text = std::move(wide);
    it->separator = false;
}

void sysmenu_gettext(t_sysmenu *menu, int16_t item, char *text) {
    SysMenuItem *it = itemAt(menu, item);
    if (!it || !text) return;
    std::string s = toUtf8(it->text);
    std::memcpy(text, s.c_str(), s.size() + 1);
}

void sysmenu_checkitem(t_sysmenu *menu, int16_t item, int16_t flag) {
    if (SysMenuItem *it = itemAt(menu, item)) it->checked = flag != 0;
}

int16_t sysmenu_getcheck(t_sysmenu *menu, int16_t item, int16_t *flag) {
    SysMenuItem *it = itemAt(menu, item);
    int16_t checked = it && it->checked ? 1 : 0;
    if (flag) *flag = checked;
    return checked;
}

void sysmenu_setitem(t_sysmenu *menu, int16_t item, int16_t flag) {
    if (SysMenuItem *it = itemAt(menu, item)) it->enabled = flag != 0;
}

int32_t sysmenu_cmdid_set(t_sysmenu *menu, int16_t item, int32_t id) {
    if (id > SYSMENU_MAXID) {
        error("sysmenu_cmdid_set: id out of range");
        return 0;
    }
    SysMenuItem *it = itemAt(menu, item);
    if (!it) return 0;
    it->cmdid = id;
    return 1;
}

void sysmenu_assignsubmenu(t_sysmenu *menu, int16_t item, t_sysmenu *submenu) {
    if (SysMenuItem *it = itemAt(menu, item)) it->submenu = submenu;
}

void sysmenu_deleteitem(t_sysmenu *menu, int16_t item) {
    if (itemAt(menu, item)) menu->items.erase(menu->items.begin() + (item - 1));
}

void sysmenu_deleteallitems(t_sysmenu *menu) {
    if (menu) menu->items.clear();
}

int16_t sysmenu_itemcount(t_sysmenu *menu) { return menu ? int16_t(menu->items.size()) : 0; }

void sysmenu_copyitems(t_sysmenu *source, int16_t first, int16_t count, t_sysmenu *destination, int16_t after) {
    if (!source || !destination || first < 1 || size_t(first) > source->items.size() || count <= 0) return;
    size_t end = std::min(source->items.size(), size_t(first - 1) + size_t(count));
    // Read every text first: the source may be the destination.
    std::vector<std::string> texts;
    for (size_t i = size_t(first - 1); i < end; ++i) {
        std::string text = toUtf8(source->items[i].text);
        char *normal = nullptr;
        int64_t size = 0;
        if (charset_utf8_normalize(text.c_str(), int64_t(text.size()), &normal, &size)) {
            text.assign(normal, size_t(size - 1));
            sysmem_freeptr(normal);
        }
        if (!text.empty()) texts.push_back(std::move(text));
    }
    size_t at = after < 0 ? 0 : std::min(size_t(after), destination->items.size());
    // The texts are read in their stored form, markers included: they are
    // stored again as they are, so a copy shows what its source shows.
    for (std::string &text : texts) {
        insertItem(destination, at, SysMenuItem{});
        ++at;
        sysmenu_processitemtext(destination, int16_t(at), text.data());
    }
}

void sysmenu_copyallitems(t_sysmenu *source, t_sysmenu *destination) {
    if (!source || !destination || source == destination) return;
    size_t position = 0;
    for (const SysMenuItem &item : source->items) {
        SysMenuItem copy = item;
        if (copy.text.size() > kItemTextUnits) copy.text.resize(kItemTextUnits);
        insertItem(destination, position++, std::move(copy));
    }
}

void sysmenu_destroy(t_sysmenu *menu) {
    if (!menu) return;
    while (!menu->items.empty()) menu->items.pop_back(); // submenus are kept
    sysmenu_dispose(menu);
}

void sysmenu_setshortcut(t_sysmenu *, int16_t, int16_t) {}
void sysmenu_delete(int16_t) {}
void sysmenu_insertsubmenu(t_sysmenu *) {}
int32_t sysmenu_deletemh(t_sysmenu *menu) { return menu && menu->owner ? 1 : 0; }
void sysmenu_setfont(t_sysmenu *, int16_t, int16_t) { post_bug("sysmenu_setfont: no longer supported"); }

int16_t sysmenu_popup(t_sysmenu *, int16_t, int16_t, int16_t) {
    error("sysmenu_popup: not supported on windows");
    return 0;
}

t_sysmenu *sysmenu_menufromid(int16_t) {
    error("sysmenu_menufromid: not implemented on windows yet");
    return nullptr;
}
