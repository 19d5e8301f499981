#pragma once

// File open and save dialogs with an optional strip below the standard area
// (a check box the caller sets up and reads back, and an information label
// filled as the selection moves), and the folder chooser. Every Execute is
// first offered to the file-request seam, so unattended runs never block;
// without an answer there the real dialog runs.

#include "platform/os/UserPrompt.h"

#include <QFileDialog>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QWidget;

namespace tabulix {

enum TOpenOption {
    ofOverwritePrompt = 0x1,
    ofHideReadOnly = 0x2,
    ofAllowMultiSelect = 0x4,
    ofPathMustExist = 0x8,
    ofFileMustExist = 0x10,
    ofEnableSizing = 0x20
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

using TOnGetCheckParamsEvent = std::function<void(QObject *sender, QCheckBox *checkBox)>;
using TOnGetCheckedEvent = std::function<void(QObject *sender, bool checked)>;
using TOnGetFileInfoEvent = std::function<void(QObject *sender, const QString &fileName, QLabel *infoLabel)>;

class TWZOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TWZOpenDialog(QObject *owner = nullptr);
    ~TWZOpenDialog() override;

    QString DefaultExt;
    QString FileName;
    // Pairs of description and masks: "Text files (*.txt)|*.txt|All files|*.*".
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    QString Title;
    // Every chosen file; FileName is the first.
    QStringList Files;

    // True when the user confirmed a choice.
    virtual bool Execute();

    // The strip and its controls, kept by the dialog object between runs.
    QWidget *Panel() const { return m_panel; }
    QCheckBox *Check() const { return m_check; }
    QLabel *InfoLabel() const { return m_label; }
    // The dialog window while Execute runs.
    QFileDialog *Dialog() const { return m_dialog; }

    TOnGetCheckParamsEvent OnGetCheckParams;
    TOnGetCheckedEvent OnGetChecked;
    TOnGetFileInfoEvent OnGetFileInfo;

protected:
    virtual bool IsSaveDialog() const { return false; }

private:
    bool Accepted(const QStringList &files);

    // Holds the strip while no dialog shows it, so that its visibility
    // means what the caller made of it.
    std::unique_ptr<QWidget> m_host;
    QWidget *m_panel;
    QCheckBox *m_check;
    QLabel *m_label;
    QPointer<QFileDialog> m_dialog;
};

class TWZSaveDialog : public TWZOpenDialog {
    Q_OBJECT
public:
    using TWZOpenDialog::TWZOpenDialog;

protected:
    bool IsSaveDialog() const override { return true; }
};

class TWZDirDialog : public QObject {
    Q_OBJECT
public:
    explicit TWZDirDialog(QObject *owner = nullptr);

    QString Title;
    // The start folder, then the chosen one; empty starts at the current
    // folder. Paths are native: no trailing "/" except for the root.
    QString Directory;

    bool Execute();
    QFileDialog *Dialog() const { return m_dialog; }

private:
    QPointer<QFileDialog> m_dialog;
};

// The question asked before a save dialog replaces an existing file.
QString OverwriteQuestion(const QString &fileName);
// Asks that question with No as the answer Enter gives; true for Yes.
bool ConfirmOverwrite(const QString &fileName);

} // namespace tabulix
