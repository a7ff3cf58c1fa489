// Surfaces from image files, file data, module resources and base64 text,
// the outside importers tried for files the toolkit cannot decode, and
// writing surfaces as PNG and JPEG files or data.
#include <cstring>
#include <new>
#include <vector>

#include "graphics/file_access.h"
#include "graphics/resource_registry.h"
#include "graphics/surface.h"
#include "object/video_library.h"
#include "runtime/base64.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/string_utils.h"

using namespace tessel::graphics;

namespace {

// Counts the terminating null: the longest filename accepted has 2047 characters, since a length
// of 2048 is already refused.
constexpr size_t kMaxName = 2048;

// Turns a failed decode into null, so a caller can test the result and go on to its next source.
t_jsurface *surfaceFromDecoded(const juce::Image &image) { return image.isValid() ? surfaceOverImage(image) : nullptr; }

// The older image importer, when one is installed and says it is ready.
t_jsurface *fromImporter(const char *name, t_pathid path) {
    using Installed = long (*)(long);
    using Import = t_jsurface *(*)(const char *, t_pathid);
    // Both entry points are function pointers kept in the s_thing of a symbol, so they are null
    // until something binds them. The import is tried only when both are bound and the first,
    // called with 0, answers nonzero.
    auto installed = reinterpret_cast<Installed>(gensym("qtimage_qt_installed")->s_thing);
    auto import = reinterpret_cast<Import>(gensym("qtimage_image_surface_create_from_qtfile")->s_thing);
    if (!installed || !import || !installed(0)) return nullptr;
    return import(name, path);
}

// Set while fromMovie works. If loading the movie leads back into
// jgraphics_image_surface_create_from_file, that inner call returns null instead of entering
// fromMovie again.
bool movieLoading = false;

// A frame of a movie file through the optional video library. Without the
// library nothing is made, so a file no decoder reads costs no error.
t_jsurface *fromMovie(const std::string &fullpath) {
    auto unwrap = tessel::object::videoLibraryBoxedObject();
    if (!unwrap) return nullptr;
    // Made on the first call that finds the library, then reused for later files. A null result is
    // kept as well, so after a failed creation later calls stop at the next line.
    static t_object *movie = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("wft.movie"), 0, nullptr));
    if (!movie) return nullptr;
    movieLoading = true;
    t_jsurface *result = nullptr;
    if (auto *video = static_cast<t_object *>(unwrap(movie))) {
        t_atom args[4], rv;
        atom_setsym(&args[0], gensym(fullpath.c_str()));
        atom_setfloat(&args[1], 0.0);
        atom_setlong(&args[2], 0);
        atom_setlong(&args[3], 0);
        // If the method leaves rv untouched, the type test below fails and the result stays null.
        rv.a_type = ATOMTYPE_NOTHING;
        object_method_typed(video, gensym("frameasjsurface"), 4, args, &rv);
        // The symbol-typed atom carries the surface pointer itself here, not a name, hence the
        // cast.
        if (rv.a_type == ATOMTYPE_SYM) result = reinterpret_cast<t_jsurface *>(rv.a_w.w_sym);
        object_method(video, gensym("dispose"));
    }
    movieLoading = false;
    return result;
}

// A picture to show where an image was asked for and none could be read: a
// light panel with a frame and a cross.
juce::Image fallbackPicture() {
    // The image starts cleared, so the margin and the corners outside the rounded panel stay
    // transparent. The panel runs from 8 to 504 (8 + 496) on both axes.
    juce::Image image(juce::Image::ARGB, 512, 512, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setColour(juce::Colour(0xffe0e0e0));
    g.fillRoundedRectangle(8.0f, 8.0f, 496.0f, 496.0f, 24.0f);
    g.setColour(juce::Colour(0xff909090));
    g.drawRoundedRectangle(8.0f, 8.0f, 496.0f, 496.0f, 24.0f, 8.0f);
    g.drawLine(96.0f, 96.0f, 416.0f, 416.0f, 12.0f);
    g.drawLine(416.0f, 96.0f, 96.0f, 416.0f, 12.0f);
    return image;
}

// JPEG has no alpha channel, so other formats are converted to RGB first. The stream replaces what
// the block held, and trims the block to its final size when it is destroyed on return.
bool encodeJpeg(const juce::Image &image, juce::MemoryBlock *out) {
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    juce::MemoryOutputStream stream(*out, false);
    juce::Image rgb = image.getFormat() == juce::Image::RGB ? image : image.convertedToFormat(juce::Image::RGB);
    return jpeg.writeImageToStream(rgb, stream);
}

// Replaces the file only once the new contents are complete.
t_max_err writeFile(t_jsurface *s, const char *filename, t_pathid path, bool png, long dpi) {
    if (!s || !s->image.isValid() || !filename) return -1;
    std::string full;
    if (!fullPath(filename, path, &full, false)) return -1;
    juce::MemoryBlock data;
    try {
        // Encoding into memory first means a failure here leaves an existing file as it was. The
        // test for zero size matters too, because replaceWithData deletes the target when it is
        // given no bytes.
        if (!(png ? encodePng(s->image, dpi, &data) : encodeJpeg(s->image, &data)) || data.getSize() == 0) return -1;
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return juce::File(full).replaceWithData(data.getData(), data.getSize()) ? 0 : -1;
}

} // namespace

t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, t_pathid path) {
    // Path 0 is refused. A positive path goes through copyToTemp below, while a negative one is
    // used directly with the name as given.
    if (!filename || path == 0 || std::strlen(filename) >= kMaxName) return nullptr;
    std::string name = filename;
    TempCopy temp;
    if (path > 0) {
        if (!copyToTemp(filename, path, &temp)) {
            post("jgraphics_image_surface_create_from_file: unable to write temp file");
            return nullptr;
        }
    }
    // From here on the temporary copy stands for a container's member.
    if (!temp.name.empty()) {
        name = temp.name;
        path = temp.path;
    }
    // A full path already supplied with the temporary copy is used as it is; otherwise one is
    // built from the name and path chosen above.
    std::string full = temp.full;
    if (full.empty() && !fullPath(name.c_str(), path, &full)) return nullptr;
    juce::MemoryBlock bytes;
    // A file that cannot be read or decoded does not end the search: control falls through to the
    // importer and then to the movie library.
    if (readWholeFile(full, &bytes))
        if (t_jsurface *s = surfaceFromDecoded(decodeImage(bytes.getData(), bytes.getSize()))) return s;
    if (t_jsurface *s = fromImporter(name.c_str(), path)) return s;
    if (!movieLoading) return fromMovie(full);
    return nullptr;
}

