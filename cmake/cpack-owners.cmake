# Run by CPack after it packs: every entry of the tarball or the zip is root's,
# whoever built it (cmake/root-owned-package.py says why).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.(tar\\.gz|zip)$")
    execute_process(COMMAND ${CPACK_TIHEDUS_PYTHON} -S ${CPACK_TIHEDUS_SOURCE_DIR}/cmake/root-owned-package.py
                            ${package}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
