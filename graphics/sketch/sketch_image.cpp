// The "sketch_image" class: a picture in an off-screen pixel buffer, read
// from image files or copied from sketches, other sketch images and
// scripted-graphics surfaces, edited pixel by pixel and channel by channel,
// and handed out as its buffer or as an image surface.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "files/project_lookup.h"
#include "graphics/saturating.h"
#include "graphics/sketch/sketch_record.h"
#include "object/video_library.h"
#include "tessel/files/container.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/graphics/bitwrap.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::sketch {

namespace {

// Keeps one off-screen picture of four-byte pixels, stored blue, green, red, alpha, and offers it
// to scripts as an object. The constructor fills it from a file, from another object or with
// black; the messages then edit the buffer in place or put a new one in its stead. Image owns both
// the buffer and the surface, and imageFree releases them. width and height are kept beside the
// buffer and have to follow it when it is replaced, since takeFrom and the matrix messages use
// them as loop bounds. imageClassInit has to run first, because imageNew answers null without a
// class.
struct Image {
    t_object ob;
    void *obex;
    int32_t width;
    int32_t height;
    t_sketch_offscreen *buffer;
    t_jsurface *surface;
};

// Stays null until imageClassInit has registered the class, so it also tells whether that set-up
// is done.
t_class *imageClass = nullptr;

// Packs a result code into the pointer a message function returns: 0 becomes a null pointer, -1
// one with all bits set. NamedMatrix also uses it to pass a plain number as an argument.
void *answer(long v) { return reinterpret_cast<void *>(intptr_t(v)); }

// Clears the pointer after the destroy, so that surfaceOf builds a new surface on the next request
// and a second drop does not destroy the same one again.
void dropSurface(Image *x) {
    jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
}

// A new opaque black picture of the object's size.
void makePicture(Image *x) {
    dropSurface(x);
    // The old buffer goes before the new one is made, so its pixels are lost even if the
    // allocation fails. A caller that copies pixels afterwards has to test buffer for null first.
    sketch_offscreen_free(x->buffer);
    x->buffer = sketch_offscreen_new(x->width, x->height);
    if (!x->buffer) {
        error("sketch_image: could not create image");
        return;
    }
    sketch_offscreen_fillcolor(x->buffer, 0, 0, 0, 1);
}

// Looks the file up, decodes it through a temporary surface and swaps the result in. The old
// buffer is released only once the new one exists, so each failure path answers -1 and leaves
// buffer, width and height as they were.
long readFile(Image *x, t_symbol *name) {
    if (!name) return -1;
    char file[MAX_PATH_CHARS];
    // The name is copied because path_nfcnormalize rewrites its argument in place, and the
    // characters of a symbol are shared by all its users.
    std::snprintf(file, sizeof file, "%s", name->s_name);
    path_nfcnormalize(file);
    t_pathid path = 0;
    t_fourcc type = 0;
    // The collective is searched first. Only if that fails does the search go on, in the current
    // project if there is one and otherwise in the search path lists.
    bool found = xpcoll_locatefile(file, &path, &type, nullptr, 0) == 0;
    if (!found) {
        if (t_object *project = tessel::files::currentProject())
            found = tessel::files::projectLocateFile(project, file, &path, &type, nullptr, 0, 0) == 0;
        else
            found = locatefile_pathlists(file, &path, &type, nullptr, 0, 0) == 0;
    }
    if (!found) {
        error("sketch_image: can't find file %s", name->s_name);
        return -1;
    }
    // What is read may differ from what was found, so the pair readPath and readName starts as the
    // found file and is redirected if a temporary copy is made.
    t_pathid readPath = path;
    char readName[MAX_PATH_CHARS];
    std::snprintf(readName, sizeof readName, "%s", file);
    bool temporary = false;
    // A file inside a collective is first written out as a temporary file, and the image reader is
    // given that copy instead.
    if (path > 0 && xpcoll_findbyvol(int16_t(path))) {
        if (path_copytotempfile(path, file, &readPath, readName) != 0) {
            post("jgraphics_image_surface_create_from_file: unable to write temp file");
            return -1;
        }
        temporary = true;
    }
    t_sketch_offscreen *b = nullptr;
    // The surface serves only to decode the file; it is destroyed as soon as the buffer has been
    // made from it.
    if (t_jsurface *s = jgraphics_image_surface_create_from_file(readName, readPath)) {
        b = sketch_offscreen_fromsurface(s);
        jgraphics_surface_destroy(s);
    }
    // Done before the test of b, so the temporary copy is removed after a failed decode too.
    if (temporary) path_deletefile(readName, readPath);
    if (!b) return -1;
    sketch_offscreen_free(x->buffer);
    x->buffer = b;
    // The file decides the size; numbers given to the constructor along with a file name are
    // overwritten here.
    x->width = b->width;
    x->height = b->height;
    return 0;
}

// Start of row y. rowstride may be negative, in which case later rows lie at lower addresses, so
// rows have to be reached through this and not by stepping over width * 4 bytes.
unsigned char *row(t_sketch_offscreen *b, long y) { return b->data + y * long(b->rowstride); }

// The picture of a sketch, a sketch image or a scripted-graphics surface.
long takeFrom(Image *x, t_object *source) {
    t_symbol *cls = object_classname(source);
    if (cls == gensym("sketch_image") || cls == gensym("sketch")) {
        // The buffer still belongs to the source object; it is read here and not freed.
        auto *src = static_cast<t_sketch_offscreen *>(object_method(source, gensym("getnative")));
        if (!src || !src->data) {
            makePicture(x);
            return -1;
        }
        const bool sketch = cls == gensym("sketch");
        // With fsaa on, a sketch stores two pixels per logical pixel in each direction, so its
        // picture is halved on the way in.
        const bool doubled = sketch && object_attr_getlong(source, gensym("fsaa")) != 0;
        // Halving rounds down: a source 5 pixels wide gives 2, and the last stored column is not
        // read.
        x->width = doubled ? src->width / 2 : src->width;
        x->height = doubled ? src->height / 2 : src->height;
        // The size has to be set before this call, which allocates by width and height.
        makePicture(x);
        if (!x->buffer) return -1;
        for (long y = 0; y < x->height; ++y) {
            unsigned char *d = row(x->buffer, y);
            for (long i = 0; i < x->width; ++i, d += 4) {
                if (doubled) {
                    // a and b point at the left pixels of a two by two block in two neighbouring
                    // rows. With four bytes a pixel, block i starts at byte 8 * i, and c + 4 is
                    // the pixel to the right.
                    const unsigned char *a = row(src, 2 * y) + 8 * i, *b = row(src, 2 * y + 1) + 8 * i;
                    // Averages the four stored values, rounding down: 10, 20, 30 and 41 add up to
                    // 101, and 101 >> 2 is 25. The sum is at most 1020, so it needs the int
                    // arithmetic used here.
                    for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((a[c] + a[c + 4] + b[c] + b[c + 4]) >> 2);
                    d[3] = 255;
                } else {
                    std::memcpy(d, row(src, y) + 4 * i, 4);
                    // Pixels from a sketch are made opaque whatever alpha it stored; those from
                    // another sketch_image keep theirs.
                    if (sketch) d[3] = 255;
                }
            }
        }
        return 0;
    }
    if (cls == gensym("mgraphics") || cls == gensym("mgraphics_pattern")) {
        auto *s = static_cast<t_jsurface *>(object_method(source, gensym("get_surface_private")));
        if (!s) return -1;
        const int w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
        int stride = 0, step = 0;
        // From here on the surface is locked, so a return added below has to go past the unlock at
        // the end of this branch.
        const unsigned char *pix = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, w, h, &stride, &step);
        if (!pix) return -1;
        if (step == 4) {
            x->width = w;
            x->height = h;
            makePicture(x);
            for (long y = 0; x->buffer && y < h; ++y) {
                unsigned char *d = row(x->buffer, y);
                const unsigned char *p = pix + y * stride;
                for (long i = 0; i < w; ++i, d += 4, p += 4) {
                    // The surface holds colours multiplied by alpha, and the loop divides that out
                    // again. With alpha 128 and a stored 64, 65536 / 128 is 512, and 512 * 64 >> 8
                    // gives 128. The min catches a colour larger than its alpha. Alpha 0 is copied
                    // unchanged, which avoids a division by zero, and alpha 255 needs no change.
                    const int a = p[3];
                    for (int c = 0; c < 3; ++c)
                        d[c] = a >= 1 && a <= 254 ? static_cast<unsigned char>(std::min(255, ((65536 / a) * p[c]) >> 8)) : p[c];
                    d[3] = p[3];
                }
            }
        }
        jgraphics_image_surface_unlockpixels_readonly(s);
        return 0;
    }
    makePicture(x);
    return -1;
}

