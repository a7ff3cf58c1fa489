// The application's own preferences: 45 attributes of the class of `tessel`,
// each with the place its value lives (an on/off byte here, a setting of the
// kernel, an attribute of `tessel`, or the attribute itself) and what
// setting it does. Where the part of the runtime that owns a value is not
// built yet, the value is kept here until it is.
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "app/app_commands.h"
#include "app/application_object.h"
#include "app/drawing_services.h"
#include "app/preferences_folder.h"
#include "kernel/main_thread_pump.h"
#include "app/preferences_internal.h"
#include "app/preferences_window.h"
#include "app/tessel_object.h"
#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "kernel/systimer_state.h"
#include "tessel/app/templates.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

// The on/off bytes, at their initial values.
struct OptionBytes {
    // Rows built with onoff() hand the addresses of these bytes to the class, so the struct must
    // live as long as the program, and a byte can change without any function here running. The
    // values given are what a preference reads as until something writes it.
    uint8_t overdrive = 0, autofixwidth = 1, segpatchcords = 0, assistance = 1, autoconnectusesmouseposition = 0,
            patchingmechanics = 1, tesselatstartup = 1, filebrowseratstartup = 0, helpinlockedpatchers = 0,
            autoboxedit_patching = 0, selecttextonclick_patching = 0, probeenable = 0, disableschedstop = 0,
            startuptour = 1, quitonlastwindowclosed = 1, autocompletionspace = 1, imprint_setdefaults = 0,
            checkforupdates = 1, restorewindows = 1, showpatcherstyle = 0, prioritizepatchlines = 0,
            savesingletons = 1;
} options;

// Values kept here for parts of the runtime not built yet (the drawing
// layer takes the native text switch but does not answer it: the last
// value set is kept here too, starting at the drawing layer's own, off).
uint8_t nativeTextRendering = 0;
float maxSubpixelFontSize = 0;
uint8_t disableWindowAnimation = 2; // above 1: not decided yet
// Milliseconds between redraw passes: 33.333333 gives 1000 / 33.333333, about 30 passes a second.
// setRefreshRate writes it and applyRefreshRate hands it to the pump.
double refreshRate = 33.333333;
// Both start empty, and getFolder then answers the empty symbol. setFolder keeps at most 2047
// bytes of a path.
std::string projectsFolder, deviceProjectsFolder;
// Null until preferences_definelist makes it "Ask"; answerSym covers a read before that.
t_symbol *crashRecovery = nullptr;
// Kept in step with crashRecovery by setCrashRecovery, so that crashRecoveryNever is a plain read
// of a bool. False agrees with the initial "Ask".
bool crashRecoveryIsNever = false;

using Getter = t_max_err (*)(t_tessel *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(t_tessel *, t_object *, t_atom_long, t_atom *);

// Shared end of the single-value getters: makes room for one atom in the caller's array, copies
// the value in and sets the count to 1. Null out-pointers are refused first, because both are
// written through below.
t_max_err answer(t_atom_long *ac, t_atom **av, const t_atom &a) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    char alloc = 0;
    // The flag says whether an array was allocated. It is dropped here, so the caller has to tell
    // from its own ac and av whether it now has an array to free.
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    (*av)[0] = a;
    *ac = 1;
    return KERNEL_ERR_NONE;
}
t_max_err answerLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return answer(ac, av, a);
}
t_max_err answerFloat(t_atom_long *ac, t_atom **av, double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return answer(ac, av, a);
}
t_max_err answerSym(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom a;
    // A null symbol is answered as the empty symbol, so whoever reads the atom can use its s_name
    // without a test.
    atom_setsym(&a, s ? s : gensym(""));
    return answer(ac, av, a);
}
// These three readers give 0, 0.0 or the empty symbol when a setter is called without arguments,
// so each setter decides what that means: the throttles ignore the 0, setEventInterval turns it
// into 1, and setSlop passes it on.
t_atom_long longArg(t_atom_long argc, t_atom *argv) { return argc > 0 ? atom_getlong(argv) : 0; }
double floatArg(t_atom_long argc, t_atom *argv) { return argc > 0 ? atom_getfloat(argv) : 0.0; }
t_symbol *symArg(t_atom_long argc, t_atom *argv) { return argc > 0 ? atom_getsym(argv) : gensym(""); }

