# Packing files into a container at build time.
#
#   tessel_add_container(<target> OUTPUT <path> MEMBERS <files...>
#                        [OPEN <names...>] [MAIN <name>] [COPYTOTEMP <names...>]
#                        [LOWPRIORITY <names...>] [TYPES <name=CODE...>]
#                        [DEPENDS <targets or files...>])
#
# Makes <target> (built by default) that writes <path> with tesselpack from
# the MEMBERS, in their order. A member's name in the container is its file
# name; names given to OPEN are loaded when the container is loaded, MAIN is
# the entry found when no name is asked for, COPYTOTEMP members are copied to
# the container's temporary folder when it opens, LOWPRIORITY members let a
# file search go on. A member's type comes from its suffix unless TYPES gives
# one (for example "peak.tse64=ts64"). MEMBERS may be generator expressions
# such as $<TARGET_FILE:plugin>; put such targets in DEPENDS too. Example:
#
#   tessel_add_container(sample_container
#     OUTPUT "${CMAKE_BINARY_DIR}/bin/TesselRT.tsf"
#     MEMBERS ${CMAKE_CURRENT_SOURCE_DIR}/main.tspat ${CMAKE_CURRENT_SOURCE_DIR}/init.txt
#     OPEN main.tspat MAIN main.tspat)
#
# The tool runs with a configuration and temporary folder inside the build
# tree, so packing never touches the user's preferences; in the sanitizer
# build the runtime's tables kept for the whole run are not leaks.
function(tessel_add_container target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT;MAIN" "MEMBERS;OPEN;COPYTOTEMP;LOWPRIORITY;TYPES;DEPENDS")
  if(NOT ARG_OUTPUT)
    message(FATAL_ERROR "tessel_add_container(${target}): OUTPUT is required")
  endif()
  set(_args -o "${ARG_OUTPUT}")
  foreach(_name ${ARG_OPEN})
    list(APPEND _args --open "${_name}")
  endforeach()
  if(ARG_MAIN)
    list(APPEND _args --main "${ARG_MAIN}")
  endif()
  foreach(_name ${ARG_COPYTOTEMP})
    list(APPEND _args --copytotemp "${_name}")
  endforeach()
  foreach(_name ${ARG_LOWPRIORITY})
    list(APPEND _args --lowpriority "${_name}")
  endforeach()
  foreach(_type ${ARG_TYPES})
    list(APPEND _args --type "${_type}")
  endforeach()
  set(_work "${CMAKE_BINARY_DIR}/tesselpack-work/${target}")
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_work}/config" "${_work}/tmp"
    COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${_work}/config" "TMPDIR=${_work}/tmp"
            "ASAN_OPTIONS=detect_leaks=0"
            "$<TARGET_FILE:tesselpack>" ${_args} ${ARG_MEMBERS}
    DEPENDS tesselpack ${ARG_MEMBERS} ${ARG_DEPENDS}
    COMMENT "Packing ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${ARG_OUTPUT}")
endfunction()
