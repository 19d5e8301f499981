#pragma once

// What the open-data-source dialog's tests share: a home with the data
// sources "Sales" and "tabulix" of the SQLite ODBC driver, an empty alias
// table, registered connections, answered file requests, and the dialog
// filled as its callers fill it.

#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/OpenFrm.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/wzcommon/dataaccess/OdbcTestSupport.h"
#include "wzcommon/controls/wzButtonGroup.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzListBox.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

namespace tabulix::test {

class OpenFrmTest : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        odbc.write(QStringLiteral("odbcinst.ini"), "[SQLite3]\nDescription=SQLite3 ODBC Driver\n"
                                                   "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        odbc.write(QStringLiteral("odbc.ini"),
                   "[Sales]\nDriver=SQLite3\nDatabase=" + home.path("sales.db").toUtf8()
                       + "\n\n[tabulix]\nDriver=SQLite3\nDatabase=" + home.path("tabulix.db").toUtf8() + "\n");
        // The driver manager keeps the folder it read first.
        qputenv("ODBCSYSINI", odbc.folder().toUtf8());
        qputenv("ODBCINI", odbc.path(QStringLiteral("user-odbc.ini")).toUtf8());
        SetBdeAliasFileName(home.path("aliases.ini"));
        ReloadBdeAliases();
        context.Databases = &databases;
        // Test runs the caller's connection test; the main window's own is
        // checked through this dialog in the main window's tests.
        context.CheckConnect = [this](TConnectionAttrs &attrs) { return checkConnect(attrs); };
    }
    void TearDown() override
    {
        SetBdeAliasFileName(QString());
        ReloadBdeAliases();
    }

    // The dialog as both callers fill it, shown.
    std::unique_ptr<TOpenFrm> open(TDbEngine engine, TDbKind kind = dntAlias, const QString &dbName = QString(),
                                   const QString &alias = QString())
    {
        auto form = std::make_unique<TOpenFrm>(nullptr, context);
        TConnectionAttrs attrs;
        attrs.SetParamValue(cprDbEngine, DbEngineToName(engine));
        if (!alias.isEmpty())
            attrs.SetParamValue(cprName, alias);
        form->Prepare(kind, false, false, attrs, dbName, 0, allEngines(), 1, true, false);
        showActive(form.get());
        return form;
    }
    static TDbEngines allEngines() { return {grwADO, grwFireDAC, grwIB, grwBDE, grwFileSystem}; }

    static void pressInterface(TOpenFrm &form, TDbEngine engine)
    {
        const int index = int(form.Interfaces().indexOf(engine));
        ASSERT_GE(index, 0);
        QWidget *button = form.GrpInterface->Buttons(index);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    static void chooseType(TOpenFrm &form, const QString &type)
    {
        const QList<QListWidgetItem *> items = form.LstDBType->findItems(type, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << type.toStdString();
        form.LstDBType->setCurrentItem(items.first());
    }
    static void choose(QRadioButton *radio)
    {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    // Chooses an item of the file box's "+" menu as the user does: the
    // button's drop-down part opens the menu and the item is clicked.
    static void chooseNewFileDatabase(TOpenFrm &form, QAction *item)
    {
        chooseFromDropDown(form.CreateFileDBBtn, form.FileDbPopup, item);
        EXPECT_FALSE(form.FileDbPopup->isVisible());
    }
    static QString gridValue(const TOpenFrm &form, const QString &key)
    {
        for (int r = 0; r < form.grdConParams->RowCount(); ++r)
            if (form.grdConParams->Cells(0, r) == key)
                return form.grdConParams->Cells(1, r);
        return QStringLiteral("<none>");
    }
    static QStringList gridKeys(const TOpenFrm &form)
    {
        QStringList keys;
        for (int r = 0; r < form.grdConParams->RowCount(); ++r)
            keys << form.grdConParams->Cells(0, r);
        return keys;
    }
    static void setGridValue(TOpenFrm &form, const QString &key, const QString &value)
    {
        for (int r = 0; r < form.grdConParams->RowCount(); ++r)
            if (form.grdConParams->Cells(0, r) == key)
                typeIntoCell(form.grdConParams, 1, r, value);
    }
    // Registers a connection as the dialog would return it.
    void registerConnection(const QString &name, TDbEngine engine, TDBDrv drv, TDbKind kind, const QString &database)
    {
        TConnectionAttrs attrs;
        attrs.Initialize(engine, drv, dntUnknown);
        attrs.SetParamValue(cprName, name);
        attrs.SetParamValue(cprDbKind, DbKindToName(kind));
        attrs.SetParamValue(cprDatabase, database);
        databases.Add(attrs);
    }

    PrivateOdbcConfig odbc;
    TDBConnectionInfoList databases;
    std::function<bool(TConnectionAttrs &)> checkConnect = [](TConnectionAttrs &) { return true; };
    TOpenDataSourceContext context;
    // Files and folders the dialog asks for, answered from the queue
    // (an empty answer cancels).
    QList<FileRequest> fileRequests;
    QStringList fileAnswers;
    ScopedFileRequestHandler fileHandler{[this](const FileRequest &request) -> std::optional<QString> {
        fileRequests << request;
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }};
};

} // namespace tabulix::test
