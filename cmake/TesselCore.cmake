# libTesselAPI: the runtime core. Sources are collected per subsystem folder,
# so adding a file to a folder needs no edit here.
set(TESSEL_SUBSYSTEMS
  platform kernel object runtime files app patcher graphics box patcherview
  builtins editing params uikit inspector dataview media browser projects)

set(TESSEL_CORE_SOURCES "")
foreach(_dir ${TESSEL_SUBSYSTEMS})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${_dir}/*.cpp")
  list(APPEND TESSEL_CORE_SOURCES ${_src})
endforeach()
# The program entry belongs to the TesselRT executable, not the library; the
# stand-in audio engine is a library of its own (platform/tesselaudio).
list(FILTER TESSEL_CORE_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
list(FILTER TESSEL_CORE_SOURCES EXCLUDE REGEX "/platform/tesselaudio/")
# The GL entry points are an archive of their own (platform/gl_library).
list(FILTER TESSEL_CORE_SOURCES EXCLUDE REGEX "/platform/gl_library/")
# So are the libcrypto entry points (platform/crypto_library).
list(FILTER TESSEL_CORE_SOURCES EXCLUDE REGEX "/platform/crypto_library/")

# The "support" folder inside "resources" beside the executable holds the
# shared libraries the program and plug-ins link against.
set(TESSEL_SUPPORT_DIR "${CMAKE_BINARY_DIR}/bin/resources/support")

add_library(TesselCore STATIC ${TESSEL_CORE_SOURCES})
include(TesselToolkitBatches)
tessel_batch_toolkit_sources(TesselCore)

# The build's revision (seven characters) names crash dumps. Only that one
# file sees it, so a new revision recompiles nothing else.
execute_process(COMMAND git rev-parse --short=7 HEAD
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  OUTPUT_VARIABLE TESSEL_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(TESSEL_REVISION MATCHES "^[0-9a-f]+$")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/kernel/crash_dump.cpp"
    PROPERTIES COMPILE_DEFINITIONS "TESSEL_BUILD_REVISION=\"${TESSEL_REVISION}\"")
endif()
set_target_properties(TesselCore PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  C_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(TesselCore
  PUBLIC "${CMAKE_SOURCE_DIR}/include"
  PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(TesselCore PUBLIC TESSEL_BUILDING_API=1)
# The checks are on unless this is defined (platform/assertion.h): only the
# build that leaves them out carries a definition, so the trees that test
# compile with the same commands as before. Public so the tests, which
# include internal headers, see the same checks.
if(NOT TESSEL_ASSERTIONS)
  target_compile_definitions(TesselCore PUBLIC TESSEL_NO_ASSERTIONS=1)
endif()
target_link_libraries(TesselCore
  PUBLIC tessel_juce PkgConfig::TESSEL_DEPS GIF::GIF tessel_gl_library tessel_crypto_library
  PRIVATE tessel_warnings)

# The shared library plug-ins link against: the whole core archive, exporting
# only what the interface headers mark with TESSEL_API.
add_library(TesselAPI SHARED "${CMAKE_SOURCE_DIR}/cmake/tessel_api.cpp")
target_link_libraries(TesselAPI PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,TesselCore>" tessel_warnings)
target_include_directories(TesselAPI INTERFACE "${CMAKE_SOURCE_DIR}/include")
# Its own run path finds the audio engine beside it, which start-up loads by
# name.
set_target_properties(TesselAPI PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  LIBRARY_OUTPUT_DIRECTORY "${TESSEL_SUPPORT_DIR}"
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN")
# Toolkit code stays private to the library even where its headers ask for
# default visibility.
target_link_options(TesselAPI PRIVATE ${TESSEL_LINK_NO_UNDEFINED} -Wl,--exclude-libs,libtessel_juce.a
  -Wl,--exclude-libs,libtessel_gl_library.a -Wl,--exclude-libs,libtessel_crypto_library.a)

# Plug-ins: shared objects with the .tse64 suffix that link only libTesselAPI.
function(tessel_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE TesselAPI tessel_warnings)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".tse64"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugins")
  target_link_options(${name} PRIVATE ${TESSEL_LINK_NO_UNDEFINED})
endfunction()
