# Read by cpack before each package is made (CPACK_PROJECT_CONFIG_FILE).
# The .deb and the tarball hold the files as the package installs them, under
# /usr; the manual page (cmake/install-page.cmake) names them there, not in the
# scratch folder a package is staged in.
if(CPACK_GENERATOR STREQUAL "DEB" OR CPACK_GENERATOR STREQUAL "TGZ")
  set(ENV{TIHEDUS_PACKAGE_PREFIX} /usr)
endif()
