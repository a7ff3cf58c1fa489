// The video owner, "browser_video": movie files with the collections that
// hold movies as tabs, as the image owner has them, and the photo grid's
// image supplier: thumbnails kept as JPEG files in the file cache, and a
// live preview of the movie under the mouse, played by a hidden movie player
// and refreshed 30 times a second while it plays.
#include "browser/category_owners.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "browser/category_owner.h"
#include "browser/media_owner.h"
#include "browser/movie_player.h"
#include "browser/sql_text.h"
#include "editing/file_drag.h"
#include "kernel/main_thread.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/tesselcache.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// Lists movies and feeds the result view with pictures through supplyimage. The base queries fill
// the tabs, then videoQuery and videoFilter produce the rows. For a preview, videoPlaypreview
// loads or resumes the movie and starts the clock; refreshTick passes the work to a queue element,
// whose refreshView asks the view to refresh. videoSupplyimage returns a live frame for the
// previewed index and a cached or new thumbnail for another one. The flags previewing, reading and
// firstFramePending tie these steps together, and videoClose resets them.
constexpr const char *kResultsClassKey = "video_categoryowner_resultsclass";
// Milliseconds between ticks: 1000 / 33 is about 30 refreshes a second.
constexpr double kRefreshMs = 33;
constexpr t_atom_long kItemSize = 120;

uint8_t include = 1; // the preference's storage, shared by all video owners

struct VideoOwner {
    t_categoryowner head;
    t_symbol *resultsClass;
    // Set while a preview is wanted. Clearing it ends the clock's chain at the next tick.
    char previewing;
    // Set from the start of an asynchronous load until finishedRead hears of its success;
    // meanwhile videoSupplyimage gives no frame for the previewed item.
    char reading;
    // Set along with reading, but it lasts until a frame has really been delivered, when the
    // view's "readpending" is cleared.
    char firstFramePending;
    char multiselect;
    // The result index being previewed, or -1 for none.
    int32_t previewIndex;
    t_symbol *kind;
    t_pathid thumbnails;
    MoviePlayer *player;
    t_qelem *refresh;
    t_clock *refreshClock;
    // The movie last loaded for a preview. Comparing against it tells a new movie from one to
    // resume.
    t_symbol *previewFile;
    t_object *previewView;
    MediaState *state;
};

t_class *videoClass = nullptr;

