// The open-data-source dialog: opening, the interfaces and their parameter
// grid, the stacking of the choices, aliases, the attributes it builds and
// checks, confirming, the connection-string builders and blank databases.
#include "tests/app/dialogs/OpenFrmFixture.h"

#include "app/dialogs/EnterFrm.h"
#include "app/services/MainSettings.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzADOUtils.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

using namespace tabulix;
using namespace tabulix::test;

namespace {

using OpenFrmGui = OpenFrmTest;

void writeOpenFrmFile(const QString &path, const QByteArray &bytes = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Chooses a registered name from the alias box's list.
void pickAlias(TOpenFrm &form, const QString &name)
{
    const int index = form.CmbAlias->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    chooseFromList(form.CmbAlias, index);
}

// The focus is on the box or its edit.
bool focusedIn(QWidget *box)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}

QString openFrmAttr(const TOpenFrm &form, TConnectionParameter parameter)
{
    return form.aConnectionAttrs->GetParamValue(parameter);
}

} // namespace

TEST_F(OpenFrmGui, OpensOnTheExampleSourceWithHintsAndAGrowingWindow)
{
    context.IBClientAvailable = false;
    auto form = open(grwADO);
    EXPECT_EQ(form->windowTitle(), "Open Data Source");
    EXPECT_EQ(form->SelectedDbEngine(), grwADO);
    EXPECT_EQ(form->PathEdit->currentText(), "tabulix");
    // Both data sources, each drawn with the ODBC picture.
    ASSERT_EQ(form->PathEdit->count(), 2);
    EXPECT_EQ(form->PathEdit->itemText(0), "Sales");
    for (int i = 0; i < form->PathEdit->count(); ++i)
        EXPECT_EQ(form->PathEdit->itemData(i).toString(), "ODBC");

    const QStringList captions = {"ADO", "FD", "Interbase", "BDE", "FileSystem"};
    ASSERT_EQ(form->GrpInterface->ButtonCount(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(form->GrpInterface->Buttons(i)->Caption(), captions[i]);
    EXPECT_TRUE(form->GrpInterface->Buttons(0)->toolTip().startsWith(
        "Data source is a relational database, which will be connected via ADO interface."));
    EXPECT_TRUE(form->GrpInterface->Buttons(1)->toolTip().contains("via FD interface"));
    EXPECT_TRUE(form->GrpInterface->Buttons(2)->toolTip().endsWith("\nInterbase is not available"));
    EXPECT_TRUE(form->GrpInterface->Buttons(3)->toolTip().contains("via BDE interface"));
    EXPECT_EQ(form->GrpInterface->Buttons(4)->toolTip(), "Data source is a folder from the computer file system.");
    EXPECT_FALSE(form->NIB->isEnabled());
    EXPECT_TRUE(form->StatusBar1->currentMessage().contains("ADO interface"));

    // A third of the free height and at least 100 pixels of the free width
    // are added; the design size is the least size.
    const QRect screen = form->screen()->availableGeometry();
    if (screen.height() - form->FMinHeight > 100) {
        EXPECT_EQ(form->height(), form->FMinHeight + (screen.height() - form->FMinHeight) / 3);
    }
    if (screen.width() - form->FMinWidth > 100) {
        EXPECT_EQ(form->width(), form->FMinWidth + std::max(100, (screen.width() - form->FMinWidth) / 4));
    }
    form->resize(100, 100);
    EXPECT_EQ(form->width(), form->FMinWidth);
    EXPECT_EQ(form->height(), form->FMinHeight);

    // A registered connection keeps the example from being chosen for it.
    registerConnection("Orders", grwADO, ddTXT, dntFolder, home.path());
    auto second = open(grwADO);
    EXPECT_TRUE(second->PathEdit->currentText().isEmpty());
}

TEST_F(OpenFrmGui, InterfacesShowTheirPartsAndTheGridFollowsTheType)
{
    auto form = open(grwADO);
    pressInterface(*form, grwFireDAC);
    EXPECT_TRUE(form->PnlDbParams->isHidden());
    EXPECT_TRUE(form->TabDBType->isVisible());
    EXPECT_TRUE(form->LstDBType->isEnabled());
    EXPECT_EQ(form->LstDBType->count(), 12);

    chooseType(*form, "PostgreSQL");
    // Two columns: the second type stands beside the first.
    EXPECT_EQ(form->LstDBType->visualItemRect(form->LstDBType->item(1)).top(),
              form->LstDBType->visualItemRect(form->LstDBType->item(0)).top());
    EXPECT_EQ(gridValue(*form, "DatabaseType"), "PostgreSQL");
    EXPECT_EQ(gridValue(*form, "Port"), "5432");
    EXPECT_TRUE(gridKeys(*form).contains("Server"));
    EXPECT_FALSE(gridKeys(*form).contains("Name"));
    EXPECT_FALSE(gridKeys(*form).contains("DriverID")) << "hidden attributes stay out";
    EXPECT_EQ(form->CmbAlias->currentText(), "Postgresql001");
    EXPECT_TRUE(form->PnlConParams->isHidden()) << "no blank file for a server";

    // Another type starts afresh: typed values go, the alias follows.
    setGridValue(*form, "Server", "db.example.org");
    chooseType(*form, "MySQL");
    EXPECT_EQ(gridValue(*form, "Port"), "3306");
    EXPECT_EQ(gridValue(*form, "Server"), "");
    EXPECT_EQ(form->CmbAlias->currentText(), "Mysql001");

    registerConnection("Mysql001", grwFireDAC, ddMYSQL, dntAlias, "shop");
    auto next = open(grwFireDAC);
    chooseType(*next, "PostgreSQL");
    chooseType(*next, "MySQL");
    EXPECT_EQ(next->CmbAlias->currentText(), "Mysql002");
    // A name the user typed is never replaced by a proposal.
    typeInto(next->CmbAlias, "Shop");
    chooseType(*next, "SQLite");
    EXPECT_EQ(next->CmbAlias->currentText(), "Shop");
    EXPECT_TRUE(next->PnlConParams->isVisible());
    EXPECT_TRUE(next->CreateDbBtn->isEnabled());

    pressInterface(*form, grwIB);
    EXPECT_FALSE(form->LstDBType->isEnabled());
    ASSERT_NE(form->LstDBType->currentItem(), nullptr);
    EXPECT_EQ(form->LstDBType->currentItem()->text(), "Interbase");
    EXPECT_TRUE(gridKeys(*form).contains("Database"));

    pressInterface(*form, grwFileSystem);
    EXPECT_TRUE(form->TabDBType->isHidden());
    EXPECT_TRUE(form->grdConParams->isVisible());
    EXPECT_TRUE(form->PnlConParams->isHidden());
    EXPECT_EQ(gridKeys(*form), QStringList({"Database", "ScriptSeparator"}));

    // ADO and the alias table: the four choices; no connection string with
    // the alias table.
    pressInterface(*form, grwADO);
    EXPECT_TRUE(form->PnlDbParams->isVisible());
    EXPECT_TRUE(form->DSPages->isHidden());
    for (QRadioButton *radio : {form->DSBtn, form->FileBtn, form->FolderBtn, form->ConStringBtn})
        EXPECT_TRUE(radio->isEnabled()) << radio->objectName().toStdString();
    choose(form->ConStringBtn);
    pressInterface(*form, grwBDE);
    EXPECT_FALSE(form->ConStringBtn->isEnabled());
    EXPECT_FALSE(form->ConStringCombo->isEnabled());
    EXPECT_TRUE(form->DSBtn->isChecked()) << "the alias choice takes over";
}

namespace {

// The captions of the key column that do not fit it, as the grid draws
// them ("Synchronization mode" for Synchronous, the driver's row in bold);
// also a value column squeezed below a third of the grid.
std::string cutCaptions(TOpenFrm &form)
{
    QApplication::processEvents();
    TwzStringGrid *grid = form.grdConParams;
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    QStringList cut;
    for (int r = 0; r < grid->RowCount(); ++r) {
        TCellParams shown;
        shown.Text = grid->Cells(0, r);
        shown.Font = FontFromQFont(grid->font(), clWindowText);
        grid->OnGetCellParams(grid, 0, r, shown);
        canvas.Font = shown.Font;
        if (canvas.TextWidth(shown.Text) + 2 * shown.TextOffset > grid->ColWidths(0))
            cut << shown.Text;
    }
    // The two columns fill the grid, the values keep room beside the
    // captions.
    if (grid->RowCount() > 0 && grid->ColWidths(1) < grid->viewport()->width() / 3)
        cut << QStringLiteral("<values>");
    return cut.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

// Every caption of every interface and type fits its column as the types
// are chosen.
TEST_F(OpenFrmGui, EveryParameterCaptionShowsWhole)
{
    auto form = open(grwADO);
    int checked = 0;
    const auto captionsFit = [&](const QString &view) {
        EXPECT_EQ(cutCaptions(*form), "") << view.toStdString();
        checked += form->grdConParams->RowCount();
    };
    pressInterface(*form, grwFireDAC);
    for (int i = 0; i < form->LstDBType->count(); ++i) {
        const QString type = form->LstDBType->item(i)->text();
        chooseType(*form, type);
        captionsFit(type);
    }
    for (const TDbEngine engine : {grwIB, grwBDE, grwFileSystem}) {
        pressInterface(*form, engine);
        captionsFit(QString::number(int(engine)));
    }
    EXPECT_GT(checked, 60);
}

// The ways a user reaches the grid besides choosing a type: the dialog
// opened on a registered connection (as the main window opens it, filled
// before it shows), a registered name picked from the alias box, and the
// window resized afterwards.
TEST_F(OpenFrmGui, CaptionsShowWholeHoweverTheGridIsReached)
{
    registerConnection("Local", grwFireDAC, ddSQLite, dntFile, home.path("local.sqlite"));
    registerConnection("Stock", grwFireDAC, ddPGSQL, dntAlias, "stock");
    registerConnection("Firm", grwIB, ddIB, dntFile, home.path("firm.gdb"));
    for (const char *name : {"Local", "Stock", "Firm"}) {
        SCOPED_TRACE(name);
        std::string atShow, afterResize;
        whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
            atShow = cutCaptions(*dialog);
            dialog->resize(dialog->width() + 200, dialog->height());
            dialog->resize(dialog->FMinWidth, dialog->FMinHeight);
            afterResize = cutCaptions(*dialog);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        TConnectionAttrs attrs;
        attrs.Assign(databases.GetItem(databases.IndexOfName(name))->ConnectionAttrs());
        QString dbName = attrs.DBName();
        quint8 tab = 0;
        ShowOpenDataSource(nullptr, attrs.DBKind(), false, false, attrs, dbName, tab, allEngines(), 1, true, false,
                           context);
        EXPECT_EQ(atShow, "");
        EXPECT_EQ(afterResize, "");
    }

    auto form = open(grwADO);
    pickAlias(*form, "Local");
    EXPECT_EQ(form->SelectedDbEngine(), grwFireDAC);
    EXPECT_EQ(cutCaptions(*form), "");
    keepArtefact(grabImage(form.get()), "dialogs", "open-data-source-registered");
}

// The choices stack in one order with the driver box below them; choosing
// one with the mouse moves nothing, so what was clicked stays under the
// pointer, and Tab goes from the chosen box to the driver box.
TEST_F(OpenFrmGui, ChoicesStackAndStayPutWhenChosen)
{
    auto form = open(grwADO);
    const int m = TOpenFrm::RadioMargin;
    const auto bottom = [](QWidget *w) { return w->y() + w->height(); };
    const QList<QWidget *> order = {form->DSBtn,        form->PathEdit,       form->FileBtn,
                                    form->FileCombo,    form->FolderBtn,      form->FolderCombo,
                                    form->ConStringBtn, form->ConStringCombo, form->DrvCombo};
    const auto checkStack = [&] {
        // Radio, its box M/4 lower, the next radio 2M - M/4 below the box;
        // the driver box M below the last box.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget *a = order[i], *b = order[i + 1];
            int gap = 2 * m - m / 4;
            if (qobject_cast<QRadioButton *>(a))
                gap = m / 4;
            else if (b == form->DrvCombo)
                gap = m;
            EXPECT_EQ(b->y(), bottom(a) + gap)
                << a->objectName().toStdString() << " > " << b->objectName().toStdString();
        }
        EXPECT_EQ(form->DSBtn->x(), m);
        // The label is centred on the driver box and the small buttons
        // are level with their boxes.
        EXPECT_NEAR(form->LblDriver->geometry().center().y(), form->DrvCombo->geometry().center().y(), 1);
        for (auto [box, button] : {std::pair<QWidget *, QWidget *>{form->FileCombo, form->FileComboBtn},
                                   {form->FolderCombo, form->FolderComboBtn},
                                   {form->ConStringCombo, form->ConStringComboBtn},
                                   {form->PathEdit, form->AliasMakeConStrBtn}}) {
            EXPECT_EQ(button->y(), box->y());
            EXPECT_EQ(button->height(), box->height());
            EXPECT_LE(box->x() + box->width(), button->x());
        }
    };
    checkStack();
    EXPECT_TRUE(form->DSBtn->font().bold());
    QList<QRect> placed;
    for (QWidget *w : order)
        placed << w->geometry();

    for (QRadioButton *radio : {form->ConStringBtn, form->FolderBtn, form->FileBtn, form->DSBtn}) {
        SCOPED_TRACE(radio->objectName().toStdString());
        const QPoint pointer = radio->mapTo(form.get(), QPoint(6, radio->height() / 2));
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        ASSERT_TRUE(radio->isChecked());
        EXPECT_EQ(form->childAt(pointer), radio) << "the choice moved away from the pointer";
        for (int i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->geometry(), placed[i]) << order[i]->objectName().toStdString();
        checkStack();
        for (QRadioButton *other : {form->DSBtn, form->FileBtn, form->FolderBtn, form->ConStringBtn})
            EXPECT_EQ(other->font().bold(), other == radio) << other->objectName().toStdString();
        QWidget *box = radio == form->DSBtn       ? static_cast<QWidget *>(form->PathEdit)
                       : radio == form->FileBtn   ? static_cast<QWidget *>(form->FileCombo)
                       : radio == form->FolderBtn ? static_cast<QWidget *>(form->FolderCombo)
                                                  : static_cast<QWidget *>(form->ConStringCombo);
        EXPECT_TRUE(focusedIn(box));
        if (radio != form->FileBtn) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(focusedIn(form->DrvCombo));
        }
    }

    // The picture agrees: the driver box's frame lies where it was placed.
    choose(form->ConStringBtn);
    const QImage picture = grabImage(form.get());
    const QPoint probe = form->DrvCombo->mapTo(form.get(), QPoint(form->DrvCombo->width() / 2, 0));
    EXPECT_NE(pixelColor(picture, probe.x(), probe.y() - 3), pixelColor(picture, probe.x(), probe.y() + 1));
    keepArtefact(picture, "dialogs", "open-data-source-stacking");
}

TEST_F(OpenFrmGui, ARegisteredAliasLoadsUntilTheSourceWasEdited)
{
    registerConnection("Orders", grwADO, ddTXT, dntFolder, home.path());
    registerConnection("Shop", grwFireDAC, ddMYSQL, dntAlias, "shop");
    auto form = open(grwADO);
    pickAlias(*form, "Shop");
    EXPECT_EQ(form->SelectedDbEngine(), grwFireDAC);
    ASSERT_NE(form->LstDBType->currentItem(), nullptr);
    EXPECT_EQ(form->LstDBType->currentItem()->text(), "MySQL");
    EXPECT_EQ(gridValue(*form, "Database"), "shop");
    EXPECT_FALSE(form->FDSModified);

    pickAlias(*form, "Orders");
    EXPECT_EQ(form->SelectedDbEngine(), grwADO);
    EXPECT_TRUE(form->FolderBtn->isChecked());
    EXPECT_EQ(form->FolderCombo->currentText(), home.path());

    // Pasted in one piece, a registered name loads as well.
    auto pasted = open(grwADO);
    QGuiApplication::clipboard()->setText("shop");
    pasted->CmbAlias->lineEdit()->setFocus();
    pasted->CmbAlias->lineEdit()->selectAll();
    QTest::keyClick(pasted->CmbAlias->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasted->SelectedDbEngine(), grwFireDAC);
    EXPECT_EQ(gridValue(*pasted, "Database"), "shop");

    // Once a data-source box was edited the same name only names the new
    // connection.
    auto edited = open(grwADO);
    choose(edited->FileBtn);
    typeInto(edited->FileCombo, home.path("x.csv"));
    pickAlias(*edited, "Shop");
    EXPECT_EQ(edited->SelectedDbEngine(), grwADO);
    EXPECT_EQ(edited->FileCombo->currentText(), home.path("x.csv"));

    // Registered with other parameters: the differences are asked; No keeps
    // the dialog open with the focus on the alias.
    writeOpenFrmFile(home.path("x.csv"), "a,b\n1,2\n");
    typeInto(edited->FileCombo, home.path("x.csv"));
    EXPECT_TRUE(edited->OKBtn->isEnabled());
    answer = IDNO;
    QTest::mouseClick(edited->OKBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Message.startsWith("The database alias 'Shop' already exists"))
        << prompts[0].Message.toStdString();
    EXPECT_TRUE(prompts[0].Message.contains("DatabaseEngine: ADO (FD)")) << prompts[0].Message.toStdString();
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_TRUE(edited->isVisible());
    EXPECT_EQ(edited->result(), 0);
    EXPECT_TRUE(focusedIn(edited->CmbAlias));
    answer = IDYES;
    QTest::mouseClick(edited->OKBtn, Qt::LeftButton);
    EXPECT_EQ(edited->result(), int(mrOk));
}

TEST_F(OpenFrmGui, ControlsBuildTheAttributes)
{
    const QString folder = home.path("tables");
    QDir().mkpath(folder);
    writeOpenFrmFile(folder + "/orders.dbf");
    writeOpenFrmFile(folder + "/list.csv", "a\n1\n");
    const struct {
        TDbEngine engine;
        const char *file;
        TDbKind kind;
        TDBDrv drv;
        const char *format;
        const char *tables;
    } cases[] = {
        {grwADO, "orders.dbf", dntFolder, ddDBASE, ".dbf", "orders"},
        {grwBDE, "orders.dbf", dntFolder, ddBdeStd, ".dbf", "orders.dbf"},
        {grwADO, "list.csv", dntFolder, ddTXT, ".csv", "list.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto form = open(c.engine);
        choose(form->FileBtn);
        typeInto(form->FileCombo, folder + "/" + c.file);
        form->BuildConnectionAttrs();
        EXPECT_EQ(form->aConnectionAttrs->DBKind(), c.kind);
        EXPECT_EQ(form->aConnectionAttrs->DBName(), folder);
        EXPECT_EQ(form->aConnectionAttrs->DBDriver(), c.drv);
        EXPECT_EQ(openFrmAttr(*form, cprSpecificFormat), c.format);
        EXPECT_EQ(openFrmAttr(*form, cprTableNames), c.tables);
        EXPECT_EQ(openFrmAttr(*form, cprDbKind), "Folder");
        EXPECT_TRUE(form->OKBtn->isEnabled());
    }

    // A folder by the driver box's position.
    auto form = open(grwADO);
    choose(form->FolderBtn);
    typeInto(form->FolderCombo, folder);
    form->DrvCombo->setCurrentIndex(4);
    form->BuildConnectionAttrs();
    EXPECT_EQ(form->aConnectionAttrs->DBDriver(), ddLotus);
    EXPECT_EQ(openFrmAttr(*form, cprSpecificFormat), ".wk1");
    EXPECT_EQ(form->aConnectionAttrs->DBName(), folder);

    // Firebird by the file name under the InterBase interface, and the
    // texts that pass the file test without a local file.
    auto ib = open(grwIB);
    setGridValue(*ib, "Server", "localhost");
    setGridValue(*ib, "Database", home.path("sales.FDB"));
    ib->BuildConnectionAttrs();
    EXPECT_EQ(ib->aConnectionAttrs->DBDriver(), ddFB);
    EXPECT_FALSE(ib->OKBtn->isEnabled()) << "no such file";
    for (const char *remote : {"server:/srv/db/sales.fdb", "server:C:\\db\\sales.fdb"}) {
        setGridValue(*ib, "Database", remote);
        EXPECT_TRUE(ib->OKBtn->isEnabled()) << remote;
    }
    setGridValue(*ib, "Database", "/srv/a:/sales.fdb");
    EXPECT_FALSE(ib->OKBtn->isEnabled()) << "a local path with a colon names no server";

    auto sqlite = open(grwFireDAC);
    chooseType(*sqlite, "SQLite");
    setGridValue(*sqlite, "Database", ":memory:");
    EXPECT_TRUE(sqlite->OKBtn->isEnabled());
    EXPECT_EQ(sqlite->aConnectionAttrs->DBKind(), dntFile);
}

TEST_F(OpenFrmGui, InvalidSourcesAreReportedOnlyWhenConfirmed)
{
    // The alias table cannot open a workbook: nothing can be confirmed and
    // Enter in the file box does nothing.
    writeOpenFrmFile(home.path("book.xlsx"), "PK");
    auto bde = open(grwBDE);
    choose(bde->FileBtn);
    typeInto(bde->FileCombo, home.path("book.xlsx"));
    EXPECT_FALSE(bde->OKBtn->isEnabled());
    EXPECT_FALSE(bde->CheckConnectBtn->isEnabled());
    QTest::keyClick(bde->FileCombo->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(bde->isVisible());

    // An empty alias: Test may run, OK names the missing name.
    writeOpenFrmFile(home.path("x.csv"), "a\n1\n");
    auto form = open(grwADO);
    choose(form->FileBtn);
    typeInto(form->FileCombo, home.path("x.csv"));
    typeInto(form->CmbAlias, QString());
    EXPECT_TRUE(form->CheckConnectBtn->isEnabled());
    EXPECT_TRUE(form->OKBtn->isEnabled());
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Parameter is missing.\nName");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(form->isVisible());

    // A folder or file that goes away between typing and clicking Open,
    // each with the focus on its box; FireDAC's file focuses the grid.
    const struct {
        QRadioButton *TOpenFrm::*radio;
        QString path;
        bool folder;
        QString message;
    } cases[] = {
        {&TOpenFrm::FolderBtn, home.path("gone"), true, "Folder " + home.path("gone") + " does not exist."},
        {&TOpenFrm::FileBtn, home.path("gone.mdb"), false, "File " + home.path("gone.mdb") + " does not exist."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompts.clear();
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(c.path));
        else
            writeOpenFrmFile(c.path, "x");
        auto f = open(grwADO);
        typeInto(f->CmbAlias, "New");
        choose(f.get()->*c.radio);
        QComboBox *box = c.folder ? static_cast<QComboBox *>(f->FolderCombo) : static_cast<QComboBox *>(f->FileCombo);
        typeInto(box, c.path);
        f->DrvCombo->setCurrentIndex(0);
        ASSERT_TRUE(f->OKBtn->isEnabled());
        ASSERT_TRUE(c.folder ? QDir(c.path).removeRecursively() : QFile::remove(c.path));
        clickButton(f->OKBtn);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, c.message);
        EXPECT_TRUE(focusedIn(box));
        EXPECT_TRUE(f->isVisible());
    }
    // A blank connection string can be neither opened nor tested.
    prompts.clear();
    auto cs = open(grwADO);
    typeInto(cs->CmbAlias, "New");
    choose(cs->ConStringBtn);
    typeInto(cs->ConStringCombo, "  ");
    EXPECT_FALSE(cs->OKBtn->isEnabled());
    EXPECT_FALSE(cs->CheckConnectBtn->isEnabled());
    QTest::mouseClick(cs->OKBtn, Qt::LeftButton);
    QTest::keyClick(cs->ConStringCombo->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(cs->isVisible());

    prompts.clear();
    writeOpenFrmFile(home.path("none.db"), "");
    auto fd = open(grwFireDAC);
    chooseType(*fd, "SQLite");
    setGridValue(*fd, "Database", home.path("none.db"));
    ASSERT_TRUE(fd->OKBtn->isEnabled());
    ASSERT_TRUE(QFile::remove(home.path("none.db")));
    clickButton(fd->OKBtn);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "File " + home.path("none.db") + " does not exist.");
    EXPECT_TRUE(focusedIn(fd->grdConParams));
}

// The dialog opened on a registered source that cannot be opened as it
// stands says nothing of it until the user changes something; then the
// status bar names the reason while Open stays disabled.
TEST_F(OpenFrmGui, WhatTheDialogOpensOnIsNoErrorUntilTheUserActs)
{
    registerConnection("Shop", grwADO, ddUnknown, dntConString, "Provider=Nobody.1;Data Source=shop");
    registerConnection("Gone", grwFireDAC, ddSQLite, dntFile, home.path("gone.sqlite"));
    const struct {
        const char *name;
        std::function<void(TOpenFrm &)> act;
        QString reason;
    } cases[] = {
        // A connection string whose driver the dialog cannot tell, then
        // the last entry of the driver box, "Other", chosen by key.
        {"Shop",
         [](TOpenFrm &form) {
             form.DrvCombo->setFocus();
             QTest::keyClick(form.DrvCombo, Qt::Key_End);
             EXPECT_EQ(form.DrvCombo->currentText(), "Other");
         },
         "Parameter is missing. DatabaseType"},
        {"Gone", [this](TOpenFrm &form) { setGridValue(form, "Database", home.path("also-gone.sqlite")); },
         "File " + home.path("also-gone.sqlite") + " does not exist."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString atShow, afterActing;
        bool okAtShow = true;
        whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
            QApplication::processEvents();
            atShow = dialog->StatusBar1->currentMessage();
            okAtShow = dialog->OKBtn->isEnabled();
            c.act(*dialog);
            afterActing = dialog->StatusBar1->currentMessage();
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        TConnectionAttrs attrs;
        attrs.Assign(databases.GetItem(databases.IndexOfName(c.name))->ConnectionAttrs());
        QString dbName = attrs.DBName();
        quint8 tab = 0;
        EXPECT_FALSE(ShowOpenDataSource(nullptr, attrs.DBKind(), false, false, attrs, dbName, tab, allEngines(), 1,
                                        true, false, context));
        EXPECT_TRUE(atShow.contains("interface")) << atShow.toStdString();
        EXPECT_FALSE(okAtShow);
        EXPECT_EQ(afterActing.toStdString(), c.reason.toStdString());
    }
}

// Another interface chosen shows its page on what the dialog carried over
// from the last one: the status bar describes the interface, as when the
// dialog opened, and names what is missing once the user acts there.
TEST_F(OpenFrmGui, AnotherInterfaceOpensWithoutAnErrorUntilTheUserActs)
{
    writeOpenFrmFile(home.path("shop.sqlite"));
    registerConnection("Shop", grwFireDAC, ddSQLite, dntFile, home.path("shop.sqlite"));
    QStringList seen;
    whenShown<TOpenFrm>([&](TOpenFrm *dialog) {
        QApplication::processEvents();
        seen << dialog->StatusBar1->currentMessage();
        pressInterface(*dialog, grwADO);
        QApplication::processEvents();
        seen << dialog->StatusBar1->currentMessage();
        keepArtefact(grabImage(dialog), "dialogs", "open-data-source-ado-chosen");
        EXPECT_FALSE(dialog->OKBtn->isEnabled());
        // Another file typed in: its type is still to be chosen.
        typeInto(dialog->FileCombo, home.path("other.sqlite"));
        seen << dialog->StatusBar1->currentMessage();
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    TConnectionAttrs attrs;
    attrs.Assign(databases.GetItem(databases.IndexOfName("Shop"))->ConnectionAttrs());
    QString dbName = attrs.DBName();
    quint8 tab = 0;
    EXPECT_FALSE(ShowOpenDataSource(nullptr, attrs.DBKind(), false, false, attrs, dbName, tab, allEngines(), 1, true,
                                    false, context));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[0].contains("interface")) << seen[0].toStdString();
    EXPECT_TRUE(seen[1].contains("ADO interface")) << seen[1].toStdString();
    EXPECT_EQ(seen[2].toStdString(), "Parameter is missing. DatabaseType");
}

// The servers the program reaches with its own clients take the name of any
// character set, which the server checks when connecting; a text that is no
// name of a set (one that would carry other settings, or blanks) keeps Open
// disabled and is named.
TEST_F(OpenFrmGui, ACharacterSetThatIsNoNameIsRefused)
{
    writeOpenFrmFile(home.path("firm.fdb"));
    const struct {
        const char *type;
        const char *server;
        QString database;
        const char *characterSet;
        bool accepted;
    } cases[] = {
        {"PostgreSQL", "db.example.org", "stock", "LATIN1", true},
        {"PostgreSQL", "db.example.org", "stock", "utf-8", true},
        {"PostgreSQL", "db.example.org", "stock", "", true},
        {"PostgreSQL", "db.example.org", "stock", "UTF8' options='-c x=y", false},
        {"Firebird", "", home.path("firm.fdb"), "WIN1252", true},
        {"Firebird", "", home.path("firm.fdb"), "UTF8", true},
        {"Firebird", "", home.path("firm.fdb"), "UTF8;ISC_DPB_SQL_ROLE_NAME=RDB$ADMIN", false},
        {"MySQL", "db.example.org", "stock", "latin1", true},
        {"MySQL", "db.example.org", "stock", "utf8mb4", true},
        {"MySQL", "db.example.org", "stock", "latin 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.characterSet);
        auto form = open(grwFireDAC);
        chooseType(*form, c.type);
        if (*c.server)
            setGridValue(*form, "Server", c.server);
        if (!c.database.isEmpty())
            setGridValue(*form, "Database", c.database);
        setGridValue(*form, "CharacterSet", c.characterSet);
        EXPECT_EQ(gridValue(*form, "CharacterSet"), c.characterSet);
        EXPECT_EQ(form->OKBtn->isEnabled(), c.accepted);
        EXPECT_EQ(form->CheckConnectBtn->isEnabled(), c.accepted);
        EXPECT_EQ(form->StatusBar1->currentMessage() == "Invalid parameter. CharacterSet", !c.accepted)
            << form->StatusBar1->currentMessage().toStdString();
    }
}

TEST_F(OpenFrmGui, AnEmptyFolderIsAskedAboutAndTheDriverPositionKept)
{
    const QString folder = home.path("sheets");
    QDir().mkpath(folder);
    writeOpenFrmFile(folder + "/a.dbf");
    auto form = open(grwADO);
    typeInto(form->CmbAlias, "Sheets");
    choose(form->FolderBtn);
    typeInto(form->FolderCombo, folder);
    form->DrvCombo->setCurrentIndex(4);
    form->NeedOpenDS = true;
    answer = IDNO;
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "There are no .wk1 files in this folder.\nDo you wish to continue?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(MainSettings().LastADOFolderDriver, 4);
    EXPECT_TRUE(focusedIn(form->FolderCombo));

    // A folder that holds such files is not asked about.
    prompts.clear();
    form->DrvCombo->setCurrentIndex(0);
    QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_EQ(MainSettings().LastADOFolderDriver, 0);
}

TEST_F(OpenFrmGui, ConfirmingReturnsTheAttributesAndRemembersTheInterface)
{
    writeOpenFrmFile(home.path("x.csv"), "a\n1\n");
    whenShown<TOpenFrm>([this](TOpenFrm *form) {
        EXPECT_EQ(form->OKBtn->text(), "&Open");
        choose(form->FileBtn);
        typeInto(form->FileCombo, home.path("x.csv"));
        typeInto(form->CmbAlias, "Texts");
        QTest::mouseClick(form->OKBtn, Qt::LeftButton);
    });
    TConnectionAttrs attrs;
    QString dbName;
    quint8 tab = 0;
    MainSettings().LastDbEngine = "ADO";
    ASSERT_TRUE(ShowOpenDataSource(nullptr, dntFile, true, false, attrs, dbName, tab, OpenFrmTest::allEngines(), 1,
                                   true, false, context));
    EXPECT_EQ(attrs.Name(), "Texts");
    EXPECT_EQ(attrs.DBInterface(), grwADO);
    EXPECT_EQ(attrs.DBDriver(), ddTXT);
    EXPECT_EQ(dbName, home.path());
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(MainSettings().LastDbEngine, "ADO");
    EXPECT_EQ(MainSettings().LastDbKind, "Folder");

    // Cancel returns nothing and leaves the settings; the seam answers in
    // the dialog's place.
    whenShown<TOpenFrm>([](TOpenFrm *form) { QTest::mouseClick(form->CancelBtn, Qt::LeftButton); });
    TConnectionAttrs none;
    MainSettings().LastDbEngine = "FD";
    EXPECT_FALSE(ShowOpenDataSource(nullptr, dntFile, false, false, none, dbName, tab, OpenFrmTest::allEngines(), 1,
                                    true, false, context));
    EXPECT_EQ(none.DBInterface(), grwFireDAC) << "the interface used last";
    EXPECT_EQ(MainSettings().LastDbKind, "Folder");
    dialogAnswer = IDCANCEL;
    EXPECT_FALSE(ShowOpenDataSource(nullptr, dntFile, false, false, none, dbName, tab, OpenFrmTest::allEngines(), 1,
                                    true, false, context));
    EXPECT_EQ(dialogs.last().Dialog, "OpenDataSource");
}

TEST_F(OpenFrmGui, ConvertersOfferConnectionStrings)
{
    auto form = open(grwADO);
    chooseFromList(form->PathEdit, form->PathEdit->findText("Sales"));
    ASSERT_TRUE(form->AliasMakeConStrBtn->isEnabled());
    QTest::mouseClick(form->AliasMakeConStrBtn, Qt::LeftButton);
    ASSERT_EQ(form->ConStringCombo->count(), 4);
    EXPECT_EQ(form->ConStringCombo->itemText(0), "DSN=Sales;");
    EXPECT_EQ(form->ConStringCombo->itemText(1), "Sales");
    EXPECT_EQ(form->ConStringCombo->itemText(2), "Extended Properties=\"DSN=Sales;\"");
    EXPECT_EQ(form->ConStringCombo->itemText(3), "Provider=MSDASQL.1;Data Source=Sales;");
    EXPECT_EQ(form->ConStringCombo->currentText(), "DSN=Sales;");
    EXPECT_TRUE(form->ConStringBtn->isChecked());
    ASSERT_GE(form->DrvCombo->currentIndex(), 0);
    EXPECT_EQ(form->DrvCombo->currentText(), "SQLite") << "the driver follows the new string";

    const QString folder = home.path("dbf");
    QDir().mkpath(folder);
    choose(form->FolderBtn);
    typeInto(form->FolderCombo, folder);
    form->DrvCombo->setCurrentIndex(0);
    form->UpdateConStrButtons();
    QTest::mouseClick(form->FolderMakeConStrBtn, Qt::LeftButton);
    ASSERT_EQ(form->ConStringCombo->count(), 2);
    EXPECT_EQ(form->ConStringCombo->itemText(0),
              "Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=" + folder + ";");
    EXPECT_TRUE(form->ConStringBtn->isChecked());

    // A file gives the candidates of the connection-string service: none
    // for a SQLite file, several for an Access file.
    for (const char *name : {"shop.sqlite", "shop.mdb"}) {
        SCOPED_TRACE(name);
        const QString file = home.path(name);
        writeOpenFrmFile(file, "SQLite format 3");
        choose(form->FileBtn);
        typeInto(form->FileCombo, file);
        ASSERT_TRUE(form->FileMakeConStrBtn->isEnabled());
        QTest::mouseClick(form->FileMakeConStrBtn, Qt::LeftButton);
        TStringList expected;
        QString driver, cs, password, user;
        GetConnectionStringForFile(file, &expected, driver, cs, password, user);
        ASSERT_EQ(form->ConStringCombo->count(), expected.Count());
        for (int i = 0; i < expected.Count(); ++i)
            EXPECT_EQ(form->ConStringCombo->itemText(i), expected.Strings(i));
        if (expected.Count() > 0) {
            EXPECT_EQ(form->ConStringCombo->currentIndex(), 0);
        }
        EXPECT_TRUE(form->ConStringBtn->isChecked());
    }

    // The builder edits the text in the input dialog.
    whenShown<TEnterFrm>([](TEnterFrm *enter) {
        EXPECT_EQ(enter->Edit1->text(), "DSN=Sales;");
        enter->Edit1->setText("DSN=tabulix;");
        QTest::mouseClick(enter->OkBtn, Qt::LeftButton);
    });
    form->ConStringCombo->setEditText("DSN=Sales;");
    QTest::mouseClick(form->ConStringComboBtn, Qt::LeftButton);
    EXPECT_EQ(form->ConStringCombo->currentText(), "DSN=tabulix;");
}

TEST_F(OpenFrmGui, BlankFileDatabasesGoWhereTheDialogShowsThem)
{
    // SQLite from the grid: a sound database in the "Database" row.
    auto form = open(grwFireDAC);
    chooseType(*form, "SQLite");
    const QString file = home.path("blank.sqlite");
    fileAnswers << file;
    QTest::mouseClick(form->CreateDbBtn, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests[0].kind, FileRequest::Save);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(gridValue(*form, "Database"), file);
    const ProgramRun check = runWithTimeLimit("sqlite3", {file, "pragma integrity_check;"}, 30000);
    EXPECT_EQ(QString::fromUtf8(check.out).trimmed(), "ok");
    EXPECT_TRUE(form->OKBtn->isEnabled());

    // Cancelling the file question makes nothing.
    fileRequests.clear();
    QTest::mouseClick(form->CreateDbBtn, Qt::LeftButton);
    EXPECT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(gridValue(*form, "Database"), file);

    // A client library that a registered connection names (a workspace or
    // a template may be someone else's) is shown but never taken for the
    // user's: the new file gets the system's library or the user's choice.
    QDir().mkpath(home.path("theirs"));
    const QString theirs = home.path("theirs/libsqlite3.so.0");
    writeOpenFrmFile(theirs);
    registerConnection("Theirs", grwFireDAC, ddSQLite, dntFile, home.path("theirs.sqlite"));
    databases.GetItem(databases.IndexOfName("Theirs"))->ConnectionAttrs()->SetParamValue(cprVendorLib, theirs);
    auto registered = open(grwADO);
    pickAlias(*registered, "Theirs");
    ASSERT_EQ(registered->SelectedDbEngine(), grwFireDAC);
    EXPECT_EQ(gridValue(*registered, "VendorLib"), theirs);
    const QString mine = home.path("mine.sqlite");
    const QString system = GetDefaultVendorLibPath(ddSQLite);
    fileRequests.clear();
    fileAnswers << mine;
    if (!IsDefaultVendorLib(ddSQLite, system))
        fileAnswers << QString();
    QTest::mouseClick(registered->CreateDbBtn, Qt::LeftButton);
    ASSERT_GE(fileRequests.size(), 1);
    if (IsDefaultVendorLib(ddSQLite, system)) {
        EXPECT_EQ(fileRequests.size(), 1);
        EXPECT_EQ(gridValue(*registered, "VendorLib"), system);
        EXPECT_EQ(gridValue(*registered, "Database"), mine);
    } else {
        ASSERT_EQ(fileRequests.size(), 2);
        EXPECT_EQ(fileRequests[1].title, "Open SQLite vendor library");
        EXPECT_FALSE(QFile::exists(mine));
    }
    EXPECT_NE(MainSettings().VendorPathSQLite, theirs);

    // Access cannot be created here: text 176 and the dialog as it was.
    auto ado = open(grwADO);
    choose(ado->FileBtn);
    typeInto(ado->FileCombo, "before.csv");
    const QString mdb = home.path("new.mdb");
    fileAnswers << mdb;
    chooseNewFileDatabase(*ado, ado->NAccess);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Unable to create file '" + mdb + "'.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_FALSE(QFile::exists(mdb));
    EXPECT_EQ(ado->FileCombo->currentText(), "before.csv");

    // A data link: the answered string comes back from the file, which
    // leaves the file box alone.
    const QString connection = "Provider=MSDASQL.1;Data Source=Sales;Persist Security Info=False;";
    context.GetUserADOConnectionString = [&](QString &text) {
        text = connection;
        return true;
    };
    auto udl = open(grwADO);
    choose(udl->FileBtn);
    typeInto(udl->FileCombo, "before.csv");
    const QString link = home.path("sales.udl");
    fileAnswers << link;
    chooseNewFileDatabase(*udl, udl->NUDL);
    ASSERT_TRUE(QFile::exists(link));
    EXPECT_EQ(GetConnectionStringFromUdl("File Name=" + link), connection);
    const ProgramRun text = runWithTimeLimit("iconv", {"-f", "UTF-16", "-t", "UTF-8", link}, 30000);
    ASSERT_TRUE(text.succeeded());
    EXPECT_TRUE(QString::fromUtf8(text.out).split(QRegularExpression("\r?\n")).contains(connection));
    EXPECT_EQ(udl->FileCombo->currentText(), "before.csv");

    // A cancelled connection-string question asks for no file.
    context.GetUserADOConnectionString = [](QString &) { return false; };
    auto cancelled = open(grwADO);
    fileRequests.clear();
    chooseNewFileDatabase(*cancelled, cancelled->NUDL);
    EXPECT_TRUE(fileRequests.isEmpty());
}

TEST_F(OpenFrmGui, PicturesOfEachInterface)
{
    registerConnection("Orders", grwADO, ddTXT, dntFolder, home.path());
    auto form = open(grwADO);
    keepArtefact(grabImage(form.get()), "dialogs", "open-data-source-ado");
    const struct {
        TDbEngine engine;
        const char *type;
        const char *name;
    } views[] = {{grwFireDAC, "PostgreSQL", "fd"},
                 {grwIB, nullptr, "interbase"},
                 {grwBDE, nullptr, "bde"},
                 {grwFileSystem, nullptr, "filesystem"}};
    for (const auto &v : views) {
        pressInterface(*form, v.engine);
        if (v.type)
            chooseType(*form, v.type);
        QApplication::processEvents();
        const QImage picture = grabImage(form.get());
        // Nothing spills out of the window.
        for (QWidget *child : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(form->rect().contains(child->geometry())) << child->objectName().toStdString();
            }
        }
        keepArtefact(picture, "dialogs", QStringLiteral("open-data-source-") + v.name);
    }
}

TEST_F(OpenFrmGui, BrowsingKeysAndHelp)
{
    auto form = open(grwADO);
    const QString file = home.path("orders.csv");
    writeOpenFrmFile(file, "a\n1\n");
    fileAnswers << file;
    QTest::mouseClick(form->FileComboBtn, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests[0].kind, FileRequest::Open);
    EXPECT_EQ(fileRequests[0].title, "Open database");
    EXPECT_TRUE(fileRequests[0].filter.contains("Paradox, dBase tables (*.db, *.dbf)"))
        << fileRequests[0].filter.toStdString();
    EXPECT_TRUE(fileRequests[0].filter.contains("All files (*.*)"));
    EXPECT_EQ(form->FileCombo->currentText(), file);

    fileAnswers << home.path();
    QTest::mouseClick(form->FolderComboBtn, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 2);
    EXPECT_EQ(fileRequests[1].kind, FileRequest::Folder);
    EXPECT_EQ(fileRequests[1].title, "Folder:");
    EXPECT_EQ(QDir(form->FolderCombo->currentText()), QDir(home.path()));

    // The library of a SQLite connection is remembered for the next one.
    auto fd = open(grwFireDAC);
    chooseType(*fd, "SQLite");
    const QString library = home.path("libsqlite3.so.0");
    writeOpenFrmFile(library);
    fileAnswers << library;
    const int libraryRow = int(gridKeys(*fd).indexOf("VendorLib"));
    ASSERT_GE(libraryRow, 0);
    ASSERT_NO_FATAL_FAILURE(pressCellButton(fd->grdConParams, 1, libraryRow));
    ASSERT_EQ(fileRequests.size(), 3) << "the cell's button asks for the library";
    EXPECT_EQ(fileRequests[2].title, "Open SQLite vendor library");
    EXPECT_TRUE(fileRequests[2].filter.contains("*.so*"));
    // The cell shows the chosen library, its editor closed.
    EXPECT_FALSE(fd->grdConParams->EditorMode());
    EXPECT_EQ(gridValue(*fd, "VendorLib"), library);
    keepArtefact(grabImage(fd.get()), "dialogs", "open-data-source-vendor-library");
    EXPECT_EQ(MainSettings().VendorPathSQLite, library);

    // F1 shows the tab's topic; Esc cancels.
    HelpRecorder help;
    fd->close();
    showActive(form.get());
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(help.topics, QStringList({"report-data-sources"}));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(form->result(), int(mrOk));
}
