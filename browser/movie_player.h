// The video owner's hidden movie player: a movie box of the optional video
// library ("wft.movie" in "box"), read small for previews, whose frames come
// from its output matrix and whose thumbnails from the library's own video
// object. Without the library there is no movie object: every operation
// does nothing and gives no frame. Main thread only.
#pragma once

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// The most a movie is read at, in pixels on its longer side.
constexpr t_atom_long kMoviePreviewSize = 120;

struct MoviePlayer {
    t_symbol *name = nullptr;      // unique; the output matrix is registered under it in "weft"
    t_object *movie = nullptr;     // the movie box
    t_object *video = nullptr;     // the library's video object of the movie box, or null
    t_atom_long maximumSize = kMoviePreviewSize;
    bool paused = false;

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer &) = delete;
    MoviePlayer &operator=(const MoviePlayer &) = delete;

    void start();           // from time 0
    void stop();
    void startOrStop(bool on);
    bool mayContinue() const;
    // Loads a file; an asynchronous read is answered later (the library's
    // "read" notice). false when a synchronous read gives no movie.
    bool load(t_symbol *file, bool asynchronous);
    // The current frame from the output matrix, or null.
    t_jsurface *frame();
    // A still of a file at a fifth of its length, or null.
    t_jsurface *thumbnail(t_symbol *file);
    // The size a movie of w x h is read at: within the maximum size, its
    // aspect kept; one already within it keeps its size.
    void fittedSize(t_atom_long w, t_atom_long h, t_atom_long *width, t_atom_long *height) const;
};

} // namespace tessel::browser