long videoBasequery(VideoOwner *x, long index, char **sql) {
    *sql = nullptr;
    // Indexes 0 and 1 are two passes over the movies: the kUserTabs pass leaves built-in content
    // out, the other includes it. After finalize there is nothing more to gather.
    if (index > 1 || x->state->tabs.finalized()) return 0;
    x->state->answers.sql = printText("SELECT DISTINCT _filename FROM _things WHERE _kind IS 'moviefile' AND _path NOT "
                                      "LIKE '%%lesson%%' AND _status = '' %s",
                                      index == kUserTabs ? builtinClause(false).c_str() : "");
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void videoBaseresult(VideoOwner *x, long index, long, long, char **row) {
    // The index keeps the names of the two passes apart, so the tabs can follow the built-in
    // content setting later.
    if (row && row[0]) x->state->tabs.gather(int(index), row[0]);
}

void videoFinalize(VideoOwner *x) { x->state->tabs.finalize(); }

long videoQuery(VideoOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    // include is read at each query, so a changed setting takes effect with the next search. When
    // it is set, builtinClause gives an empty string and nothing is excluded.
    x->state->answers.sql =
        printText("SELECT DISTINCT _filename, _path FROM _things WHERE _kind IS 'moviefile' %s %s AND _path NOT LIKE "
                  "'%%lesson%%' AND _status = '' ORDER BY _filename",
                  likeClause("_filename", text, 0).c_str(), builtinClause(include != 0).c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void videoFilter(VideoOwner *x, long, long columns, char **row, t_dictionary *extra, char **display, long *skip,
                 t_object **info, t_symbol **kind) {
    const char *name = row && row[0] ? row[0] : "";
    const char *folder = columns > 1 && row[1] ? row[1] : "";
    // A movie is listed only when its folder has a path identifier.
    t_pathid path = 0;
    char file[MAX_PATH_CHARS];
    // Both tests must pass. The folder is resolved first, and a skipped row leaves display, info
    // and kind unwritten.
    if (!folderOfFile(folder, name, &path, file) || !inTabCollection(extra, name)) {
        *skip = 1;
        return;
    }
    acceptWithPath(x->state->answers, name, folder, "moviefile", display, info, kind);
}

void videoFiltertab(VideoOwner *x, t_dictionary **tabs) { *tabs = tabsDictionary(x->state->tabNames(include)); }

void videoOucDictionary(VideoOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->tabNames(include), tab);
}

void videoMakedetails(VideoOwner *x, t_dictionary *entry, char **text, char *free) {
    // The details string remains the state's, so free is answered with 0.
    x->state->answers.details = mediaDetails(entry, false);
    *text = x->state->answers.details.data();
    *free = 0;
}

void videoViewcontrol(VideoOwner *, t_symbol **first, t_symbol **second) {
    *first = symbol_tr(gensym("View by Preview"));
    *second = symbol_tr(gensym("View by Name"));
}

void *videoOptionLayout(VideoOwner *x, t_object *browser, t_object *patcher, long, t_rect *r) {
    x->state->placeToggle(&x->head.c_ob, browser, patcher, r, include);
    return nullptr;
}

void *videoResultsCustomize(VideoOwner *x, t_object *view) {
    // The player is made at the first call, even without a view, and kept for later ones.
    // Attaching to its video object is what brings the "typedmess" reports to videoNotify.
    if (!x->player) {
        x->player = new MoviePlayer;
        if (x->player->video) object_attach_byptr(x, x->player->video);
    }
    if (!view) return nullptr;
    object_attr_setlong(view, gensym("itemsize"), kItemSize);
    // Makes this owner the one the view asks for its pictures.
    object_attr_setobj(view, gensym("imagesupplier"), &x->head.c_ob);
    object_attr_setlong(view, gensym("playpreview"), 1);
    return nullptr;
}

void *videoImagedimensions(VideoOwner *x) {
    if (x->player) x->player->maximumSize = kMoviePreviewSize;
    return nullptr;
}

void setReadPending(VideoOwner *x, t_atom_long on) {
    if (x->previewView) object_attr_setlong(x->previewView, gensym("readpending"), on);
}

void *videoPlaypreview(VideoOwner *x, t_object *view, long index, t_symbol *file, long, long play) {
    // Recorded before the player is checked, since the refresh and picture methods read these
    // fields.
    x->previewView = view;
    x->previewIndex = int32_t(index);
    x->previewing = play ? 1 : 0;
    if (!x->player) return nullptr;
    if (play && file != x->previewFile) {
        // Judged from the movie the player already holds, before the load: with the "avf" engine
        // the new file is read asynchronously.
        bool asynchronous = x->player->movie &&
                            object_attr_getsym(x->player->movie, gensym("engine")) == gensym("avf");
        // Clears what an unfinished read of the former movie may have left, in the owner and in
        // the view.
        x->reading = x->firstFramePending = 0;
        setReadPending(x, 0);
        // On failure previewFile keeps its old value, so asking for the same new file again tries
        // the load again.
        if (!x->player->load(file, asynchronous)) return nullptr;
        if (asynchronous) {
            // Frames are held back until the read is reported. A synchronous load leaves both
            // flags at 0, and its frames can be shown at once.
            x->reading = x->firstFramePending = 1;
            setReadPending(x, 1);
        }
        x->previewFile = file;
        x->player->startOrStop(true);
    } else if (play) {
        // The same movie again: one that may continue is sent "start" and marked as not paused,
        // another goes through the player's own start.
        if (x->player->mayContinue()) {
            if (x->player->movie) sendTyped(x->player->movie, "start", 0, nullptr);
            x->player->paused = false;
        } else {
            x->player->start();
        }
    }
    // A delay of 0 makes the first tick come without the 33 ms wait. A stop that names a file
    // other than the loaded one leaves the player running its own movie.
    if (play) clock_fdelay(x->refreshClock, 0);
    else if (file == x->previewFile) x->player->stop();
    return nullptr;
}

// The clock may fire on the scheduler's thread: it only sets the queue
// element and itself.
void *refreshTick(VideoOwner *x) {
    // Returning without rearming ends the chain; the next videoPlaypreview with play set starts it
    // again.
    if (!x->previewing) return nullptr;
    qelem_set(x->refresh);
    clock_fdelay(x->refreshClock, kRefreshMs);
    return nullptr;
}

void *refreshView(VideoOwner *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Checked again because the preview may have ended between the tick and this queued call.
    if (x->previewing && x->previewView) object_method(x->previewView, gensym("refreshpreview"));
    return nullptr;
}

// Thumbnails are named after a digest of the movie's full path, so movies
// of the same name in different folders keep thumbnails of their own.
std::string thumbnailName(const char *file, t_pathid path) {
    char full[MAX_PATH_CHARS];
    // Without a full path the bare file name is digested instead.
    if (path_topathname(path, file, full) != 0) std::snprintf(full, sizeof full, "%s", file);
    return std::string(editing::fileListKey({full})->s_name) + ".jpg";
}

void *videoSupplyimage(VideoOwner *x, long index, t_symbol *file, t_pathid path, t_jsurface **surface) {
    *surface = nullptr;
    if (index == x->previewIndex) {
        // A frame is taken when the preview has stopped, which shows the movie where it stands, or
        // when it is playing, read and able to continue.
        if (!x->previewing || (!x->reading && x->player && x->player->mayContinue())) {
            *surface = x->player ? x->player->frame() : nullptr;
            // The first real frame ends the view's waiting state; a null one leaves it pending for
            // the next refresh.
            if (*surface && x->firstFramePending) {
                x->firstFramePending = 0;
                setReadPending(x, 0);
            }
        } else if (!x->reading) {
            // The movie is read but cannot go on, so the preview is over and the clock stops with
            // its next tick. While a read is pending this is skipped, or the preview would end
            // before it began.
            x->previewing = 0;
        }
        return nullptr;
    }
    // Without a cache folder there are no thumbnails, though previews above still work.
    if (!file || !x->thumbnails) return nullptr;
    std::string thumb = thumbnailName(file->s_name, path);
    if (t_jsurface *cached = jgraphics_image_surface_create_referenced(thumb.c_str(), x->thumbnails)) {
        // Tells the cache that the file is in use, together with the movie it was made from.
        tesselcache_usefile(gensym(thumb.c_str()), path, file->s_name);
        *surface = cached;
        return nullptr;
    }
    // Not cached yet: the still is taken from the movie, written for next time and returned
    // directly. Without a player or a still the surface stays null.
    if (t_jsurface *still = x->player ? x->player->thumbnail(file) : nullptr) {
        jgraphics_image_surface_writejpeg(still, thumb.c_str(), x->thumbnails);
        *surface = still;
    }
    return nullptr;
}

void *videoClose(VideoOwner *x) {
    if (x->player) {
        x->player->stop();
        x->player->paused = false;
        if (x->player->movie) sendTyped(x->player->movie, "dispose", 0, nullptr);
    }
    x->previewIndex = -1;
    x->previewing = x->reading = x->firstFramePending = 0;
    // The movie has been disposed of, so the next preview must load even the same file again.
    x->previewFile = nullptr;
    // The clock goes first, since its tick would set the queue element again.
    clock_unset(x->refreshClock);
    qelem_unset(x->refresh);
    x->state->closing(kResultsClassKey, x->resultsClass);
    return nullptr;
}

// The library's report of a finished command: "read", ..., success.
void finishedRead(VideoOwner *x, t_object *data) {
    int64_t ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(data, &ac, &av);
    // Needs at least three atoms: the first must be "read" and the third nonzero. Other reports
    // leave reading as it is.
    if (ac > 2 && atom_getsym(av) == gensym("read") && atom_getlong(av + 2) != 0 && x->previewView) x->reading = 0;
    // The atoms were allocated by object_getvalueof and are freed here whether or not the report
    // was of use.
    if (av) sysmem_freeptr(av);
}

void *videoNotify(VideoOwner *x, t_symbol *, t_symbol *message, t_object *sender, void *data) {
    // Reports count when they come from this owner's own player; other messages go on to the
    // shared media handling, which may need include.
    if (message == gensym("typedmess") && data && x->player && sender == x->player->video) {
        finishedRead(x, static_cast<t_object *>(data));
        return nullptr;
    }
    x->state->notify(message, sender, data, &include);
    return nullptr;
}

void videoFree(VideoOwner *x) {
    if (x->player) {
        // Detached while the video object still exists, as the player is deleted next.
        if (x->player->video) object_detach_byptr(x, x->player->video);
        delete x->player;
    }
    // Freed before the queue element, because a tick uses that element.
    if (x->refreshClock) freeobject(reinterpret_cast<t_object *>(x->refreshClock));
    if (x->refresh) qelem_free(x->refresh);
    mediaStateFree(&x->head.c_ob, x->state);
}

t_object *videoNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<VideoOwner *>(object_alloc(videoClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 60, "Videos", "videos", "kind:video factory:true", ""});
    x->resultsClass = savedResultsClass(kResultsClassKey);
    x->multiselect = 1;
    // Index 0 is a valid result, so "no preview" has to be -1.
    x->previewIndex = -1;
    x->kind = gensym("videofile");
    x->thumbnails = tesselcache_getpath();
    x->refresh = qelem_new(x, reinterpret_cast<method>(refreshView));
    x->refreshClock = clock_new_withscheduler(x, reinterpret_cast<method>(refreshTick), scheduler_fromobject(&x->head.c_ob));
    x->state = mediaStateNew(&x->head.c_ob);
    return &x->head.c_ob;
}

} // namespace

