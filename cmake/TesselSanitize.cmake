# -DTESSEL_SANITIZE=ON builds everything with ASan and UBSan.
if(TESSEL_SANITIZE)
  # -O1 with line tables: what the sanitizers need for their reports, at
  # about two thirds of the compile time of -O2 with full debug information.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TESSEL_SANITIZED=1)
endif()
