# Unity builds: each target's sources are compiled in batches, so that the Qt,
# standard and GoogleTest headers are parsed once per batch instead of once
# per file. Files whose file-local helpers clash with another file's in the
# same batch stand alone (tabulix_unity_standalone_files below).
option(TABULIX_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TABULIX_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
if(TABULIX_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TABULIX_UNITY_BATCH_SIZE})
endif()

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
  app/main/dialogs/ExpOptions.cpp
  app/main/dialogs/PrnSettings.cpp
  app/main/preview/repviewPage.cpp
  app/main/preview/repviewPrint.cpp
  wzcommon/dataaccess/WZTblUtilsDDL.cpp
  wzcommon/dataexport/wzExportFunctions.cpp
  wzcommon/dataexport/wzExportHTML.cpp
  wzcommon/dataexport/wzExportOffice.cpp
  wzcommon/dataexport/wzExportRTF.cpp
  wzcommon/dataexport/wzExportSheet.cpp
  wzcommon/dataexport/wzExportXLSX.cpp
  wzcommon/dataexport/wzTableMappings.cpp
  wzcommon/dialects/wzMSSQLScripts.cpp
  # The MySQL dialect's header declares enumerators of the MSSQL one's.
  wzcommon/dialects/wzMySQLConstraints.cpp
  wzcommon/dialects/wzMySQLScripts.cpp
  wzcommon/dialects/wzOraConstraints.cpp
  wzcommon/dialects/wzOraScripts.cpp
  wzcommon/dialects/wzPGConstraints.cpp
  wzcommon/dialects/wzPGScripts.cpp
  wzcommon/dialects/wzUtils_MSSQL.cpp
  wzcommon/dialects/wzUtils_PGSQL.cpp
  wzcommon/documents/wzOdsPackage.cpp
  wzcommon/documents/wzPDFDocument.cpp
  wzcommon/documents/wzXlsx.cpp
  wzcommon/documents/wzXlsxStyles.cpp
  wzreport/engine/wzCellPositions.cpp
  wzreport/engine/wzLabel.cpp
  wzreport/engine/wzReportRepository.cpp
  wzreport/engine/wzTemplateFormat.cpp
  wzreport/export/wzReportExportXlsx.cpp
  tests/app/dialogs/ListFrmTest.cpp
  tests/app/main/SelectedReportTest.cpp
  tests/app/main/WorkspaceTest.cpp
  tests/wzcommon/dataaccess/ADOUtilsTest.cpp
  tests/wzcommon/dataaccess/ODBCUtilsTest.cpp
  tests/wzcommon/dataaccess/OpenConnectionTest.cpp
  tests/wzcommon/dataaccess/TextTableRoundTripTest.cpp
  tests/wzcommon/dataexport/FieldMappingsTest.cpp
  tests/wzcommon/dataexport/MappingTextTest.cpp
  tests/wzcommon/dataexport/OfficeExportTest.cpp
  tests/wzcommon/dataexport/SqlExportDbTest.cpp
  tests/wzcommon/dataexport/TextExportDbTest.cpp
  tests/wzcommon/dataexport/TextExportTest.cpp
  tests/wzcommon/dataexport/XmlExportTest.cpp
  # It includes the MySQL dialect's header, which clashes with the MSSQL one's.
  tests/wzcommon/dialects/MySQLScriptsTest.cpp
  tests/wzcommon/documents/wzXlsxInteropTest.cpp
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
