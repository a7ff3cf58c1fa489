// Fuzz target: any bytes as image file data (PNG, JPEG, GIF) and as SVG
// text. What decodes must be a surface whose pixels can be read; nothing may
// crash, and failures give null.
#include <cstddef>
#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "inspector/console/console_entry.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/surface.h"
#include "tessel/graphics/svg.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    // Inputs run on this thread, which stands for the program's main thread:
    // the toolkit's message-manager lock is then its own.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, static_cast<unsigned long>(size));
    if (s) {
        long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
        if (w <= 0 || h <= 0) __builtin_trap();
        t_jrgba c;
        jgraphics_image_surface_get_pixel(s, int(w - 1), int(h - 1), &c);
        jgraphics_surface_destroy(s);
    }
    std::string text(reinterpret_cast<const char *>(data), size);
    if (t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str())) {
        double w = 0, h = 0;
        jsvg_get_size(svg, &w, &h);
        jsvg_destroy(svg);
    }
    tessel::inspector::clearPendingConsoleEntries();
    return 0;
}
