# `make install`: the binary, its man page and the bundled guide, under
# CMAKE_INSTALL_PREFIX (or --prefix) and DESTDIR.
include(GNUInstallDirs)
install(TARGETS tessary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/tessary.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tesshelp.tsy DESTINATION ${CMAKE_INSTALL_DATADIR}/tessary)
