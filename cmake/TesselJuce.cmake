# JUCE from the Debian package. Its modules are INTERFACE targets whose sources
# compile into every consumer, so they are linked once, privately, into this
# static library; consumers get the include paths and definitions re-exported.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Graphics and the GUI basics are here from the start: the drawing interface,
# windows, alerts and menus of several subsystems build on them; the code
# tokenisers derive from the extra GUI module's code tokeniser. The audio
# basics hold the MIDI messages and MIDI files, the audio devices the MIDI
# ports (over ALSA).
set(TESSEL_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices)

add_library(tessel_juce STATIC "${CMAKE_SOURCE_DIR}/cmake/juce_modules.cpp")
set_target_properties(tessel_juce PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

set(_juce_defs
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_CHECK_MEMORY_LEAKS=0)
foreach(_m ${TESSEL_JUCE_MODULES})
  target_link_libraries(tessel_juce PRIVATE juce::${_m})
  get_target_property(_inc juce::${_m} INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(tessel_juce SYSTEM PUBLIC ${_inc})
  list(APPEND _juce_defs JUCE_MODULE_AVAILABLE_${_m}=1)
endforeach()
target_compile_definitions(tessel_juce PUBLIC ${_juce_defs} $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_link_libraries(tessel_juce PUBLIC juce::juce_recommended_config_flags)

# zlib: behind juce_core's GZIP streams (Debian's JUCE has no bundled copy).
# The graphics module draws text through FreeType and finds fonts through
# fontconfig; its image codecs use the system libpng and libjpeg.
pkg_check_modules(TESSEL_JUCE_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 zlib libpng libjpeg)
find_package(Threads REQUIRED)
target_link_libraries(tessel_juce PUBLIC PkgConfig::TESSEL_JUCE_SYSLIBS Threads::Threads ${CMAKE_DL_LIBS} rt)

# The sanitizer build instruments the project's own code, not the toolkit's
# module sources: they are a dependency, and instrumenting them multiplies the
# build's longest compile several times over. Toolkit code inlined into the
# project's files is still checked there.
if(TESSEL_SANITIZE)
  set_property(TARGET tessel_juce PROPERTY COMPILE_OPTIONS "")
endif()

# The fuzz build instruments the toolkit for memory errors and coverage, so
# faults it makes on hostile input are found, but not for undefined
# behaviour: its geometry wraps int arithmetic on huge coordinates by design
# of its own, and stopping there would hide every later finding.
if(TESSEL_FUZZ)
  target_compile_options(tessel_juce PRIVATE -fno-sanitize=undefined)
endif()
