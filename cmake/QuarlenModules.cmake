# Libraries whose boundaries the compiler enforces.
#
# No target puts the repository root on its include path. Each library instead
# gets an include root of its own under the build folder, holding a link to its
# source folder only (build/include/<target>/scene/gl -> scene/gl). A source file
# therefore reaches a header by its full path ("scene/gl/RenderState.h") only
# when its target links the library that owns the header: an include across a
# boundary the CMake files do not declare fails to compile.

set(QUARLEN_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# quarlen_expose_folder(<target> <folder> [PUBLIC|PRIVATE|INTERFACE])
# Makes the headers of <folder> (relative to the source root) reachable as
# "<folder>/<name>.h" for <target> and, unless PRIVATE, for whatever links it.
function(quarlen_expose_folder target folder)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  set(root ${QUARLEN_INCLUDE_ROOTS}/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# quarlen_library(<target> ALIAS <namespace::name> FOLDER <folder>
#                 SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>])
# A static library of the listed sources of <folder>, its headers exposed as
# above, reachable by its namespaced alias.
function(quarlen_library target)
  cmake_parse_arguments(ARG "" "ALIAS;FOLDER" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/${ARG_FOLDER}/ REGEX "^[^/]")
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(${ARG_ALIAS} ALIAS ${target})
  quarlen_expose_folder(${target} ${ARG_FOLDER} PUBLIC)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