// ---- notifiers of on/off preferences ----

void overdriveChanged(t_object *attr, t_atom_long value) { tessel_setoverdrive(attr, value); }
void checkForUpdatesChanged(t_object *, t_atom_long) {}

// ---- values of their own ----

t_max_err getNativeText(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, nativeTextRendering);
}
t_max_err setNativeText(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    nativeTextRendering = uint8_t(longArg(argc, argv));
    // The service is an optional function pointer, so it is tested before the call. The value is
    // stored first and can be read back even when there is no drawing service to take it.
    if (auto set = drawingServices().setNativeTextRendering) set(nativeTextRendering);
    return KERNEL_ERR_NONE;
}
t_max_err getSubpixelSize(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerFloat(ac, av, maxSubpixelFontSize);
}
t_max_err setSubpixelSize(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    // Narrowed to float, as the row declares the attribute float32; the getter widens the narrowed
    // value again, so 12.1 reads back as the nearest float and not as the exact double that was
    // set.
    maxSubpixelFontSize = float(floatArg(argc, argv));
    return KERNEL_ERR_NONE;
}

// This system has no window-animation setting to switch, and every version
// of it counts as a current one: undecided reads as off.
t_max_err getWindowAnimation(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    // The read itself settles the undecided state: the first get turns 2 into 0 for good, since
    // the setter below stores nothing but 0 or 1.
    if (disableWindowAnimation > 1) disableWindowAnimation = 0;
    return answerLong(ac, av, disableWindowAnimation);
}
t_max_err setWindowAnimation(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    // Any nonzero argument becomes 1, so setting 2 switches the preference on and cannot bring
    // back the undecided state.
    disableWindowAnimation = longArg(argc, argv) ? 1 : 0;
    return KERNEL_ERR_NONE;
}

t_max_err getRefreshRate(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerFloat(ac, av, refreshRate);
}
t_max_err setRefreshRate(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    refreshRate = floatArg(argc, argv);
    // Must come after the store, because applyRefreshRate reads refreshRate and takes no argument.
    // A rate of 0 is still kept and read back as 0, though the pump goes on with its former
    // spacing.
    applyRefreshRate();
    return KERNEL_ERR_NONE;
}

t_max_err getInterval(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    // The period is asked of the kernel at every read; no copy is kept here that could fall behind
    // it.
    return answerFloat(ac, av, kernel::systimerPeriod());
}
t_max_err setInterval(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    kernel::systimerIntervalPreference(floatArg(argc, argv)); // below 1 becomes 1
    return KERNEL_ERR_NONE;
}

t_max_err getEventInterval(t_tessel *x, t_object *, t_atom_long *ac, t_atom **av) {
    // Reads the field directly, whereas the setter has to go through the attribute.
    return answerLong(ac, av, x->eventinterval);
}
t_max_err setEventInterval(t_tessel *x, t_object *, t_atom_long argc, t_atom *argv) {
    // Values of 0 or less, and a missing argument, end up as 1 ms: -5 becomes 1, 20 stays 20.
    t_atom_long v = longArg(argc, argv);
    // Through the attribute, so the application object follows the change.
    object_attr_setlong(x, gensym("eventinterval"), v <= 0 ? 1 : v);
    return KERNEL_ERR_NONE;
}

t_max_err getSlop(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) { return answerFloat(ac, av, kernel::slop()); }
t_max_err setSlop(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    double v = floatArg(argc, argv);
    // Exactly -1 means "leave the slop alone" and is not passed on. A missing argument reads as 0
    // and is passed on.
    if (v != -1.0) kernel::setSlop(v);
    return KERNEL_ERR_NONE;
}