// Accepts an optional file name or source object, then an optional width and height. The size
// matters for a black picture; a source or file that can be read brings its own.
void *imageNew(t_symbol *, t_atom_long ac, t_atom *av) {
    if (!imageClass) return nullptr;
    auto *x = static_cast<Image *>(object_alloc(imageClass));
    if (!x) return nullptr;
    // The first makePicture releases whatever surface and buffer hold, so both pointers have to
    // come out of the allocation as null.
    x->width = x->height = 32;
    long first = 0;
    t_symbol *file = nullptr;
    t_object *source = nullptr;
    if (ac > 0 && av) {
        if (atom_gettype(av) == ATOMTYPE_SYM) file = atom_getsym(av), first = 1;
        else if (atom_gettype(av) == ATOMTYPE_OBJ) source = static_cast<t_object *>(atom_getobj(av)), first = 1;
        // first is 1 when a name or object leads the list, so the numbers are found in either
        // case. One number gives a square, and values below 1 are raised to 1.
        if (ac > first) {
            x->width = int32_t(std::max<t_atom_long>(atom_getlong(av + first), 1));
            x->height = int32_t(ac > first + 1 ? std::max<t_atom_long>(atom_getlong(av + first + 1), 1) : x->width);
        }
    }
    // A file that cannot be read leaves the object without a picture.
    if (source) takeFrom(x, source);
    else if (file) readFile(x, file);
    else makePicture(x);
    return x;
}

