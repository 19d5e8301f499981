#pragma once

// The database products, file formats and data-access interfaces that a
// connection is keyed on. The data layer picks drivers by them; the words
// they are stored under live with the layers above.

#include <QList>

namespace tabulix {

// Database products and file formats. Several capability sets are ordinal
// ranges of this enumeration, so the order matters.
enum TDBDrv {
    ddBdeStd,
    ddUnknown,
    ddDBASE,
    ddPDOX,
    ddASCII,
    ddTXT,
    ddHTML,
    ddSQL,
    ddACCESS,
    ddIB,
    ddFB,
    ddPGSQL,
    ddRedshift,
    ddIngres,
    ddSQLBase,
    ddPervasive,
    ddORA,
    ddMSSQL,
    ddMSSQLCE,
    ddMYSQL,
    ddMariaDB,
    ddSYBASE,
    ddINFORMIX,
    ddDB2,
    ddSQLite,
    ddDBISAM,
    ddAbsDB,
    ddTeradata,
    ddSQLAnywhere,
    ddAdvantageDB,
    ddLotus,
    ddExcelXlsx,
    ddExcelXML,
    ddExcel,
    ddExcelOLE,
    ddSylk,
    ddOds,
    ddWordOLE,
    ddXML,
    ddCSV,
    ddDBASESimple,
    ddFoxPro,
    ddVFoxPro,
    ddRTF,
    ddPDF,
    ddJSON,
    ddCustom
};
inline constexpr int DBDrvCount = ddCustom + 1;

// Data-access interfaces.
enum TDbEngine { grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem, grwUnknown };
using TDbEngines = QList<TDbEngine>;

} // namespace tabulix
