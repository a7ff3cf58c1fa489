// The message table of `tessel`: every selector it answers, with its
// argument types and its handler. Selectors whose handlers belong to parts
// of the runtime not built yet answer with nothing; the table keeps them so
// that sending one is never an error. Lookup is by selector; the order
// matters only for the "undocumented" mark, which the class carries as a
// sticky method attribute while the table is registered.
//
// The handlers live in one file per concern: app/state_messages.cpp
// (scheduler, timer, refresh and overdrive values, version and platform
// answers; values that are preferences are set through their preference
// attributes), app/named_patchers.cpp, app/app_commands.cpp (documentation
// pages, window commands, menu fillers, "updatecommand", snap to grid, the
// scheduler's stop and resume, the overdrive preference's setter),
// app/key_commands.cpp, app/settings_messages.cpp, app/listing_messages.cpp
// and app/relay_messages.cpp; the other application messages (relaunch, tour,
// help, reference, video engines, single search-path files, window items) are
// in app/app_messages.cpp, the clippings menus in
// app/app_commands_clippings.cpp. A reply goes to the object bound to the
// receiver symbol the message names, only when that is a live object with
// such a method.
#include <string_view>

#include "app/app_commands.h"
#include "app/app_messages.h"
#include "app/app_messages_support.h"
#include "app/extras_menus.h"
#include "app/key_commands.h"
#include "app/listing_messages.h"
#include "app/menus_update.h"
#include "app/midi_setup.h"
#include "app/named_patchers.h"
#include "app/preferences_window.h"
#include "app/quit.h"
#include "app/recent_items.h"
#include "app/relay_messages.h"
#include "app/run_options.h"
#include "app/settings_messages.h"
#include "app/state_messages.h"
#include "app/templates_internal.h"
#include "app/tessel_object.h"
#include "app/translations.h"
#include "files/device_file_internal.h"
#include "files/file_dialogs_internal.h"
#include "files/file_kinds.h"
#include "files/file_types_internal.h"
#include "files/locatefile_internal.h"
#include "files/path_slots_internal.h"
#include "kernel/scheduler.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path_cache.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/typed_call_family.h"

#include "runtime/font_table.h"

