# A source that sees the toolkit's headers, directly or through one of ours,
# spends nine tenths of its compile time parsing them (about six seconds
# each). Such sources are compiled in batches of up to twelve from one
# folder, so the headers are parsed once a batch (twelve parse them about a
# third faster than six did); the toolkit's precompiled header loads as
# slowly as it parses.

# Reads a file's quoted includes, resolved against its own folder, the
# source root and the public include folder. Sets <out_includes> to the
# resolved paths and <out_toolkit> to whether it includes a toolkit module.
function(_tessel_read_includes file out_includes out_toolkit)
  file(STRINGS "${file}" _lines REGEX "^#include [<\"]")
  get_filename_component(_own "${file}" DIRECTORY)
  set(_resolved "")
  set(_toolkit FALSE)
  foreach(_line ${_lines})
    if(_line MATCHES "^#include <juce_")
      set(_toolkit TRUE)
    elseif(_line MATCHES "^#include \"([^\"]+)\"")
      set(_name "${CMAKE_MATCH_1}")
      foreach(_base "${_own}" "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/include" "${CMAKE_SOURCE_DIR}/tests")
        if(EXISTS "${_base}/${_name}")
          get_filename_component(_path "${_base}/${_name}" ABSOLUTE)
          list(APPEND _resolved "${_path}")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out_includes} "${_resolved}" PARENT_SCOPE)
  set(${out_toolkit} ${_toolkit} PARENT_SCOPE)
endfunction()

# The headers of ours that bring in the toolkit, directly or through others.
function(_tessel_toolkit_headers out)
  set(_globs "${CMAKE_SOURCE_DIR}/include/*.h" "${CMAKE_SOURCE_DIR}/tests/*.h")
  foreach(_dir ${TESSEL_SUBSYSTEMS})
    list(APPEND _globs "${CMAKE_SOURCE_DIR}/${_dir}/*.h")
  endforeach()
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${_globs})
  set(_toolkit_headers "")
  set(_pending "")
  foreach(_header ${_headers})
    _tessel_read_includes("${_header}" _includes _direct)
    if(_direct)
      list(APPEND _toolkit_headers "${_header}")
    else()
      string(MD5 _key "${_header}")
      set(_includes_${_key} "${_includes}")
      list(APPEND _pending "${_header}")
    endif()
  endforeach()
  set(_changed TRUE)
  while(_changed)
    set(_changed FALSE)
    set(_still "")
    foreach(_header ${_pending})
      string(MD5 _key "${_header}")
      set(_hit FALSE)
      foreach(_inc ${_includes_${_key}})
        if(_inc IN_LIST _toolkit_headers)
          set(_hit TRUE)
          break()
        endif()
      endforeach()
      if(_hit)
        list(APPEND _toolkit_headers "${_header}")
        set(_changed TRUE)
      else()
        list(APPEND _still "${_header}")
      endif()
    endforeach()
    set(_pending "${_still}")
  endwhile()
  set(${out} "${_toolkit_headers}" PARENT_SCOPE)
endfunction()

# Puts the target's toolkit sources into batches of up to
# TESSEL_TOOLKIT_BATCH_SIZE per folder (TOOLKIT_BATCH_SIZE <n> for one
# target).
# With PLAIN_BATCHES <n>, every other source of a folder goes into one of n
# batches of that folder too, chosen by a hash of its file name alone: a
# file added to a folder joins one batch and leaves every other batch as it
# was. The file-local names (anonymous namespaces, statics) of a folder's
# sources must then differ from one another.
function(tessel_batch_toolkit_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "PLAIN_BATCHES;TOOLKIT_BATCH_SIZE" "")
  # Found once per configure and shared by every target that asks.
  get_property(_scanned GLOBAL PROPERTY TESSEL_TOOLKIT_HEADERS SET)
  if(NOT _scanned)
    _tessel_toolkit_headers(_headers)
    set_property(GLOBAL PROPERTY TESSEL_TOOLKIT_HEADERS "${_headers}")
  endif()
  get_property(_found GLOBAL PROPERTY TESSEL_TOOLKIT_HEADERS)
  get_target_property(_sources ${target} SOURCES)
  set(_batch_size ${TESSEL_TOOLKIT_BATCH_SIZE})
  if(_arg_TOOLKIT_BATCH_SIZE)
    set(_batch_size ${_arg_TOOLKIT_BATCH_SIZE})
  endif()
  foreach(_src ${_sources})
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(_src "${_src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    _tessel_read_includes("${_src}" _includes _toolkit)
    if(NOT _toolkit)
      foreach(_inc ${_includes})
        if(_inc IN_LIST _found)
          set(_toolkit TRUE)
          break()
        endif()
      endforeach()
    endif()
    get_filename_component(_dir "${_src}" DIRECTORY)
    file(RELATIVE_PATH _dir "${CMAKE_SOURCE_DIR}" "${_dir}")
    string(MAKE_C_IDENTIFIER "${_dir}" _key)
    if(NOT _toolkit)
      if(_arg_PLAIN_BATCHES)
        get_filename_component(_name "${_src}" NAME)
        string(MD5 _hash "${_name}")
        string(SUBSTRING "${_hash}" 0 6 _hash)
        math(EXPR _batch "0x${_hash} % ${_arg_PLAIN_BATCHES}")
        set_source_files_properties("${_src}" TARGET_DIRECTORY ${target}
          PROPERTIES UNITY_GROUP "${_key}_plain_${_batch}")
      endif()
      continue()
    endif()
    if(NOT DEFINED _count_${_key})
      set(_count_${_key} 0)
    endif()
    math(EXPR _batch "${_count_${_key}} / ${_batch_size}")
    math(EXPR _count_${_key} "${_count_${_key}} + 1")
    set_source_files_properties("${_src}" TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP "${_key}_${_batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a batch each source is an included file, and GCC then takes a record
  # with a member of a type from the source's anonymous namespace for a
  # header's: a warning about a layout that is right in a source file. And
  # GCC inlines one source's functions into another's there, where its
  # string-bounds analysis of the standard strings warns of writes no source
  # compiled alone is warned of (GCC 12's known false "region of size 0").
  set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
    "#if defined(__GNUC__) && !defined(__clang__)\n#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n#pragma GCC diagnostic ignored \"-Wstringop-overflow\"\n#endif")
endfunction()
