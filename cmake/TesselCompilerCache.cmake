# ccache, when installed, as the compiler launcher: a rebuild of unchanged
# sources (another worktree, a second configure) costs a cache lookup. The
# test suites share a precompiled header, which ccache caches only when told
# to take the header's own definitions and time macros as they are. Stored
# results are not compressed: with objects of tens of megabytes, compressing
# them took a third of the machine's processor time during parallel builds.
find_program(TESSEL_CCACHE ccache)
if(TESSEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_NOCOMPRESS=1 "${TESSEL_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# lld links the large test and program binaries several times faster than
# the default linker.
find_program(TESSEL_LLD ld.lld)
if(TESSEL_LLD)
  add_link_options(-fuse-ld=lld)
endif()
