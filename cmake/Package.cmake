# The Debian package: make package (cpack) writes build/korkit_VERSION_amd64.deb
# from the install rules. Its Depends are what dpkg-shlibdeps finds the
# programs linked against, never a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "battle tools for a turn-based space strategy game")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorts the battles of the game's combat files into pair files (pairhost, pairplay), plays them as animated combat shows in a window (korview), reports their outcomes without a window (korsim), records them as GIF or PNG (korgif), and writes a sample game directory (kordemo).")
set(CPACK_PACKAGE_CONTACT "korkit developers <korkit@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# korweb opens its page with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
