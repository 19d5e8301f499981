#pragma once

// The main window's hand-off to the new-report wizard: running it for a new
// report or a repository to open or register, with what the wizard asks of
// the window, and the wizard's controls that the window's data-source steps
// and editor commands act on while it shows.

#include "app/dialogs/wizard/AddWizard.h"

#include <functional>

class QString;
class QWidget;

namespace tabulix {

class TConnectionAttrs;
class TSQLEdit;
class TWZCombobox;

class MainWizard {
public:
    // Context: what the wizard asks of the window.
    MainWizard(QWidget *window, std::function<TAddWizardContext()> context);

    // The wizard for a new report: its template file, or the key values
    // of a report made in a database repository. False when cancelled.
    bool RunNewReport(QString &FileName, QString &KeyValues);
    // The wizard for a repository to open or register; false when cancelled.
    bool RunRegisterRepository(TRegisteredRepository &Result);
    TAddWizardContext Context() const { return m_context(); }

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
    QWidget *m_window;
    std::function<TAddWizardContext()> m_context;
};

} // namespace tabulix