// Null means there was no data or it could not be decoded; no substitute picture is made here.
t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datalen) {
    if (!data || datalen == 0) return nullptr;
    return surfaceFromDecoded(decodeImage(data, datalen));
}

t_jsurface *jgraphics_image_surface_create_from_resource(const void *moduleinst, const char *resname) {
    const void *data = nullptr;
    size_t size = 0;
    // A resource of size zero counts as not found. A null data pointer is caught by the call
    // below.
    if (!moduleinst || !moduleResourceFind(moduleinst, resname, &data, &size) || size == 0) return nullptr;
    return jgraphics_image_surface_create_from_filedata(data, size);
}

// Text that does not decode, decodes to nothing or holds no readable image gives the fallback
// picture rather than null. Null is left for missing input, lack of memory or a surface that could
// not be made.
t_jsurface *jgraphics_image_surface_create_from_base64(const char *base64, size_t length) {
    if (!base64 || length == 0) return nullptr;
    try {
        std::vector<unsigned char> bytes;
        if (tessel::runtime::base64Decode(base64, length, &bytes) && !bytes.empty())
            if (t_jsurface *s = surfaceFromDecoded(decodeImage(bytes.data(), bytes.size()))) return s;
        return surfaceFromDecoded(fallbackPicture());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

t_max_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, t_pathid path, long dpi) {
    return writeFile(s, filename, path, true, dpi);
}

// The dpi of 0 is only a filler, because writeFile uses that argument for PNG alone.
t_max_err jgraphics_image_surface_writejpeg(t_jsurface *s, const char *filename, t_pathid path) {
    return writeFile(s, filename, path, false, 0);
}

void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long fmt, void **data, long *size) {
    // Cleared before anything can fail, so each early return leaves null and 0 in the outputs that
    // were given. An fmt that is neither PNG nor JPEG ends the same way.
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!s || !s->image.isValid() || !data || !size) return;
    juce::MemoryBlock encoded;
    try {
        bool ok = fmt == JGRAPHICS_FILEFORMAT_PNG    ? encodePng(s->image, 0, &encoded)
                  : fmt == JGRAPHICS_FILEFORMAT_JPEG ? encodeJpeg(s->image, &encoded)
                                                     : false;
        if (!ok || encoded.getSize() == 0) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    // The encoded block dies with this function, so the bytes are copied to kernel memory that
    // passes to the caller. The size reported with it stops at 2147483647, the largest signed
    // 32-bit value.
    char *block = sysmem_newptr(encoded.getSize()); // reports a failure to the debugger output itself
    if (!block) return;
    std::memcpy(block, encoded.getData(), encoded.getSize());
    *data = block;
    *size = long(encoded.getSize() > 2147483647u ? 2147483647u : encoded.getSize());
}

void jgraphics_image_to_base64png(const void *toolkit_image, char **text, size_t *length) {
    // With either output missing, the other is left untouched.
    if (!text || !length) return;
    *text = nullptr;
    *length = 0;
    if (!toolkit_image) return;
    juce::MemoryBlock png;
    try {
        // The untyped pointer must point to a juce::Image; the cast cannot check it.
        if (!encodePng(*static_cast<const juce::Image *>(toolkit_image), 0, &png)) return;
    } catch (const std::bad_alloc &) {
        return;
    }
    char *out = nullptr;
    uint64_t outlength = 0;
    // The length handed back is measured on the text up to its terminating null; outlength only
    // satisfies the encoder's signature.
    if (base64_encode(static_cast<const unsigned char *>(png.getData()), png.getSize(), &out, &outlength) != 0) return;
    *text = out;
    *length = std::strlen(out);
}
