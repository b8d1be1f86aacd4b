# Warnings and sanitizers for the project's own targets. A dropped result of a function or type
# marked [[nodiscard]] is an error, not a warning, in every build (clang and g++ alike, so also in
# scripts/syntax-check.sh): a status nobody reads is a failure nobody reports.
add_library(vs_options INTERFACE)
target_compile_options(vs_options INTERFACE -Wall -Wextra -Werror=unused-result)

# Log lines and assertion texts name source files relative to the repository root, never the
# building machine's folders. The compiler sees the source either by its absolute path or, through
# ccache's base folder, relative to the build folder; both prefixes are cut.
file(RELATIVE_PATH vs_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" vs_source_from_build "${vs_source_from_build}")
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -fmacro-prefix-map=${vs_source_from_build}/=)

# Debug information is written compressed (about a third of the size): three build configurations
# of the whole tree otherwise take some 9 GB of disk. Debuggers and the sanitizers' symbolizers
# read compressed sections.
add_compile_options(-gz)
add_link_options(-gz)

# Line tables only (-g1): function names and line numbers, all that the sanitizers' reports and
# backtraces use, without the description of every variable and type. Objects shrink to about a
# third and each source compiles some 20 % faster; scripts/test.sh and scripts/fuzz.sh turn it
# on, a build for a debugger leaves it off. It comes after the build type's -g, so it wins.
option(VS_LINE_TABLES_ONLY "Debug information as line tables only (-g1)" OFF)
if(VS_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

# lld links the programs in a fraction of the default linker's time (scripts/install-deps.sh
# installs it); where it is missing, the default linker stays.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VS_HAVE_LLD)
if(VS_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(VS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VS_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # An optimised ThreadSanitizer build compiles at -O1: about a fifth less compile time than -O2,
  # and its concurrency tests run as fast (they mostly wait on threads and processes). It comes
  # after the build type's -O2, so it wins.
  add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endif()

# vs_add_library(NAME SOURCE...): one library from the sources named (paths relative to the calling
# folder), public headers included through the folder's parent.
function(vs_add_library name)
  if(NOT ARGN)
    message(FATAL_ERROR "vs_add_library(${name}): no sources named")
  endif()
  add_library(${name} STATIC ${ARGN})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${name} PUBLIC ${parent})
  target_link_libraries(${name} PRIVATE vs_options)
endfunction()
