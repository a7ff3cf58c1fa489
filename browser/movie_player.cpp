// The movie player's operations over the movie box's messages and
// attributes.
#include "browser/movie_player.h"

#include "browser/category_owner.h"
#include "object/video_library.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// Asynchronous reads load at this size.
constexpr t_atom_long kAsyncWidth = 160, kAsyncHeight = 120;
// Thumbnails are taken a fifth into the movie, at 160 by 120.
constexpr double kThumbnailAt = 0.2;

// Width comes before height in the two-value attribute.
void setDim(t_object *movie, const char *attr, t_atom_long w, t_atom_long h) {
    t_atom_long dim[2] = {w, h};
    object_attr_setlong_array(movie, gensym(attr), 2, dim);
}

} // namespace

// When the box can't be made, movie and video stay null and the other methods test for that; only
// the unique name is set. The player starts silent, unlooped and not starting by itself. out_name
// ties the output matrix to the name that frame looks up.
MoviePlayer::MoviePlayer() : name(symbol_unique()) {
    movie = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("wft.movie"), 0, nullptr));
    if (!movie) return;
    if (object::VideoBoxedObject inner = object::videoLibraryBoxedObject())
        video = static_cast<t_object *>(inner(movie));
    object_attr_setsym(movie, gensym("out_name"), name);
    object_attr_setlong(movie, gensym("autostart"), 0);
    object_attr_setlong(movie, gensym("loop"), 0);
    object_attr_setlong(movie, gensym("vol"), 0);
}

// Only the movie box is freed; video was obtained from it and is not released separately here.
MoviePlayer::~MoviePlayer() {
    if (movie) object_free(movie);
}

void MoviePlayer::start() {
    if (!movie) return;
    object_attr_setfloat(movie, gensym("time"), 0);
    sendTyped(movie, "start", 0, nullptr);
    paused = false;
}

void MoviePlayer::stop() {
    if (movie) sendTyped(movie, "stop", 0, nullptr);
    paused = true;
}

// Unlike start, this leaves the time attribute alone, so switching on does not rewind.
void MoviePlayer::startOrStop(bool on) {
    if (movie) sendTyped(movie, on ? "start" : "stop", 0, nullptr);
    paused = false;
}

// A paused player answers true without asking the movie; otherwise the movie must exist and report
// that it is playing.
bool MoviePlayer::mayContinue() const {
    return paused || (movie && object_attr_getlong(movie, gensym("movie_isplaying")) != 0);
}

void MoviePlayer::fittedSize(t_atom_long w, t_atom_long h, t_atom_long *width, t_atom_long *height) const {
    *width = w;
    *height = h;
    // One side within the limit is enough to keep the size: at 120, a 640 x 100 movie stays as it
    // is. Otherwise the shorter side becomes the limit and the other follows the ratio, so 480 x
    // 240 has ratio 2 and gives 240 x 120.
    if (maximumSize >= w || maximumSize >= h) return;
    double ratio = h ? double(w) / double(h) : 1;
    if (ratio > 1) {
        *height = maximumSize;
        *width = t_atom_long(double(maximumSize) * ratio);
    } else {
        *width = maximumSize;
        *height = t_atom_long(double(maximumSize) / ratio);
    }
}

bool MoviePlayer::load(t_symbol *file, bool asynchronous) {
    if (!movie || !file) return false;
    t_atom a;
    atom_setsym(&a, file);
    paused = false;
    if (asynchronous) {
        // The size is fixed before the read is sent, because the movie's own dimensions are not
        // known yet. The true returned here only says that the request went out.
        object_attr_setlong(movie, gensym("adapt"), 0);
        setDim(movie, "dim", kAsyncWidth, kAsyncHeight);
        sendTyped(movie, "asyncread", 1, &a);
        return true;
    }
    sendTyped(movie, "dispose", 0, nullptr);
    // adapt is on for the read and off again before the fitted size is set, so that the size
    // chosen here stays.
    object_attr_setlong(movie, gensym("adapt"), 1);
    sendTyped(movie, "read", 1, &a);
    t_atom_long duration = object_attr_getlong(movie, gensym("duration"));
    // A zero duration is taken as a failed read. This return comes before the size is touched and
    // leaves adapt on; the next load sets it again either way.
    if (duration == 0) return false;
    t_atom_long dim[2] = {0, 0};
    object_attr_getlong_array(movie, gensym("movie_dim"), 2, dim);
    t_atom_long width = 0, height = 0;
    fittedSize(dim[0], dim[1], &width, &height);
    object_attr_setlong(movie, gensym("adapt"), 0);
    setDim(movie, "dim", width, height);
    return true;
}

t_jsurface *MoviePlayer::frame() {
    auto *matrix = movie ? static_cast<t_object *>(object_findregistered(gensym("weft"), name)) : nullptr;
    if (!matrix) return nullptr;
    // The matrix is asked for its surface only after the movie has put out its current frame; the
    // other order would read what was there before.
    sendTyped(movie, "outputmatrix", 0, nullptr);
    return static_cast<t_jsurface *>(object_method(matrix, gensym("get_image_surface")));
}

t_jsurface *MoviePlayer::thumbnail(t_symbol *file) {
    // This goes through the library's video object, so the file loaded in the movie box, its size
    // and the paused flag are not touched.
    if (!video || !file) return nullptr;
    t_atom args[4], rv;
    atom_setsym(args, file);
    atom_setfloat(args + 1, kThumbnailAt);
    atom_setlong(args + 2, kAsyncWidth);
    atom_setlong(args + 3, kAsyncHeight);
    // The answer starts as a null object, so a call that succeeds without filling it still gives
    // null.
    atom_setobj(&rv, nullptr);
    if (object_method_typed(video, gensym("frameasjsurface"), 4, args, &rv) != 0) return nullptr;
    // The library hands the surface in the answer's word, read as a symbol
    // is read.
    return reinterpret_cast<t_jsurface *>(rv.a_w.w_obj);
}

} // namespace tessel::browser
