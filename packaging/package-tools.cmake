# Read by CPack before it builds a package: a Debian package's dependencies
# are worked out from the binaries by dpkg-shlibdeps (dpkg-dev), and CPack
# tells binaries from other files with file. Without either it would build a
# package that depends on nothing, so it stops instead, naming them.
if(CPACK_GENERATOR STREQUAL "DEB")
  # On PATH, where they are run from.
  find_program(TRADEVANE_FILE_TOOL file NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  find_program(TRADEVANE_SHLIBDEPS dpkg-shlibdeps NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
               NO_CMAKE_SYSTEM_PATH)
  if(NOT TRADEVANE_FILE_TOOL OR NOT TRADEVANE_SHLIBDEPS)
    message(FATAL_ERROR "the package's dependencies cannot be worked out without file and "
                        "dpkg-shlibdeps: install Debian's ${CPACK_TRADEVANE_PACKAGE_TOOLS} (./setup tests "
                        "installs them) and run cpack again")
  endif()
endif()
