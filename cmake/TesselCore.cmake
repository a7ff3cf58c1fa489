# libTesselAPI: the runtime core, one static archive per layer
# (cmake/layers.txt). Sources are collected per subsystem folder, so adding a
# file to a folder needs no edit here.
#
# The program goes to build/bin, the libraries it and the plug-ins link to
# build/bin/resources/support: TesselRT finds libTesselAPI.so there through
# its run path ($ORIGIN/resources/support), and libTesselAPI.so finds the
# stand-in audio engine libTesselAudio.so beside it through its own
# ($ORIGIN). TesselRT is a few lines that call tessel_application_main,
# since the application object must live beside the one copy of the toolkit
# inside the library. Unit tests link the archives (through TesselCore) to
# reach internals; tests/plugin links only the shared library, as a plug-in
# does.
file(STRINGS "${CMAKE_SOURCE_DIR}/cmake/layers.txt" _layer_lines REGEX "^[a-z]")
set(TESSEL_SUBSYSTEMS "")
set(TESSEL_LAYER_ARCHIVES "")
foreach(_line ${_layer_lines})
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(POP_FRONT _fields _layer _archive)
  list(APPEND TESSEL_SUBSYSTEMS ${_fields})
  if(NOT _archive IN_LIST TESSEL_LAYER_ARCHIVES)
    list(APPEND TESSEL_LAYER_ARCHIVES ${_archive})
  endif()
  list(APPEND _archive_folders_${_archive} ${_fields})
  # The folders an archive may see: its own and every one below it.
  set(_visible_${_archive} ${TESSEL_SUBSYSTEMS})
endforeach()

