# `make install`: the binary, its man page, the bundled guide with its index, the
# bash completion and the vim files, under CMAKE_INSTALL_PREFIX (or --prefix) and DESTDIR.
include(GNUInstallDirs)
# Everything installed is for every user whatever the installer's umask: the files
# copied take their modes as install() gives them (0755 the binary, 0644 the rest),
# the guide's index and the directories this installation makes are set below. The
# directories missing are noted first; those that were there keep their modes.
install(CODE "set(tessary_install_directories \"${CMAKE_INSTALL_BINDIR}\"
                  \"${CMAKE_INSTALL_MANDIR}/man1\" \"${CMAKE_INSTALL_DATADIR}/tessary\"
                  \"${CMAKE_INSTALL_DATADIR}/bash-completion/completions\"
                  \"${CMAKE_INSTALL_DATADIR}/vim/vimfiles/ftdetect\"
                  \"${CMAKE_INSTALL_DATADIR}/vim/vimfiles/syntax\"
                  \"${CMAKE_INSTALL_DATADIR}/vim/vimfiles/compiler\")")
install(CODE [[
  set(tessary_made_directories)
  foreach(directory IN LISTS tessary_install_directories)
    if(NOT IS_ABSOLUTE "${directory}")
      set(directory "${CMAKE_INSTALL_PREFIX}/${directory}")
    endif()
    set(directory "$ENV{DESTDIR}${directory}")
    while(NOT EXISTS "${directory}")
      list(APPEND tessary_made_directories "${directory}")
      get_filename_component(directory "${directory}" DIRECTORY)
    endwhile()
  endforeach()
]])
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
# cannot write. Its mode is set after it is written (the writer creates it as the
# umask allows), which leaves its modification time as it is.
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
              file(CHMOD \"\$ENV{DESTDIR}\${guide}.ndx\"
                   PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
              list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${guide}.ndx\")")
# mkdir leaves out what the umask masks, whatever mode it is asked for.
install(CODE [[
  if(tessary_made_directories)
    file(CHMOD ${tessary_made_directories} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
         OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
]])