void video_categoryowner_initclass() {
    if (videoClass) return;
    t_class *c = ownerClassNew("video_categoryowner", videoNew, reinterpret_cast<method>(videoFree),
                               sizeof(VideoOwner), kHeadAll);
    addSymbolAttribute(c, "results_classname", offsetof(VideoOwner, resultsClass));
    addCharAttribute(c, "multiselect", offsetof(VideoOwner, multiselect));
    addSymbolAttribute(c, "kind", offsetof(VideoOwner, kind));
    addDirect(c, reinterpret_cast<method>(videoBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(videoBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(videoFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(videoQuery), "query");
    addDirect(c, reinterpret_cast<method>(videoFilter), "filter");
    addDirect(c, reinterpret_cast<method>(videoFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(videoOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(videoMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(videoViewcontrol), "viewcontrol");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(videoOptionLayout), "option_layout");
    addDirect(c, reinterpret_cast<method>(videoResultsCustomize), "results_customize");
    addDirect(c, reinterpret_cast<method>(videoSupplyimage), "supplyimage");
    addDirect(c, reinterpret_cast<method>(videoPlaypreview), "playpreview");
    addDirect(c, reinterpret_cast<method>(videoImagedimensions), "imagedimensions");
    addDirect(c, reinterpret_cast<method>(videoClose), "close");
    addDirect(c, reinterpret_cast<method>(videoNotify), "notify");
    // Must precede registration, since videoNew allocates from it.
    videoClass = c;
    ownerClassRegister(c, "browser_video", videoNew);
    // Binds the preference to include itself; the guard at the top keeps it from being defined
    // twice.
    preferences_defineoption("videobrowser_factorycontent", "Video Browser Built-in Content", "interface", &include,
                             nullptr, PREFERENCE_INVISIBLE);
}

} // namespace tessel::browser
