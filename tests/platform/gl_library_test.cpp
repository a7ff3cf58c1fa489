// The off-screen GL library is loaded by the first GL call, not with the
// runtime, and a call made through the forwarding entry reaches it.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

bool mapped(const std::string &library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST(GlLibrary, IsLoadedByTheFirstCallAndDrawsThen) {
    // Nothing in this program draws a sketch before this test.
    EXPECT_FALSE(mapped("libOSMesa")) << "loaded with the runtime";
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(mapped("libOSMesa"));
    std::vector<GLubyte> pixels(4 * 4 * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 4, 4));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    OSMesaDestroyContext(context);
}

} // namespace
