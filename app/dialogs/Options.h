#pragma once

// The environment options: how the report list looks, tool-button styles,
// the preview mode, report author names, the limits of the workspace lists,
// confirmations and help. The dialog edits the program's settings in memory;
// they reach the settings file when the program ends.

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace tabulix {

class TWZButton;
class TWZColorCombobox;

class TOptionsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsFrm(QWidget *owner = nullptr);

    // The page list and the four panels, in list order.
    QListWidget *PageList = nullptr;
    QList<QWidget *> Panels;

    // General
    QCheckBox *CloseDSCheck = nullptr;
    QCheckBox *BackupCheck = nullptr;
    QCheckBox *VersionCheck = nullptr;
    QCheckBox *OnlineHelpCheck = nullptr;
    QSpinBox *UpDown1 = nullptr; // the saved connections
    QSpinBox *UpDown2 = nullptr; // the repositories
    // View
    QCheckBox *ChkIntPreview = nullptr;
    QCheckBox *ChkFileExt = nullptr;
    QCheckBox *ChkShowIcons = nullptr;
    QCheckBox *ChkMultilineDescr = nullptr;
    QCheckBox *ChkFullDescr = nullptr;
    TWZColorCombobox *EdtDttColor = nullptr;
    TWZButton *BtnDttColor = nullptr;
    TWZColorCombobox *EdtSttColor = nullptr;
    TWZButton *BtnSttColor = nullptr;
    QComboBox *CmbColHdrsFont = nullptr;
    TWZButton *BtnColHdrsFont = nullptr;
    QCheckBox *ChkShowHints = nullptr;
    QCheckBox *ChkFlat = nullptr;
    QCheckBox *ChkTransparent = nullptr;
    // Reports
    QCheckBox *ChkShowWarn = nullptr;
    QLineEdit *EdtAuthor = nullptr;
    QLineEdit *EdtChangedBy = nullptr;
    // Confirmations
    QCheckBox *AskCreateSchemaCheck = nullptr;

    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

    void ShowPage(int index);
    // Asks for a colour for the box and puts the answer into it.
    void ChooseColor(TWZColorCombobox *box);
    void ChooseFont();
    void HelpClick();
    void OKClick();

private:
    void BuildGeneral(QWidget *panel);
    // Every check box shows its whole text.
    void FitCheckBoxTexts();
    void BuildView(QWidget *panel);
    void BuildReports(QWidget *panel);
    void LoadSettings();
    void MultilineChanged();
    void FullChanged();

    bool m_applyingRule = false;
    // A stored colour text the box cannot show stays as it was unless the
    // user picks another colour.
    QString m_dttStored;
    QString m_sttStored;
    bool m_dttTouched = false;
    bool m_sttTouched = false;
};

// Shows the dialog modally; true when the settings were changed.
bool ShowEnvironmentOptionsDialog(QWidget *Owner);

} // namespace tabulix