void imageFree(Image *x) {
    dropSurface(x);
    sketch_offscreen_free(x->buffer);
    x->buffer = nullptr;
}

t_max_err imageSizeGet(Image *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    // An array with room for two atoms is filled in place. Otherwise a new block is allocated,
    // which passes to the caller.
    if (*ac < 2 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 2;
    atom_setlong(*av, x->width);
    atom_setlong(*av + 1, x->height);
    return KERNEL_ERR_NONE;
}
// Setting the size starts a new black picture, even when the numbers are the ones already in
// force. A single number is used for both sides.
t_max_err imageSizeSet(Image *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    x->width = int32_t(atom_getlong(av));
    x->height = int32_t(atom_getlong(ac > 1 ? av + 1 : av));
    makePicture(x);
    return KERNEL_ERR_NONE;
}

// Gives the messages one common signature, so that they fit the function pointer in the table of
// imageClassInit. getpixel is written out because it takes an extra atom for its result.
#define IMAGE_MESSAGE(fn) void *fn(Image *x, t_symbol *, long ac, t_atom *av)

IMAGE_MESSAGE(read) { return answer(readFile(x, ac > 0 ? nameArg(ac, av, 0) : nullptr)); }
IMAGE_MESSAGE(setpixel) {
    sketch_offscreen_setpixel(x->buffer, long(longArg(ac, av, 0)), long(longArg(ac, av, 1)), floatArg(ac, av, 2),
                              floatArg(ac, av, 3), floatArg(ac, av, 4), floatArg(ac, av, 5, 1));
    return answer(0);
}
t_max_err getpixel(Image *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    float c[4] = {0, 0, 0, 1};
    // A nonzero result means that no pixel was read. The colour is then set again to opaque black,
    // in case some components were already written.
    if (sketch_offscreen_getpixel(x->buffer, long(longArg(ac, av, 0)), long(longArg(ac, av, 1)), c, c + 1, c + 2, c + 3))
        c[0] = c[1] = c[2] = 0, c[3] = 1;
    returnFloats(rv, c, 4);
    return 0;
}
IMAGE_MESSAGE(clear) {
    return answer(sketch_offscreen_fillcolor(x->buffer, floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2),
                                             floatArg(ac, av, 3, 1)));
}
// An argument that is absent stands for red. One that is present goes to sketch_channel_index as
// it is, without falling back to red here.
long channelArg(long ac, const t_atom *av, long i) {
    t_symbol *s = nameArg(ac, av, i);
    return sketch_channel_index(i < ac ? s : gensym("red"));
}
IMAGE_MESSAGE(clearchannel) {
    const double v = unitFraction(floatArg(ac, av, 1, 1));
    // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127. A missing value counts as 1
    // and fills the channel with 255.
    return answer(sketch_offscreen_fillchannel(x->buffer, channelArg(ac, av, 0), long(v * 255.0)));
}
// Sets each pixel's alpha by its distance from a key colour: L up to the tolerance T, H from T + F
// on, and a straight ramp between. Colours are left alone.
IMAGE_MESSAGE(alphachroma) {
    t_sketch_offscreen *b = x->buffer;
    if (!b || !b->data) return answer(-1);
    auto byteArg = [&](long i, float def) { return int(unitFraction(floatArg(ac, av, i, def)) * 255); };
    // Tolerances past 3 * 255 * 256 all let every colour through alike.
    auto toleranceArg = [&](long i) { return clampedInt(std::abs(floatArg(ac, av, i)) * 256.0, 0, 1 << 20); };
    const int R0 = byteArg(0, 0), G0 = byteArg(1, 0), B0 = byteArg(2, 0);
    const int T = toleranceArg(3), F = toleranceArg(4);
    const int L = byteArg(5, 0), H = byteArg(6, 1);
    for (long y = 0; y < b->height; ++y) {
        unsigned char *p = row(b, y);
        for (long i = 0; i < b->width; ++i, p += 4) {
            // The distance is the sum of the three channel differences, from 0 to 765. The key is
            // given as red, green, blue, while the pixel bytes start with blue.
            const int v = std::abs(p[2] - R0) + std::abs(p[1] - G0) + std::abs(p[0] - B0);
            int a;
            // With F at 0 these first two cases cover every distance, so the division by F is not
            // reached. On the ramp, T 0, F 256, L 0, H 255 and distance 128 give 128 * 255 >> 8,
            // which is 127.
            if (v <= T) a = L;
            else if (v >= T + F) a = H;
            else a = L + (((((v - T) * 256) / F) * (H - L)) >> 8);
            p[3] = static_cast<unsigned char>(std::clamp(a, 0, 255));
        }
    }
    return answer(0);
}

