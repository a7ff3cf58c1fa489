# ccache, when installed, as the compiler launcher: a rebuild of unchanged
# sources (another worktree, a second configure) costs a cache lookup.
find_program(TESSEL_CCACHE ccache)
if(TESSEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER "${TESSEL_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TESSEL_CCACHE}")
endif()
