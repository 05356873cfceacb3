# giflib for the web build, which has no giflib of its own: the C sources of
# Debian's package of the version installed here (scripts/fetch-giflib-source.sh
# fetches them once into the build folder), compiled as GIF::GIF, so that the
# page writes GIFs with the very code korgif writes them with.
set(KOR_GIFLIB_SOURCE "" CACHE PATH "giflib's unpacked sources (empty: fetched into the build folder)")
set(giflib_source ${KOR_GIFLIB_SOURCE})
if(NOT giflib_source)
  set(giflib_source ${CMAKE_BINARY_DIR}/giflib-source)
  execute_process(COMMAND dpkg-query -W -f=\${Version} libgif-dev
                  OUTPUT_VARIABLE giflib_version RESULT_VARIABLE missing)
  if(missing)
    message(FATAL_ERROR "libgif-dev is not installed: the web build takes the same version's sources")
  endif()
  set(fetched "")
  if(EXISTS ${giflib_source}/.korkit-version)
    file(READ ${giflib_source}/.korkit-version fetched)
    string(STRIP "${fetched}" fetched)
  endif()
  if(NOT fetched STREQUAL giflib_version)
    message(STATUS "Fetching Debian's giflib ${giflib_version} sources for the web build")
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-giflib-source.sh ${giflib_source}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "giflib's sources could not be fetched (scripts/fetch-giflib-source.sh)")
    endif()
  endif()
endif()

enable_language(C)
# The encoder and what it calls; the decoder and the utilities stay out.
add_library(kor_giflib STATIC
  ${giflib_source}/egif_lib.c ${giflib_source}/gif_err.c ${giflib_source}/gif_hash.c
  ${giflib_source}/gifalloc.c ${giflib_source}/openbsd-reallocarray.c)
target_include_directories(kor_giflib SYSTEM PUBLIC ${giflib_source})
# Not our code: its warnings are its own.
target_compile_options(kor_giflib PRIVATE -w)
add_library(GIF::GIF ALIAS kor_giflib)
