# The Debian package: make package writes build-deb/korkit_VERSION_amd64.deb
# from the install rules, in a build of its own made with Debian's build flags
# (see the Makefile). Its Depends are what dpkg-shlibdeps finds the programs
# linked against, never a list kept by hand. What Debian's policy asks of the
# files themselves (stripped programs, compressed manuals, a copyright file and
# a changelog) is done on the staged tree by cmake/DebianTree.cmake, so that
# make install still installs the plain tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "battle tools for a turn-based space strategy game")
# The extended description (CPack puts the summary above it), each line under
# 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Sorts the battles of the game's combat files into pair files (pairhost,"
  "pairplay), plays them as animated combat shows in a window (korview),"
  "reports their outcomes without a window (korsim), records them as GIF or"
  "PNG (korgif), and writes a sample game directory (kordemo).")
set(CPACK_PACKAGE_CONTACT "korkit developers <maintainers@users.noreply.c-seed-daa62604.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# korweb opens its page with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianTree.cmake)
set(CPACK_KOR_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/debian)
set(CPACK_KOR_STRIP ${CMAKE_STRIP})
include(CPack)
