// The audio owner, "browser_audio": sound files filtered by their duration
// through a range slider it places in the browser patcher, a toggle for
// built-in content (also the hidden preference
// "audiobrowser_factorycontent"), details from each file's metadata, and a
// preview played through a small hidden patcher of its own ("sfplay~" into
// "dac~", its position sampled by "snapshot~" into a number box, the end
// reported by a "bbbang" box) with the progress shown in a play circle.
#include "browser/category_owners.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "browser/audio_durations.h"
#include "browser/category_owner.h"
#include "browser/preview_circle.h"
#include "browser/sql_text.h"
#include "kernel/main_thread.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/media/sndfile.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/string_utils.h"

namespace tessel::browser {

namespace {

constexpr double kDefaultSampleRate = 44100.0;
constexpr double kSliderWidth = 30;
constexpr double kLabelGap = 32;
constexpr double kLabelHeight = 20;
// Half the label's height, so a label is centred on the slider position it names.
constexpr double kLabelRise = 10;
// The slider positions, from the top, that get a label.
constexpr int kLabelPositions[] = {15, 39, 63, 87, 111};
constexpr int kLabels = int(sizeof kLabelPositions / sizeof kLabelPositions[0]);
constexpr TogglePlace kTogglePlace{3, 4, 24, 20, 22, 115};

// Shared by every audio owner of the run.
struct Shared {
    uint8_t include = 1; // the preference's storage
    // Slider positions, not durations. audioNotify stores the user's changes here and audioNew
    // copies them, so a new owner opens with the range last chosen.
    t_atom_long low = 25, high = 75;
};
Shared shared;

// The minimum is included and the maximum is not, as audioFilter compares them: a file of exactly
// 2000 ms falls under "Samples" and not "Hits".
struct DurationTab {
    const char *label;
    double minimum, maximum; // ms; a maximum of 0 is none
};
constexpr DurationTab kDurationTabs[] = {{"All", 0, 0},         {"Impulses", 0, 1000}, {"Hits", 1000, 2000},
                                         {"Samples", 2000, 3000}, {"Loops", 3000, 5000}, {"Recordings", 5000, 0}};

// Kept apart from AudioOwner because object_alloc hands out memory without running C++
// constructors; audioNew makes it with new and audioFree deletes it.
struct State {
    std::map<t_symbol *, t_dictionary *> metadata; // owned
    bool finalized = false;
    OptionToggle toggle;
    t_object *labels[kLabels] = {};
    // Holds the text behind pointers handed to the browser, which stay good only until the same
    // member is filled again.
    OwnerAnswers answers;
};

struct AudioOwner {
    // Must stay first: the owner is handed out as the address of head.c_ob and comes back as an
    // AudioOwner pointer.
    t_categoryowner head;
    t_symbol *kind;
    t_object *previewPatcher;
    t_object *player;
    t_object *output;
    t_object *positionBox;
    t_object *slider;
    t_object *done;
    // Never null after audioNew; the empty symbol means that nothing is loaded, and displayUpdate
    // then resets the circle.
    t_symbol *currentFile;
    double position;
    double duration;
    PreviewCircle *preview;
    t_qelem *displayUpdate;
    // Set while a new file takes over from another, so that the end notice of the old one does not
    // clear currentFile.
    char switching;
    char multiselect;
    t_atom_long low, high;
    t_object *browser;
    State *state;
};

t_class *audioClass = nullptr;
t_class *bbbangClass = nullptr;

// Every audio owner, so a circle that goes is let go of by each.
std::set<AudioOwner *> &owners() {
    // Made on the heap and never freed, so it is still there for owners or circles that go during
    // exit.
    static std::set<AudioOwner *> &all = *new std::set<AudioOwner *>;
    return all;
}

// Registered with the circle code by the class setup. It only compares addresses, so the circle
// may already be partly destroyed.
void forgetCircle(PreviewCircle *circle) {
    for (AudioOwner *x : owners())
        if (x->preview == circle) x->preview = nullptr;
}

void sendInt(t_object *x, const char *message, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    sendTyped(x, message, 1, &a);
}
void sendSymbol(t_object *x, const char *message, t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    sendTyped(x, message, 1, &a);
}

// The object a box holds, or the box itself when it holds none.
t_object *inside(t_object *box) {
    t_object *o = box ? jbox_get_object(box) : nullptr;
    return o ? o : box;
}

long audioBasequery(AudioOwner *x, long index, char **sql) {
    *sql = nullptr;
    // Index 0 gives the one query and later indexes answer 0 for no more. Once finalized the
    // metadata is complete and is not read again.
    if (index != 0 || x->state->finalized) return 0;
    x->state->answers.sql = "SELECT _filename, _path, _meta FROM _things WHERE _status = '' AND _kind IS 'audiofile'";
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void audioBaseresult(AudioOwner *x, long, long, long columns, char **row) {
    if (!row || columns < 3 || !row[0] || !row[2]) return;
    t_dictionary *meta = dictionary_newfromjson(row[2]);
    if (!meta) return; // a text that is no JSON adds nothing
    auto &table = x->state->metadata;
    t_symbol *file = gensym(row[0]);
    // A file name seen twice keeps the later metadata, and the older dictionary is freed because
    // the table owns it.
    if (auto old = table.find(file); old != table.end()) object_free(old->second);
    table[file] = meta;
}

void audioFinalize(AudioOwner *x) { x->state->finalized = true; }

long audioQuery(AudioOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    x->state->answers.sql = printText(
        "SELECT _filename, _name FROM _things WHERE _status = '' AND _kind IS 'audiofile' %s %s ORDER BY _name",
        likeClause("_filename", text, 0).c_str(), builtinClause(shared.include != 0).c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

// A null dictionary or a missing key reads as 0, which the callers take as no limit or no length.
double dictFloat(t_dictionary *d, const char *key) {
    double v = 0;
    if (d) dictionary_getfloat(d, gensym(key), &v);
    return v;
}

void audioFilter(AudioOwner *x, long, long columns, char **row, t_dictionary *extra, char **display, long *skip,
                 t_object **info, t_symbol **kind) {
    double minimum = dictFloat(extra, "minduration"), maximum = dictFloat(extra, "maxduration");
    auto found = row && row[0] ? x->state->metadata.find(gensym(row[0])) : x->state->metadata.end();
    // Only files whose metadata audioBaseresult stored can be shown; the others are skipped. For a
    // row that is kept, skip stays as the caller set it.
    if (found == x->state->metadata.end()) {
        *skip = 1;
        return;
    }
    // Both limits at 0 mean no filter. Otherwise a file without a duration counts as 0 ms and
    // fails any minimum above that.
    if (minimum != 0 || maximum != 0) {
        double duration = dictFloat(found->second, "duration");
        if (duration < minimum || (maximum != 0 && duration >= maximum)) {
            *skip = 1;
            return;
        }
    }
    // The display text stays in answers, while the metadata is cloned so that what the caller does
    // with its copy cannot touch the table.
    x->state->answers.display = columns > 1 && row[1] ? row[1] : "";
    *display = x->state->answers.display.data();
    *kind = gensym("audiofile");
    *info = reinterpret_cast<t_object *>(dictionary_clone(found->second));
}

void audioFiltertab(AudioOwner *, t_dictionary **tabs) {
    t_dictionary *d = dictionary_new();
    t_atomarray *list = atomarray_new(0, nullptr);
    // The array then owns the tab dictionaries, so freeing it frees them as well.
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    for (const DurationTab &t : kDurationTabs) {
        t_dictionary *tab = dictionary_new();
        dictionary_appendsym(tab, gensym("label"), gensym(t.label));
        dictionary_appendfloat(tab, gensym("minduration"), t.minimum);
        dictionary_appendfloat(tab, gensym("maxduration"), t.maximum);
        t_atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(list, &a);
    }
    dictionary_appendatomarray(d, gensym("tabs"), reinterpret_cast<t_object *>(list));
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    *tabs = d;
}

// Whatever the tab: the slider's range, its high position the minimum.
void audioOucDictionary(AudioOwner *x, long, long, t_dictionary **extra) {
    t_dictionary *d = dictionary_new();
    // The scale runs backwards, so the high position gives the shortest duration. With the
    // starting 25 and 75, entry 52 gives a minimum of 600 ms and entry 102 a maximum of 8500 ms.
    dictionary_appendfloat(d, gensym("minduration"), durationAtPosition(int(x->high)));
    dictionary_appendfloat(d, gensym("maxduration"), durationAtPosition(int(x->low)));
    *extra = d;
}

void audioMakedetails(AudioOwner *x, t_dictionary *entry, char **text, char *free) {
    // The dictionary may be null; the readings below then fall back to "Unknown", 0.0 seconds and
    // 0 channels. The finished text stays in answers, so free is set to 0.
    t_dictionary *meta = entryMetadata(entry);
    std::string &out = x->state->answers.details;
    out = std::string(str_tr("Name: ")) + entryFilename(entry)->s_name + "<br/><br/>";
    t_symbol *format = nullptr;
    if (!meta || dictionary_getsym(meta, gensym("format"), &format) != 0 || !format) format = gensym("Unknown");
    out += printText(str_tr("Format: %s<br/>"), format->s_name);
    out += printText(str_tr("Length: %.1f seconds<br/>"), dictFloat(meta, "duration") / 1000);
    t_atom_long channels = 0;
    if (meta) dictionary_getlong(meta, gensym("channels"), &channels);
    if (channels == 2) out += symbol_tr(gensym("Stereo"))->s_name;
    else if (channels == 1) out += symbol_tr(gensym("Mono"))->s_name;
    else out += printText(str_tr("%d Channels"), int(channels));
    *text = out.data();
    *free = 0;
}

void buildPreviewPatcher(AudioOwner *x) {
    t_atom a;
    atom_setobj(&a, dictionary_sprintf("@defrect 0 0 100 100 @title preview @isolateaudio 1"));
    x->previewPatcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(atom_getobj(&a));
    t_object *p = x->previewPatcher;
    if (!p) return;
    // The player's outlets 0 and 1 carry sound, 2 the position and 3 the end of the file, which
    // fixes the cords made below.
    t_object *playerBox = newobject_sprintf(p, "@tesselclass newobj @patching_rect 0 0 100 15 @text \"sfplay~ 2 120000 1\"");
    t_object *outputBox = newobject_sprintf(p, "@tesselclass newobj @patching_rect 0 20 100 15 @text dac~");
    t_object *samplerBox = newobject_sprintf(p, "@tesselclass newobj @patching_rect 0 40 100 15 @text \"snapshot~ 200\"");
    x->positionBox = newobject_sprintf(p, "@tesselclass flonum @patching_rect 0 60 100 15");
    t_object *doneBox = newobject_sprintf(p, "@tesselclass newobj @patching_rect 0 80 100 15 @text bbbang");
    // Cords join boxes, while messages go to the objects inside them, so both are needed here.
    x->player = inside(playerBox);
    x->output = inside(outputBox);
    x->done = inside(doneBox);
    if (x->positionBox) object_attach_byptr(x, x->positionBox);
    // The bbbang object is registered as it is attached, so that its object_notify goes out from a
    // registered sender.
    if (x->done) object_attach_byptr_register(x, x->done, gensym("box"));
    jpatcher_makeline(p, playerBox, 0, outputBox, 0);
    jpatcher_makeline(p, playerBox, 1, outputBox, 1);
    jpatcher_makeline(p, playerBox, 2, samplerBox, 0);
    jpatcher_makeline(p, samplerBox, 0, x->positionBox, 0);
    jpatcher_makeline(p, playerBox, 3, doneBox, 0);
    x->position = 0;
    x->currentFile = gensym("");
}

void *audioCreatepreviewcomponent(AudioOwner *x, t_object *, void **component) {
    // Built on the first request and kept until audioFree, so all circles of this owner share one
    // player.
    if (!x->previewPatcher) buildPreviewPatcher(x);
    PreviewCircle *circle = makePreviewCircle(&x->head.c_ob);
    if (circle) {
        circle->setPlaying(false);
        circle->setProgress(0);
    }
    *component = circle ? circle->component() : nullptr;
    return nullptr;
}

// The current file's length from its header at the run's sample rate; a
// file not found or not read keeps the duration there was.
void updateDuration(AudioOwner *x) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->currentFile->s_name);
    path_nfcnormalize(name);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
    t_sndfile_info info{};
    if (sndfile_info(name, path, type, &info) != 0) return;
    double frames = double(info.frames);
    double rate = kDefaultSampleRate;
    if (auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing)) object_method(dsp, gensym("getsr"), &rate);
    // For example, 88200 frames at a rate of 44100 make 2000 ms.
    x->duration = frames * 1000 / rate;
}

void *audioResume(AudioOwner *x, t_symbol *file, PreviewCircle *circle) {
    x->switching = 0;
    if (!file) return nullptr;
    // The file already loaded continues where it was paused; at position 0 there is nothing to
    // resume and it starts from the beginning.
    if (file == x->currentFile) {
        if (x->position != 0) sendTyped(x->player, "resume", 0, nullptr);
        else sendInt(x->player, "int", 1);
        return nullptr;
    }
    sendInt(x->output, "int", 1);
    if (x->currentFile && *x->currentFile->s_name) x->switching = 1;
    x->currentFile = file;
    // The file must be open before the 1 starts it. The position is then cleared, so that
    // displayUpdate does not divide the old file's position by the new duration.
    sendSymbol(x->player, "open", file);
    sendInt(x->player, "int", 1);
    x->position = 0;
    updateDuration(x);
    // The circle of the file before goes back to stopped; without this two circles would seem to
    // play at once.
    if (x->preview && x->preview != circle) {
        x->preview->setPlaying(false);
        x->preview->setProgress(0);
        x->preview->repaintCircle();
    }
    x->preview = circle;
    return nullptr;
}

void *audioPause(AudioOwner *x) {
    sendTyped(x->player, "pause", 0, nullptr);
    return nullptr;
}

void *displayUpdate(AudioOwner *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x->preview) return nullptr;
    x->switching = 0;
    // A length of 0, as before any file was read, gives no progress; 500 ms of 2000 gives 0.25.
    double progress = x->duration != 0 ? x->position / x->duration : 0;
    if (progress != x->preview->progress()) {
        x->preview->setProgress(progress);
        x->preview->repaintCircle();
    }
    // The empty symbol is what audioNotify leaves at the end of the file, so this is where the
    // circle stops and goes back to the start.
    if (!*x->currentFile->s_name) {
        x->preview->setPlaying(false);
        x->preview->setProgress(0);
        x->preview->repaintCircle();
    }
    return nullptr;
}

// The first atoms of the sender's "getvalueof", freed by the caller.
struct ValueOf {
    int64_t ac = 0;
    t_atom *av = nullptr;
    // The destructor frees the atoms, so audioNotify can return early from any branch.
    explicit ValueOf(t_object *sender) { object_getvalueof(sender, &ac, &av); }
    ~ValueOf() {
        if (av) sysmem_freeptr(av);
    }
};

// The position box's notice may come from the scheduler's thread: it only
// stores the position and asks for the display update.
void *audioNotify(AudioOwner *x, t_symbol *, t_symbol *message, t_object *sender, void *) {
    if (message == gensym("modified")) {
        ValueOf v(sender);
        if (v.ac < 1 || !v.av) return nullptr;
        if (isFrom(sender, x->positionBox)) {
            double position = atom_getfloat(v.av);
            if (position != x->position) {
                x->position = position;
                // Setting the element while it is already pending adds no second call, so a burst
                // of positions gives one repaint.
                qelem_set(x->displayUpdate);
            }
        } else if (isFrom(sender, x->slider) && v.ac >= 2) {
            x->low = shared.low = atom_getlong(v.av);
            x->high = shared.high = atom_getlong(v.av + 1);
            // The range travels in the dictionary from audioOucDictionary, while the toggle below
            // goes into the text made by audioQuery.
            tellBrowser(x->browser, "initquery");
        } else if (isFrom(sender, x->state->toggle.toggle)) {
            shared.include = uint8_t(atom_getlong(v.av) != 0);
            tellBrowser(x->browser, "sendquery");
        }
        return nullptr;
    }
    // Any other message from the bbbang object marks the end of playback. If a switch was under
    // way it belonged to the replaced file, so the new currentFile stays.
    if (sender && sender == x->done) {
        if (!x->switching) x->currentFile = gensym("");
        x->switching = 0;
        qelem_set(x->displayUpdate);
    }
    return nullptr;
}

void *audioOptionLayout(AudioOwner *x, t_object *browser, t_object *patcher, long, t_rect *r) {
    x->browser = browser;
    if (!r) return nullptr;
    if (placeOptionToggle(x->state->toggle, patcher, *r, kTogglePlace, "Include Built-in Content", shared.include))
        object_attach_byptr(x, x->state->toggle.toggle);
    return nullptr;
}

void *audioFiltertabLayout(AudioOwner *x, t_object *browser, t_object *patcher, long, t_rect *r) {
    x->browser = browser;
    if (!r) return nullptr;
    // Once the slider exists a new layout only moves it, keeping the user's range and the
    // attachment.
    if (x->slider) {
        t_atom rect[4];
        atom_setfloat(rect, r->x);
        atom_setfloat(rect + 1, r->y);
        atom_setfloat(rect + 2, kSliderWidth);
        atom_setfloat(rect + 3, r->height);
        object_attr_setvalueof(x->slider, gensym("patching_rect"), 4, rect);
        return nullptr;
    }
    if (!patcher) return nullptr;
    x->slider = newobject_sprintf(patcher,
                                  "@tesselclass rslider @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0 "
                                  "@fgcolor 0.596 0.62 0.33 1. @bordercolor 1. 1. 1. 1.",
                                  r->x, r->y, kSliderWidth, r->height);
    if (!x->slider) return nullptr;
    t_atom range[2];
    atom_setlong(range, x->low);
    atom_setlong(range + 1, x->high);
    // The range is set before attaching, so audioNotify does not take it for a user's change and
    // start a query.
    sendTyped(x->slider, "set", 2, range);
    object_attach_byptr(x, x->slider);
    double red = 0, green = 0, blue = 0, alpha = 0;
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym("patcherbrowser_results_textcolor"), &on, &off) == 0)
        red = on.red, green = on.green, blue = on.blue, alpha = on.alpha;
    t_symbol *font = preferences_uifontname();
    std::string fontName = quotestring(font ? font->s_name : "");
    for (int i = 0; i < kLabels; ++i) {
        int position = kLabelPositions[i];
        // These positions count from the top, so they are table entries as they stand: 111 gives
        // 16000 ms, "16 seconds". In a slider 254 high its mark is 222 down and the label starts
        // at 212.
        std::string text = quotestring(durationLabel(durationAt(position)).c_str());
        x->state->labels[i] = newobject_sprintf(
            patcher, "@tesselclass comment @patching_rect %.2f %.2f %.2f %.2f @textcolor %.2f %.2f %.2f %.2f @text %s "
                     "@fontsize 11 @fontface %s",
            r->x + kLabelGap, r->y + double(position) / kSliderTop * r->height - kLabelRise, r->width - kLabelGap,
            kLabelHeight, red, green, blue, alpha, text.c_str(), fontName.c_str());
    }
    return nullptr;
}

