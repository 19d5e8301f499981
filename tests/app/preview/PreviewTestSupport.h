#pragma once

// What the preview's tests and the main window's preview tests share: a
// report over 1,000 rows of a SQLite table below a header of three links,
// what the engine itself makes of it, a plain preview host, recorded
// messages and links, and the same rows on the PostgreSQL test server.

#include "app/dialogs/ExpOptions.h"
#include "app/preview/repview.h"
#include "app/services/MainSettings.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/preview/PreviewTestHost.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ServerClients.h"
#include "tests/wzreport/engine/PageTestSupport.h"

#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QList>
#include <QMap>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tabulix::test {

// A label on a band, with its text and link.
inline TWZLabel *label(TWZBand *band, const QString &text, float left, const QString &link = QString())
{
    auto *object = place<TWZLabel>(band, text, left);
    object->SetHyperLink(link);
    return object;
}

class PreviewGui : public PageTest {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }

    void SetUp() override
    {
        PageTest::SetUp();
        pinFontSubstitutes();
        MainSettings() = TMainSettings();
        path = dir.filePath("rows.db");
        {
            SqliteFixture db(path);
            db.exec("create table t(id integer, name text)");
            db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                    "insert into t select i, 'name ' || i from n");
        }
        useRows(report);
        opener = std::make_unique<TScopedOpener>(opened);
    }
    // The rows of the table, one a line, below a header of three links.
    void useRows(TWZReport &target)
    {
        openSQLiteReportData(target, path, "select id, name from t order by id");
        layoutRows(target);
    }
    void layoutRows(TWZReport &target)
    {
        showBands(target, {0, 4}, 5);
        target.Bands[0]->SetOnFirstPage(true);
        label(target.Bands[0], "web", 0, "https://example.org/web");
        label(target.Bands[0], "file", 40, "file:///etc/passwd");
        label(target.Bands[0], "script", 80, "javascript:alert(1)");
        place<TWZExpression>(target.Bands[4], "dataset_field_val(1, 'name')");
    }
    void TearDown() override
    {
        opener.reset();
        PageTest::TearDown();
    }

    // What the engine itself makes of the report: the page count and the
    // pictures of the pages asked for.
    void engineRun(std::initializer_list<int> pages, TWZReport *target = nullptr)
    {
        TWZReport &r = target ? *target : report;
        TPreviewImage image;
        ASSERT_TRUE(r.FormatPages(100, &image, nullptr, nullptr, nullptr));
        enginePages = r.PageCount();
        for (int page : pages) {
            r.DrawPage(false, false, page, 100, &image, nullptr, nullptr);
            enginePictures[page] = image.Picture().copy();
        }
        r.UnloadPreview();
        r.DataOptions()->ActivateDataset();
    }

    // The box of a label text on the page shown.
    QRect boxOf(TPreviewFrm &preview, const QString &text)
    {
        TWZReport &shown = *preview.Report();
        shown.SetCurrentPage(preview.CurPage);
        return shown.PreviewFindTextStatic(QRect(), text, true, true, true);
    }

    struct TScopedOpener {
        explicit TScopedOpener(QList<QUrl> &into)
            : previous(SetHyperlinkOpener([&into](const QUrl &url) {
                  into << url;
                  return true;
              }))
        {
        }
        ~TScopedOpener() { SetHyperlinkOpener(previous); }
        THyperlinkOpener previous;
    };

    TemporaryHome home;
    QList<TPromptRequest> prompts;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return EscapeAnswer(request.Buttons);
    }};
    QTemporaryDir dir;
    QString path;
    TPreviewTestHost host;
    TWZReport report;
    int enginePages = 0;
    QMap<int, QImage> enginePictures;
    QList<QUrl> opened;
    std::unique_ptr<TScopedOpener> opener;
};

// A table of the 1,000 rows on the PostgreSQL test server, dropped again
// when the test ends.
class PgRowsTable : public ServerScratchTable {
public:
    explicit PgRowsTable(const ServiceSettings &settings)
        : ServerScratchTable(Service::PostgreSQL, ddPGSQL, settings, QStringLiteral("preview"),
                             {QStringLiteral("create table %1 (id integer, name varchar(20))"),
                              QStringLiteral("insert into %1 select i, 'name ' || i from generate_series(1, 1000) i")})
    {
    }
    // The report reads the rows from the server.
    void open(TWZReport &report)
    {
        ServerScratchTable::open(report, QStringLiteral("select id, name from %1 order by id"));
    }
};

// Answers the export options dialog once it is shown: the file name typed
// in, "Open the file" set as asked, then OK.
inline void answerExportOptions(const QString &fileName, bool openFile)
{
    QTimer::singleShot(0, [=] {
        TExpOptionsFrm *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<TExpOptionsFrm *>(widget); found && found->isVisible())
                dialog = found;
        if (!dialog) {
            answerExportOptions(fileName, openFile);
            return;
        }
        dialog->FileEdit->setCurrentText(fileName);
        dialog->chkOpenFile->setChecked(openFile);
        clickButton(dialog->OKBtn);
    });
}

// Exports as the user does: the file type chosen from the Save button's
// drop-down menu.
inline void chooseExport(TPreviewFrm &preview, QAction *item)
{
    chooseFromDropDown(preview.SaveBtn, preview.FileTypePopup, item);
}

// Picks the queue in the platform's print dialog and clicks OK.
inline void answerPrintDialog(const QString &queue)
{
    whenShown<QPrintDialog>([queue](QPrintDialog *dialog) {
        bool picked = false;
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            if (const int index = box->findText(queue); index >= 0) {
                box->setCurrentIndex(index);
                picked = true;
                break;
            }
        }
        EXPECT_TRUE(picked) << queue.toStdString();
        QCoreApplication::processEvents();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

} // namespace tabulix::test
