# Read by cpack before each package is made (CPACK_PROJECT_CONFIG_FILE).

# The manual pages (cmake/install-pages.cmake.in) name the files where the
# package puts them, not in the scratch folder it is staged in: the .deb's
# under /usr, where dpkg installs them, and the tarball's under /usr/local,
# where the README unpacks it (/usr is the distribution's).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ENV{TIHEDUS_PACKAGE_PREFIX} /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(ENV{TIHEDUS_PACKAGE_PREFIX} /usr/local)
endif()

# Every time stamp in a package is this one, so that two builds of one source
# make the same bytes and anyone can check a package against its source: the
# builder's SOURCE_DATE_EPOCH (as cpack runs, or as configure ran), else the
# release date fixed in the source. Nothing about the machine that builds it
# counts, not even whether the source is a git checkout.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT CPACK_TIHEDUS_SOURCE_DATE_EPOCH STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TIHEDUS_SOURCE_DATE_EPOCH})
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TIHEDUS_RELEASE_EPOCH})
endif()

# A static program depends on nothing, and CPack says that its .deb will
# have no dependencies as if something were missing; only that status line
# is hidden (warnings and errors still show).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TIHEDUS_STATIC)
  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
endif()

# A static program carries code from the C and C++ libraries it was linked
# with, so the .deb names their source packages and versions in Built-Using
# (Debian policy 7.8): found from the libraries this compiler links.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TIHEDUS_STATIC AND CPACK_TIHEDUS_DPKG AND CPACK_TIHEDUS_DPKG_QUERY)
  set(sources "")
  foreach(library libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CPACK_TIHEDUS_CXX} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}")
      continue()  # not a library this compiler has
    endif()
    file(REAL_PATH "${path}" path)
    execute_process(COMMAND ${CPACK_TIHEDUS_DPKG} -S ${path}
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    if(failed OR owner STREQUAL "")
      message(WARNING "no package owns ${path}: Built-Using leaves it out")
      continue()
    endif()
    execute_process(COMMAND ${CPACK_TIHEDUS_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND sources "${source}")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(JOIN sources ", " built_using)
  if(built_using)
    # CPack has no Built-Using of its own. It writes each field's value as it
    # is given, so the field rides on the Source field's line; the package is
    # its own source, which is what that field says. CI checks the result.
    set(CPACK_DEBIAN_PACKAGE_SOURCE "${CPACK_PACKAGE_NAME}\nBuilt-Using: ${built_using}")
  endif()
endif()
