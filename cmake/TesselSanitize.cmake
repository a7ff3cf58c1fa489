# -DTESSEL_SANITIZE=ON builds everything with ASan and UBSan.
set(TESSEL_LINK_NO_UNDEFINED -Wl,--no-undefined)
if(TESSEL_SANITIZE)
  # -O1 with line tables: what the sanitizers need for their reports, at
  # about two thirds of the compile time of -O2 with full debug information.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TESSEL_SANITIZED=1)
  # The layers of windows and views, which no fuzz target's input reaches,
  # compile at -O0 in this tree (cmake/TesselCore.cmake); empty: all at -O1.
  set(TESSEL_SANITIZE_UNOPTIMISED_LAYERS "patcherview;dataview;browser;projects;colour;appwindows" CACHE STRING
      "Core layers (cmake/layers.txt) the sanitizer tree compiles at -O0")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Built by clang, the tree also carries the fuzzer's coverage, and the
    # fuzz targets link the very core the tests run: one instrumented
    # compile of the core instead of two. Methods are kept as one function
    # type and called with their own by design, so clang's function-type
    # check is left out.
    add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
    set(TESSEL_SANITIZE_WITH_FUZZ ON)
    # Clang links the sanitizer runtime into executables only; shared
    # objects find its symbols there when loaded.
    set(TESSEL_LINK_NO_UNDEFINED "")
  endif()
endif()
