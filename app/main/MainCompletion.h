#pragma once

// Completion in the SQL editors of the main window and of the new-report
// wizard: table names after FROM and JOIN, the tables of a schema or the
// columns of a table or alias after a dot, the system macros after a colon
// and, on PostgreSQL, type names after a double colon. Names come from the
// registered database chosen for the editor; the window gives it the
// editors, their database combos and the connecting of a database.

#include "app/main/DesignTab.h"

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace tabulix {

class TConnectionAttrs;
class TDBConnectionInfoList;
class TSQLCompletionProposal;
class TSQLEdit;
class TWZCombobox;

// What completion needs of the window.
class ICompletionWindow {
public:
    // The design tab shown: the SQL editor completes on the data-source tab.
    virtual TDesignTab DesignTab() const = 0;
    // The wizard's SQL editor while the wizard shows (else null), and its
    // database combo.
    virtual TSQLEdit *ShownWizardMemo() const = 0;
    virtual TWZCombobox *WizardDSCombo() const = 0;
    // Connects the registered database; its open connection, null when
    // there is none.
    virtual QObject *ConnectCompletionDatabase(TConnectionAttrs *&Attrs, int &DBIndex, QString &DBName) = 0;

protected:
    ~ICompletionWindow() = default;
};

class MainCompletion {
public:
    // The window, its SQL editor and that editor's database combo.
    struct THost {
        QWidget *Window = nullptr;
        TSQLEdit *DSMemo = nullptr;
        TWZCombobox *DSCombo = nullptr;
    };
    MainCompletion(TDBConnectionInfoList &databases, ICompletionWindow &window, THost host);

    // The popup, attached to the wizard's editor or back to the SQL editor
    // (null).
    TSQLCompletionProposal *SynCompletionProposal() const { return m_proposal; }
    void AttachCompletion(TSQLEdit *Editor);
    // The table names read for completion; dirty after a database was chosen.
    const QStringList &TableNameCache() const { return m_tableNameCache; }
    bool TableNameCacheDirty() const { return m_tableNameCacheDirty; }
    void MarkTableNameCacheDirty() { m_tableNameCacheDirty = true; }

private:
    void SynCompletionProposalExecute(TSQLCompletionProposal *Sender, const QString &CurrentInput, bool &CanExecute);
    void SynCompletionProposalCodeCompletion(TSQLCompletionProposal *Sender, QString &Value, int Index);
    void SynCompletionProposalClose(TSQLCompletionProposal *Sender);

    TDBConnectionInfoList &m_databases;
    ICompletionWindow &m_window;
    THost m_host;
    TSQLCompletionProposal *m_proposal = nullptr;
    QStringList m_tableNameCache;
    // The database the cache was read from.
    QString m_tableNameCacheSource;
    bool m_tableNameCacheDirty = true;
};

} // namespace tabulix
