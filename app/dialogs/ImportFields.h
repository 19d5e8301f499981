#pragma once

// The values of a new record's fields when a report is added to a
// repository kept in a database table: one row per field of the
// repository's dataset that can hold a typed value, "<null>" for none.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace tabulix {

class TStrings;
class TWZButton;
class TwzReportRepository;
class TwzStringGrid;

// Who asks: a report file dropped on the list, the current report being
// duplicated, or the new-report wizard storing its report.
enum TImportReportMode { irmImport, irmDuplicate, irmCreateTemplate };

class TfrmFields : public QDialog {
    Q_OBJECT
public:
    TfrmFields(TwzReportRepository *Repository, TImportReportMode Mode, const QString &FileName,
               QWidget *owner = nullptr);

    // Fills the grid from the dataset's fields and the name=value lines.
    void Fill(const TStrings &KeyValues);
    // The name=value lines of the rows that have a value.
    void GetValues(TStrings &KeyValues);

    // The text that stands for no value.
    static const QString NullText;

    QLabel *FileLabel = nullptr;
    QLineEdit *FileEdit = nullptr;
    QLabel *Label1 = nullptr;
    TwzStringGrid *Grid = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

private:
    TwzReportRepository *Repository;
    QStringList KeyFields;
};

// Asks for the field values of the repository's new record, starting with
// the lines of KeyValues; true on OK with KeyValues rewritten. The prompt
// seam answers as "ImportReportFields"; an answer without the dialog gives
// no values and so false.
bool ShowImportReportFields(QWidget *Owner, TImportReportMode Mode, TStrings &KeyValues, const QString &FileName,
                            TwzReportRepository *Repository);

} // namespace tabulix
