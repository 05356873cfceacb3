# Installing the tool set as any Linux tool: the programs into bin, a manual
# page each into share/man/man1, the README into share/doc/korkit.
#   cmake --install build --prefix /usr/local
include(GNUInstallDirs)

set(KOR_PROGRAMS pairhost pairplay korview korsim korgif kordemo)
foreach(program ${KOR_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korkit)

# The web player: the korweb command, and the page from the web build (make
# web) where there is one: the single file it opens, and the site to serve.
set(KOR_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The web player's build (make web), installed when it is there")
configure_file(${CMAKE_SOURCE_DIR}/web/command/korweb.in ${CMAKE_BINARY_DIR}/bin/korweb @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/bin/korweb DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KOR_WEB_BUILD}/korweb.html DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/korkit/web OPTIONAL)
install(DIRECTORY ${KOR_WEB_BUILD}/site/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/korkit/web OPTIONAL
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

add_subdirectory(${CMAKE_SOURCE_DIR}/man ${CMAKE_BINARY_DIR}/man)
include(${CMAKE_SOURCE_DIR}/cmake/Package.cmake)

if(KOR_WITH_TESTS)
  # Installs into a scratch prefix and checks the tree, the manuals and that
  # the installed programs run from PATH, away from the checkout.
  add_test(NAME Install.TreeManualsAndProgramsFromPath
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(Install.TreeManualsAndProgramsFromPath PROPERTIES TIMEOUT 300)
endif()
