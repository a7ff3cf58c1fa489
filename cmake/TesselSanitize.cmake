# -DTESSEL_SANITIZE=ON builds everything with ASan and UBSan.
if(TESSEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TESSEL_SANITIZED=1)
endif()
