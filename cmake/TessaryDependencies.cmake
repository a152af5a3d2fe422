# What the build needs from the machine, each missing piece named by the Debian
# package that brings it, in one line.
#
# The viewer needs a C++20 compiler and ncursesw; the tests add GoogleTest and,
# for the end-to-end tests, libvterm. A test dependency that is missing does not
# stop the configure (the viewer still builds): it is written, one line each, to
# ${CMAKE_BINARY_DIR}/missing-for-tests.txt, which `make test` prints and stops on.
# Nothing not found is kept as found: every configure looks again.

include(CheckCXXSourceCompiles)

# Stops the configure when the compiler lacks the C++20 the sources use.
function(tessary_require_cxx20)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <bit>
    #include <compare>
    #include <span>
    #include <vector>
    struct Cell {
      int code;
      auto operator<=>(const Cell&) const = default;
    };
    consteval int Twice(int n) { return 2 * n; }
    int main() {
      std::vector<int> v{1, 2, 3};
      std::span<const int> view(v);
      std::erase_if(v, [](int n) { return n == 2; });
      return std::popcount(unsigned(view.size())) + std::countr_zero(8u) +
             (Cell{1} < Cell{Twice(1)} ? 0 : 1) + int(std::ssize(v)) - 6;
    }
  ]] TESSARY_HAVE_CXX20)
  if(NOT TESSARY_HAVE_CXX20)
    unset(TESSARY_HAVE_CXX20 CACHE)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} lacks the C++20 the sources use: install g++ 10 or later (Debian package g++)")
  endif()
endfunction()

# One line for `make test` to print: what the tests need and which package brings it.
function(tessary_missing_for_tests line)
  set_property(GLOBAL APPEND PROPERTY TESSARY_MISSING_FOR_TESTS "${line}")
endfunction()

# Writes the lines gathered by tessary_missing_for_tests (an empty file: nothing missing).
function(tessary_write_missing_for_tests)
  get_property(lines GLOBAL PROPERTY TESSARY_MISSING_FOR_TESTS)
  set(text "")
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/missing-for-tests.txt" "${text}")
endfunction()

# ncursesw, as the imported target Tessary::ncursesw; the viewer cannot build without
# it. Its static archives are preferred where they are installed: linked into the
# binary, they cost the start no library to load and no symbol to look up.
function(tessary_find_ncursesw)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(NCURSESW QUIET ncursesw)
  endif()
  if(NCURSESW_FOUND)
    set(options ${NCURSESW_CFLAGS_OTHER})
    set(includes ${NCURSESW_INCLUDE_DIRS})
    set(libraries ${NCURSESW_LINK_LIBRARIES})
  else()
    set(CURSES_NEED_WIDE TRUE)
    find_package(Curses QUIET)
    if(NOT CURSES_FOUND)
      message(FATAL_ERROR "ncursesw not found: install libncurses-dev")
    endif()
    set(options ${CURSES_CFLAGS})
    set(includes ${CURSES_INCLUDE_DIRS})
    set(libraries ${CURSES_LIBRARIES})
  endif()
  find_library(TESSARY_NCURSESW_ARCHIVE NAMES libncursesw.a)
  find_library(TESSARY_TINFO_ARCHIVE NAMES libtinfo.a)
  if(TESSARY_NCURSESW_ARCHIVE AND TESSARY_TINFO_ARCHIVE)
    set(libraries ${TESSARY_NCURSESW_ARCHIVE} ${TESSARY_TINFO_ARCHIVE})
  endif()
  set(TESSARY_NCURSESW_LIBRARIES ${libraries} CACHE INTERNAL "what links ncursesw")
  add_library(tessary_ncursesw INTERFACE IMPORTED GLOBAL)
  target_compile_options(tessary_ncursesw INTERFACE ${options})
  target_include_directories(tessary_ncursesw INTERFACE ${includes})
  target_link_libraries(tessary_ncursesw INTERFACE ${libraries})
  add_library(Tessary::ncursesw ALIAS tessary_ncursesw)
endfunction()

# utf8proc, as the imported target Tessary::utf8proc, for Unicode widths and case
# folding; stops the configure when it is missing.
function(tessary_find_utf8proc)
  find_package(Utf8proc QUIET)
  if(NOT Utf8proc_FOUND)
    message(FATAL_ERROR "utf8proc not found: install libutf8proc-dev")
  endif()
endfunction()
