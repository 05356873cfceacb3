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

add_subdirectory(${CMAKE_SOURCE_DIR}/man ${CMAKE_BINARY_DIR}/man)
include(${CMAKE_SOURCE_DIR}/cmake/Package.cmake)

if(KOR_WITH_TESTS)
  # Installs into a scratch prefix and checks the tree, the manuals and that
  # the installed programs run from PATH, away from the checkout.
  add_test(NAME Install.TreeManualsAndProgramsFromPath
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(Install.TreeManualsAndProgramsFromPath PROPERTIES TIMEOUT 300)
endif()