t_max_err getPollThrottle(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    // Passing -1 asks for the current throttle without changing it. The setter therefore must
    // never let -1 through as a value, which isThrottle sees to.
    return answerLong(ac, av, sched_setpollthrottle(-1, nullptr));
}
// A throttle is the count its queue serves per pass: one of 0 or less (in
// the low 32 bits it keeps) would never serve it again, in this run and, as
// the value is saved, in every later one. Such a value (-1 among them)
// leaves the throttle as it is, as the messages of the same name do.
bool isThrottle(t_atom_long v) { return v > 0 && int32_t(v) > 0; }

t_max_err setPollThrottle(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    t_atom_long v = longArg(argc, argv);
    // The test looks at the value both whole and cut to 32 bits, since the cut value is what gets
    // passed. 4294967296 is positive, but its low 32 bits are 0, so it is ignored; 2147483648
    // turns negative when cut and is ignored too. An ignored value still returns no error.
    if (isThrottle(v)) sched_setpollthrottle(int32_t(v), nullptr);
    return KERNEL_ERR_NONE;
}
t_max_err getQueueThrottle(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, sched_setqueuethrottle(-1, nullptr));
}
t_max_err setQueueThrottle(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    t_atom_long v = longArg(argc, argv);
    if (isThrottle(v)) sched_setqueuethrottle(int32_t(v), nullptr);
    return KERNEL_ERR_NONE;
}
t_max_err getRedrawThrottle(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    // Unlike the other two throttles, this one has a separate function for reading, so no -1 is
    // needed as a question.
    return answerLong(ac, av, kernel::redrawThrottle());
}
t_max_err setRedrawThrottle(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    t_atom_long v = longArg(argc, argv);
    if (isThrottle(v)) kernel::setRedrawThrottle(int32_t(v));
    return KERNEL_ERR_NONE;
}

// Preferences that stand for an attribute of `tessel`.
template <const char *Attr> t_max_err getTesselAttr(t_tessel *x, t_object *, t_atom_long *ac, t_atom **av) {
    // The error code of the attribute of `tessel` is returned unchanged, and so is its array,
    // under the same ownership terms as a direct call.
    return object_attr_getvalueof(x, gensym(Attr), ac, av);
}
template <const char *Attr> t_max_err setTesselAttr(t_tessel *x, t_object *, t_atom_long argc, t_atom *argv) {
    return object_attr_setvalueof(x, gensym(Attr), argc, argv);
}
// Named arrays, because a string literal cannot be a template argument. The text is the
// attribute's name on `tessel`; the preference's own name in the table has "set" in front, as in
// setmixerlatency for mixerlatency.
constexpr char kMixerGbitMode[] = "mixergbitmode";
constexpr char kMixerLatency[] = "mixerlatency";
constexpr char kMixerRampTime[] = "mixerramptime";
constexpr char kMixerParallel[] = "mixerparallel";
constexpr char kScrollbarMode[] = "scrollbarmode";

// One getter and one setter for both default folders, told apart by name.
std::string &folderFor(t_object *attr) {
    // The attribute object is asked for its name, as that is the one thing that differs between
    // the two rows sharing these functions.
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    // Symbols are unique per text, so comparing pointers is enough. Every name other than
    // defaultprojectsfolder lands on the device folder, so a third folder row would need its own
    // case here. The result is a reference because setFolder assigns through it.
    return name == gensym("defaultprojectsfolder") ? projectsFolder : deviceProjectsFolder;
}
t_max_err getFolder(t_tessel *, t_object *attr, t_atom_long *ac, t_atom **av) {
    return answerSym(ac, av, gensym(folderFor(attr).c_str()));
}
t_max_err setFolder(t_tessel *, t_object *attr, t_atom_long argc, t_atom *argv) {
    // A path of 3000 bytes keeps its first 2047; a longer one is cut without an error.
    folderFor(attr) = std::string(symArg(argc, argv)->s_name).substr(0, 2047);
    return KERNEL_ERR_NONE;
}

