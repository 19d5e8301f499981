/*
 * Runs the wizard for the main window and passes database choices on to it while it is open. The
 * two run methods hand it a context fetched from the window at that moment and return its answer.
 * The other methods look up the current wizard on each call, so no pointer to it is kept here.
 */
#include "app/main/MainWizard.h"

#include "app/services/myutils.h"
#include "wzcommon/controls/wzControlKit.h"

namespace tabulix {

namespace {

// A wizard that exists but is hidden counts as none here, whereas Memo and DSCombo accept it.
TAddWizardFrm *showingWizard()
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard && wizard->isVisible() ? wizard : nullptr;
}

} // namespace

MainWizard::MainWizard(IWizardWindow &window, QWidget *Window) : m_window(window), m_owner(Window)
{
}

bool MainWizard::RunNewReport(QString &FileName, QString &KeyValues)
{
    // Stays false unless the wizard call returns and sets it.
    bool ok = false;
    CallHandler([&] { ok = ShowNewReportWizard(m_owner, m_window.WizardContext(), FileName, KeyValues); });
    return ok;
}

bool MainWizard::RunRegisterRepository(TRegisteredRepository &Result)
{
    bool ok = false;
    CallHandler([&] { ok = ShowRegisterRepositoryWizard(m_owner, m_window.WizardContext(), Result); });
    return ok;
}

TSQLEdit *MainWizard::Memo() const
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard ? wizard->SqlEditor() : nullptr;
}

TWZCombobox *MainWizard::DSCombo() const
{
    TAddWizardFrm *wizard = TAddWizardFrm::Current();
    return wizard ? wizard->DatabaseCombo() : nullptr;
}

bool MainWizard::Showing() const
{
    return showingWizard() != nullptr;
}

void MainWizard::SelectDB(const TConnectionAttrs &ConnectionAttrs, const QString &Text, bool HasText)
{
    if (TAddWizardFrm *wizard = showingWizard()) {
        wizard->ApplySelectedDB(ConnectionAttrs, Text, HasText);
        wizard->ShowChosenDatabaseInfo();
    }
}

void MainWizard::UpdateMRUDBList()
{
    if (TAddWizardFrm *wizard = showingWizard())
        wizard->UpdateMRUDBList();
}

} // namespace tabulix