# A layer may hold a subfolder of another layer's folder (app/startup): the
# folder's sources leave out the subfolder's.
function(_tessel_layer_sources folders out)
  set(_all "")
  foreach(_dir ${folders})
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${_dir}/*.cpp")
    foreach(_other ${TESSEL_SUBSYSTEMS})
      if(_other MATCHES "^${_dir}/")
        list(FILTER _src EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${_other}/")
      endif()
    endforeach()
    list(APPEND _all ${_src})
  endforeach()
  # The program entry belongs to the TesselRT executable, not the library;
  # the stand-in audio engine is a library of its own (platform/tesselaudio),
  # as are the GL entry points (platform/gl_library) and the libcrypto ones
  # (platform/crypto_library).
  list(FILTER _all EXCLUDE REGEX "/app/main\\.cpp$")
  list(FILTER _all EXCLUDE REGEX "/platform/tesselaudio/")
  list(FILTER _all EXCLUDE REGEX "/platform/gl_library/")
  list(FILTER _all EXCLUDE REGEX "/platform/crypto_library/")
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# A lower archive's include folder is a view of the source tree holding only
# the folders it may see (links to them), so that an upward include is not
# found. The view is made again at each configure; stale links go.
function(_tessel_layer_view archive folders out)
  set(_view "${CMAKE_BINARY_DIR}/layer-views/${archive}")
  set(_want "")
  foreach(_dir ${folders})
    if(_dir MATCHES "/")
      continue() # inside the link to its parent folder
    endif()
    list(APPEND _want "src/${_dir}")
    foreach(_pub "${_dir}" "${_dir}.h")
      if(EXISTS "${CMAKE_SOURCE_DIR}/include/tessel/${_pub}")
        list(APPEND _want "include/tessel/${_pub}")
      endif()
    endforeach()
    if(_dir STREQUAL "platform")
      list(APPEND _want "include/tessel/export.h")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${_view}/src" "${_view}/include/tessel")
  file(GLOB _have RELATIVE "${_view}" LIST_DIRECTORIES true "${_view}/src/*" "${_view}/include/tessel/*")
  foreach(_link ${_have})
    if(NOT _link IN_LIST _want)
      file(REMOVE "${_view}/${_link}")
    endif()
  endforeach()
  foreach(_link ${_want})
    if(NOT IS_SYMLINK "${_view}/${_link}")
      string(REGEX REPLACE "^src/" "" _target "${_link}")
      if(_link MATCHES "^include/")
        set(_target "${_link}")
      endif()
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${_target}" "${_view}/${_link}" SYMBOLIC)
    endif()
  endforeach()
  set(${out} "${_view}/src" "${_view}/include" PARENT_SCOPE)
endfunction()

# The "support" folder inside "resources" beside the executable holds the
# shared libraries the program and plug-ins link against.
set(TESSEL_SUPPORT_DIR "${CMAKE_BINARY_DIR}/bin/resources/support")

include(TesselToolkitBatches)
# The checks are on unless TESSEL_NO_ASSERTIONS is defined
# (platform/assertion.h): only the build that leaves them out carries a
# definition, so the trees that test compile with the same commands as
# before. Public on the top archive so the tests, which include internal
# headers, see the same checks.
set(_layer_definitions TESSEL_BUILDING_API=1)
if(NOT TESSEL_ASSERTIONS)
  list(APPEND _layer_definitions TESSEL_NO_ASSERTIONS=1)
endif()
set(_layer_dependencies tessel_juce PkgConfig::TESSEL_DEPS GIF::GIF tessel_gl_library tessel_crypto_library)
set(TESSEL_LAYER_TARGETS "")
set(_core_precompiled_headers
  <algorithm> <atomic> <cmath> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
  <memory> <mutex> <new> <string> <string_view> <unordered_map> <vector>)
# The plug-in host lists an LV2 bundle's plug-ins with the LV2 library the
# toolkit carries (its headers beside the toolkit's hosting sources).
set(_lv2_sdk "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/LV2_SDK")
set_property(SOURCE "${CMAKE_SOURCE_DIR}/media/lv2_bundle.cpp" APPEND PROPERTY INCLUDE_DIRECTORIES
             "${_lv2_sdk}/lilv" "${_lv2_sdk}/lv2")
foreach(_archive ${TESSEL_LAYER_ARCHIVES})
  _tessel_layer_sources("${_archive_folders_${_archive}}" _src)
  if(_archive STREQUAL "core")
    set(_target TesselCore)
  else()
    set(_target TesselLayer_${_archive})
  endif()
  add_library(${_target} STATIC ${_src})
  tessel_batch_toolkit_sources(${_target} PLAIN_BATCHES ${TESSEL_CORE_PLAIN_BATCHES})
  # In the sanitizer tree the windows and views that no fuzz target reaches
  # compile unoptimised: code generation is most of their instrumented
  # compile, and -O0 halves it, while their tests spend their time in the
  # toolkit and the display rather than in this code.
  set(_optimisation "")
  if(TESSEL_SANITIZE AND _archive IN_LIST TESSEL_SANITIZE_UNOPTIMISED_LAYERS)
    target_compile_options(${_target} PRIVATE -O0)
    set(_optimisation "_unoptimised")
  endif()
  # The standard headers most core sources include, parsed once for the
  # whole core instead of in every source, where they took about two fifths
  # of its compile time. Every archive compiles with the same flags and
  # definitions, so the lowest one's header serves the rest (the lowest
  # unoptimised one's the other unoptimised archives: a header is only taken
  # by a compile at its own optimisation).
  if(NOT DEFINED _core_precompiled_owner${_optimisation})
    target_precompile_headers(${_target} PRIVATE ${_core_precompiled_headers})
    set(_core_precompiled_owner${_optimisation} ${_target})
  else()
    target_precompile_headers(${_target} REUSE_FROM ${_core_precompiled_owner${_optimisation}})
  endif()
  set_target_properties(${_target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(_target STREQUAL "TesselCore")
    # The top archive sees the whole tree; it is what tests, tools and
    # benchmarks link, and through it every archive below.
    target_include_directories(TesselCore
      PUBLIC "${CMAKE_SOURCE_DIR}/include"
      PRIVATE "${CMAKE_SOURCE_DIR}")
    target_compile_definitions(TesselCore PUBLIC ${_layer_definitions})
    target_link_libraries(TesselCore
      PUBLIC ${_layer_dependencies}
      PRIVATE tessel_warnings ${TESSEL_LAYER_TARGETS})
  else()
    _tessel_layer_view(${_archive} "${_visible_${_archive}}" _view_dirs)
    target_include_directories(${_target} PRIVATE ${_view_dirs})
    target_compile_definitions(${_target} PRIVATE ${_layer_definitions})
    target_link_libraries(${_target} PRIVATE ${_layer_dependencies} tessel_warnings ${TESSEL_LAYER_TARGETS})
  endif()
  list(APPEND TESSEL_LAYER_TARGETS ${_target})
endforeach()
list(GET TESSEL_LAYER_ARCHIVES -1 _top)
if(NOT _top STREQUAL "core")
  message(FATAL_ERROR "cmake/layers.txt: the top layers' archive must be \"core\"")
endif()
# Every layer archive's file, bottom up, for the programs that link them whole.
set(TESSEL_LAYER_FILES "")
foreach(_target ${TESSEL_LAYER_TARGETS})
  list(APPEND TESSEL_LAYER_FILES "$<TARGET_FILE:${_target}>")
endforeach()
# The whole core as linker options: each archive linked whole.
set(TESSEL_WHOLE_CORE "LINKER:--whole-archive" ${TESSEL_LAYER_FILES} "LINKER:--no-whole-archive")

find_program(TESSEL_PYTHON python3 REQUIRED)
# An include written relative to the including file ("../patcher/x.h")
# finds its folder whatever the layer's view holds: every include is
# checked against the layer order before the top archive compiles. The
# check reads the tree, not the build, so it runs at every build (half a
# second).
add_custom_target(tessel_layer_includes
  COMMAND "${TESSEL_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/check_layers.py" --quiet
  COMMENT "Checking that no include runs up the layer order"
  VERBATIM)
add_dependencies(TesselCore tessel_layer_includes)

# A call that runs up without an include (a declaration of its own) is found
# in the archives: no archive may leave a symbol undefined that only an
# archive above it defines. Checked before the shared library links.
set(_layer_args "")
foreach(_target ${TESSEL_LAYER_TARGETS})
  list(APPEND _layer_args "${_target}=$<TARGET_FILE:${_target}>")
endforeach()
set(_layer_stamp "${CMAKE_BINARY_DIR}/layer-calls.checked")
add_custom_command(OUTPUT "${_layer_stamp}"
  COMMAND "${TESSEL_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/check_layer_calls.py" ${_layer_args}
  COMMAND "${CMAKE_COMMAND}" -E touch "${_layer_stamp}"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/check_layer_calls.py" ${TESSEL_LAYER_TARGETS}
  COMMENT "Checking that no layer archive calls one above it"
  VERBATIM)
add_custom_target(tessel_layer_calls DEPENDS "${_layer_stamp}")

# The build's revision (seven characters) names crash dumps. Only that one
# file sees it, so a new revision recompiles nothing else.
execute_process(COMMAND git rev-parse --short=7 HEAD
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  OUTPUT_VARIABLE TESSEL_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(TESSEL_REVISION MATCHES "^[0-9a-f]+$")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/kernel/crash_dump.cpp"
    PROPERTIES COMPILE_DEFINITIONS "TESSEL_BUILD_REVISION=\"${TESSEL_REVISION}\"")
endif()
# The shared library plug-ins link against: every core archive linked whole,
# exporting only what the interface headers mark with TESSEL_API.
add_library(TesselAPI SHARED "${CMAKE_SOURCE_DIR}/cmake/tessel_api.cpp")
target_link_libraries(TesselAPI PRIVATE TesselCore tessel_warnings)
target_link_options(TesselAPI PRIVATE ${TESSEL_WHOLE_CORE})
add_dependencies(TesselAPI tessel_layer_calls)
target_include_directories(TesselAPI INTERFACE "${CMAKE_SOURCE_DIR}/include")
# Its own run path finds the audio engine beside it, which start-up loads by
# name.
set_target_properties(TesselAPI PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY "${TESSEL_SUPPORT_DIR}"
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN")
# Toolkit code stays private to the library even where its headers ask for
# default visibility. The library's calls of its own exported functions are
# bound when it is linked (nothing outside replaces them), so loading it
# resolves no symbol for them and each call skips the lookup table.
target_link_options(TesselAPI PRIVATE ${TESSEL_LINK_NO_UNDEFINED} -Wl,-Bsymbolic-functions -Wl,--exclude-libs,libtessel_juce.a
  -Wl,--exclude-libs,libtessel_gl_library.a -Wl,--exclude-libs,libtessel_crypto_library.a)
# The library's own addresses (about 38,000 of them in its tables) are
# stored packed where the linker and the loader can: the loader then reads a
# few kilobytes at start-up instead of nearly a megabyte of relocation
# records.
# lld 14 packs them without the C library's version mark that the loader
# asks of such a library, so this one library is linked by the GNU linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=bfd;-Wl,-z,pack-relative-relocs" TESSEL_LINKER_PACKS_RELOCS)
if(TESSEL_LINKER_PACKS_RELOCS)
  target_link_options(TesselAPI PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
endif()

# Plug-ins: shared objects with the .tse64 suffix that link only libTesselAPI.
# The plug-ins that ship (those under plugins/) are recorded, so the target
# that builds only what TesselRT runs can name them.
function(tessel_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/plugins/" _shipped)
  if(_shipped EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY TESSEL_SHIPPED_PLUGINS ${name})
  endif()
  target_link_libraries(${name} PRIVATE TesselAPI tessel_warnings)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".tse64"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins")
  target_link_options(${name} PRIVATE ${TESSEL_LINK_NO_UNDEFINED})
endfunction()
