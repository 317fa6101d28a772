# Run by CPack after it packs: every entry of the tarball is root's, whoever
# built it (cmake/root-owned-tarball.py says why).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(COMMAND ${CPACK_TIHEDUS_PYTHON} -S ${CPACK_TIHEDUS_SOURCE_DIR}/cmake/root-owned-tarball.py
                            ${package}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
