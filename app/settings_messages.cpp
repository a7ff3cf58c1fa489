// Interface and editing settings of `tessel`. Settings that are also
// preferences (typing and clicking into boxes) are set through the
// preference attributes, so the preference file saves what a message set.
#include "app/settings_messages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

#include "app/clue_window.h"
#include "app/tessel_object.h"
#include "files/file_dialogs_internal.h"
#include "runtime/box_colors.h"
#include "runtime/pointer.h"
#include "runtime/post.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/files/container.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/boxcolor.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

// Shared by the setters and getters below without a lock; interfaceSettings() hands other code a
// read-only view of this same record, not a copy.
InterfaceSettings settings;
// Null until tessel_definejargon stores its first word, and null again after tessel_killjargon, so
// each use tests it first.
t_dictionary *jargonWords = nullptr;
std::map<t_symbol *, t_symbol *> badges;
std::map<t_symbol *, std::vector<t_symbol *>> categories;
std::vector<t_symbol *> fonts;
// While this is null, favourite fonts collect in the list above; once set, new fonts go to the
// sink instead of the list.
void (*fontSink)(t_symbol *) = nullptr;
ClueShown clue;


// The system pointer lives with the toolkit, which runs only where the
// application's message loop exists.
bool toolkitRunning() { return juce::MessageManager::getInstanceWithoutCreating() != nullptr; }

// Keeps its own copy of the text before passing it on, so lastClue() can report it. Clearing the
// clue with two empty strings also raises shownCount.
void showClue(const std::string &title, const std::string &text) {
    clue.title = title;
    clue.text = text;
    ++clue.shownCount;
    setClueText(0, title.c_str(), text.c_str());
}

using WindowCallback = t_atom_long (*)(t_object *window, void *arg);
t_atom_long collectWindow(t_object *window, void *arg) {
    // Only gathers the window, so that nothing is sent to it while the window class is still
    // iterating.
    static_cast<std::vector<t_object *> *>(arg)->push_back(window);
    return 0;
}

// Has the signature defer_low calls back with, and ignores the arguments.
void *refreshLater(void *, t_symbol *, int16_t, t_atom *) {
    tessel_refreshwindows();
    return nullptr;
}

} // namespace

const InterfaceSettings &interfaceSettings() { return settings; }
t_symbol *categoryBadge(t_symbol *category) {
    // Null means either that the category has no entry or that a null badge was stored for it.
    auto it = badges.find(category);
    return it == badges.end() ? nullptr : it->second;
}
const std::vector<t_symbol *> *categoryObjects(t_symbol *category) {
    auto it = categories.find(category);
    // Points into the map itself. Entries are never erased, so the pointer stays good, but the
    // list behind it can grow with later messages.
    return it == categories.end() ? nullptr : &it->second;
}
std::vector<t_symbol *> categoryNames() {
    std::vector<t_symbol *> names;
    // The map is keyed by symbol address, so the names come out in address order, not
    // alphabetically.
    for (const auto &[name, objects] : categories) names.push_back(name);
    return names;
}
const ClueShown &lastClue() { return clue; }
const std::vector<t_symbol *> &favouriteFonts() { return fonts; }
// Fonts collected before the sink is set stay in the list and are not replayed to it.
void setFavouriteFontSink(void (*sink)(t_symbol *)) { fontSink = sink; }

void *tessel_boxcolor(t_tessel *, t_atom_long index, t_atom_long r, t_atom_long g, t_atom_long b, t_atom_long save) {
    // Index 0 is refused here although tessel_getboxcolor answers it. Tested after narrowing,
    // 4294967297 would pass as 1.
    if (index < 1 || index >= BOXCOLOR_COUNT) return nullptr; // before it is narrowed to 32 bits
    runtime::boxcolorMessage(int32_t(index), int32_t(r), int32_t(g), int32_t(b), save != 0);
    return nullptr;
}

void *tessel_getboxcolor(t_tessel *, t_atom_long index, t_symbol *receiver) {
    if (index < 0 || index >= BOXCOLOR_COUNT) return nullptr;
    t_rgbcolor c{};
    box_getcolor(nullptr, int16_t(index), &c);
    t_atom rgb[3];
    // Brings 16-bit components down to the 0 to 255 range: 65535 gives 255 and 32768 gives 128.
    atom_setlong(rgb, c.red >> 8);
    atom_setlong(rgb + 1, c.green >> 8);
    atom_setlong(rgb + 2, c.blue >> 8);
    replyTo(receiver, gensym("list"), 3, rgb);
    return nullptr;
}

