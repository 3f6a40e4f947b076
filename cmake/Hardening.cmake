# Release builds take the hardening flags Debian's own builds use, as
# dpkg-buildflags gives them (fortify, stack protector, format checks,
# relro and bindnow); the release's optimisation level and debug settings
# stay CMake's. Sanitizer builds are left alone.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT TEXMILL_SANITIZE AND NOT TEXMILL_TSAN AND NOT TEXMILL_FUZZ)
  find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
  if(DPKG_BUILDFLAGS_PROGRAM)
    function(texmill_debian_flags kind out)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-O[0-9s]?$|^-g$|^-ffile-prefix-map=")
      string(REPLACE ";" " " flags "${flags}")
      set(${out} "${flags}" PARENT_SCOPE)
    endfunction()
    texmill_debian_flags(CPPFLAGS debian_cppflags)
    texmill_debian_flags(CXXFLAGS debian_cxxflags)
    texmill_debian_flags(LDFLAGS debian_ldflags)
    set(CMAKE_CXX_FLAGS "${debian_cppflags} ${debian_cxxflags} ${CMAKE_CXX_FLAGS}")
    set(CMAKE_EXE_LINKER_FLAGS "${debian_ldflags} ${CMAKE_EXE_LINKER_FLAGS}")
    set(CMAKE_SHARED_LINKER_FLAGS "${debian_ldflags} ${CMAKE_SHARED_LINKER_FLAGS}")
    set(CMAKE_MODULE_LINKER_FLAGS "${debian_ldflags} ${CMAKE_MODULE_LINKER_FLAGS}")
  endif()
endif()