// The web view keeps the proxy in its own file, "proxyurl.pref" of the
// runtime's preferences folder; its whole text is the proxy.
t_max_err getProxy(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    std::string text;
    // Without a folder path the file is not looked for, and the proxy reads as empty.
    std::string folder = preferencesFolderPath(nullptr, false);
    if (!folder.empty()) {
        std::ifstream in(folder + "/proxyurl.pref", std::ios::binary);
        char buf[2048];
        in.read(buf, 2047);
        // A file shorter than 2047 bytes puts the stream in a failed state, yet gcount still tells
        // how many bytes arrived; a file that cannot be opened gives 0. The buffer has no
        // terminating zero, so the count must be used. Nothing is trimmed: a line break in the
        // file would be part of the proxy.
        text.assign(buf, size_t(in.gcount()));
    }
    return answerSym(ac, av, gensym(text.c_str()));
}
t_max_err setProxy(t_tessel *x, t_object *, t_atom_long argc, t_atom *argv) {
    // Handed to the attribute of `tessel` and not stored here; the getter takes its answer from
    // the file.
    object_attr_setsym(x, gensym("tesselurlproxy"), symArg(argc, argv));
    return KERNEL_ERR_NONE;
}

t_max_err getCrashRecovery(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerSym(ac, av, crashRecovery);
}
t_max_err setCrashRecovery(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    crashRecovery = symArg(argc, argv);
    // Compared as a symbol, so the case counts: "Never" sets the flag, "never" does not. Both
    // variables have to change together.
    crashRecoveryIsNever = crashRecovery == gensym("Never");
    return KERNEL_ERR_NONE;
}

// The default template of the "box" namespace is the templates' record;
// "<none>" records (and reads back as) the empty symbol.
t_max_err getDefaultTemplate(t_tessel *, t_object *, t_atom_long *ac, t_atom **av) {
    return answerSym(ac, av, templates_getdefault(gensym("box")));
}
t_max_err setDefaultTemplate(t_tessel *, t_object *, t_atom_long argc, t_atom *argv) {
    // The template's name goes first and the namespace second.
    templates_setdefault(symArg(argc, argv), gensym("box"));
    return KERNEL_ERR_NONE;
}
// Its choices are the templates found at this moment.
t_max_err getTemplateChoices(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    long count = 0;
    t_symbol **names = nullptr;
    templates_listnames(&count, &names);
    if (!names) {
        count = 1;
        names = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
        if (names) names[0] = symbol_tr(gensym("<none>"));
    }
    if (!names) return KERNEL_ERR_OUT_OF_MEM;
    // A caller without an array gets one of exactly count atoms, which is then the caller's to
    // free. A caller with an array gives its capacity in *ac.
    if (*ac <= 0 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * size_t(count)));
        if (!*av) {
            *ac = 0;
            // The list of names belongs to this function, so it is freed on this way out as well.
            sysmem_freeptr(names);
            return KERNEL_ERR_OUT_OF_MEM;
        }
        *ac = count;
    }
    // With 5 names, room for 8 is answered with *ac = 5, and room for 3 gets the first 3 names and
    // no error. For an array allocated above the two are already equal.
    if (*ac > count) *ac = count;
    for (t_atom_long i = 0; i < *ac; ++i) atom_setsym(*av + i, names[i]);
    // Frees the array of pointers alone; the symbols the atoms now hold belong to the symbol
    // table.
    sysmem_freeptr(names);
    return KERNEL_ERR_NONE;
}

// One line of the table in preferences_definelist. A row takes one of two shapes, told apart by
// option: with a byte, the notifier applies and get, set, style and attrflags are not used;
// without one, those are used and the notifier is not.
struct Row {
    const char *name;
    const char *type; // "onoff" rows are on/off bytes
    const char *label;
    const char *category;
    const char *style;
    uint8_t *option;
    PreferenceNotifier notifier;
    Getter get;
    Setter set;
    int32_t attrflags;
    bool shown;
    bool basic;
    // Choices separated by spaces, with quotes around a choice that contains one. Null when there
    // are none, or when they are computed, as for default_template.
    const char *enumvals;
};

