# What every program is compiled with, set before the folders define them.

# The programs answer --version with the project's version.
add_compile_definitions(KOR_VERSION="${PROJECT_VERSION}")

# No path of the checkout or the build tree in what is compiled: file names in
# debug information and in diagnostics are taken relative to the checkout, so
# an installed program holds nothing that points back into it.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
