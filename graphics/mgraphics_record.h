// The scripted drawing object's record, shared by its class, its table of
// drawing messages and its direct messages.
#pragma once

#include <cstdint>

#include "tessel/graphics/mgraphics.h"
#include "tessel/kernel/types.h"

struct _mgraphics {
    t_object ob;
    void *obex;              // the object extension, for the attributes
    int32_t autosketch;      // stored for the client only
    int32_t autopaint;       // stored for the client only
    int32_t autofill;        // shape messages fill their shape at once
    int32_t relative_coords; // a side-2 square centred in the area, y up
    t_jgraphics *context;    // every drawing message draws here; owned only with `surface`
    t_jsurface *surface;     // the private surface, or null for an owned object
    t_object *owner;         // the owning box object, or null
    int32_t width, height;   // the drawing area in pixels
    t_object *view;          // the view being painted, for "parentpaint"
};

namespace tessel::graphics::mgraphics {

// Reads k numbers over the k defaults already in `out`: a long exactly, a
// float as it is, a symbol's text as a number ("%s: bad number" when it is
// none, and 0), anything else 0; then denormals, values of magnitude
// 2^1023 and above and non-finite values become 0.
void readNumbers(long argc, const t_atom *argv, double *out, int k);

// Whether relative coordinates apply: switched on, over an area with a
// height. Without a height the relative frame has no scale, so numbers
// pass unchanged rather than dividing by zero.
bool relative(const t_mgraphics *x);
// Pixels to relative coordinates, for answers.
void pointToRelative(const t_mgraphics *x, double *px, double *py);
// Relative coordinates to pixels.
void pointFromRelative(const t_mgraphics *x, double *px, double *py);
double lengthFromRelative(const t_mgraphics *x, double l);

// The words of the line caps and joins, by value.
extern const char *const kCapWords[3];
extern const char *const kJoinWords[3];

// An image argument, resolved: an object asked for "get_image_surface"; a
// name (after a leading "wft_matrix") of a registered "weft" object, or
// else of an image file read into a temporary "sketch_image", freed with
// this. `argc`/`argv` then start at the image's own argument.
struct ImageArgument {
    ImageArgument(long argc, t_atom *argv);
    ~ImageArgument();
    ImageArgument(const ImageArgument &) = delete;
    ImageArgument &operator=(const ImageArgument &) = delete;

    long argc;
    t_atom *argv;
    t_jsurface *surface = nullptr;
    t_object *temporary = nullptr;
};

// The table of drawing messages: built once, with every entry registered
// on the class to the one dispatcher.
void addTableMessages(t_class *c);
// The messages registered on their own.
void addDirectMessages(t_class *c);
// The pattern, path and SVG classes (registered here, once) and the
// messages of "mgraphics" that make and use them, with "redraw" and
// "attr_setfill".
void addObjectMessages(t_class *c);
// "set_source": an "mgraphics_pattern" holding a pattern becomes the
// source; anything else is ignored.
void setSourcePattern(t_mgraphics *x, long argc, t_atom *argv);
// How an owner box is drawn again ("redraw"): the box layer installs it;
// without it the message does nothing.
using OwnerRedraw = void (*)(t_object *owner);
void installOwnerRedraw(OwnerRedraw redraw);

} // namespace tessel::graphics::mgraphics

namespace tessel::graphics {

// Registers "mgraphics" in the "nobox" namespace, once.
void mgraphics_initclass();

} // namespace tessel::graphics
