#pragma once

// The schema of a text table: the editor shows the file's first lines,
// proposes whether the first line names the fields, the separator or fixed
// widths, the quote and thousand characters and each field's name, type
// and size, lets the user correct them, and writes the schema the text
// drivers read ("Schema.ini" or a ".sch" beside the file).

#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QDialog>
#include <QList>
#include <QSpinBox>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSplitter;

namespace tabulix {

class TEncoding;
class TWZButton;
class TwzStringGrid;

// The field count of a fixed-length file.
class TGetIntFrm : public QDialog {
    Q_OBJECT
public:
    TGetIntFrm(int RecordLength, const QString &HelpTopic, QWidget *owner = nullptr);

    QLabel *LengthLabel = nullptr;
    QLabel *RangeLabel = nullptr;
    QLabel *CountLabel = nullptr;
    QSpinBox *CountEdit = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString FHelpTopic;
};

// Asks for the field count, starting at Count; true on OK with Count set
// (an empty box or 0 gives 1). The prompt seam answers as "FieldCount"
// (IDOK keeps Count).
bool ShowFieldCountDialog(int &Count, int RecordLength, QWidget *Owner, const QString &HelpTopic);

class TTextFileSchFrm : public QDialog {
    Q_OBJECT
public:
    TTextFileSchFrm(const QString &FileName, const TConnectionAttrs &Attrs, QWidget *owner = nullptr);
    ~TTextFileSchFrm() override;

    // The separator chosen: 0 for fixed length, else the character.
    char GetSeparator() const;
    // Selects the radio of a known separator; any other proposes one field.
    void SoftCheckSeparator(char Separator);
    void DefaultColDefs(int Count);
    void ApplySeparator(char Separator);
    void ShowFieldProperties(int Col);
    void AskFieldCount();
    // Writes the schema; false with the writer's refusal shown.
    bool WriteSchema();

    QString StatusText() const { return FStatusText; }
    bool StatusError() const { return FStatusError; }
    const TwzColDefs &ColDefs() const { return FColDefs; }
    const QStringList &Lines() const { return FLines; }
    bool IsBde() const;

    QPlainTextEdit *Memo = nullptr;
    QCheckBox *ChkColTitles = nullptr;
    QGroupBox *SepGrp = nullptr;
    QRadioButton *FixedBtn = nullptr;
    QRadioButton *SepBtn1 = nullptr; // tab
    QRadioButton *SepBtn2 = nullptr; // space
    QRadioButton *SepBtn3 = nullptr; // comma
    QRadioButton *SepBtn4 = nullptr; // semicolon
    QRadioButton *SepBtn5 = nullptr; // another
    QLineEdit *SepEdit = nullptr;
    QLabel *DelLabel = nullptr;
    QLineEdit *DelEdit = nullptr;
    QLabel *ThSepLabel = nullptr;
    QLineEdit *ThSepEdit = nullptr;
    QLabel *FieldCountLabel = nullptr;
    QLineEdit *FieldCountEdit = nullptr;
    TWZButton *BtnFieldCount = nullptr;
    QGroupBox *FieldGrp = nullptr;
    QLineEdit *FieldNameEdit = nullptr;
    QComboBox *FieldTypeCombo = nullptr;
    QLabel *FieldSizeLabel = nullptr;
    QLineEdit *FieldSizeEdit = nullptr;
    QLabel *PreviewLabel = nullptr;
    TwzStringGrid *Grd = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetStatusText(const QString &Value);
    void SetStatusError(bool Value);
    void ClearStatus();
    void FixedBtnClick();
    void ChkColTitlesClick();
    void FieldCountEditChange();
    // A change of the name, type or size box of the current field.
    void FieldNameEditChange(bool SizeChanged);
    void GrdColumnSizeChanged();
    void UpdateSelectionStatus();
    // Cuts the sample lines at the fixed sizes into the preview.
    void CutFixedColumns();
    int LetterWidth() const;
    QChar QuoteChar() const;
    QStringList SplitLine(const QString &Line, char Separator, QChar Quote) const;
    void LayoutControls();

    // The data source's interface: ADO writes "Schema.ini", the alias table a ".sch".
    TDbEngine FInterface;
    QString SrcFileName;
    const TEncoding *Encoding = nullptr;
    QStringList FLines;
    TwzColDefs FColDefs;
    char PrevSeparator = '\t';
    QList<int> ColWidthsBuf;
    QString FStatusText;
    bool FStatusError = false;
    bool FieldNamesChanged = false;
    // Set while the editor changes its own boxes and grid.
    int FUpdating = 0;
    int FResizeSuspended = 0;
    QWidget *FLowerPanel = nullptr;
};

// Shows the schema editor of a text table; true when OK wrote the schema.
// The prompt seam answers as "TextFileSchema" (nothing is written then).
bool ShowTextFileSchemaEditor(const QString &FileName, const TConnectionAttrs &Attrs, QWidget *Owner);

} // namespace tabulix