void *tessel_hidecursor(t_tessel *) {
    // A repeated message stops here, so the toolkit hears of changes only. The flag is changed
    // even when no toolkit runs.
    if (!settings.pointerShown) return nullptr;
    settings.pointerShown = false;
    if (toolkitRunning()) juce::Desktop::getInstance().getMainMouseSource().hideCursor();
    return nullptr;
}
void *tessel_showcursor(t_tessel *) {
    if (settings.pointerShown) return nullptr;
    settings.pointerShown = true;
    if (toolkitRunning()) juce::Desktop::getInstance().getMainMouseSource().revealCursor();
    return nullptr;
}
void *tessel_movecursor(t_tessel *, t_atom_long px, t_atom_long py) {
    // Coordinates are cut to 16 bits here, while tessel_pupdate keeps 32.
    runtime::movePointer(int16_t(px), int16_t(py));
    return nullptr;
}
void *tessel_pupdate(t_tessel *, t_atom_long px, t_atom_long py) {
    runtime::movePointer(int32_t(px), int32_t(py));
    return nullptr;
}

void *tessel_setdefaultpatcherwidth(t_tessel *, t_atom_long v) {
    // The test sees the value after it is cut to 16 bits: 101 to 32767 are taken, 100 is ignored,
    // and 40000 turns into -25536 and is ignored too. The old width then stays.
    if (int16_t(v) > 100) settings.defaultPatcherWidth = int16_t(v);
    return nullptr;
}
void *tessel_getdefaultpatcherwidth(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, settings.defaultPatcherWidth);
    return nullptr;
}
void *tessel_setdefaultpatcherheight(t_tessel *, t_atom_long v) {
    if (int16_t(v) > 100) settings.defaultPatcherHeight = int16_t(v);
    return nullptr;
}
void *tessel_getdefaultpatcherheight(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, settings.defaultPatcherHeight);
    return nullptr;
}

void *tessel_autoboxedit(t_tessel *x, t_atom_long on) {
    // Any nonzero value is stored as 1. The getter reads the same attribute, so no second copy can
    // drift from the preference.
    object_attr_setlong(x, gensym("autoboxedit_patching"), on ? 1 : 0);
    return nullptr;
}
void *tessel_getautoboxedit(t_tessel *x, t_symbol *receiver) {
    replyLong(receiver, object_attr_getlong(x, gensym("autoboxedit_patching")));
    return nullptr;
}
void *tessel_selecttextonclick_patching(t_tessel *x, t_atom_long on) {
    object_attr_setlong(x, gensym("selecttextonclick_patching"), on ? 1 : 0);
    return nullptr;
}
void *tessel_getselecttextonclick_patching(t_tessel *x, t_symbol *receiver) {
    replyLong(receiver, object_attr_getlong(x, gensym("selecttextonclick_patching")));
    return nullptr;
}

void *tessel_fixwidthratio(t_tessel *, double ratio) {
    settings.fixedWidthRatio = ratio;
    return nullptr;
}
void *tessel_getfixwidthratio(t_tessel *, t_symbol *receiver) {
    replyFloat(receiver, settings.fixedWidthRatio);
    return nullptr;
}
void *tessel_getimportfontscale(t_tessel *, t_symbol *receiver) {
    // A fixed answer; no setting stands behind it.
    replyFloat(receiver, 1.0);
    return nullptr;
}

void *tessel_setcolor(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Exactly a colour name and four components; any other count is dropped without a message.
    if (argc != 5 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    t_jcolor *colour = jcolor_lookup(atom_getsym(argv));
    if (!colour) return nullptr;
    // All four components are checked before the first is written, so a bad one leaves the colour
    // as it was.
    for (int i = 1; i < 5; ++i)
        if (atom_gettype(argv + i) != ATOMTYPE_LONG && atom_gettype(argv + i) != ATOMTYPE_FLOAT) {
            error("setcolor: the colour's components must be numbers");
            return nullptr;
        }
    // Writes into the record the lookup returned, changing oncolor alone. Whole numbers are
    // accepted and read as floats; no range is enforced here.
    colour->oncolor = {atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3),
                       atom_getfloat(argv + 4)};
    return nullptr;
}

void *tessel_favoritefont(t_tessel *, t_symbol *font) {
    if (!font || !font->s_name[0]) return nullptr;
    if (fontSink) fontSink(font);
    else fonts.push_back(font);
    return nullptr;
}

void *tessel_tesselinwmenu(t_tessel *, t_atom_long on) {
    // The flag is the reverse of the message: 0 sets it, anything else clears it.
    settings.consoleLeftOutOfWindowMenu = on == 0;
    return nullptr;
}

