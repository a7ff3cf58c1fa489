// SVG documents as toolkit drawables: parsed from files (container members
// through a temporary copy), resources and text; the per-name cache; size;
// drawing through a context with the user matrix or fitted to a rectangle.
#include "graphics/svg.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "files/project_lookup.h"
#include "graphics/context.h"
#include "graphics/file_access.h"
#include "graphics/resource_registry.h"
#include "kernel/toolkit_text.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

using namespace tessel::graphics;

namespace {

constexpr size_t kMaxSvgFileName = 2048;
constexpr t_fourcc kSvgType = t_fourcc('s') << 24 | t_fourcc('v') << 16 | t_fourcc('g') << 8 | t_fourcc(' ');

// The toolkit's path-data reader, at a horizontal or vertical line command
// whose number is missing, skips the blanks after it and then one character
// more: at the end of the data that step goes past the end of the text. A
// final ';' (no number, command or blank, so the reader only ever skips it)
// gives the step a character to land on and draws nothing.
void padPathData(juce::XmlElement &element) {
    if (element.hasAttribute("d")) element.setAttribute("d", element.getStringAttribute("d") + ";");
    for (auto *child : element.getChildIterator()) padPathData(*child);
}

// Documents read from files may be made on any thread: the toolkit builds
// their drawables under its message-manager lock.
t_jsvg *fromXml(juce::XmlElement &xml, bool locked) {
    padPathData(xml);
    std::unique_ptr<juce::Drawable> drawable;
    if (locked) {
        const DrawableLock lock;
        drawable = juce::Drawable::createFromSVG(xml);
    } else {
        drawable = juce::Drawable::createFromSVG(xml);
    }
    if (!drawable) return nullptr;
    auto *svg = new (std::nothrow) _jsvg;
    if (svg) svg->drawable = std::move(drawable);
    return svg;
}

// The toolkit's parser is lenient and makes an element of a cut document;
// Expat, the system's XML reader, decides whether the text is XML at all.
bool wellFormed(const char *text, size_t size) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    bool ok = size <= size_t(INT32_MAX) && XML_Parse(parser, text, int(size), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

t_jsvg *fromText(const char *text, size_t size, bool locked = false) {
    if (!wellFormed(text, size)) return nullptr;
    juce::XmlDocument doc(tessel::kernel::toolkitText(text, int(size)));
    std::unique_ptr<juce::XmlElement> xml = doc.getDocumentElement();
    return xml ? fromXml(*xml, locked) : nullptr;
}

// The cache holds every document it was given for the rest of the run.
std::unordered_map<t_symbol *, t_jsvg *> *svgCache = nullptr;

// SVG files are typed by their suffix; the drawing layer that reads them
// enters the suffix in the file-type table before its first search.
void registerSvgType() {
    static const bool registered = [] {
        fileformat_registertype(gensym(".svg"), gensym("svg "), 0, gensym("SVG document"), gensym("image"));
        return true;
    }();
    (void)registered;
}

bool locate(char *name, t_pathid *path) {
    registerSvgType();
    t_fourcc type = 0;
    if (xpcoll_locatefile(name, path, &type, &kSvgType, 1) == 0) return true;
    if (t_object *project = tessel::files::currentProject())
        return tessel::files::projectLocateFile(project, name, path, &type, &kSvgType, 1, 0) == 0;
    return locatefile_extended(name, path, &type, &kSvgType, 1) == 0;
}

} // namespace

t_jsvg *jsvg_create_from_file(const char *filename, t_pathid path) {
    if (!filename || std::strlen(filename) >= kMaxSvgFileName) return nullptr;
    std::string name = filename;
    TempCopy temp;
    if (path > 0) {
        if (!copyToTemp(filename, path, &temp)) {
            post("jsvg_create_from_file: unable to write temp file");
            return nullptr;
        }
        // The copy stays until shutdown clears the temporary folder.
        temp.keep = true;
        name = temp.name;
        path = temp.path;
    }
    std::string full;
    if (!fullPath(name.c_str(), path, &full)) {
        error("jsvg_create_from_file: can't get pathname");
        return nullptr;
    }
    juce::MemoryBlock bytes;
    if (!readWholeFile(full, &bytes)) return nullptr;
    return fromText(static_cast<const char *>(bytes.getData()), bytes.getSize(), true);
}

t_jsvg *jsvg_create_from_xmlstring(const char *text) {
    if (!text) return nullptr;
    return fromText(text, std::strlen(text));
}

t_jsvg *jsvg_create_from_resource(const void *module, const char *name) {
    const void *data = nullptr;
    size_t size = 0;
    if (!module || !moduleResourceFind(module, name, &data, &size) || !data || size == 0) return nullptr;
    // The resource is not terminated: the text is taken by its length.
    return fromText(static_cast<const char *>(data), size);
}

void jsvg_load_cached(t_symbol *name, t_jsvg **svg) {
    if (!name || !svg) return;
    if (!svgCache) svgCache = new std::unordered_map<t_symbol *, t_jsvg *>;
    auto it = svgCache->find(name);
    if (it != svgCache->end()) {
        *svg = it->second;
        return;
    }
    char found[MAX_PATH_CHARS];
    if (std::strlen(name->s_name) >= sizeof found) return;
    std::strcpy(found, name->s_name);
    path_nfcnormalize(found);
    t_pathid path = 0;
    if (!locate(found, &path)) return;
    if (t_jsvg *made = jsvg_create_from_file(found, path)) {
        (*svgCache)[name] = made;
        *svg = made;
    }
}

void jsvg_get_size(t_jsvg *svg, double *width, double *height) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!svg || !svg->drawable) return;
    auto bounds = svg->drawable->getDrawableBounds();
    if (width) *width = saturatingInt(bounds.getRight());
    if (height) *height = saturatingInt(bounds.getBottom());
}

void jsvg_render(t_jsvg *svg, t_jgraphics *g) {
    if (!svg || !g || !svg->drawable || !g->state) return;
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    svg->drawable->draw(*toolkit, 1.0f, userToToolkit(*g->state));
}

void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int, double opacity) {
    if (!g || !svg || !svg->drawable || !r || !g->state) return;
    juce::Graphics *toolkit = stateGraphics(g);
    if (!toolkit) return;
    juce::Rectangle<float> area(float(r->x), float(r->y), float(r->width), float(r->height));
    juce::AffineTransform fit = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                                    .getTransformToFit(svg->drawable->getDrawableBounds(), area);
    svg->drawable->draw(*toolkit, float(opacity), fit.followedBy(g->state->base));
}

void jsvg_destroy(t_jsvg *svg) {
    if (!svg) return;
    {
        const DrawableLock lock;
        svg->drawable.reset();
    }
    delete svg;
}
