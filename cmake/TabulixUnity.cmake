# Unity builds: each target's sources are compiled in batches, so that the Qt,
# standard and GoogleTest headers are parsed once per batch instead of once
# per file. Files whose file-local helpers clash with another file's in the
# same batch stand alone (tabulix_unity_standalone_files below).
#
# The batches are our own rather than CMake's: CMake's name every source by
# its absolute path, so a batch compiled in one checkout never matches the
# compiler cache of another (a second worktree, a fresh clone for CI). Ours
# name their sources relative to the project root, found through its include
# path, and ccache's base folder makes the rest of the command line relative.
# A target opts out with the property TABULIX_UNITY_SKIP.
option(TABULIX_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TABULIX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
define_property(TARGET PROPERTY TABULIX_UNITY_SKIP
  BRIEF_DOCS "Compile this target's sources one by one"
  FULL_DOCS "Set on targets whose sources must not be batched.")

# Files compiled on their own, relative to the project root. Unless said
# otherwise their file-local helpers clash in a batch with another file's of
# the same name (a constant, a function or a class): they join the batches
# once the helper is shared or named for its file.
set(_tabulix_unity_standalone
  app/designer/wzReportDesignerBoxInput.cpp
  app/dialogs/EnterFrm.cpp
  app/dialogs/GetFile.cpp
  app/dialogs/ImportFields.cpp
  app/dialogs/ListFrm.cpp
  app/dialogs/LoginFrm.cpp
  app/dialogs/ParamFrm.cpp
  app/dialogs/Password.cpp
  app/dialogs/PropReplace.cpp
  app/dialogs/RepWarn.cpp
  app/dialogs/ReposDirFrm.cpp
  app/dialogs/ExpOptions.cpp
  app/dialogs/PrnSettings.cpp
  app/preview/repviewPage.cpp
  app/preview/repviewPrint.cpp
  wzcommon/dataexport/wzExportFunctions.cpp
  wzcommon/dataexport/wzExportHTML.cpp
  wzcommon/dataexport/wzExportOffice.cpp
  wzcommon/dataexport/wzExportRTF.cpp
  wzcommon/dataexport/wzExportSheet.cpp
  wzcommon/dataexport/wzExportXLSX.cpp
  wzcommon/dataexport/wzTableMappings.cpp
  wzreport/engine/wzCellPositions.cpp
  wzreport/engine/wzLabel.cpp
  wzreport/engine/wzReportRepository.cpp
  wzreport/engine/wzTemplateFormat.cpp
  wzreport/export/wzReportExportXlsx.cpp
  tests/app/dialogs/ListFrmTest.cpp
  tests/app/main/SelectedReportTest.cpp
  tests/app/main/WorkspaceTest.cpp
  tests/wzcommon/dataexport/FieldMappingsTest.cpp
  tests/wzcommon/dataexport/MappingTextTest.cpp
  tests/wzcommon/dataexport/OfficeExportTest.cpp
  tests/wzcommon/dataexport/SqlExportDbTest.cpp
  tests/wzcommon/dataexport/TextExportDbTest.cpp
  tests/wzcommon/dataexport/TextExportTest.cpp
  tests/wzcommon/dataexport/XmlExportTest.cpp
  tests/wzreport/engine/wzTemplateFormatTest.cpp
  tests/wzreport/export/wzReportExportXlsxTest.cpp
)

# Marks the files above in every folder that makes targets of them; called
# once, after the last add_subdirectory.
function(tabulix_unity_standalone_files)
  list(TRANSFORM _tabulix_unity_standalone PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE files)
  set(dirs "${PROJECT_SOURCE_DIR}")
  if(TABULIX_BUILD_TESTS)
    list(APPEND dirs "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tests/fuzz")
  endif()
  if(TABULIX_BUILD_BENCH)
    list(APPEND dirs "${PROJECT_SOURCE_DIR}/bench")
  endif()
  if(files)
    set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# A source stays out of the batches when it is generated, lies outside the
# project, or has compile settings of its own (a batch would apply them to
# its neighbours, or drop them).
function(_tabulix_unity_batchable source dir out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
    return()
  endif()
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE inside)
  if(NOT inside)
    return()
  endif()
  foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED HEADER_FILE_ONLY COMPILE_DEFINITIONS
                   COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value "${source}" DIRECTORY "${dir}" ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out_var} TRUE PARENT_SCOPE)
endfunction()

# Writes the batches of one target below its build folder and compiles them
# in place of its sources.
function(_tabulix_unity_target target)
  get_target_property(skip ${target} TABULIX_UNITY_SKIP)
  get_target_property(type ${target} TYPE)
  if(skip OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    _tabulix_unity_batchable("${path}" "${source_dir}" ok)
    if(ok)
      list(APPEND batchable "${path}")
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(batch_files "")
  set(index 0)
  set(content "")
  set(in_batch 0)
  foreach(path IN LISTS batchable)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL TABULIX_UNITY_BATCH_SIZE)
      set(file "${binary_dir}/CMakeFiles/${target}.dir/Batches/batch_${index}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "/* generated: sources of ${target} */\n${content}")
      list(APPEND batch_files "${file}")
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    set(file "${binary_dir}/CMakeFiles/${target}.dir/Batches/batch_${index}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "/* generated: sources of ${target} */\n${content}")
    list(APPEND batch_files "${file}")
  endif()
  set_source_files_properties(${batchable} DIRECTORY "${source_dir}" PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# Batches every target of the project; called once, after the last
# add_subdirectory and after tabulix_unity_standalone_files.
function(tabulix_unity_batches)
  if(NOT TABULIX_UNITY_BUILD)
    return()
  endif()
  set(dirs "${PROJECT_SOURCE_DIR}")
  if(TABULIX_BUILD_TESTS)
    list(APPEND dirs "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tests/fuzz")
  endif()
  if(TABULIX_BUILD_BENCH)
    list(APPEND dirs "${PROJECT_SOURCE_DIR}/bench")
  endif()
  foreach(dir IN LISTS dirs)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      _tabulix_unity_target(${target})
    endforeach()
  endforeach()
endfunction()
