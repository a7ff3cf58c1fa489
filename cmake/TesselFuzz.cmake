# -DTESSEL_FUZZ=ON (clang only) builds the core with the fuzzer's coverage
# and ASan/UBSan, and the libFuzzer targets of tests/fuzz; nothing else.
if(TESSEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSEL_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Methods are kept as one function type and called with their own, by
  # design (message entries); clang's function-type check would stop every
  # call, so it is left out.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TESSEL_SANITIZED=1)
endif()
