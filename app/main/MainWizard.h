#pragma once

// The main window's hand-off to the new-report wizard: running it for a new
// report or a repository to open or register, with what the wizard asks of
// the window, and the wizard's controls that the window's data-source steps
// and editor commands act on while it shows.

#include "app/dialogs/wizard/AddWizard.h"

class QString;
class QWidget;

namespace tabulix {

class TConnectionAttrs;
class TSQLEdit;
class TWZCombobox;

// What the wizard needs of the window.
class IWizardWindow {
public:
    // The registered lists and the window's steps the wizard works with.
    virtual TAddWizardContext WizardContext() = 0;

protected:
    ~IWizardWindow() = default;
};

class MainWizard {
public:
    // Window owns the wizard.
    MainWizard(IWizardWindow &window, QWidget *Window);

    // The wizard for a new report: its template file, or the key values
    // of a report made in a database repository. False when cancelled.
    bool RunNewReport(QString &FileName, QString &KeyValues);
    // The wizard for a repository to open or register; false when cancelled.
    bool RunRegisterRepository(TRegisteredRepository &Result);
    TAddWizardContext Context() const { return m_window.WizardContext(); }

    // The wizard's SQL editor and database combo while it exists; null
    // otherwise.
    TSQLEdit *Memo() const;
    TWZCombobox *DSCombo() const;
    bool Showing() const;
    // The database chosen on the window's data-source panel goes to the
    // wizard's panel; HasText: the dialog's text for the editor.
    void SelectDB(const TConnectionAttrs &ConnectionAttrs, const QString &Text, bool HasText);
    // Refills the wizard's database combo after a database was registered.
    void UpdateMRUDBList();

private:
    IWizardWindow &m_window;
    QWidget *m_owner;
};

} // namespace tabulix