// Getter(get) and Setter(set) are casts, so the compiler accepts a function of another signature
// here without complaint. Functions given to a row must match the Getter and Setter types exactly.
template <class G, class S> Row valued(const char *name, const char *type, const char *label, const char *category,
                                       const char *style, G get, S set, const char *enumvals = nullptr,
                                       bool basic = false, bool shown = true, int32_t attrflags = 0) {
    return {name, type, label, category, style, nullptr, nullptr, Getter(get), Setter(set), attrflags, shown, basic,
            enumvals};
}
// No getter, setter or byte: the value rests with the attribute that classPreferenceDefine makes.
Row plain(const char *name, const char *type, const char *label, const char *category, const char *style,
          const char *enumvals = nullptr) {
    return {name, type, label, category, style, nullptr, nullptr, nullptr, nullptr, 0, true, false, enumvals};
}
// Taking the byte by reference makes option non-null, which is what sends the row down the byte
// branch of defineRow.
Row onoff(const char *name, const char *label, const char *category, uint8_t &byte, bool shown,
          PreferenceNotifier notifier = nullptr) {
    return {name, "onoff", label, category, "onoff", &byte, notifier, nullptr, nullptr, 0, shown, false, nullptr};
}

void defineRow(t_class *c, const Row &r) {
    int32_t flags = r.shown ? 0 : PREFERENCE_INVISIBLE;
    if (r.option) {
        classOptionDefine(c, r.name, r.label, r.category, r.option, r.notifier, flags);
    } else {
        // For a plain row both functions are null and are passed on as null.
        classPreferenceDefine(c, r.name, r.type, r.label, r.style, r.category, r.attrflags,
                              reinterpret_cast<method>(r.get), reinterpret_cast<method>(r.set), flags);
    }
    // The style is tested for null first, because building a string_view from a null pointer is
    // undefined.
    if (r.enumvals && r.style && std::string_view(r.style) == "enumindex") {
        // Chosen by position: the choices are only shown, so they are shown
        // translated; the value stored stays the index.
        std::string shown;
        std::string_view words = r.enumvals;
        while (!words.empty()) {
            size_t end = words.find(' ');
            // Traced with "Off On Auto": end is 3, the word is "Off" and 4 characters are dropped;
            // the same happens for "On"; for "Auto" no space is found, substr takes the rest, and
            // the loop ends after adding it.
            std::string word(words.substr(0, end));
            // Two spaces in a row yield an empty word, which is skipped. The separator is put
            // before every word but the first.
            if (!word.empty()) shown += (shown.empty() ? "" : " ") + std::string(symbol_tr(gensym(word.c_str()))->s_name);
            if (end == std::string_view::npos) break;
            words.remove_prefix(end + 1);
        }
        class_attr_addattr_parse(c, r.name, "enumvals", gensym("atom"), 0, shown.c_str());
    } else if (r.enumvals) {
        // Here the stored value is the word itself, so it must stay untranslated: setCrashRecovery
        // compares with "Never", which a translated choice would not match.
        class_attr_addattr_parse(c, r.name, "enumvals", gensym("atom"), 0, r.enumvals);
    }
    if (r.basic) class_attr_addattr_parse(c, r.name, "basic", gensym("long"), 0, "1");
}

} // namespace

// Redraw passes follow the refresh rate; a rate of 0 or less leaves the
// pump's spacing as it was.
void applyRefreshRate() {
    // With no pump the call does nothing; the rate stays in refreshRate and is applied when this
    // is called again once there is one.
    if (kernel::MainThreadEventHandler *pump = applicationPump(); pump && refreshRate > 0) pump->setRefresh(refreshRate);
}

bool crashRecoveryNever() { return crashRecoveryIsNever; }
bool schedulerStopDisabled() { return options.disableschedstop != 0; }

