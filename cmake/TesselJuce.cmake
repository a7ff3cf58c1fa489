# JUCE from the Debian package. Its modules are INTERFACE targets whose sources
# compile into every consumer, so they are linked once, privately, into this
# static library; consumers get the include paths and definitions re-exported.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Graphics and the GUI basics are here from the start: the drawing interface,
# windows, alerts and menus of several subsystems build on them; the code
# tokenisers derive from the extra GUI module's code tokeniser. The audio
# basics hold the MIDI messages and MIDI files, the audio devices the MIDI
# ports and the audio devices (over ALSA), the audio formats the sound-file
# readers and writers (FLAC and Ogg Vorbis through the system's libraries),
# the audio processors the hosting of audio plug-ins (VST3 and LV2, the
# formats the toolkit hosts on Linux).
set(TESSEL_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors)

# A tree may take the toolkit archive another tree built with the same
# toolkit flags: the sanitizer build leaves the toolkit uninstrumented, so it
# links the normal build's archive instead of compiling the modules again.
set(TESSEL_PREBUILT_JUCE "" CACHE FILEPATH "libtessel_juce.a of another build tree to link instead of building it")

set(_juce_defs
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_WEB_BROWSER=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_CHECK_MEMORY_LEAKS=0
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_LV2=1)
foreach(_m ${TESSEL_JUCE_MODULES})
  list(APPEND _juce_defs JUCE_MODULE_AVAILABLE_${_m}=1)
endforeach()
set(_juce_build_defs $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

if(TESSEL_PREBUILT_JUCE)
  if(NOT EXISTS "${TESSEL_PREBUILT_JUCE}")
    message(FATAL_ERROR "TESSEL_PREBUILT_JUCE: no archive at ${TESSEL_PREBUILT_JUCE}")
  endif()
  add_library(tessel_juce STATIC IMPORTED)
  set_target_properties(tessel_juce PROPERTIES IMPORTED_LOCATION "${TESSEL_PREBUILT_JUCE}")
  # The modules' own system libraries, which the built archive would carry
  # as link dependencies; module targets themselves are left out, as their
  # sources would compile into every consumer.
  set(_todo ${TESSEL_JUCE_MODULES})
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _m)
    if(_m IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_m})
    get_target_property(_deps juce::${_m} INTERFACE_LINK_LIBRARIES)
    if(NOT _deps)
      continue()
    endif()
    foreach(_d ${_deps})
      string(REGEX REPLACE "^juce::" "" _n "${_d}")
      if(_n MATCHES "^juce_" AND TARGET juce::${_n})
        list(APPEND _todo ${_n})
      else()
        target_link_libraries(tessel_juce INTERFACE ${_d})
      endif()
    endforeach()
  endwhile()
  set(_juce_scope INTERFACE)
else()
  add_library(tessel_juce STATIC "${CMAKE_SOURCE_DIR}/cmake/juce_modules.cpp")
  set_target_properties(tessel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  foreach(_m ${TESSEL_JUCE_MODULES})
    target_link_libraries(tessel_juce PRIVATE juce::${_m})
  endforeach()
  # Line tables are enough for a dependency's stack traces; full debug
  # information makes its modules the build's longest compiles.
  target_compile_options(tessel_juce PRIVATE -g1)
  set(_juce_scope PUBLIC)
endif()
foreach(_m ${TESSEL_JUCE_MODULES})
  get_target_property(_inc juce::${_m} INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(tessel_juce SYSTEM ${_juce_scope} ${_inc})
endforeach()
target_compile_definitions(tessel_juce ${_juce_scope} ${_juce_defs} ${_juce_build_defs})
target_link_libraries(tessel_juce ${_juce_scope} juce::juce_recommended_config_flags)

# zlib: behind juce_core's GZIP streams (Debian's JUCE has no bundled copy).
# The graphics module draws text through FreeType and finds fonts through
# fontconfig; its image codecs use the system libpng and libjpeg.
pkg_check_modules(TESSEL_JUCE_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 zlib libpng libjpeg flac
                  vorbisenc vorbisfile vorbis ogg)
# URL requests go through libcurl, which speaks https (the toolkit's own
# socket client knows only plain http). It is loaded on the first request,
# so start-up does not pay for it and the libraries it brings. The OpenSSL
# build of libcurl is the one installed: the toolkit opens "libcurl.so"
# first, and with the GnuTLS build the leak checker fails at exit.
pkg_check_modules(TESSEL_CURL REQUIRED libcurl)
if(NOT TESSEL_PREBUILT_JUCE)
  target_include_directories(tessel_juce SYSTEM PRIVATE ${TESSEL_CURL_INCLUDE_DIRS})
endif()
find_package(Threads REQUIRED)
target_link_libraries(tessel_juce ${_juce_scope} PkgConfig::TESSEL_JUCE_SYSLIBS Threads::Threads ${CMAKE_DL_LIBS} rt)

# The sanitizer build instruments the project's own code, not the toolkit's
# module sources: they are a dependency, and instrumenting them multiplies the
# build's longest compile several times over. Toolkit code inlined into the
# project's files is still checked there.
if(TESSEL_SANITIZE AND NOT TESSEL_PREBUILT_JUCE)
  set_property(TARGET tessel_juce PROPERTY COMPILE_OPTIONS -g1)
endif()

# The fuzz build instruments the toolkit for memory errors and coverage, so
# faults it makes on hostile input are found, but not for undefined
# behaviour: its geometry wraps int arithmetic on huge coordinates by design
# of its own, and stopping there would hide every later finding.
if(TESSEL_FUZZ AND NOT TESSEL_PREBUILT_JUCE)
  target_compile_options(tessel_juce PRIVATE -fno-sanitize=undefined)
endif()
