# Finds libvterm: Vterm_FOUND and the imported target Tessary::vterm.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PC_VTERM QUIET vterm)
endif()
find_path(VTERM_INCLUDE_DIR vterm.h HINTS ${PC_VTERM_INCLUDE_DIRS})
find_library(VTERM_LIBRARY NAMES vterm HINTS ${PC_VTERM_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Vterm REQUIRED_VARS VTERM_LIBRARY VTERM_INCLUDE_DIR)
if(Vterm_FOUND AND NOT TARGET Tessary::vterm)
  add_library(Tessary::vterm UNKNOWN IMPORTED)
  set_target_properties(Tessary::vterm PROPERTIES
    IMPORTED_LOCATION "${VTERM_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VTERM_INCLUDE_DIR}")
endif()
