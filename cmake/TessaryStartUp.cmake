# How the viewer binary is linked so that it starts at once. Most of what a small
# curses program spends before its first screen is the dynamic loader's: mapping
# libncursesw, libtinfo, libstdc++, libgcc_s and libm, relocating them and looking
# up their symbols. A static position-independent binary does none of that and keeps
# address-space randomisation; where it cannot be linked (no static archives), the
# C++ runtime alone is linked in.
include(CheckCXXSourceCompiles)

function(tessary_link_for_start_up target)
  if(TESSARY_SANITIZE OR TESSARY_FUZZ)
    return()  # the sanitizers' runtimes are shared libraries
  endif()
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  set(CMAKE_REQUIRED_LIBRARIES ${TESSARY_NCURSESW_LIBRARIES} -pthread)
  check_cxx_source_compiles([[
    #include <curses.h>
    #include <string>
    int main(int argc, char**) { return argc > 5 ? endwin() : int(std::to_string(argc).size()); }
  ]] TESSARY_LINKS_STATIC_PIE)
  if(TESSARY_LINKS_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie -Wl,-O1)
  else()
    message(STATUS "No static binary (no static ncursesw or C library): the C++ runtime is linked in")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
                        -Wl,-O1,--as-needed,--hash-style=gnu)
  endif()
endfunction()
