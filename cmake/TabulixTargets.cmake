# Helpers that keep the per-folder build rules in one place.

# One precompiled header per family of targets that compile with the same
# flags: the libraries, the program and the benchmarks share the first
# library's, the tests the first test library's. A header costs as much as a
# large source file, and most targets would otherwise make their own.
# A target whose flags differ from its family's names its own FAMILY.
function(tabulix_use_pch target)
  cmake_parse_arguments(ARG "" "FAMILY" "" ${ARGN})
  if(NOT ARG_FAMILY)
    set(ARG_FAMILY code)
  endif()
  get_property(owner GLOBAL PROPERTY TABULIX_PCH_OWNER_${ARG_FAMILY})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE [["cmake/pch.h"]])
    set_property(GLOBAL PROPERTY TABULIX_PCH_OWNER_${ARG_FAMILY} ${target})
  endif()
endfunction()

# Collects the sources of the given folders (relative to the project root).
function(tabulix_collect_sources out_var)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE" ${ARGN})
  set(result "")
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
      "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND result ${found})
  endforeach()
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM result "${PROJECT_SOURCE_DIR}/${skip}")
  endforeach()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

# A static library made of the sources found in FOLDERS. A library whose
# folders hold no source yet is an interface library, so the layers above
# can link it all the same.
function(tabulix_add_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LIBS;EXCLUDE" ${ARGN})
  tabulix_collect_sources(sources FOLDERS ${ARG_FOLDERS} EXCLUDE ${ARG_EXCLUDE})
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    tabulix_use_pch(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
