# System libraries that the runtime uses directly (Debian packages).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSEL_DEPS REQUIRED IMPORTED_TARGET libutf8proc expat libpcre)
# libcrypto: only its headers at build time; the library is loaded when the
# runtime first needs it (platform/crypto_library).
pkg_check_modules(TESSEL_CRYPTO REQUIRED libcrypto)
# GIF images: giflib has no pkg-config file; CMake's own module finds it.
find_package(GIF REQUIRED)
# Off-screen OpenGL for the sketch object: Mesa's software renderer with GLU.
# Only their headers are used at build time; the libraries are loaded when a
# sketch first draws (platform/gl_library).
pkg_check_modules(TESSEL_GL REQUIRED IMPORTED_TARGET osmesa glu)
