// The off-screen GL library is loaded when a sketch first calls into it, not
// with the runtime: Mesa's software renderer brings a compiler tool chain
// (LLVM and the libraries under it) whose loading and relocation were the
// largest share of every start-up, sketch or none. The entry points the
// sketch code calls are defined here and forward to the library; where it
// cannot be loaded they do nothing and answer zero, as GL calls do without
// a current context (a context is never made then, so nothing draws).
#include <dlfcn.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

namespace {

// The libraries by the names their packages install.
constexpr const char *kMesaLibrary = "libOSMesa.so.8";
constexpr const char *kGluLibrary = "libGLU.so.1";

struct GlLibrary {
#define TESSEL_GL_FUNCTION(lib, ret, name, params, args) ret(*name) params = nullptr;
#include "platform/gl_library/gl_functions.inc"
#undef TESSEL_GL_FUNCTION
};

GlLibrary loadLibrary() {
    GlLibrary table;
    // Mesa's symbols go into the global scope before GLU is loaded, so that
    // GLU's own GL calls reach the same library (and its current context)
    // rather than the vendor-neutral GL that GLU names as its dependency.
    void *libraries[2] = {dlopen(kMesaLibrary, RTLD_NOW | RTLD_GLOBAL), nullptr};
    if (!libraries[0]) return table;
    libraries[1] = dlopen(kGluLibrary, RTLD_NOW | RTLD_GLOBAL);
    enum { MESA, GLU };
#define TESSEL_GL_FUNCTION(lib, ret, name, params, args)                                                             \
    if (libraries[lib]) table.name = reinterpret_cast<ret(*) params>(dlsym(libraries[lib], #name));
#include "platform/gl_library/gl_functions.inc"
#undef TESSEL_GL_FUNCTION
    return table; // the libraries stay loaded for the life of the process
}

const GlLibrary &library() {
    static const GlLibrary table = loadLibrary(); // once, whichever thread calls first
    return table;
}

} // namespace

extern "C" {
#define TESSEL_GL_FUNCTION(lib, ret, name, params, args)                                                             \
    ret name params {                                                                                                  \
        if (auto *call = library().name) return call args;                                                             \
        return ret();                                                                                                  \
    }
#include "platform/gl_library/gl_functions.inc"
#undef TESSEL_GL_FUNCTION
}