// Answers null for a missing or non-object argument, so callers need only one test.
t_object *objectArg(long ac, const t_atom *av) {
    return ac > 0 && av && atom_gettype(av) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
}

// Shared by copypixels and blendpixels. A source of any other class is ignored with result 0.
long blitFrom(Image *x, long ac, t_atom *av, bool blend) {
    t_object *src = objectArg(ac, av);
    if (!src) return 0;
    t_symbol *cls = object_classname(src);
    const bool sketch = cls == gensym("sketch");
    if (!sketch && cls != gensym("sketch_image")) return 0;
    auto *b = static_cast<t_sketch_offscreen *>(object_method(src, gensym("getnative")));
    long flags = 0;
    if (sketch) {
        // A sketch is blitted with constant alpha, in line with takeFrom, which does not use the
        // alpha stored in a sketch either.
        flags |= SKETCH_BLIT_CONSTANT_ALPHA;
        if (object_attr_getlong(src, gensym("fsaa"))) flags |= SKETCH_BLIT_SOURCE_DOUBLED;
    }
    // blendpixels has an alpha as its second argument, which moves the six numbers one place
    // along.
    const long first = blend ? 2 : 1;
    const float alpha = blend ? floatArg(ac, av, 1, 1) : 1.f;
    if (blend) flags |= SKETCH_BLIT_BLEND;
    long n[6];
    for (long i = 0; i < 6; ++i) n[i] = long(longArg(ac, av, first + i));
    // The numbers are two positions and one size: n[4] and n[5] are passed with both positions, so
    // both rectangles are asked for at the same extent.
    return sketch_offscreen_blit(x->buffer, b, flags, n[0], n[1], n[4], n[5], n[2], n[3], n[4], n[5], alpha);
}
IMAGE_MESSAGE(copypixels) { return answer(blitFrom(x, ac, av, false)); }
IMAGE_MESSAGE(blendpixels) { return answer(blitFrom(x, ac, av, true)); }

