# `make install`: the binary, its man page and the bundled guide with its index,
# under CMAKE_INSTALL_PREFIX (or --prefix) and DESTDIR.
include(GNUInstallDirs)
install(TARGETS tessary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed binary carries no symbols: the build tree keeps the debuggable one.
if(CMAKE_STRIP)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tessary\"
                  RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                  message(FATAL_ERROR \"could not strip the installed tessary\")
                endif()")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/tessary.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tesshelp.tsy DESTINATION ${CMAKE_INSTALL_DATADIR}/tessary)
# Tab completion for bash (bash-completion loads it on first use), and vim's file
# type, syntax and :make support for documents.
install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/tessary
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(vimFile ftdetect/tessary.vim syntax/tessary.vim compiler/tessary.vim)
  get_filename_component(vimDirectory ${vimFile} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/vim/${vimFile}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/${vimDirectory}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
# The guide's index, built by the viewer's own index builder from the installed
# guide once it is in place. Written after the guide (an installed file keeps its
# source's modification time but changes status as it is copied), it is newer than
# the guide in every respect, so the guide opens at once, even where the viewer
# cannot write.
install(CODE "set(guide \"${CMAKE_INSTALL_DATADIR}/tessary/tesshelp\")
              if(NOT IS_ABSOLUTE \"\${guide}\")
                set(guide \"\${CMAKE_INSTALL_PREFIX}/\${guide}\")
              endif()
              message(STATUS \"Indexing: \$ENV{DESTDIR}\${guide}.ndx\")
              execute_process(COMMAND \"$<TARGET_FILE:tessary>\" --write-index
                                \"\$ENV{DESTDIR}\${guide}.tsy\" \"\$ENV{DESTDIR}\${guide}.ndx\"
                              RESULT_VARIABLE status)
              if(NOT status EQUAL 0)
                message(FATAL_ERROR \"could not write the guide's index\")
              endif()
              list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${guide}.ndx\")")
