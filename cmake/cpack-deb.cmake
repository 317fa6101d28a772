# Run by CPack before it packs: the Debian package alone carries the lintian
# overrides, which mean nothing in a tarball or an installed prefix.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(dir ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${CPACK_TIHEDUS_OVERRIDES} ${dir}/tihedus)
  file(CHMOD ${dir}/tihedus PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
