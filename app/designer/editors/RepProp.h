#pragma once

// The report's and the page's settings in one modal dialog with two faces:
// the report face (general, printer and data tabs) and the page face
// (margins, columns, paper size, orientation, records per page). The dialog
// fills itself from the report and only collects; the designer window's
// command writes the controls back as one undo step.

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/rtl/FormatSettings.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tabulix {

struct TDesignerMainServices;
class TWZButton;
class TWZReport;

// A spin button beside an edit. With an associated edit it keeps an integer
// position between Min and Max and shows it in the edit; without one it
// only reports which arrow was pressed.
class TRepPropUpDown : public QWidget {
    Q_OBJECT
public:
    TRepPropUpDown(QWidget *parent, int min, int max);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    // The position; with an associated edit, the number it holds (cut to the
    // range), or the last position when it holds none.
    int Position() const;
    void SetPosition(int position);
    void Associate(QLineEdit *edit);
    // Steps as a press on an arrow does.
    void Click(bool up);

    QToolButton *UpButton = nullptr;
    QToolButton *DownButton = nullptr;

Q_SIGNALS:
    void Clicked(bool up);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_min;
    int m_max;
    int m_position;
    QLineEdit *m_edit = nullptr;
};

// A combo box that is either a plain edit (its list neither drawn nor
// opened) or an edit with a drop-down list.
class TRepPropCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TRepPropCombo(QWidget *parent);
    bool DropDown() const { return m_dropDown; }
    void SetDropDown(bool on);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void PlaceEdit();
    bool m_dropDown = false;
};

class TRepPropFrm : public QDialog {
    Q_OBJECT
public:
    // Fills every control from the report; numbers are shown and read with
    // Format's decimal separator.
    TRepPropFrm(QWidget *Owner, TWZReport *Report, const FormatSettings &Format);
    ~TRepPropFrm() override;

    // The page face for true, the report face otherwise, with its caption.
    void ShowFace(bool Page);
    // The dialog of the designer that is open now, if any.
    static TRepPropFrm *OpenDialog();

    void OrientBoxClick();
    // Esc in a margin edit (tag 0 left, 1 right, 2 top, 3 bottom).
    void MarginEditEscape(int Tag);
    // A margin (tags 0 to 3) or the column space (tag 4) stepped by 0.1.
    void UpDown7Click(int Tag, bool Up);
    // The expression builder on the grouping expression of tag 0, 1 or 2.
    void Expr1BtnClick(int Tag);
    // Checks the typed numbers; closes with OK when they all are numbers,
    // otherwise shows the conversion error and puts the focus on the edit.
    void OKBtnClick();

    // The numbers of the edits, as the write-back reads them; they raise the
    // conversion error of a text that is no number.
    double MarginMM(int Tag) const;
    double ColumnSpaceMM() const;
    int Copies() const;
    int RecordsPerPage() const;
    int ColumnCount() const;
    // The orientation picture shown: true for the landscape one.
    bool LandscapePictureShown() const;
    // The suggestions of the first grouping expression.
    QStringList GroupingSuggestions() const;

    QWidget *PagePanel = nullptr;
    QTabWidget *ReportPanel = nullptr;
    QWidget *Page1 = nullptr;
    QWidget *Page2 = nullptr;
    QWidget *Page3 = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

    // General.
    QLabel *Label17 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label28 = nullptr;
    QLineEdit *edtRepMajorVer = nullptr;
    QLineEdit *edtRepMinorVer = nullptr;
    QLineEdit *edtRepReleaseVer = nullptr;
    QLineEdit *edtRepBuildVer = nullptr;
    TRepPropUpDown *udRepMajorVer = nullptr;
    TRepPropUpDown *udRepMinorVer = nullptr;
    TRepPropUpDown *udRepReleaseVer = nullptr;
    TRepPropUpDown *udRepBuildVer = nullptr;
    QLineEdit *AuthorEdit = nullptr;
    QLineEdit *ChangedByEdit = nullptr;
    QComboBox *FormatCombo = nullptr;
    QLabel *Label7 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // Printer.
    QLabel *Label13 = nullptr;
    QComboBox *PrnCombo = nullptr;
    QCheckBox *SelectPrnCheck = nullptr;
    QLineEdit *DocTitleEdit = nullptr;
    QComboBox *DuplexCombo = nullptr;
    QLineEdit *PaperSourceEdit = nullptr;
    QLabel *Label24 = nullptr;
    QLineEdit *Edit8 = nullptr;
    TRepPropUpDown *UpDown8 = nullptr;

    // Data.
    QLabel *Label6 = nullptr;
    QLabel *Label10 = nullptr;
    QLabel *Label23 = nullptr;
    TRepPropCombo *Expr1Edit = nullptr;
    TRepPropCombo *Expr2Edit = nullptr;
    TRepPropCombo *Expr3Edit = nullptr;
    TWZButton *Expr1Btn = nullptr;
    TWZButton *Expr2Btn = nullptr;
    TWZButton *Expr3Btn = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QLabel *Label12 = nullptr;
    QLineEdit *SortEdit = nullptr;

    // Page.
    QGroupBox *MarginsBox = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    TRepPropUpDown *UpDown1 = nullptr;
    TRepPropUpDown *UpDown2 = nullptr;
    TRepPropUpDown *UpDown3 = nullptr;
    TRepPropUpDown *UpDown4 = nullptr;
    QCheckBox *ClearMarginsCheck = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Edit6 = nullptr;
    TRepPropUpDown *UpDown6 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *Edit7 = nullptr;
    TRepPropUpDown *UpDown7 = nullptr;
    QLabel *Label22 = nullptr;
    QLineEdit *PaperSizeEdit = nullptr;
    QGroupBox *OrientBox = nullptr;
    QButtonGroup *OrientGroup = nullptr;
    QLabel *Portrait = nullptr;
    QLabel *Landscape = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit5 = nullptr;
    TRepPropUpDown *UpDown5 = nullptr;

    // The chosen orientation item: 0 portrait, 1 landscape.
    int OrientIndex() const;
    void SetOrientIndex(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateReportFace();
    void CreatePageFace();
    void FormCreate();
    void FillGroupingSuggestions();
    QLineEdit *MarginEdit(int Tag) const;
    QString FormatMM(double value) const;

    QPointer<TWZReport> m_report;
    FormatSettings m_format;
};

// The faces of the properties dialog.
enum class TPropertiesFace { Report, Page };

// The designer's report or page properties command: shows the dialog over
// the designer, its numbers in the settings, and on OK writes every control
// back into the report's options as one undo step; a changed printer or
// paper size is then applied to the printer (through the main window's
// step) and the page.
void NReportSettingsClick(QWidget &Designer, TWZReport &Report, const FormatSettings &Settings,
                          const TDesignerMainServices &Main, TPropertiesFace Face);

} // namespace tabulix
