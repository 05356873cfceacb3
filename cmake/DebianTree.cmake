# Run by CPack on the staged package tree, before the .deb is made: the
# programs stripped as dh_strip strips them (no symbols, no .comment or .note
# sections), the manual pages compressed as dh_compress does (gzip -9n: no
# name or time stamp inside), the copyright file and changelog that every
# Debian package carries in /usr/share/doc/korkit, and lintian's overrides.
set(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${tree}/bin)
  message(FATAL_ERROR "DebianTree: no staged tree at ${tree}")
endif()

file(GLOB programs ${tree}/bin/*)
foreach(program ${programs})
  file(READ ${program} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")  # an ELF file, not a script
    execute_process(COMMAND ${CPACK_KOR_STRIP} --remove-section=.comment --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

file(GLOB_RECURSE pages ${tree}/share/man/*.[1-9])
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(doc ${tree}/share/doc/${CPACK_PACKAGE_NAME})
file(COPY ${CPACK_KOR_DEBIAN_DIR}/copyright DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file(${CPACK_KOR_DEBIAN_DIR}/changelog ${doc}/changelog COPYONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CPACK_KOR_DEBIAN_DIR}/lintian-overrides ${tree}/share/lintian/overrides/${CPACK_PACKAGE_NAME} COPYONLY)
