# Helpers that keep the per-folder build rules in one place.

function(tabulix_use_pch target)
  target_precompile_headers(${target} PRIVATE [["cmake/pch.h"]])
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
