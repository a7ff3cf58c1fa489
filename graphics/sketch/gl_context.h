// The sketch's off-screen GL rendering context: a software OpenGL context
// drawing into the pixels of an off-screen buffer, and the one process-wide
// current context that decides when a sketch must switch.
#pragma once

#include <cstdint>

#include "tessel/graphics/sketch.h"

namespace tessel::graphics::sketch {

struct GlContext;

enum { kContextDepth = 2, kContextQuality = 16 };

// Null (after posting why) when no context can be made for the bitmap.
GlContext *createContext(t_sketch_bitmap *bitmap, int32_t flags);
void freeContext(GlContext *ctx);
// Records `ctx` as current and binds it (null: no context is current).
void makeCurrent(GlContext *ctx);
GlContext *currentContext();

// GL renders into its own frame buffer and copies it out to the bitmap when
// work is finished, so pixels written by the processor must be put back
// into GL before it draws again. These keep the two in step.
// The bitmap's memory was written directly.
void markPixelsWritten(GlContext *ctx);
// Before GL draws (context current, no begin open): uploads written pixels.
void syncForDrawing(GlContext *ctx);
// Before the processor reads or writes the bitmap: finishes GL work into it.
void syncForPixels(GlContext *ctx);
// glFinish that keeps processor-written pixels.
void finish(GlContext *ctx);

// Makes `ctx` current for the lifetime of the guard and restores whatever
// was current before.
class Borrow {
public:
    explicit Borrow(GlContext *ctx) : previous_(currentContext()) { makeCurrent(ctx); }
    ~Borrow() { makeCurrent(previous_); }
    Borrow(const Borrow &) = delete;
    Borrow &operator=(const Borrow &) = delete;

private:
    GlContext *previous_;
};

} // namespace tessel::graphics::sketch
