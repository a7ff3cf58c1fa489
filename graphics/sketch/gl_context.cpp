// Off-screen GL contexts over sketch bitmaps, rendered by Mesa's software
// OSMesa driver: a BGRA context whose bottom-row-first frame buffer has the
// bitmap's own layout.
#include "graphics/sketch/gl_context.h"

// Gives each sketch a software GL context that draws into its off-screen bitmap, and tracks which
// context is bound through one pointer, `current`. The bitmap is borrowed: it has to outlive the
// context, because binding hands its memory to OSMesa. Since GL and the processor both write the
// picture, the `pixelsWritten` flag tells which side is newer. markPixelsWritten sets it,
// syncForDrawing clears it by uploading the bitmap, and syncForPixels leaves GL alone while it is
// set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cerrno>
#include <initializer_list>

#include "kernel/main_thread.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::sketch {

struct GlContext {
    OSMesaContext gl;
    t_sketch_bitmap *bitmap;
    bool pixelsWritten; // the bitmap holds processor writes GL has not seen
};

namespace {

// Main thread only, like every sketch message.
GlContext *current = nullptr;

// Does not touch `current`; the callers keep that pointer in step themselves.
bool bind(GlContext *ctx) {
    return OSMesaMakeCurrent(ctx->gl, ctx->bitmap->bits, GL_UNSIGNED_BYTE, ctx->bitmap->width,
                             ctx->bitmap->height) == GL_TRUE;
}

} // namespace

// Leaves the new context current and does not restore the earlier one. Of the flags only
// kContextDepth is looked at here: it asks for a 16-bit depth buffer.
GlContext *createContext(t_sketch_bitmap *bitmap, int32_t flags) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!bitmap || !bitmap->bits) {
        error("sketch_create_context: no bitmap for new gl context!");
        return nullptr;
    }
    OSMesaContext gl = OSMesaCreateContextExt(OSMESA_BGRA, (flags & kContextDepth) ? 16 : 0, 0, 0, nullptr);
    if (!gl) {
        error("sketch_create_context: wglCreateContext failed - %d", errno);
        return nullptr;
    }
    auto *ctx = reinterpret_cast<GlContext *>(sysmem_newptrclear(sizeof(GlContext)));
    if (!ctx) {
        OSMesaDestroyContext(gl);
        return nullptr;
    }
    ctx->gl = gl;
    ctx->bitmap = bitmap;
    if (!bind(ctx)) {
        error("sketch_create_context: wglMakeCurrent failed - %d", errno);
        OSMesaDestroyContext(gl);
        sysmem_freeptr(ctx);
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        current = nullptr;
        return nullptr;
    }
    current = ctx;
    return ctx;
}

void freeContext(GlContext *ctx) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!ctx) return;
    // Unbound before it is destroyed, so currentContext() cannot hand out the freed record.
    if (current == ctx) {
        current = nullptr;
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    }
    OSMesaDestroyContext(ctx->gl);
    sysmem_freeptr(ctx);
}

void makeCurrent(GlContext *ctx) {
    TESSEL_ASSERT_MAIN_THREAD();
    current = ctx;
    if (ctx)
        bind(ctx);
    else
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
}

GlContext *currentContext() { return current; }

void markPixelsWritten(GlContext *ctx) {
    if (ctx) ctx->pixelsWritten = true;
}

void syncForDrawing(GlContext *ctx) {
    if (!ctx || !ctx->pixelsWritten) return;
    ctx->pixelsWritten = false;
    // Put the bitmap back into GL's frame buffer unchanged by any state the
    // caller has set.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Pixel-store settings are client state, which glPushAttrib does not save, so they need a push
    // of their own.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP,
                       GL_TEXTURE_2D, GL_FOG, GL_DITHER})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1.f, 1.f);
    // Window coordinates bypass the caller's matrices, which therefore need no saving.
    glWindowPos2i(0, 0);
    glDrawPixels(ctx->bitmap->width, ctx->bitmap->height, GL_BGRA, GL_UNSIGNED_BYTE, ctx->bitmap->bits);
    glPopClientAttrib();
    glPopAttrib();
}

void syncForPixels(GlContext *ctx) {
    // With processor writes pending, glFinish would copy GL's older picture over them.
    if (!ctx || ctx->pixelsWritten) return;
    Borrow use(ctx);
    glFinish();
}

void finish(GlContext *ctx) {
    // The upload comes first, so that what glFinish copies out already contains the processor's
    // pixels.
    syncForDrawing(ctx);
    glFinish();
}

} // namespace tessel::graphics::sketch
