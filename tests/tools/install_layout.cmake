# `cmake --install` with a prefix and DESTDIR puts the binary, the man page and the
# guide under DESTDIR/prefix, and nothing else anywhere.
# Run with -DBUILD_DIR=<build tree> -DROOT=<scratch directory>.
file(REMOVE_RECURSE "${ROOT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT} ${CMAKE_COMMAND} --install ${BUILD_DIR}
          --prefix /opt/tessary
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
file(GLOB_RECURSE installed RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT installed)
set(expected opt/tessary/bin/tessary opt/tessary/share/man/man1/tessary.1
             opt/tessary/share/tessary/tesshelp.tsy)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()
file(REMOVE_RECURSE "${ROOT}")