void *audioClose(AudioOwner *x) {
    // The preview patcher stays for the next opening; only what was placed in the browser's
    // patcher is freed.
    sendTyped(x->player, "pause", 0, nullptr);
    sendInt(x->output, "int", 0);
    if (x->slider) object_free(x->slider);
    // Cleared so that the next audioFiltertabLayout builds a new slider instead of moving a freed
    // one.
    x->slider = nullptr;
    for (t_object *&label : x->state->labels) {
        if (label) object_free(label);
        label = nullptr;
    }
    x->preview = nullptr;
    x->position = 0;
    x->currentFile = gensym("");
    freeOptionToggle(x->state->toggle);
    return nullptr;
}

void audioFree(AudioOwner *x) {
    // The owner leaves the set first, so forgetCircle cannot reach it half freed.
    owners().erase(x);
    // The queue element goes before the state and the patcher, so no display update can run on
    // what is freed below.
    if (x->displayUpdate) qelem_free(x->displayUpdate);
    for (auto &[file, meta] : x->state->metadata) object_free(meta);
    if (x->previewPatcher) object_free(x->previewPatcher);
    delete x->state;
}

t_object *audioNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<AudioOwner *>(object_alloc(audioClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{22, 0, "Audio", "audio files", "kind:audio factory:true", ""});
    x->kind = gensym("audiofile");
    x->currentFile = gensym("");
    x->displayUpdate = qelem_new(x, reinterpret_cast<method>(displayUpdate));
    x->multiselect = 1;
    x->low = shared.low;
    x->high = shared.high;
    x->state = new State;
    owners().insert(x);
    return &x->head.c_ob;
}