long channelCopy(Image *x, long ac, t_atom *av, bool blend) {
    t_object *src = objectArg(ac, av);
    // Unlike blitFrom, this takes only another sketch_image and answers -1 for anything else.
    if (!src || object_classname(src) != gensym("sketch_image")) return -1;
    auto *b = static_cast<t_sketch_offscreen *>(object_method(src, gensym("getnative")));
    const long first = blend ? 2 : 1;
    long flags = blend ? SKETCH_CHANNEL_BLEND : 0;
    if (longArg(ac, av, first + 2) != 0) flags |= SKETCH_CHANNEL_INVERT;
    // The two channel names are passed on in the opposite order to that of the arguments.
    return sketch_offscreen_copychannel(x->buffer, b, flags, channelArg(ac, av, first + 1), channelArg(ac, av, first),
                                        blend ? floatArg(ac, av, 1, 1) : 1.f);
}
IMAGE_MESSAGE(copychannel) { return answer(channelCopy(x, ac, av, false)); }
IMAGE_MESSAGE(blendchannel) { return answer(channelCopy(x, ac, av, true)); }
IMAGE_MESSAGE(flip) { return answer(sketch_offscreen_flip(x->buffer, longArg(ac, av, 0, 1), longArg(ac, av, 1, 1))); }
IMAGE_MESSAGE(adjustchannel) {
    return answer(sketch_offscreen_adjustchannel(x->buffer, channelArg(ac, av, 0), floatArg(ac, av, 1, 1), floatArg(ac, av, 2)));
}
// Transposes into a new buffer with the sides exchanged. The old one is freed only afterwards, so
// a failed allocation keeps the picture and its size.
IMAGE_MESSAGE(swapxy) {
    (void)ac, (void)av;
    if (!x->buffer) return answer(0);
    t_sketch_offscreen *t = sketch_offscreen_new(x->height, x->width);
    if (!t) return answer(-1);
    sketch_offscreen_transpose(t, x->buffer);
    sketch_offscreen_free(x->buffer);
    x->buffer = t;
    std::swap(x->width, x->height);
    return answer(0);
}
IMAGE_MESSAGE(scale) {
    const int32_t w = int32_t(std::max<t_atom_long>(longArg(ac, av, 0), 4));
    // A missing height takes the width argument, so 100 alone gives 100 by 100. Each side is at
    // least 4: an argument of 2 gives 4 by 4.
    const int32_t h = int32_t(std::max<t_atom_long>(longArg(ac, av, 1, longArg(ac, av, 0)), 4));
    x->width = w;
    x->height = h;
    t_sketch_offscreen *old = x->buffer;
    t_sketch_offscreen *fresh = sketch_offscreen_new(w, h);
    if (old && fresh) {
        // The two wraps only point into the buffers, so old has to stay allocated until the
        // interpolation is done.
        const t_bitwrap from{old->data, old->width, old->height, old->rowstride, 4, 8, nullptr};
        t_bitwrap to{fresh->data, fresh->width, fresh->height, fresh->rowstride, 4, 8, nullptr};
        bitwrap_interp(&from, &to, bitwrap_filter_default(), 0);
    }
    if (!fresh) error("sketch_image: could not create image");
    sketch_offscreen_free(old);
    x->buffer = fresh;
    return answer(0);
}
// The video library is optional and not part of this build.
// A named matrix of the video library and the library's object-method
// entry that all calls to it go through; false when the library is not
// bound or no matrix has the name.
struct NamedMatrix {
    tessel::object::VideoObjectMethod call = nullptr;
    void *matrix = nullptr;
    // Unused argument slots are filled with null. call is used without a test, so send is for
    // matrices that findMatrix has accepted.
    void *send(const char *selector, void *arg) const {
        return call(matrix, gensym(selector), arg, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // "lock" with 1, answering the lock state before it.
    void *lock() const { return send("lock", answer(1)); }
    // Puts back the state that lock answered instead of a plain 0, so a lock already held by
    // someone else stays in force.
    void unlock(void *previous) const { send("lock", previous); }
    // The matrix's info and cells, or null when it holds no 4-plane "char"
    // data.
    unsigned char *cells(tessel::object::VideoMatrixInfo *info) const {
        unsigned char *data = nullptr;
        send("getinfo", info);
        send("getdata", &data);
        return data && info->type == gensym("char") && info->planecount == 4 ? data : nullptr;
    }
};

bool findMatrix(long ac, t_atom *av, NamedMatrix *m) {
    m->call = tessel::object::videoLibraryObjectMethod();
    auto find = tessel::object::videoLibraryFindRegistered();
    t_symbol *name = nameArg(ac, av, 0);
    // The library's entry points are tested before use, so without the library the matrix messages
    // just answer -1.
    if (!m->call || !find || !name) return false;
    m->matrix = find(name);
    return m->matrix != nullptr;
}

// A matrix cell holds planes alpha, red, green, blue; a pixel blue, green,
// red, alpha.
IMAGE_MESSAGE(tonamedmatrix) {
    NamedMatrix m;
    if (!findMatrix(ac, av, &m) || !x->buffer || !x->buffer->data) return answer(-1);
    tessel::object::VideoMatrixInfo info{};
    // The current info is read first, so that setinfo changes only the dimensions and the type and
    // passes the other fields back as they were.
    m.send("getinfo", &info);
    info.dimcount = 2;
    info.dim[0] = x->width;
    info.dim[1] = x->height;
    info.type = gensym("char");
    m.send("setinfo", &info);
    void *previous = m.lock();
    long result = -1;
    // Reads info again, since the stride may have changed with the new dimensions. planecount was
    // not set above, so only a matrix with four planes gets past this.
    if (unsigned char *cells = m.cells(&info)) {
        for (long y = 0; y < x->height; ++y) {
            const unsigned char *p = row(x->buffer, y);
            unsigned char *c = cells + y * info.dimstride[1];
            // Pixel bytes 10, 20, 30, 255 become the cell 255, 30, 20, 10.
            for (long i = 0; i < x->width; ++i, p += 4, c += 4) c[0] = p[3], c[1] = p[2], c[2] = p[1], c[3] = p[0];
        }
        result = 0;
    }
    m.unlock(previous);
    return answer(result);
}

IMAGE_MESSAGE(fromnamedmatrix) {
    NamedMatrix m;
    if (!findMatrix(ac, av, &m)) return answer(-1);
    void *previous = m.lock();
    tessel::object::VideoMatrixInfo info{};
    long result = -1;
    // A matrix of another type or plane count leaves the picture untouched and answers -1.
    if (const unsigned char *cells = m.cells(&info)) {
        const auto extent = [](t_atom_long v) { return int32_t(std::clamp<t_atom_long>(v, 0, INT32_MAX)); };
        x->width = extent(info.dim[0]);
        // A matrix with one dimension is read as a single row; y is then 0, so dimstride[1] has no
        // effect.
        x->height = info.dimcount > 1 ? extent(info.dim[1]) : 1;
        makePicture(x);
        for (long y = 0; x->buffer && y < x->height; ++y) {
            unsigned char *p = row(x->buffer, y);
            const unsigned char *c = cells + y * info.dimstride[1];
            for (long i = 0; i < x->width; ++i, p += 4, c += 4) p[0] = c[3], p[1] = c[2], p[2] = c[1], p[3] = c[0];
        }
        if (x->buffer) result = 0;
    }
    m.unlock(previous);
    return answer(result);
}

// Hands out the buffer itself, which stays owned by the image and may be null. The pointer goes
// stale when makePicture, readFile, swapxy or scale replaces the buffer, so callers should fetch
// it anew for each use.
void *imageGetnative(Image *x) { return x->buffer; }

// Gives sysmem_freeptr the form of the release callback that the surface is created with.
void freeBlock(void *p) { sysmem_freeptr(p); }

// Copies the buffer into a block of its own and wraps a surface around it, so the surface does not
// depend on the life of the buffer. The image keeps ownership of the surface.
t_jsurface *surfaceOf(Image *x, bool premultiply) {
    if (x->surface) return x->surface;
    t_sketch_offscreen *b = x->buffer;
    if (!b || !b->data) return nullptr;
    // The copy is laid out from the top down with a positive stride, whichever way the rows of the
    // buffer run.
    const long stride = std::labs(long(b->rowstride));
    auto *block = reinterpret_cast<unsigned char *>(sysmem_newptr(uint64_t(stride) * uint64_t(b->height)));
    if (!block) return nullptr;
    for (long y = 0; y < b->height; ++y) {
        unsigned char *d = block + y * stride;
        std::memcpy(d, row(b, y), size_t(b->width) * 4);
        // ARGB32 surfaces expect colours multiplied by alpha: 200 at alpha 128 becomes 25600 >> 8,
        // which is 100.
        if (premultiply)
            for (long i = 0; i < b->width; ++i)
                for (int c = 0; c < 3; ++c) d[4 * i + c] = static_cast<unsigned char>((d[4 * i + c] * d[4 * i + 3]) >> 8);
    }
    x->surface = jgraphics_image_surface_create_for_data(block, JGRAPHICS_FORMAT_ARGB32, b->width, b->height, int(stride),
                                                         freeBlock, block);
    // Without a surface nothing will call freeBlock, so the block has to be released here.
    if (!x->surface) sysmem_freeptr(block);
    return x->surface;
}
void *getImageSurface(Image *x) { return surfaceOf(x, true); }
void *getImageSurfaceStraight(Image *x) { return surfaceOf(x, false); }

} // namespace

void imageClassInit() {
    // A second call does nothing, so the class is registered once.
    if (imageClass) return;
    // The results are dropped; the loop only enters the names in the symbol table. Equal strings
    // give the same symbol, which is why class names can be compared by pointer elsewhere.
    for (const char *s : {"sketch_image", "sketch", "fsaa", "getnative", "blendpixels", "blendchannel", "red", "green",
                          "blue", "alpha", "mgraphics", "mgraphics_pattern", "get_surface_private"})
        gensym(s);
    t_class *c = class_new("sketch_image", reinterpret_cast<method>(imageNew), reinterpret_cast<method>(imageFree),
                           int32_t(sizeof(Image)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(Image, obex)));
    class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, reinterpret_cast<method>(imageSizeGet),
                                           reinterpret_cast<method>(imageSizeSet), 0, 0));
    struct Entry {
        const char *name;
        void *(*fn)(Image *, t_symbol *, long, t_atom *);
    } const entries[] = {
        {"read", read}, {"setpixel", setpixel}, {"clear", clear}, {"clearchannel", clearchannel},
        {"alphachroma", alphachroma}, {"copypixels", copypixels}, {"blendpixels", blendpixels},
        {"copychannel", copychannel}, {"blendchannel", blendchannel}, {"flip", flip},
        {"adjustchannel", adjustchannel}, {"swapxy", swapxy}, {"scale", scale},
        {"fromnamedmatrix", fromnamedmatrix}, {"tonamedmatrix", tonamedmatrix},
    };
    for (const Entry &e : entries) class_addmethod(c, reinterpret_cast<method>(e.fn), e.name, ATOMTYPE_GIMME, 0);
    // getpixel is registered apart from the table because it answers through an atom.
    class_addmethod(c, reinterpret_cast<method>(getpixel), "getpixel", ATOMTYPE_GIMMEBACK, 0);
    // These three are fetched from code through object_method, as takeFrom does with getnative,
    // and take no arguments.
    class_addmethod(c, reinterpret_cast<method>(imageGetnative), "getnative", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getImageSurface), "get_image_surface", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getImageSurfaceStraight), "get_image_surface_no_premultiply",
                    ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so imageNew refuses to make objects until the class is complete.
    imageClass = c;
}

} // namespace tessel::graphics::sketch