void *tessel_setmirrortoconsole(t_tessel *, t_atom_long on) {
    runtime::setMirrorToConsole(on != 0);
    return nullptr;
}
void *tessel_getmirrortoconsole(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, runtime::mirrorToConsole() ? 1 : 0);
    return nullptr;
}
void *tessel_setdlgtofilepath(t_tessel *, t_atom_long on) {
    files::setDialogToFilePath(on != 0);
    return nullptr;
}
void *tessel_getsetdlgtofilepath(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, files::dialogToFilePath() ? 1 : 0);
    return nullptr;
}
void *tessel_getenablepathcache(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, 1);
    return nullptr;
}
void *tessel_dumpxpcolls(t_tessel *, t_atom_long on) {
    settings.containerReadingVerbose = on != 0;
    // Containers post each directory entry as they read it.
    xpcoll_setdumpdirectories(on != 0 ? 1 : 0);
    return nullptr;
}

// Must run on the main thread, which is why tessel_refresh defers from others. The class method is
// called as a plain function with no object. Windows are listed first and refreshed afterwards, in
// reverse of the order they were listed.
void tessel_refreshwindows() {
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    if (!iterate) return;
    std::vector<t_object *> all;
    reinterpret_cast<void (*)(WindowCallback, void *)>(iterate)(collectWindow, &all);
    for (auto it = all.rbegin(); it != all.rend(); ++it) object_method(*it, gensym("refresh"));
}

void *tessel_refresh(t_tessel *x) {
    if (systhread_ismainthread()) tessel_refreshwindows();
    else defer_low(x, reinterpret_cast<method>(refreshLater), nullptr, 0, nullptr);
    return nullptr;
}

void *tessel_updateclippings(t_tessel *) {
    jmenu_command_invalidate(gensym("pastefrom"), nullptr, nullptr);
    return nullptr;
}

void *tessel_definejargon(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    t_symbol *word = atom_getsym(argv);
    // "clear" is reserved: tessel_jargon takes it as the order to empty the clue, so a definition
    // under it could never be shown.
    if (word == gensym("clear")) return nullptr;
    t_atom_long size = 0;
    char *text = nullptr;
    // With size 0 and a null pointer the call allocates the text itself, joining every atom after
    // the word. It is freed below whether or not the dictionary could be made.
    if (atom_gettext(argc - 1, argv + 1, &size, &text, 2) != KERNEL_ERR_NONE || !text) return nullptr;
    if (!jargonWords) jargonWords = dictionary_new();
    if (!jargonWords) error("could not initialize jargon dictionary");
    else dictionary_appendstring(jargonWords, word, text);
    sysmem_freeptr(text);
    return nullptr;
}

void *tessel_jargon(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1) return nullptr;
    t_symbol *word = atom_getsym(argv);
    if (word == gensym("clear")) {
        showClue("", "");
        return nullptr;
    }
    const char *text = nullptr;
    // An unknown word leaves the clue already showing in place.
    if (!jargonWords || dictionary_getstring(jargonWords, word, &text) != KERNEL_ERR_NONE || !text) return nullptr;
    showClue(word->s_name, text);
    return nullptr;
}

void *tessel_killjargon(t_tessel *) {
    if (jargonWords) object_free(jargonWords);
    // Lets the next tessel_definejargon start a fresh dictionary. A clue on show is not touched,
    // as showClue keeps copies.
    jargonWords = nullptr;
    return nullptr;
}

void *tessel_addobjecttocategory(t_tessel *, t_symbol *object, t_symbol *category) {
    // The first object creates the category's list; later ones follow in order of arrival,
    // duplicates included.
    if (object && category) categories[category].push_back(object);
    return nullptr;
}
void *tessel_setbadgeforcategory(t_tessel *, t_symbol *category, t_symbol *badge) {
    if (category) badges[category] = badge;
    return nullptr;
}

void *tessel_setpbs(t_tessel *x, t_symbol *mode) {
    // Any mode but "development", null included, becomes "production". Comparing pointers is
    // enough because gensym returns one symbol per name.
    x->pbs = mode == gensym("development") ? gensym("development") : gensym("production");
    return nullptr;
}
t_symbol *tessel_getpbs(t_tessel *x) { return x->pbs; }

void *tessel_sendattr(t_tessel *x, t_symbol *attr, t_symbol *receiver) {
    if (!attr || !receiver) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The values come back in memory allocated by the call, so they are freed below even when no
    // reply is sent. The attribute's name serves as the reply's message.
    if (object_attr_getvalueof(x, attr, &ac, &av) == KERNEL_ERR_NONE && ac > 0 && receiver->s_thing)
        replyTo(receiver, attr, int16_t(ac), av);
    if (av) sysmem_freeptr(av);
    return nullptr;
}

} // namespace tessel::app