void *bbbangNew(t_symbol *, long, t_atom *) { return object_alloc(bbbangClass); }

// Turns the player's end bang into a notice, which audioNotify hears because the owner is attached
// to this object.
void *bbbangBang(t_object *x) {
    object_notify(x, gensym("bbbang"), nullptr);
    return nullptr;
}

} // namespace

void audio_categoryowner_initclass() {
    // A second call returns here, so neither the classes nor the preference are defined twice.
    if (audioClass) return;
    t_class *c = ownerClassNew("audio_categoryowner", audioNew, reinterpret_cast<method>(audioFree),
                               sizeof(AudioOwner), kHeadNoDetailsHeight);
    addSymbolAttribute(c, "kind", offsetof(AudioOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(AudioOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(audioBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(audioBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(audioFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(audioQuery), "query");
    addDirect(c, reinterpret_cast<method>(audioFilter), "filter");
    addDirect(c, reinterpret_cast<method>(audioFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(audioOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(audioMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(audioCreatepreviewcomponent), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(audioResume), "resume");
    addDirect(c, reinterpret_cast<method>(audioPause), "pause");
    addDirect(c, reinterpret_cast<method>(audioOptionLayout), "option_layout");
    addDirect(c, reinterpret_cast<method>(audioFiltertabLayout), "filtertab_layout");
    addDirect(c, reinterpret_cast<method>(audioClose), "close");
    addDirect(c, reinterpret_cast<method>(audioNotify), "notify");
    audioClass = c;
    ownerClassRegister(c, "browser_audio", audioNew);
    setPreviewCircleForget(forgetCircle);

    // Registered under "box" so that the text bbbang in buildPreviewPatcher can create it; it has
    // no fields beyond t_object.
    bbbangClass = class_new("bbbang", reinterpret_cast<method>(bbbangNew), nullptr, int32_t(sizeof(t_object)), nullptr,
                            ATOMTYPE_GIMME, 0);
    class_addmethod(bbbangClass, reinterpret_cast<method>(bbbangBang), "bang", 0);
    class_register(gensym("box"), bbbangClass);

    // The preference uses shared.include itself as its storage, so that must last for the whole
    // run, and the next audioQuery sees a change.
    preferences_defineoption("audiobrowser_factorycontent", "Audio Browser Built-in Content", "interface",
                             &shared.include, nullptr, PREFERENCE_INVISIBLE);
}

} // namespace tessel::browser
