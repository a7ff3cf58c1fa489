// The image file types of the drawing layer, for file dialogs and drops,
// and the raw data of module resources.
#include "graphics/resource_registry.h"
#include "tessel/graphics/resources.h"

namespace {

// Packs four-character type codes into integers, first character in the top byte, so "GIFf"
// becomes 0x47494666. The resulting table is handed out by pointer, not copied, so all callers
// share one array and must not free it. Resource lookups likewise pass on the pointer that
// moduleResourceFind delivers.
constexpr t_fourcc fourcc(const char (&c)[5]) {
    return t_fourcc(uint8_t(c[0])) << 24 | t_fourcc(uint8_t(c[1])) << 16 | t_fourcc(uint8_t(c[2])) << 8 |
           t_fourcc(uint8_t(c[3]));
}

// 'FLI ' is listed twice; callers have always seen 34 entries.
t_fourcc fileTypes[34] = {
    fourcc("MooV"), fourcc("sooV"), fourcc("TVex"), fourcc("MPG "), fourcc("MPEG"), fourcc("VfW "), fourcc("dvc!"),
    fourcc("FLI "), fourcc("GIFf"), fourcc("BINA"), fourcc("qmed"), fourcc("Cach"), fourcc("SWFL"), fourcc("RTSP"),
    fourcc("SDP "), fourcc("SwaT"), fourcc(".SMI"), fourcc("JPEG"), fourcc("3DMF"), fourcc("MPGv"), fourcc("MPGx"),
    fourcc("BMP "), fourcc("8BPS"), fourcc("PNGf"), fourcc("PNG "), fourcc("qdgx"), fourcc("qtif"), fourcc("SGI "),
    fourcc("TPIC"), fourcc("TIFF"), fourcc("FLI "), fourcc("PICS"), fourcc("PICT"), fourcc("svg ")};

} // namespace

t_fourcc *jgraphics_getfiletypes(void *, long *count, t_fourcc **types, char *alloc) {
    if (count) *count = 34;
    if (types) *types = fileTypes;
    if (alloc) *alloc = 0;
    return fileTypes;
}

// The result is 0 on every path, found or not. The outcome shows only in data and datasize, which
// a miss leaves untouched, so callers should clear them first.
long jgraphics_get_resource_data(const void *module, const char *name, long, t_symbol **, void **data,
                                 uint32_t *datasize) {
    if (!module) return 0;
    const void *found = nullptr;
    size_t size = 0;
    if (!tessel::graphics::moduleResourceFind(module, name, &found, &size)) return 0;
    if (data) *data = const_cast<void *>(found);
    if (found && datasize) *datasize = uint32_t(size);
    return 0;
}