namespace tessel::app {

namespace {

// Understood, and without effect. Every handler type of the class model
// may call it: the arguments it passes are simply not read.
void *ignore(t_tessel *) { return nullptr; }

// The branch is picked while compiling, so the reply names the architecture this binary was built
// for, not that of the machine: an x64 build running under translation on an arm64 machine still
// answers x64. There is no run-time test to keep up to date, but a build for a further
// architecture needs its own branch here.
void *getArch(t_tessel *, t_symbol *receiver) {
#if defined(__aarch64__)
    // The architecture name is itself the message selector, with no atoms after it. The receiver
    // must therefore have a method called arm64 or x64; it does not get one fixed selector with
    // the name as an argument.
    replyTo(receiver, gensym("arm64"), 0, nullptr);
#else
    replyTo(receiver, gensym("x64"), 0, nullptr);
#endif
    return nullptr;
}

void *takeDump(t_tessel *) {
    kernel::clockListDump();
    return nullptr;
}

// The file layer's messages: file types, sniffers, kinds and the path cache.
void *fileformat(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // The selector symbol is dropped and only the arguments go down, with the count converted to
    // long. The file layer thus can't tell which message brought them, so each selector needs its
    // own function there; definesniffer and definekind work the same way.
    files::fileformatMessage(long(argc), argv);
    return nullptr;
}
void *definesniffer(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    files::definesnifferMessage(long(argc), argv);
    return nullptr;
}
void *definekind(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    files::defineKindMessage(long(argc), argv);
    return nullptr;
}
// File lookup and the class-name table.
void *objectFile(t_tessel *, t_symbol *classname, t_symbol *filename, t_symbol *alias) {
    // The row for this message is "ssS": class name and file name are required, the alias is
    // optional. Nothing is checked here, so whatever stands for an omitted alias goes straight to
    // nametab_add. The order of the three symbols has to match both the row and the call.
    nametab_add(classname, filename, alias);
    return nullptr;
}
void *useSlowButCompleteSearching(t_tessel *, t_atom_long on) {
    // The number is reduced to a yes or no: 0 turns the exhaustive lookup off, while 1, 2 or -1
    // turn it on alike. The object that received the message isn't passed along, so the setting is
    // not one that each object could hold for itself.
    files::setExhaustiveLookup(on != 0);
    return nullptr;
}
void *formats(t_tessel *) {
    files::postFormats();
    return nullptr;
}
void *dumpkinds(t_tessel *) {
    files::dumpKindsMessage();
    return nullptr;
}
void *dumppathcache(t_tessel *) {
    pathcache_fast_dump();
    return nullptr;
}

// The search-path slots and the help path.
void *setsearchpath(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Both search-path messages share this worker and differ only in the last argument, true here
    // and false in setsearchpathNonrecursive. As the selector isn't passed down, that flag is the
    // only thing that tells the worker which of the two was sent.
    files::setsearchpathMessage(argc, argv, true);
    return nullptr;
}
// Registered as "setsearchpath_nonrecursive". A change to how the arguments are read belongs in
// the shared worker, or the two messages drift apart.
void *setsearchpathNonrecursive(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    files::setsearchpathMessage(argc, argv, false);
    return nullptr;
}
// Turns a single optional symbol into the count-and-atoms form that the file layer's function
// takes. With a path "docs" it passes 1 and one atom; without one it passes 0 and null.
void *sethelppath(t_tessel *, t_symbol *path) {
    t_atom a;
    atom_setsym(&a, path);
    // A null symbol and the empty symbol both count as no path given. The null test has to come
    // first, since the second half reads through the pointer. Without the test for an empty name,
    // an empty path would go down as a real argument instead of as none.
    bool given = path && *path->s_name;
    // The count and the pointer must change together: both depend on the same flag, so the worker
    // never sees a count of 1 with a null pointer. The atom lives on this function's stack, so its
    // address is good only until the call returns.
    files::sethelppathMessage(given ? 1 : 0, given ? &a : nullptr);
    return nullptr;
}
// Unlike getArch, this handler makes no reply itself: it hands the receiver symbol down, and
// answering is left to the file layer.
void *sendapppath(t_tessel *, t_symbol *receiver) {
    files::sendapppathMessage(receiver);
    return nullptr;
}
// The row is "SL", yet only the symbol is declared here: the optional number is accepted from the
// sender and not read. Reading it means adding a t_atom_long parameter after the name; the row
// already describes it.
void *pathtest(t_tessel *, t_symbol *name) {
    files::pathtestMessage(name);
    return nullptr;
}

// Serves "setcontext", which is a separate message from "usecontext" (tessel_usecontext). The
// number is passed on unchanged, so any rule about which values count is kept by utils_setcontext
// and not here.
void *setContext(t_tessel *, t_atom_long n) {
    utils_setcontext(n);
    return nullptr;
}

// The font and class-category tables of older files and plug-ins.
void *fontmapMessage(t_tessel *, t_symbol *source, t_symbol *target) {
    // The four font-map handlers are two pairs: fontmapSet for the plain and generic map,
    // fontmapSave for the plain and generic save map. Within a pair only the last argument
    // differs, false for plain and true for generic, so a wrong flag would still compile and would
    // enter the names in the other table.
    runtime::fontmapSet(source, target, false);
    return nullptr;
}
void *genericfontmapMessage(t_tessel *, t_symbol *source, t_symbol *target) {
    runtime::fontmapSet(source, target, true);
    return nullptr;
}
void *savefontmapMessage(t_tessel *, t_symbol *source, t_symbol *target) {
    runtime::fontmapSave(source, target, false);
    return nullptr;
}
void *genericsavefontmapMessage(t_tessel *, t_symbol *source, t_symbol *target) {
    runtime::fontmapSave(source, target, true);
    return nullptr;
}
void *fontinfoMessage(t_tessel *, t_atom_long number, t_symbol *name) {
    // The number is narrowed to 32 bits before it is entered. Where t_atom_long has 64 bits, a
    // larger value keeps only its low half: 4294967298 would be entered as 2. Font numbers sent
    // with this message therefore have to fit in an int32_t.
    runtime::fontinfoEnter(int32_t(number), name);
    return nullptr;
}
// The row "ssS" lets a sender add a third symbol, which this handler leaves unnamed and doesn't
// pass on. Two-symbol and three-symbol forms of the message therefore have the same effect.
void *oblistMessage(t_tessel *, t_symbol *category, t_symbol *classname, t_symbol *) {
    runtime::oblistAdd(category, classname);
    return nullptr;
}
void *findertestMessage(t_tessel *) {
    runtime::findertest();
    return nullptr;
}

void *midilist(t_tessel *) {
    tessel::app::listMidiPorts();
    return nullptr;
}

// How a message is marked for the reference pages.
enum class Mark {
    // The mark also decides when a row is registered: Sticky, Documented and Explicit rows go in
    // during the first pass of tesselAddMessages, None rows in the second. Changing a mark to or
    // from None thus moves the row to the other pass.
    Sticky,     // carries the class's sticky "undocumented" 1
    // Such a row first picks up the sticky 1 like its neighbours, and markUndocumented then
    // overwrites it with 0. The method object must therefore exist before the mark is set.
    Documented, // "undocumented" set to 0 after registration
    // Ends with the same value as Sticky, but the 1 is written on the method object itself, so it
    // doesn't depend on the sticky attribute.
    Explicit,   // "undocumented" set to 1 explicitly
    None,       // registered after the sticky setting is cleared: no mark
};

// One message of the table, as plain data: addRow reads the first three fields to register the
// method, and tesselAddMessages reads the mark to choose the pass and the attribute. The strings
// are not copied into the row, so they have to outlive it, which string literals do.
struct Row {
    const char *selector;
    // One letter per argument: l long, f float, s symbol, L optional long,
    // S optional symbol, a atoms, d direct call, r atoms with a result.
    const char *types;
    // May be null for a selector that should be understood but has no handler: addRow then
    // registers ignore in its place, so a null method is never handed to the class.
    method handler;
    // A row that left this out would still compile and would count as Mark::Sticky, the enumerator
    // with the value 0.
    Mark mark;
};

// The cast drops the handler's signature, so the compiler can't check a row against its function:
// the types string has to be kept in step by hand. For instance "ls" in the "fontinfo" row stands
// for the t_atom_long and t_symbol * that follow the object in fontinfoMessage. As this function
// isn't constexpr, the table may be filled only during static initialisation, so tesselAddMessages
// must not be called from another file's static initialiser.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

// These stand in the last column of a row and have nothing to do with the letters of the types
// string. In the "settranslation" row, the quoted "S" means an optional symbol, while the bare S
// at the end means Mark::Sticky.
constexpr Mark S = Mark::Sticky, D = Mark::Documented, X = Mark::Explicit, N = Mark::None;

// The table by purpose. A null handler answers with nothing.
const Row kMessages[] = {
    // Scheduler, timing and display refresh.
    {"debug", "L", fn(tessel_debug), D},
    {"set", "f", fn(tessel_set), S},
    {"interval", "f", fn(tessel_interval), D},
    {"sendinterval", "s", fn(tessel_sendinterval), D},
    {"seteventinterval", "l", fn(tessel_seteventinterval), D},
    {"geteventinterval", "s", fn(tessel_geteventinterval), D},
    {"setslop", "f", fn(tessel_setslop), D},
    {"getslop", "s", fn(tessel_getslop), D},
    {"setpollthrottle", "l", fn(tessel_setpollthrottle), D},
    {"getpollthrottle", "s", fn(tessel_getpollthrottle), D},
    {"setqueuethrottle", "l", fn(tessel_setqueuethrottle), D},
    {"getqueuethrottle", "s", fn(tessel_getqueuethrottle), D},
    {"setsysqelemthrottle", "l", fn(tessel_setsysqelemthrottle), D},
    {"getsysqelemthrottle", "s", fn(tessel_getsysqelemthrottle), D},
    {"preempt", "l", fn(tessel_preempt), D},
    {"checkpreempt", "s", fn(tessel_checkpreempt), D},
    {"lockoverdrive", "d", fn(tessel_lockoverdrive), X},
    {"unlockoverdrive", "d", fn(tessel_unlockoverdrive), X},
    {"refreshrate", "f", fn(tessel_refreshrate), D},
    {"getrefreshrate", "s", fn(tessel_getrefreshrate), D},
    {"enablerefresh", "l", fn(tessel_enablerefresh), D},
    {"getenablerefresh", "s", fn(tessel_getenablerefresh), D},
    {"debugrepaints", "l", fn(tessel_debugrepaints), S},
    {"coalescerepaintrectangles", "l", fn(tessel_coalescerepaintrectangles), S},
    {"triggerrepaintsfrommainthread", "l", fn(tessel_triggerrepaintsfrommainthread), S},
    {"loadbangsuspend", "r", fn(tessel_loadbangsuspend), S},
    {"loadbangresume", "r", fn(tessel_loadbangresume), S},
    // Application state, version and platform.
    {"quit", "a", fn(tessel_quit), D},
    {"quitnow", "a", fn(tessel_quitnow), S},
    {"clean", "", fn(tessel_clean), D},
    {"getversion", "s", fn(tessel_getversion), D},
    {"checkpatcherversion", "d", fn(tessel_checkpatcherversion), S},
    {"system", "a", fn(tessel_system), D},
    {"getsystem", "s", fn(tessel_getsystem), D},
    {"getarch", "s", fn(getArch), D},
    {"runtime", "a", fn(tessel_runtime), D},
    {"getruntime", "s", fn(tessel_getruntime), D},
    {"safemode", "l", fn(tessel_safemode), S},
    {"debugipc", "l", fn(tessel_debugipc), S},
    {"usecontext", "l", fn(tessel_usecontext), S},
    // Run options.
    {"setoption", "a", fn(tessel_setoption), S},
    // Patchers opened under a name.
    {"openfile", "ssL", fn(tessel_openfile), D},
    {"openfilefront", "ssL", fn(tessel_openfilefront), S},
    {"notify", "d", fn(tessel_notify), S},
    {"tinge", "a", fn(tessel_tinge), S},
    {"showtinge", "a", fn(tessel_showtinge), S},
    {"closefile", "s", fn(tessel_closefile), D},
    {"exportimage", "a", fn(tessel_exportimage), S},
    // Device files.
    {"makeatsd", "a", fn(files::makeatsdMessage), X},
    {"openatsd", "a", fn(files::openatsdMessage), S},
    // Interface and editing settings.
    {"boxcolor", "lllll", fn(tessel_boxcolor), S},
    {"getboxcolor", "ls", fn(tessel_getboxcolor), S},
    {"hidecursor", "", fn(tessel_hidecursor), D},
    {"showcursor", "", fn(tessel_showcursor), D},
    {"movecursor", "LL", fn(tessel_movecursor), S},
    {"pupdate", "ll", fn(tessel_pupdate), D},
    {"setdefaultpatcherwidth", "l", fn(tessel_setdefaultpatcherwidth), D},
    {"getdefaultpatcherwidth", "s", fn(tessel_getdefaultpatcherwidth), D},
    {"setdefaultpatcherheight", "l", fn(tessel_setdefaultpatcherheight), D},
    {"getdefaultpatcherheight", "s", fn(tessel_getdefaultpatcherheight), D},
    {"autoboxedit", "l", fn(tessel_autoboxedit), S},
    {"autoboxedit_patching", "l", fn(tessel_autoboxedit), S},
    {"getautoboxedit", "s", fn(tessel_getautoboxedit), S},
    {"getautoboxedit_patching", "s", fn(tessel_getautoboxedit), S},
    {"selecttextonclick_patching", "l", fn(tessel_selecttextonclick_patching), S},
    {"getselecttextonclick_patching", "s", fn(tessel_getselecttextonclick_patching), S},
    {"fixwidthratio", "f", fn(tessel_fixwidthratio), D},
    {"getfixwidthratio", "s", fn(tessel_getfixwidthratio), D},
    {"getimportfontscale", "s", fn(tessel_getimportfontscale), S},
    {"setscrollmultiplier", "f", fn(tessel_setscrollmultiplier), S},
    {"setcolor", "a", fn(tessel_setcolor), N},
    {"favoritefont", "s", fn(tessel_favoritefont), S},
    {"tesselinwmenu", "l", fn(tessel_tesselinwmenu), D},
    {"cleartesselwindow", "", fn(tessel_cleartesselwindow), S},
    {"setmirrortoconsole", "l", fn(tessel_setmirrortoconsole), S},
    {"getmirrortoconsole", "s", fn(tessel_getmirrortoconsole), S},
    {"setdlgtofilepath", "l", fn(tessel_setdlgtofilepath), S},
    {"getsetdlgtofilepath", "s", fn(tessel_getsetdlgtofilepath), S},
    {"setdialogpath", "ss", fn(files::dialogMessageSetPath), S},
    {"useslowbutcompletesearching", "l", fn(useSlowButCompleteSearching), S},
    {"getenablepathcache", "s", fn(tessel_getenablepathcache), D},
    {"dumpxpcolls", "l", fn(tessel_dumpxpcolls), S},
    {"refresh", "", fn(tessel_refresh), D},
    {"updateclippings", "", fn(tessel_updateclippings), S},
    {"jargon", "a", fn(tessel_jargon), S},
    {"definejargon", "a", fn(tessel_definejargon), S},
    {"killjargon", "", fn(tessel_killjargon), S},
    {"addobjecttocategory", "ss", fn(tessel_addobjecttocategory), S},
    {"setbadgeforcategory", "ss", fn(tessel_setbadgeforcategory), S},
    {"setpbs", "s", fn(tessel_setpbs), S},
    {"getpbs", "d", fn(tessel_getpbs), S},
    {"sendattr", "ss", fn(tessel_sendattr), S},
    // Listings and diagnostics.
    {"paths", "", fn(tessel_paths), D},
    {"externs", "", fn(tessel_externs), D},
    {"formats", "", fn(formats), S},
    {"size", "", fn(tessel_size), D},
    {"counter", "", fn(tessel_counter), S},
    {"reset", "", fn(tessel_reset), S},
    {"goto", "lll", fn(tessel_goto), S},
    {"printsymvalue", "s", fn(tessel_printsymvalue), S},
    {"printproperty", "ss", fn(tessel_printproperty), X},
    {"test2floats", "ff", fn(tessel_test2floats), S},
    {"test3floats", "fff", fn(tessel_test3floats), S},
    {"test4floats", "ffff", fn(tessel_test4floats), S},
    {"test5floats", "a", fn(tessel_test5floats), S},
    {"testdialog", "ss", fn(tessel_testdialog), S},
    {"copysupportinfotoclipboard", "", fn(tessel_copysupportinfotoclipboard), N},
    {"reportnonfactoryexternals", "", fn(tessel_reportnonfactoryexternals), S},
    {"membench", "", fn(tessel_membench), S},
    {"sendrecentlist", "s", fn(tessel_sendrecentlist), S},
    {"sendrecentprojectlist", "s", fn(tessel_sendrecentprojectlist), S},
    // Messages to other objects and programs.
    {"sendtonamed", "a", fn(tessel_sendtonamed), N},
    {"midi", "a", fn(tessel_midi), D},
    {"dspstatus", "a", fn(tessel_dspstatus), N},
    {"handleremotesend", "a", fn(tessel_handleremotesend), X},
    {"starttesselserver", "a", fn(tessel_starttesselserver), X},
    {"stoptesselserver", "", fn(tessel_stoptesselserver), X},
    {"launchbrowser", "a", fn(tessel_launchbrowser), D},
    {"launch_browser", "a", fn(tessel_launchbrowser), S},
    {"htmlref", "a", fn(tessel_htmlref), D},
    {"html_ref", "a", fn(tessel_htmlref), S},
    {"objectfile", "ssS", fn(objectFile), D},
    {"fileformat", "a", fn(fileformat), D},
    {"tesselpat_to_tesselsnip", "a", fn(tessel_tesselpat_to_tesselsnip), N},
    {"getpattr_separator", "d", fn(tessel_getpattr_separator), S},
    // Understood and without effect: each returns 0 and changes nothing
    // that another part of the runtime reads.
    {"v2", "", fn(ignore), S},
    {"tessel", "a", fn(ignore), S},
    {"wft", "a", fn(ignore), S},
    {"dsp", "a", fn(ignore), S},
    {"int", "l", fn(ignore), S},
    {"stop", "L", fn(ignore), S},
    {"start", "", fn(ignore), S},
    {"write", "l", fn(ignore), S},
    {"granularity", "l", fn(ignore), S},
    {"hidemenubar", "", fn(ignore), D},
    {"showmenubar", "", fn(ignore), D},
    {"modifiers", "l", fn(ignore), S},
    {"enabledspstatus", "", fn(ignore), S},
    {"settesselwindowsize", "llll", fn(ignore), S},
    {"setfinderwindowsize", "llll", fn(ignore), S},
    {"setcollwindowsize", "llll", fn(ignore), S},
    {"setfloattesselwindow", "l", fn(ignore), S},
    {"getfloattesselwindow", "s", fn(ignore), S},
    {"setencrypt", "sS", fn(ignore), S},
    {"portenforce", "l", fn(ignore), S},
    {"buildcollective", "sS", fn(ignore), D},
    {"lowprioritycollectives", "l", fn(ignore), S},
    {"importfontscale", "f", fn(ignore), S},
    {"enablepathcache", "l", fn(ignore), D},
    {"updatepath", "s", fn(ignore), S},
    {"sortpatcherdictonsave", "l", fn(ignore), S},
    {"setdefaultscrollbarwidth", "l", fn(ignore), S},
    {"newfilebrowser", "a", fn(ignore), S},
    {"packagebrowser", "a", fn(ignore), S},
    {"db.enable", "l", fn(ignore), S},
    {"showdebugger", "a", fn(ignore), S},
    {"showmatrixprobe", "a", fn(ignore), S},
    {"showwiretaps", "a", fn(ignore), S},
    {"showwatchpoints", "a", fn(ignore), S},
    {"refgen", "a", fn(ignore), X},
    {"ref_generate", "a", fn(ignore), X},
    {"openrefbar", "s", fn(ignore), X},
    {"showstylemap", "l", fn(ignore), S},
    {"notypeinfo", "l", fn(ignore), D},
    {"mempagealign", "L", fn(ignore), S},
    {"editmenustatus", "", fn(ignore), S},
    {"shortcut", "a", fn(tessel_shortcut), S},
    {"timerstats", "", fn(ignore), S},
    {"listskinfiles", "d", fn(ignore), S},
    {"db.reset", "", fn(ignore), S},
    {"userdb.reset", "", fn(ignore), S},
    {"userdb.purge", "", fn(ignore), S},
    {"exportobjects", "S", fn(ignore), S},
    {"fontinfomake", "s", fn(ignore), S},
    {"fontinfomakecode", "s", fn(ignore), S},
    // Application commands of the command and menu model.
    {"newpatcher", "a", nullptr, S},
    {"newjpatcher", "a", nullptr, S},
    {"newproj", "a", nullptr, S},
    {"newtable", "a", fn(tessel_newtable), S},
    {"newtimeline", "a", nullptr, S},
    {"template", "a", nullptr, S},
    {"templatebyname", "a", nullptr, S},
    {"runtime_newtext", "a", fn(tessel_newtext), S},
    {"newtext", "a", fn(tessel_newtext), S},
    {"about", "a", fn(tessel_about), S},
    {"newfromclipboard", "a", fn(tessel_newfromclipboard), S},
    {"open", "a", fn(tessel_open), S},
    {"openastext", "a", fn(tessel_openastext), S},
    {"jopen", "a", fn(tessel_open), S},
    {"openrecent", "a", fn(tessel_openrecent), S},
    {"recentbyname", "a", fn(tessel_openrecent), S},
    {"openrecentproject", "a", fn(tessel_openrecent), S},
    {"recentprojectbyname", "a", fn(tessel_openrecent), S},
    {"midisetup", "a", fn(tessel_midisetup), S},
    {"install", "a", nullptr, S},
    {"stopscheduler", "a", fn(tessel_stopscheduler), S},
    {"resume", "a", fn(tessel_resume), S},
    {"editor", "a", fn(tessel_editor), S},
    {"traceenable", "a", nullptr, S},
    {"tracedisable", "a", nullptr, S},
    {"tracestep", "a", nullptr, S},
    {"tracecontinue", "a", nullptr, S},
    {"traceabort", "a", nullptr, S},
    {"tracepause", "a", nullptr, S},
    {"extrabyname", "a", fn(tessel_extrabyname), S},
    {"examplebyname", "a", fn(tessel_examplebyname), S},
    {"hidesubs", "a", fn(tessel_hidesubs), S},
    {"tesselwindow", "a", fn(tessel_tesselwindow), S},
    {"magnifier", "a", fn(tessel_magnifier), S},
    {"showcolors", "a", fn(tessel_showcolors), S},
    {"watchpoints", "a", fn(tessel_watchpoints), S},
    {"removeallwiretaps", "a", fn(tessel_removeallwiretaps), S},
    {"objectexplorer", "a", fn(tessel_objectexplorer), S},
    {"closeall", "a", fn(tessel_closeall), S},
    {"cascade", "a", nullptr, S},
    {"tilehorizontally", "a", nullptr, S},
    {"tilevertically", "a", nullptr, S},
    {"minimizeall", "a", fn(tessel_minimizeall), S},
    {"restoreall", "a", fn(tessel_restoreall), S},
    {"bringalltofront", "a", fn(tessel_bringalltofront), S},
    {"preferences", "a", fn(tessel_preferences), S},
    {"debugpanel", "a", nullptr, S},
    {"filepreferences", "a", nullptr, S},
    {"defaults", "a", fn(tessel_defaults), S},
    {"showclue", "a", fn(tessel_tesselwindow), S},
    {"showdoc", "a", fn(tessel_showdoc), S},
    {"opendoc", "a", fn(tessel_showdoc), S},
    {"openweb", "a", fn(tessel_openweb), S},
    {"showunibrowser", "a", fn(tessel_openunibrowser), S},
    {"openunibrowser", "a", fn(tessel_openunibrowser), S},
    {"docintro", "a", fn(tessel_docbrowser), S},
    {"docnew", "a", fn(tessel_docbrowser), S},
    {"doctesting", "a", fn(tessel_docpage), S},
    {"docloom", "a", fn(tessel_docbrowser), S},
    {"shortcuts", "a", fn(tessel_docbrowser), S},
    {"keycommands", "a", fn(tessel_docbrowser), S},
    {"tesselindex", "a", fn(tessel_docbrowser), S},
    {"vqxindex", "a", fn(tessel_docbrowser), S},
    {"wftindex", "a", fn(tessel_docbrowser), S},
    {"supportpage", "a", fn(tessel_docpage), S},
    {"communitypage", "a", fn(tessel_docpage), S},
    {"showwelcomescreen", "a", nullptr, S},
    {"checkforupdates", "a", nullptr, S},
    {"definecommand", "a", fn(tessel_definecommand), S},
    {"definecommandinstructions", "a", fn(tessel_definecommandinstructions), S},
    {"extra", "r", fn(tessel_extra), S},
    {"example", "r", fn(tessel_example), S},
    {"window", "r", fn(tessel_window), S},
    {"subwindow", "r", fn(tessel_window), S},
    {"lookupcommand", "r", fn(tessel_lookupcommand), S},
    {"lookupcommandinstructions", "r", fn(tessel_lookupcommandinstructions), S},
    {"traceautostep", "l", nullptr, S},
    {"snaptogrid", "l", fn(tessel_snaptogrid), S},
    {"optionsdirty", "", nullptr, S},
    {"listrecent", "d", fn(tessel_listrecent), S},
    {"listrecentprojects", "d", fn(tessel_listrecent), S},
    {"listtemplates", "d", fn(tessel_listtemplates), S},
    {"listcolors", "d", fn(tessel_listcolors), S},
    {"listfonts", "d", fn(tessel_listfonts), S},
    {"listeditors", "d", fn(tessel_listeditors), S},
    {"listwindows", "d", fn(tessel_listwindows), S},
    {"listextras", "d", fn(tessel_listextras), S},
    {"listexamples", "d", fn(tessel_listexamples), S},
    {"listclippings_box", "d", fn(tessel_listclippings_box), S},
    {"listclippings_dsp.kyt", "d", fn(tessel_listclippings_dsp), S},
    {"listclippings_wft.kyt", "d", fn(tessel_listclippings_wft), S},
    {"dbupdated", "d", fn(tessel_dbupdated), S},
    {"updatecommand", "d", fn(tessel_updatecommand), S},
    {"updatemenu", "d", fn(tessel_updatemenu), S},
    {"refreshmenu", "d", fn(tessel_refreshmenu), S},
    // Start-up, help and the object-database front end.
    {"relaunchtessel", "", fn(tessel_relaunch), S},
    {"openhelp", "s", fn(tessel_openhelp), S},
    {"reference", "a", fn(tessel_reference), S},
    {"startuptour", "a", fn(tessel_startuptour), S},
    {"forcestartuptour", "a", fn(tessel_startuptour), S},
    {"installvideoengine", "a", fn(tessel_installvideoengine), N},
    {"recentfile", "ssL", fn(tessel_recentfile), S},
    {"recentproject", "ssL", fn(tessel_recentfile), S},
    {"testing_dialogsuppress", "L", fn(files::dialogMessageSuppress), N},
    {"addfiletosearchpath", "s", fn(tessel_addfiletosearchpath), N},
    {"removefilefromsearchpath", "s", fn(tessel_removefilefromsearchpath), N},
    {"testschedulepurge", "", fn(tessel_testschedulepurge), N},
    {"db.filter", "a", nullptr, S},
    {"db.flushorphans", "a", nullptr, S},
    {"db.object_addinternal", "a", nullptr, S},
    {"db.addvirtual", "a", nullptr, S},
    {"db.object_typed", "a", nullptr, S},
    {"db.addobjectmetadata", "a", nullptr, S},
    {"db.addmetadata", "a", nullptr, S},
    {"db.updatemetadata", "a", nullptr, S},
    {"db.exportmetadata", "a", nullptr, S},
    {"db.importmetadata", "a", nullptr, S},
    {"db.log", "a", nullptr, S},
    {"db.dump", "a", nullptr, S},
    {"db.search", "a", nullptr, S},
    // Translations.
    {"settranslation", "S", fn(app::translationSetMessage), S},
    // Search paths.
    {"setsearchpath", "a", fn(setsearchpath), S},
    {"setsearchpath_nonrecursive", "a", fn(setsearchpathNonrecursive), S},
    {"sethelppath", "S", fn(sethelppath), S},
    {"setactionpath", "S", nullptr, S},
    {"pathtest", "SL", fn(pathtest), S},
    {"sendapppath", "s", fn(sendapppath), D},
    {"dumppathcache", "", fn(dumppathcache), D},
    // File types and kinds.
    {"definesniffer", "a", fn(definesniffer), S},
    {"definekind", "a", fn(definekind), S},
    {"dumpkinds", "", fn(dumpkinds), S},
    // Services of other subsystems.
    {"takedump", "", fn(takeDump), S},
    {"setcontext", "l", fn(setContext), S},
    {"midilist", "", fn(midilist), S},
    {"fontmap", "ss", fn(fontmapMessage), S},
    {"genericfontmap", "ss", fn(genericfontmapMessage), S},
    {"savefontmap", "ss", fn(savefontmapMessage), S},
    {"genericsavefontmap", "ss", fn(genericsavefontmapMessage), S},
    {"fontinfo", "ls", fn(fontinfoMessage), S},
    {"oblist", "ssS", fn(oblistMessage), S},
    {"findertest", "", fn(findertestMessage), S},
    {"newobj_border", "a", nullptr, X},
    {"within_freeobject", "d", nullptr, S},
    {"showtour", "s", nullptr, S},
    {"openlesson", "a", nullptr, S},
};

// Translates one letter of a row's types string. Case matters: 'l' and 's' are required arguments,
// 'L' and 'S' the optional forms of the same kinds, so "ssL" asks for two symbols and allows a
// number after them.
int32_t typeCode(char letter) {
    switch (letter) {
    case 'l': return ATOMTYPE_LONG;
    case 'f': return ATOMTYPE_FLOAT;
    case 's': return ATOMTYPE_SYM;
    case 'L': return ATOMTYPE_DEFLONG;
    case 'S': return ATOMTYPE_DEFSYM;
    // One letter here covers three handler parameters: the selector symbol, the argument count and
    // the atoms. In the table 'a', like 'd' and 'r', stands alone in its row and isn't mixed with
    // single-argument letters.
    case 'a': return ATOMTYPE_GIMME;
    // A 'd' row says nothing about the number or kind of arguments, so the caller has to know the
    // handler's C++ parameters: tessel_listtemplates takes a menu and a command pointer,
    // tessel_checkpatcherversion a number. Changing such a handler's parameters means changing its
    // callers too, as nothing in the table would show the mismatch.
    case 'd': return ATOMTYPE_CANT;
    // As for 'a', but the handler has one more parameter, the atom for its result, and returns an
    // error code, as tessel_loadbangsuspend does.
    case 'r': return ATOMTYPE_GIMMEBACK;
    // An unknown letter is not reported, it only yields ATOMTYPE_NOTHING. A new letter therefore
    // needs a case here as well as an entry in the key beside Row's types field.
    default: return ATOMTYPE_NOTHING;
    }
}

// Registers one row with the class. For "openfile", the string "ssL" fills the array with symbol,
// symbol, optional long, 0, 0; for "clean", the empty string leaves all five entries 0. Any sticky
// attribute set on the class at this moment applies to the new method, so the caller controls the
// mark by when it calls this.
void addRow(t_class *c, const Row &row) {
    int32_t t[5] = {0, 0, 0, 0, 0};
    std::string_view types = row.types;
    // The bound of 5 keeps the loop inside the array. Letters after the fifth would be dropped
    // without a report, so a message with more arguments has to use "a" and read the atoms itself.
    // "boxcolor", with "lllll", uses all five places.
    for (size_t i = 0; i < types.size() && i < 5; ++i) t[i] = typeCode(types[i]);
    method m = row.handler ? row.handler : fn(ignore);
    // The closing 0 ends the type list even when all five entries are in use, as for "boxcolor";
    // for shorter rows the unused entries are 0 already.
    class_addmethod(c, m, row.selector, t[0], t[1], t[2], t[3], t[4], 0);
}

// Until the class is registered its method objects live in the class extra
// "methods".
void markUndocumented(t_class *c, const char *selector, t_atom_long value) {
    // The lookup can come back null, and a selector may be absent from the table; in both cases
    // nothing is changed and nothing is reported. A mark set too early, before addRow has added
    // the method, would thus be lost silently and the row would keep its sticky 1.
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    // The tests run from left to right: the table must exist before it is searched, and the method
    // object counts only when the lookup succeeded and gave a non-null pointer.
    if (methods && hashtab_lookup(methods, gensym(selector), &mo) == KERNEL_ERR_NONE && mo)
        object_attr_setlong(mo, gensym("undocumented"), value);
}

} // namespace

// Registers the whole table on the class in two passes around the sticky "undocumented" attribute.
// Traced by row: "set" keeps the sticky 1; "interval" gets 1 and is then set to 0; "makeatsd" gets
// 1 and is set to 1 again on its own method object; "setcolor" waits for the second pass and gets
// no mark. Call it before the class is registered, while markUndocumented can still find the
// method objects. A new message needs only a handler and a row in kMessages.
void tesselAddMessages(t_class *c) {
    appCommandsInit();
    t_symbol *category = gensym("sticky_method");
    t_symbol *undocumented = gensym("undocumented");
    t_atom one;
    atom_setlong(&one, 1);
    // From here until class_sticky_clear, methods added to the class carry "undocumented" 1. This
    // has to come before the first loop, or the Sticky rows, which get no further step, would end
    // up without the mark.
    class_sticky(c, category, undocumented, attribute_new_atoms("undocumented", gensym("long"), 0, 1, &one));
    for (const Row &row : kMessages) {
        // Added now, these rows would pick up the sticky 1, and markUndocumented could only change
        // its value, not take the attribute away. They wait until the sticky setting is gone.
        if (row.mark == Mark::None) continue;
        addRow(c, row);
        // This must follow addRow for the same row, since it looks up the method object which that
        // call creates.
        if (row.mark == Mark::Documented) markUndocumented(c, row.selector, 0);
        if (row.mark == Mark::Explicit) markUndocumented(c, row.selector, 1);
    }
    // Uses the same category and attribute symbols as the class_sticky call, so that exactly that
    // setting is taken off. It belongs between the two loops: earlier, and later Sticky rows would
    // lose their mark; after the second loop, and the None rows would gain one.
    class_sticky_clear(c, category, undocumented);
    // The second pass takes just the rows the first one skipped, so each row is registered once.
    // Their place in the table, as with "setcolor" in the middle of the interface settings, has no
    // bearing on when they are added.
    for (const Row &row : kMessages)
        if (row.mark == Mark::None) addRow(c, row);
}

} // namespace tessel::app