void preferences_definelist(t_class *c) {
    // Set before the rows are defined, so that getCrashRecovery has its initial value from the
    // moment the attribute exists.
    crashRecovery = gensym("Ask");
    // The table is needed only while the class is being defined and may go out of scope
    // afterwards: the names are string literals and the bytes belong to options. To add an on/off
    // preference, give it a byte there and a row here.
    const Row rows[] = {
        plain("export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", "72 96 150 300"),
        onoff("overdrive", "Overdrive", "Scheduler", options.overdrive, true, overdriveChanged),
        onoff("autofixwidth", "Auto Fix Width", "Patching", options.autofixwidth, false),
        onoff("segpatchcords", "Segmented Patch Cords", "Patching", options.segpatchcords, true),
        onoff("assistance", "Assistance Bubbles", "Patching", options.assistance, true),
        onoff("autoconnectusesmouseposition", "Autoconnect Positions by Mouse", "Patching",
              options.autoconnectusesmouseposition, true),
        onoff("patchingmechanics", "Enable Patching Mechanics", "Patching", options.patchingmechanics, true),
        onoff("tesselatstartup", "Tessel Window at Startup", "Windows", options.tesselatstartup, false),
        onoff("filebrowseratstartup", "File Browser at Startup", "Browser", options.filebrowseratstartup, false),
        onoff("helpinlockedpatchers", "Help In Locked Patchers", "Assistance", options.helpinlockedpatchers, false),
        onoff("autoboxedit_patching", "Typing Edits Selected Box", "Patching", options.autoboxedit_patching, true),
        onoff("selecttextonclick_patching", "Edit Box Text on Click", "Patching", options.selecttextonclick_patching,
              true),
        onoff("probeenable", "Probing", "Debugging", options.probeenable, false),
        onoff("disableschedstop", "Disable Scheduler Stopping", "Debugging", options.disableschedstop, false),
        onoff("startuptour", "Show Tour on Startup", "Interface", options.startuptour, false),
        valued("nativetextrendering", "char", "Native Text Rendering", "Font", "onoff", getNativeText, setNativeText,
               nullptr, false, false, 1),
        valued("maxcharheightforsubpixelantialiasing", "float32", "Max Font Size for Native Subpixel Antialiasing",
               "Font", nullptr, getSubpixelSize, setSubpixelSize, nullptr, false, false, 1),
        onoff("quitonlastwindowclosed", "Exit on Last Window Closed", "Interface", options.quitonlastwindowclosed,
              true),
        valued("disablewindowanimation", "long", "Disable Window Animation", "Interface", "onoff", getWindowAnimation,
               setWindowAnimation),
        valued("refreshrate", "float64", "Refresh Rate (ms)", "Scheduler", nullptr, getRefreshRate, setRefreshRate),
        onoff("autocompletionspace", "Space Bar Accepts Autocompletion", "Interface", options.autocompletionspace,
              true),
        valued("setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr, getInterval, setInterval),
        valued("seteventinterval", "long", "Event Interval (ms)", "Scheduler", nullptr, getEventInterval,
               setEventInterval),
        valued("setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr, getSlop, setSlop),
        valued("setpollthrottle", "long", "Poll Throttle", "Scheduler", nullptr, getPollThrottle, setPollThrottle),
        valued("setqueuethrottle", "long", "Queue Throttle", "Scheduler", nullptr, getQueueThrottle,
               setQueueThrottle),
        valued("setsysqelemthrottle", "long", "Redraw Queue Throttle", "Scheduler", nullptr, getRedrawThrottle,
               setRedrawThrottle),
        valued("setmixergbitmode", "long", "Enable Mixer Crossfade (Adds Latency)", "Mixer", "enumindex",
               getTesselAttr<kMixerGbitMode>, setTesselAttr<kMixerGbitMode>, "Off On Auto", true),
        valued("setmixerlatency", "float64", "Mixer Crossfade Latency", "Mixer", nullptr,
               getTesselAttr<kMixerLatency>, setTesselAttr<kMixerLatency>),
        valued("setmixerramptime", "float64", "Mixer Crossfade Ramp Time", "Mixer", nullptr,
               getTesselAttr<kMixerRampTime>, setTesselAttr<kMixerRampTime>),
        valued("setmixerparallel", "long", "Enable Mixer Parallel Processing", "Mixer", "onoff",
               getTesselAttr<kMixerParallel>, setTesselAttr<kMixerParallel>, nullptr, true),
        valued("defaultprojectsfolder", "symbol", "Default Folder for Projects", "Files and Folders", "filefolder",
               getFolder, setFolder),
        valued("defaultt4ldevicesfolder", "symbol", "Default Folder for Tessel for Loom Device Projects",
               "Files and Folders", "filefolder", getFolder, setFolder),
        valued("setscrollbarmode", "long", "Show Scroll Bars", "Interface", "enumindex", getTesselAttr<kScrollbarMode>,
               setTesselAttr<kScrollbarMode>, "Dynamically Always \"System Default\"", true),
        onoff("imprint_setdefaults", "Import Patches Using Default Values", "Files and Folders",
              options.imprint_setdefaults, true),
        valued("tesselurlproxyname", "symbol", "URL Proxy", "Files and Folders", nullptr, getProxy, setProxy),
        onoff("checkforupdates", "Check for updates automatically", "Interface", options.checkforupdates, true,
              checkForUpdatesChanged),
        onoff("restorewindows", "Restore Windows on Launch", "Interface", options.restorewindows, true),
        valued("crashrecovery", "symbol", "Recover Edits After Crash", "Interface", "enum", getCrashRecovery,
               setCrashRecovery, "Ask Always Never"),
        plain("videoengine", "symbol", "Video Engine", "Weft", "enum", "qt viviru"),
        plain("wiggletime", "long", "Patch Cord Wiggle Time (ms)", "Patching", nullptr),
        valued("default_template", "symbol", "Default Patcher Template", "Files and Folders", "enum",
               getDefaultTemplate, setDefaultTemplate, nullptr, true),
        onoff("showpatcherstyle", "Show Patcher Style", "Patching", options.showpatcherstyle, false),
        onoff("prioritizepatchlines", "Prioritize Patch Cords", "Patching", options.prioritizepatchlines, true),
        onoff("savesingletons", "Add Patchers to Search Path on Save", "Files and Folders", options.savesingletons,
              true),
    };
    for (const Row &r : rows) defineRow(c, r);
    preferencesWindowAddMethods(c);
    // Has to follow the loop, since default_template must already be defined before an attribute
    // can be added to it. A getter supplies enumvals here, where the other rows use fixed text, so
    // the list is made anew when it is asked for.
    class_attr_addattr(c, gensym("default_template"),
                       attribute_new("enumvals", gensym("atom"), 0, reinterpret_cast<method>(getTemplateChoices), nullptr));
    // The scheduler gets the function, not the byte's present value, so a later change of the
    // preference is seen the next time it asks.
    kernel::schedulerServices().schedulerStopTestDisabled = schedulerStopDisabled;
}

// Writes the starting values onto the `tessel` object through its attributes, over whatever they
// held before. Does nothing if the object does not exist yet.
void preferences_setdefaults() {
    t_tessel *x = tesselObject();
    if (!x) return;
    // The atom is taken by value, so its address stays good for the length of the call.
    auto set = [x](const char *name, t_atom a) {
        // A name that `tessel` has no attribute for is passed over.
        if (object_attr_get(x, gensym(name))) object_attr_setvalueof(x, gensym(name), 1, &a);
    };
    auto s = [](const char *v) {
        t_atom a;
        atom_setsym(&a, gensym(v));
        return a;
    };
    auto l = [](t_atom_long v) {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    };
    // The one float among the defaults, so it is built in place, without a helper like s and l.
    t_atom twelve;
    atom_setfloat(&twelve, 12.0);
    set("default_fontname", s("Arial"));
    set("default_fontsize", twelve);
    set("system_fontname", s("Lato Regular"));
    set("fallback_fontname", s(""));
    set("export_dpi", l(96));
    set("twobytesourcemode", s("Autodetect"));
    set("wiggletime", l(350));
    set("autocompletionspace", l(1));
    set("videoengine", s("viviru"));
}

} // namespace tessel::app
