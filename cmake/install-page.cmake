# Run by `cmake --install` and by CPack: makes the manual page from
# doc/tihedus.1 with this install's paths, compresses it and installs it.
# A package is staged in a scratch folder; cmake/cpack-project.cmake says
# where its files will be once it is installed, and the page names that.
if(DEFINED ENV{TIHEDUS_PACKAGE_PREFIX})
  set(prefix "$ENV{TIHEDUS_PACKAGE_PREFIX}")
else()
  set(prefix "${CMAKE_INSTALL_PREFIX}")
endif()
if(IS_ABSOLUTE "${tihedus_docdir}")
  set(TIHEDUS_DOCDIR "${tihedus_docdir}")
else()
  set(TIHEDUS_DOCDIR "${prefix}/${tihedus_docdir}")
endif()
configure_file("${tihedus_page_template}" "${tihedus_page_dir}/tihedus.1" @ONLY)
execute_process(COMMAND "${tihedus_gzip}" -9n -c tihedus.1
                WORKING_DIRECTORY "${tihedus_page_dir}"
                OUTPUT_FILE "${tihedus_page_dir}/tihedus.1.gz" COMMAND_ERROR_IS_FATAL ANY)
if(IS_ABSOLUTE "${tihedus_mandir}")
  set(mandir "${tihedus_mandir}")
else()
  set(mandir "${CMAKE_INSTALL_PREFIX}/${tihedus_mandir}")
endif()
file(INSTALL DESTINATION "${mandir}/man1" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${tihedus_page_dir}/tihedus.1.gz")
