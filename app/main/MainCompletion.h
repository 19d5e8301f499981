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

#include <functional>

class QObject;
class QWidget;

namespace tabulix {

class TConnectionAttrs;
class TDBConnectionInfoList;
class TSQLCompletionProposal;
class TSQLEdit;
class TWZCombobox;

class MainCompletion {
public:
    struct THost {
        QWidget *Window = nullptr;
        TSQLEdit *DSMemo = nullptr;
        TWZCombobox *DSCombo = nullptr;
        // The design tab shown: the SQL editor completes on the data-source tab.
        std::function<TDesignTab()> DesignTab;
        // The wizard's SQL editor while the wizard shows (else null), and its
        // database combo.
        std::function<TSQLEdit *()> ShownWizardMemo;
        std::function<TWZCombobox *()> WizardDSCombo;
        // Connects the registered database; its open connection, null when
        // there is none.
        std::function<QObject *(TConnectionAttrs *&Attrs, int &DBIndex, QString &DBName)> Connect;
    };
    MainCompletion(TDBConnectionInfoList &databases, THost host);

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
    THost m_host;
    TSQLCompletionProposal *m_proposal = nullptr;
    QStringList m_tableNameCache;
    // The database the cache was read from.
    QString m_tableNameCacheSource;
    bool m_tableNameCacheDirty = true;
};

} // namespace tabulix
