# `make install` with PREFIX and DESTDIR puts the stripped binary, the man page, the
# guide and its index, the bash completion and the vim files under DESTDIR/PREFIX,
# and nothing else anywhere; the index is
# newer than the guide in every respect, so the guide opens without an index build.
# Run under umask 077, the files and the directories it makes are still for every
# user; a directory that was there keeps its mode.
# The tree stays for the end-to-end test that runs the installed binary.
# Run with -DSOURCE_DIR=<source tree> -DBUILD_DIR=<build tree> -DROOT=<scratch directory>
# -DREADELF=<readelf>.
file(REMOVE_RECURSE "${ROOT}")
set(existing ${ROOT}/opt/tessary/share/man)
file(MAKE_DIRECTORY ${existing})
file(CHMOD ${existing} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                              GROUP_EXECUTE)
# The Makefile under test, not the make that may be running the tests.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
          sh -c "umask 077 && exec \"$@\"" sh
          make -C ${SOURCE_DIR} --no-print-directory install BUILD=${BUILD_DIR} JOBS=2
          DESTDIR=${ROOT} PREFIX=/opt/tessary
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make install failed: ${result}\n${output}")
endif()
file(GLOB_RECURSE installed RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT installed)
set(expected opt/tessary/bin/tessary
             opt/tessary/share/bash-completion/completions/tessary
             opt/tessary/share/man/man1/tessary.1
             opt/tessary/share/tessary/tesshelp.ndx opt/tessary/share/tessary/tesshelp.tsy
             opt/tessary/share/vim/vimfiles/compiler/tessary.vim
             opt/tessary/share/vim/vimfiles/ftdetect/tessary.vim
             opt/tessary/share/vim/vimfiles/syntax/tessary.vim)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

# Modes in octal: the directories made and the one that was there, then the files.
set(modes)
foreach(path opt/tessary/bin opt/tessary/share/man
             opt/tessary/share/man/man1 opt/tessary/share/tessary
             opt/tessary/share/bash-completion opt/tessary/share/bash-completion/completions
             opt/tessary/share/vim opt/tessary/share/vim/vimfiles
             opt/tessary/share/vim/vimfiles/compiler opt/tessary/share/vim/vimfiles/ftdetect
             opt/tessary/share/vim/vimfiles/syntax ${installed})
  execute_process(COMMAND stat -c "%a" ${ROOT}/${path} RESULT_VARIABLE result
                  OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "stat ${path} failed: ${result}")
  endif()
  list(APPEND modes "${path} ${mode}")
endforeach()
set(expectedModes
    "opt/tessary/bin 755"
    "opt/tessary/share/man 750" "opt/tessary/share/man/man1 755" "opt/tessary/share/tessary 755"
    "opt/tessary/share/bash-completion 755" "opt/tessary/share/bash-completion/completions 755"
    "opt/tessary/share/vim 755" "opt/tessary/share/vim/vimfiles 755"
    "opt/tessary/share/vim/vimfiles/compiler 755" "opt/tessary/share/vim/vimfiles/ftdetect 755"
    "opt/tessary/share/vim/vimfiles/syntax 755"
    "opt/tessary/bin/tessary 755"
    "opt/tessary/share/bash-completion/completions/tessary 644"
    "opt/tessary/share/man/man1/tessary.1 644"
    "opt/tessary/share/tessary/tesshelp.ndx 644" "opt/tessary/share/tessary/tesshelp.tsy 644"
    "opt/tessary/share/vim/vimfiles/compiler/tessary.vim 644"
    "opt/tessary/share/vim/vimfiles/ftdetect/tessary.vim 644"
    "opt/tessary/share/vim/vimfiles/syntax/tessary.vim 644")
if(NOT modes STREQUAL expectedModes)
  string(REPLACE ";" "\n  " modes "${modes}")
  string(REPLACE ";" "\n  " expectedModes "${expectedModes}")
  message(FATAL_ERROR "installed under umask 077:\n  ${modes}\nexpected:\n  ${expectedModes}")
endif()

execute_process(COMMAND ${READELF} -S -W ${ROOT}/opt/tessary/bin/tessary
                RESULT_VARIABLE result OUTPUT_VARIABLE sections)
if(NOT result EQUAL 0 OR NOT sections MATCHES "\\.text")
  message(FATAL_ERROR "readelf could not read the installed binary: ${result}")
endif()
if(sections MATCHES "\\.symtab|\\.debug_")
  message(FATAL_ERROR "the installed binary is not stripped:\n${sections}")
endif()

# Times to the nanosecond: modification (%Y) and status change (%Z). Seconds and a
# nine-digit fraction compare as version numbers.
set(share ${ROOT}/opt/tessary/share/tessary)
execute_process(COMMAND stat -c "%.9Y;%.9Z" ${share}/tesshelp.tsy ${share}/tesshelp.ndx
                RESULT_VARIABLE result OUTPUT_VARIABLE times OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" times "${times}")
list(LENGTH times count)
if(NOT result EQUAL 0 OR NOT count EQUAL 4)
  message(FATAL_ERROR "stat failed: ${result} ${times}")
endif()
list(GET times 0 guideModified)
list(GET times 1 guideChanged)
list(GET times 2 indexModified)
# The viewer keeps an index only when written strictly after its document changed.
if(NOT indexModified VERSION_GREATER guideModified OR NOT indexModified VERSION_GREATER guideChanged)
  message(FATAL_ERROR "the index (written ${indexModified}) is not later than the guide "
                      "(modified ${guideModified}, changed ${guideChanged})")
endif()

# The index holds the guide's pages: 46 bytes each, one per page line.
file(SIZE ${share}/tesshelp.ndx indexSize)
file(STRINGS ${share}/tesshelp.tsy pageLines REGEX "^@")
list(LENGTH pageLines pages)
math(EXPR expectedSize "${pages} * 46")
if(NOT indexSize EQUAL expectedSize)
  message(FATAL_ERROR "the index has ${indexSize} bytes, the guide ${pages} pages")
endif()
