// A first report from nothing: Report > New (Ctrl+N) on the examples, the
// wizard over the example database with a query grouped by country, the
// designer on the new template (a line under the title typed after a double
// click, the amount moved left over the country's end and widened with the
// mouse, the amount's and the group sum's format, a group count and a page
// number from the palette and the inspector), saved, closed and reopened
// from the list, previewed, searched page by page to the last, printed
// through the print dialog on two queues and exported to PDF, XLSX and HTML.
// Every order shows once with its amount and every country's count and
// total are the ones sqlite3 computes, in both printed jobs (as many pages
// as the preview) and in the three files.

#include "app/designer/Rep.h"
#include "app/designer/RepProperties.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/propedit.h"
#include "app/designer/expression/ExprFrm.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/PrnPrompt.h"
#include "app/dialogs/wizard/AddWizard.h"
#include "app/preview/FindDialog.h"
#include "app/preview/repview.h"
#include "tests/app/designer/DesignerSurfaceSupport.h"
#include "tests/journeys/JourneyPaths.h"
#include "tests/journeys/JourneyReaders.h"
#include "tests/journeys/JourneySupport.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tabulix::test {
namespace {

const QString ordersQuery = QStringLiteral(
    "select o.OrderID, c.CompanyName, c.Country, (select sum(i.Quantity * i.UnitPrice) from order_items i "
    "where i.OrderID = o.OrderID) as Amount from orders o join customers c on c.CustomerID = o.CustomerID "
    "order by c.Country, o.OrderID");
const QString countryTotals = QStringLiteral(
    "select c.Country, count(*), printf('%.2f', sum((select sum(i.Quantity * i.UnitPrice) from order_items i "
    "where i.OrderID = o.OrderID))) from orders o join customers c on c.CustomerID = o.CustomerID "
    "group by c.Country order by c.Country");
const QString templateName = QStringLiteral("orders-by-country.dtt");

// Clicks a check box on its box until it shows the state.
void setChecked(QAbstractButton *box, bool on)
{
    if (box->isChecked() != on)
        UserClicks::click(box, QPoint(6, box->height() / 2));
    ASSERT_EQ(box->isChecked(), on) << box->objectName().toStdString();
}

// Types a text into an edit that the click focused, replacing what it held.
void typeInto(QWidget *edit, const QString &text)
{
    UserClicks::click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Clicks a menu item of a drop-down that a click on the button opened.
void clickPopupItem(QWidget *button, QPoint at, QMenu *popup, QAction *item)
{
    UserClicks::click(button, at);
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, stepPatienceMs))
        << "the drop-down did not open";
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    const QRect rect = popup->actionGeometry(item);
    ASSERT_TRUE(rect.isValid()) << item->text().toStdString() << " is not in the drop-down";
    QTest::mouseMove(popup, rect.center());
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The designer's surface under the user's mouse, and its inspector.
class DesignerHands : public SurfaceMouse {
public:
    DesignerHands(TRepFrm &designer, TWZReport &report) : m_designer(designer), m_report(report) {}
    using SurfaceMouse::drag;
    using SurfaceMouse::hover;
    TwzReportDesignerBox *box() const { return m_designer.ReportDesignerBox; }
    QWidget *vp() const override { return box()->viewport(); }
    TWZReport *report() const { return &m_report; }
    TWZPrintable *object(const QString &name) const
    {
        return qobject_cast<TWZPrintable *>(report()->FindReportObject(name));
    }
    QRect rectOf(const QString &name) const { return box()->ItemRect(object(name)); }

    // Picks a kind in the palette and clicks into a band: the new object's name.
    QString place(TDesignKind kind, int band, QPoint inBand)
    {
        UserClicks::click(m_designer.PaletteButton(kind));
        const QPoint at = box()->BandRectOnScreen(band).topLeft() + inBand;
        press(at);
        release(at);
        QCoreApplication::processEvents();
        TWZPrintable *made = box()->SelectedObject();
        return made ? made->Name() : QString();
    }
    void clickOn(const QString &name)
    {
        QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, rectOf(name).center());
        QCoreApplication::processEvents();
    }
    // Clicks an inspector row's value cell, walking to it with the arrow
    // keys when it is scrolled away, until its editor opens.
    void clickRow(TPropertyId id)
    {
        TwzStringGridEx *grid = m_designer.InspFrm->Grid;
        const int row = m_designer.Inspector->GetRow(id);
        ASSERT_GE(row, 0) << "no row " << int(id);
        if (grid->CellRect(1, row).isEmpty()) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->CellRect(1, grid->Row()).center());
            for (int steps = 0; steps < grid->RowCount() && grid->Row() != row; ++steps)
                QTest::keyClick(grid, grid->Row() < row ? Qt::Key_Down : Qt::Key_Up);
            if (grid->EditorMode())
                QTest::keyClick(grid->GridEditor(), Qt::Key_Escape);
        }
        for (int click = 0; click < 2 && !grid->EditorMode(); ++click) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->CellRect(1, row).center());
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(grid->EditorMode() && grid->Row() == row) << "a click on row " << int(id) << " edits it";
    }
    // The text an inspector row shows.
    QString rowText(TPropertyId id) const
    {
        const int row = m_designer.Inspector->GetRow(id);
        return row < 0 ? QString() : m_designer.InspFrm->Grid->Cells(1, row);
    }
    // Types a value into an inspector row of the selected object and ends
    // the edit with Enter.
    void typeIntoRow(TPropertyId id, const QString &text)
    {
        clickRow(id);
        TwzGridEdit *editor = m_designer.InspFrm->Grid->GridEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Clicks an inspector row's check box until it shows the state.
    void checkRow(TPropertyId id, bool on, bool shown)
    {
        TwzStringGridEx *grid = m_designer.InspFrm->Grid;
        const int row = m_designer.Inspector->GetRow(id);
        ASSERT_GE(row, 0) << "no row " << int(id);
        if (shown == on)
            return;
        grid->FocusCell(1, row, true);
        QCoreApplication::processEvents();
        const QRect box = TInspFrm::CheckBoxRect(grid->CellRect(1, row));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        QCoreApplication::processEvents();
    }

private:
    TRepFrm &m_designer;
    TWZReport &m_report;
};

// A label's text editor: the text typed in place of what it held and
// taken with OK.
void typeInTextEditor(TPropEdFrm *editor, const QString &text)
{
    typeInto(editor->Memo1, text);
    UserClicks::click(editor->OKBtn);
}

// The platform's print dialog answered as a user answers it: the queue
// picked in its list of printers, then its Print button.
void printOn(QPrintDialog *dialog, const QString &queue)
{
    QComboBox *printers = nullptr;
    for (QComboBox *box : dialog->findChildren<QComboBox *>())
        if (box->findText(queue) >= 0)
            printers = box;
    ASSERT_NE(printers, nullptr) << queue.toStdString() << " is not offered";
    if (printers->currentText() != queue)
        pickFromCombo(printers, queue);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    UserClicks::click(buttons->button(QDialogButtonBox::Ok));
}

// The page as the preview shows it now, at the zoom it shows.
QImage shownPage(TPreviewFrm &preview)
{
    QWidget *image = preview.Image1->isVisible() ? static_cast<QWidget *>(preview.Image1) : preview.Image2;
    return image->grab().toImage();
}

// The rectangle that holds every pixel two pictures of a size differ in.
QRect differingRect(const QImage &a, const QImage &b)
{
    QRect differ;
    if (a.size() != b.size())
        return QRect(QPoint(), a.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                differ |= QRect(x, y, 1, 1);
    return differ;
}

// Where the report's rows and totals must stand: sqlite3's answer.
struct Expected {
    QStringList rows;   // id|company|country|amount
    QStringList totals; // country|count|sum
};

// Every order once, and every country's count and total after the one
// before, in a text the report was turned into.
void expectEveryRowAndTotal(const QString &text, const Expected &expected, const std::string &where)
{
    // The text's lines, blanks folded, joined by one blank: a row reads
    // " id company country " wherever it stands.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    const QString joined = QLatin1Char(' ') + lines.join(QLatin1Char(' ')) + QLatin1Char(' ');
    QStringList problems;
    for (const QString &row : expected.rows) {
        const QString shown = QLatin1Char(' ') + QString(row).replace(QLatin1Char('|'), QLatin1Char(' '))
                              + QLatin1Char(' ');
        if (const qsizetype times = joined.count(shown); times != 1)
            problems << QStringLiteral("order %1 shows %2 times").arg(row.section(QLatin1Char('|'), 0, 0)).arg(times);
    }
    // Each country's count and total, in either order, after the country
    // before.
    qsizetype at = 0;
    for (const QString &total : expected.totals) {
        const QStringList v = total.split(QLatin1Char('|'));
        qsizetype end = at;
        for (const QString &shown : QStringList{QStringLiteral("Orders: ") + v[1], v[2]}) {
            const qsizetype found = text.indexOf(shown, at);
            if (found < 0)
                problems << QStringLiteral("%1: \"%2\" missing").arg(v[0], shown);
            else
                end = std::max(end, found + shown.size());
        }
        at = end;
    }
    EXPECT_TRUE(problems.isEmpty()) << where << ": " << problems.mid(0, 8).join(QLatin1String("; ")).toStdString()
                                    << "\n"
                                    << text.mid(std::max<qsizetype>(0, at - 300), 1500).toStdString();
}

TEST_F(UserJourney, AFirstReportFromNothing)
{
    journey(QStringLiteral("first-report"));
    // The private print scheduler: a generic PDF printer on Letter and the
    // fixture's printer on A4, the default; jobs wait in the spool folder.
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    const QString letterQueue = QStringLiteral("TabulixLetter");
    const QString a4Queue = QStringLiteral("TabulixA4");
    ASSERT_TRUE(cups.addQueue(letterQueue, QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
                              QString(), false))
        << cups.error.toStdString();
    ASSERT_TRUE(cups.addA4Queue(a4Queue)) << cups.error.toStdString();
    SetPrinterBackend(nullptr);

    const QString database = examples + QStringLiteral("/tabulix.sqlite");
    // Each order with its amount as the report shows it, two decimals.
    Expected expected{sqliteRows(database,
                                 QStringLiteral("select o.OrderID, c.CompanyName, c.Country, printf('%.2f', (select "
                                                "sum(i.Quantity * i.UnitPrice) from order_items i where i.OrderID = "
                                                "o.OrderID)) from orders o join customers c on c.CustomerID = "
                                                "o.CustomerID")),
                      sqliteRows(database, countryTotals)};
    ASSERT_EQ(expected.rows.size(), 1000);
    ASSERT_EQ(expected.totals.size(), 13);

    step(QStringLiteral("first start on the examples"));
    startProgram();
    const int examplesBefore = window->Grid->RowCount();

    step(QStringLiteral("Report > New opens the wizard over the example database"));
    answerFile(examples + QLatin1Char('/') + templateName);
    modals->expectDialog<TAddWizardFrm>(
        QStringLiteral("the new-report wizard"),
        [this](TAddWizardFrm *wizard) {
            pickFromCombo(namedPart<TWZCombobox>(*wizard, "DSCombo"), QStringLiteral("Tabulix Examples (SQLite)"));
            UserClicks::click(namedPart<QRadioButton>(*wizard, "RBtnQuery"),
                              QPoint(6, namedPart<QRadioButton>(*wizard, "RBtnQuery")->height() / 2));
            typeInto(namedPart<TSQLEdit>(*wizard, "Memo"), ordersQuery);
            shot(wizard, QStringLiteral("database step"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
            ASSERT_EQ(wizard->CurrentStep(), TAddWizardFrm::StepFields) << modals->messages.join('\n').toStdString();
            UserClicks::click(namedPart<TwzSoftButton>(*wizard, "AllBtn"));
            shot(wizard, QStringLiteral("fields step"));
            for (int step : {TAddWizardFrm::StepSchema, TAddWizardFrm::StepPrinter, TAddWizardFrm::StepPage,
                             TAddWizardFrm::StepProperties}) {
                UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
                ASSERT_EQ(wizard->CurrentStep(), step);
                shot(wizard, QStringLiteral("step %1").arg(step + 1));
            }
            typeInto(namedPart<QPlainTextEdit>(*wizard, "TitleMemo"), QStringLiteral("Orders by country"));
            QTabBar *pages = namedPart<QTabWidget>(*wizard, "PropPages")->tabBar();
            QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(1).center());
            typeInto(namedPart<QLineEdit>(*wizard, "GroupEdit1"), QStringLiteral("dataset_field_val(1, 'Country')"));
            setChecked(namedPart<QCheckBox>(*wizard, "GroupHeadersBox"), true);
            setChecked(namedPart<QCheckBox>(*wizard, "GroupFootersBox"), true);
            QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(2).center());
            setChecked(namedPart<QCheckBox>(*wizard, "TotalsBox"), false);
            setChecked(namedPart<QCheckBox>(*wizard, "PageNumberingBox"), false);
            shot(wizard, QStringLiteral("grouping"));
            UserClicks::click(namedPart<TWZButton>(*wizard, "NextBtn"));
        },
        [](TAddWizardFrm *wizard) { return wizard->isVisible(); });

    // The designer opens on the new template: a line under the title typed
    // after a double click, the amount moved and widened with the mouse, a group count and a page
    // number from the palette and the inspector.
    const QString subtitle = QStringLiteral("Every order, grouped by country");
    QString groupTotal, pageNumber;
    modals->expectDialog<TRepFrm>(
        QStringLiteral("the designer on the new template"),
        [&](TRepFrm *designer) {
            designer->resize(1200, 900);
            DesignerHands hands(*designer, *window->Report());
            TWZReport *report = hands.report();
            shot(designer, QStringLiteral("designer opened"));
            // The designer's first opening shows its help page.
            EXPECT_EQ(desktop.opened.size(), 1);
            EXPECT_TRUE(desktop.opened.value(0).endsWith(QLatin1String("working-with-report-template.htm")));
            desktop.opened.clear();
            ASSERT_TRUE(report->Bands[1]->Visible()) << "the wizard's title band";

            // A new label opens its text editor; a double click opens it again.
            modals->expectDialog<TPropEdFrm>(QStringLiteral("the new label's text editor"), [](TPropEdFrm *editor) {
                typeInTextEditor(editor, QStringLiteral("Orders"));
            });
            const QString line = hands.place(TDesignKind::Label, 1, QPoint(20, report->Bands[1]->HeightPix() - 20));
            ASSERT_FALSE(line.isEmpty()) << "a label placed in the title band";
            ASSERT_TRUE(modals->settle());
            EXPECT_EQ(qobject_cast<TWZLabel *>(hands.object(line))->Text(), QStringLiteral("Orders"));
            modals->expectDialog<TPropEdFrm>(QStringLiteral("the label's text editor"),
                                             [&](TPropEdFrm *editor) { typeInTextEditor(editor, subtitle); });
            doubleClick(hands.vp(), hands.rectOf(line).center());
            ASSERT_TRUE(modals->settle()) << "a double click on the label opens its text editor";
            EXPECT_EQ(qobject_cast<TWZLabel *>(hands.object(line))->Text(), subtitle);
            hands.typeIntoRow(TPropertyId::Width, QStringLiteral("80"));
            shot(designer, QStringLiteral("subtitle typed"));

            // The amount's field moved left and widened with the mouse.
            const auto field = [data = report->Bands[4]](const QString &text) -> TWZPrintable * {
                for (int i = 0; i < data->ComponentCount(); ++i)
                    if (auto *label = qobject_cast<TWZLabel *>(data->Components(i)); label && label->Text() == text)
                        return label;
                return nullptr;
            };
            TWZPrintable *amount = field(QStringLiteral("AMOUNT"));
            TWZPrintable *company = field(QStringLiteral("COMPANYNAME"));
            ASSERT_NE(amount, nullptr);
            ASSERT_NE(company, nullptr);
            const QString amountName = amount->Name();
            const int left = amount->LeftPix();
            const QPoint from = hands.rectOf(amountName).center();
            hands.drag(from, from - QPoint(13, 0));
            EXPECT_EQ(amount->LeftPix(), left - 8) << "moved on the grid";
            // Now over the country's right end: each keeps its value in every output.
            TWZPrintable *country = field(QStringLiteral("COUNTRY"));
            ASSERT_NE(country, nullptr);
            EXPECT_LT(amount->LeftPix(), country->LeftPix() + country->WidthPix());
            const int width = amount->WidthPix();
            const QRect r = hands.rectOf(amountName);
            const QPoint handle(r.left() + r.width() - 2, r.center().y());
            hands.clickOn(amountName);
            hands.hover(handle);
            hands.drag(handle, handle + QPoint(13, 0));
            EXPECT_EQ(amount->WidthPix(), width + 8) << "widened on the grid";
            // Every amount with two decimals.
            const QString maskBefore = amount->property("Mask").toString();
            hands.typeIntoRow(TPropertyId::Mask, QStringLiteral("0.00"));
            EXPECT_EQ(amount->property("Mask").toString(), QStringLiteral("0.00"));
            shot(designer, QStringLiteral("amount moved and widened"));
            // Undo takes the mask back and Redo gives it again; the row shows
            // each.
            UserClicks::click(designer->ToolButton(TCommandId::UndoBtn));
            EXPECT_EQ(amount->property("Mask").toString(), maskBefore) << "undone";
            EXPECT_EQ(hands.rowText(TPropertyId::Mask), maskBefore) << "the row after Undo";
            EXPECT_EQ(amount->WidthPix(), width + 8) << "one step undone";
            UserClicks::click(designer->ToolButton(TCommandId::RedoBtn));
            EXPECT_EQ(amount->property("Mask").toString(), QStringLiteral("0.00")) << "redone";
            EXPECT_EQ(hands.rowText(TPropertyId::Mask), QStringLiteral("0.00")) << "the row after Redo";

            // The group's count under the company names.
            ASSERT_TRUE(report->Bands[5]->Visible()) << "the wizard's group footer";
            const QRect footer = hands.box()->BandRectOnScreen(5);
            // A new expression opens its editor; the user closes it and types
            // in the inspector.
            const auto closeExpressionEditor = [this] {
                modals->expectDialog<TExprFrm>(QStringLiteral("the new expression's editor"),
                                               [](TExprFrm *editor) { UserClicks::click(editor->CancelBtn); });
            };
            closeExpressionEditor();
            groupTotal = hands.place(TDesignKind::Expression, 5,
                                     QPoint(hands.rectOf(company->Name()).left() - footer.left() + 2, 2));
            ASSERT_FALSE(groupTotal.isEmpty());
            ASSERT_TRUE(modals->settle());
            hands.typeIntoRow(TPropertyId::Expression,
                              QStringLiteral("'Orders: ' + to_string(dataset_row_count(1, 1))"));
            hands.typeIntoRow(TPropertyId::Width, QStringLiteral("40"));
            shot(designer, QStringLiteral("group total"));

            // The wizard's sum of the amounts shown with two decimals.
            TWZBand *footerBand = report->Bands[5];
            QString sumName;
            for (int i = 0; i < footerBand->ComponentCount(); ++i)
                if (auto *sum = qobject_cast<TWZLabel *>(footerBand->Components(i));
                    sum && sum->Text().contains(QLatin1String("'Amount'")))
                    sumName = sum->Name();
            ASSERT_FALSE(sumName.isEmpty()) << "the wizard's group sum";
            hands.clickOn(sumName);
            hands.typeIntoRow(TPropertyId::Mask, QStringLiteral("0.00"));
            EXPECT_EQ(hands.object(sumName)->property("Mask").toString(), QStringLiteral("0.00"));

            // The page footer shown with its box in the tree, and the page
            // number placed on it.
            QTreeWidget *tree = designer->TreeFrm->Tree();
            QTreeWidgetItem *footerNode = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).compare(QLatin1String("Page footer"), Qt::CaseInsensitive) == 0)
                    footerNode = *it;
            ASSERT_NE(footerNode, nullptr) << "no page footer in the tree";
            tree->scrollToItem(footerNode);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              designer->TreeFrm->StateRect(footerNode).center());
            ASSERT_TRUE(report->Bands[8]->Visible()) << "the page footer shown from the tree";
            closeExpressionEditor();
            pageNumber = hands.place(TDesignKind::Expression, 8, QPoint(20, 2));
            ASSERT_FALSE(pageNumber.isEmpty()) << "an expression placed in the page footer";
            ASSERT_TRUE(modals->settle());
            hands.typeIntoRow(TPropertyId::Expression, QStringLiteral("'Page ' + to_string(page_number)"));
            hands.typeIntoRow(TPropertyId::Width, QStringLiteral("30"));
            shot(designer, QStringLiteral("page number"));

            UserClicks::menuOf(designer, designer->Command(TCommandId::NSave1));
            EXPECT_FALSE(report->Modified()) << "saved with File > Save";
            UserClicks::menuOf(designer, designer->Command(TCommandId::NExit));
        },
        [](TRepFrm *designer) { return designer->isVisible(); });
    user->key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(modals->settle());
    ASSERT_TRUE(QFileInfo::exists(examples + QLatin1Char('/') + templateName));
    EXPECT_EQ(window->Grid->RowCount(), examplesBefore + 1);
    ASSERT_GT(rowOf(templateName), 0);

    step(QStringLiteral("the saved template holds what the designer made"));
    {
        TWZReport saved;
        saved.LoadFromFile(examples + QLatin1Char('/') + templateName);
        ASSERT_TRUE(saved.LastLoadingErrros().isEmpty()) << saved.LastLoadingErrros().join('\n').toStdString();
        ASSERT_NE(saved.FindReportObject(groupTotal), nullptr);
        ASSERT_NE(saved.FindReportObject(pageNumber), nullptr);
        EXPECT_TRUE(saved.AsText().contains(subtitle));
    }

    step(QStringLiteral("another report selected, then the new one again from the list"));
    selectReport(QStringLiteral("orders-by-month.dtt"));
    selectReport(templateName);

    step(QStringLiteral("Tools > Preview"));
    user->menu(window->Command(TForm1::TCommand::NPreview));
    ASSERT_TRUE(waitFor([&] { return preview() && !preview()->Formatting; }));
    TPreviewFrm *shown = preview();
    const int pages = shown->Report()->PageCount();
    ASSERT_GT(pages, 5);
    shot(window.get(), QStringLiteral("preview"));

    step(QStringLiteral("Find Next walks the page numbers through every page until no more"));
    UserClicks::click(shown->FindBtn);
    TFindDialog *find = SharedFindDialog(window.get());
    ASSERT_TRUE(waitFor([find] { return find->isVisible(); })) << "the find dialog";
    typeInto(find->FindEdit, QStringLiteral("Page"));
    shot(find, QStringLiteral("find dialog"));
    for (int page = 1; page <= pages; ++page) {
        UserClicks::click(find->FindNextBtn);
        ASSERT_TRUE(waitFor([&] { return shown->CurPage == page; }))
            << "hit " << page << " shows page " << shown->CurPage;
        if (page == 2 || page == pages)
            shot(window.get(), QStringLiteral("hit on page %1").arg(page));
    }
    modals->expectMessage(QStringLiteral("String 'Page' not found."));
    UserClicks::click(find->FindNextBtn);
    ASSERT_TRUE(modals->settle()) << "no more hits after the last page";
    EXPECT_EQ(shown->CurPage, pages);

    // What the pages say, read with Find from the first page: the page the
    // status bar names and the line highlighted on it.
    struct Hit {
        int page = 0;
        QRect line;
    };
    const auto findNext = [&] {
        UserClicks::click(find->FindNextBtn);
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("^Page (\\d+) of (\\d+)$"))
                                               .match(shown->PanelText(2));
        EXPECT_TRUE(at.hasMatch() && at.captured(2).toInt() == pages) << shown->PanelText(2).toStdString();
        return Hit{at.captured(1).toInt(), shown->FFoundRect};
    };
    // The first page shown and clicked into, so that a search starts at
    // its top.
    const auto toFirstPage = [&] {
        if (shown->FirstBtn->isEnabled())
            UserClicks::click(shown->FirstBtn);
        UserClicks::click(shown->Image1->isVisible() ? shown->Image1 : shown->Image2, QPoint(4, 4));
    };
    const auto findHere = [&](const QString &text, bool wholeWord) {
        setChecked(find->WholeWordBox, wholeWord);
        typeInto(find->FindEdit, text);
        return findNext();
    };
    const auto findFromFirstPage = [&](const QString &text, bool wholeWord) {
        toFirstPage();
        return findHere(text, wholeWord);
    };
    const auto sameLine = [](const Hit &a, const Hit &b) {
        return a.page == b.page && std::abs(a.line.center().y() - b.line.center().y()) <= a.line.height() / 2;
    };
    step(QStringLiteral("Find: the title on the first page only"));
    toFirstPage();
    const QImage unmarked = shownPage(*shown);
    const Hit title = findHere(QStringLiteral("Orders by country"), false);
    EXPECT_EQ(title.page, 1);
    const QRect marked = differingRect(unmarked, shownPage(*shown));
    EXPECT_FALSE(marked.isEmpty()) << "the hit is highlighted";
    EXPECT_LT(marked.height(), unmarked.height() / 10) << "one line is highlighted, not the page";
    shot(window.get(), QStringLiteral("the title found"));
    modals->expectMessage(QStringLiteral("String 'Orders by country' not found."));
    UserClicks::click(find->FindNextBtn);
    ASSERT_TRUE(modals->settle()) << "the title shows once";

    // A country whose count and total no other country shares, and one of
    // its orders whose amount stands nowhere else.
    const auto fields = [](const QStringList &rows, int field) {
        QStringList values;
        for (const QString &row : rows)
            values << row.section(QLatin1Char('|'), field, field);
        return values;
    };
    const QStringList counts = fields(expected.totals, 1);
    const QStringList amounts = fields(expected.rows, 3) + fields(expected.totals, 2);
    QString country, total;
    for (const QString &row : expected.totals) {
        const QStringList v = row.split(QLatin1Char('|'));
        if (counts.count(v[1]) == 1 && amounts.count(v[2]) == 1)
            country = v[0], total = v[2];
    }
    ASSERT_FALSE(country.isEmpty());
    QStringList order;
    for (const QString &row : expected.rows)
        if (const QStringList v = row.split(QLatin1Char('|')); v[2] == country && amounts.count(v[3]) == 1)
            order = v;
    ASSERT_EQ(order.size(), 4) << country.toStdString();

    step(QStringLiteral("Find: %1's count and total on one line").arg(country));
    const QString orderCount = QStringLiteral("Orders: ")
                               + expected.totals.filter(country + QLatin1Char('|')).value(0).section('|', 1, 1);
    const Hit countHit = findFromFirstPage(orderCount, true);
    const Hit totalHit = findFromFirstPage(total, true);
    EXPECT_TRUE(sameLine(countHit, totalHit)) << orderCount.toStdString() << " on page " << countHit.page << ", "
                                              << total.toStdString() << " on page " << totalHit.page;
    shot(window.get(), QStringLiteral("the total found"));

    step(QStringLiteral("Find: order %1's amount and company on one line").arg(order[0]));
    const Hit amountHit = findFromFirstPage(order[3], true);
    EXPECT_LE(amountHit.page, countHit.page) << "the order stands before its country's total";
    // The company's hits in turn until the one on the order's line.
    Hit companyHit = findFromFirstPage(order[1], false);
    for (qsizetype more = expected.rows.filter(QLatin1Char('|') + order[1] + QLatin1Char('|')).size() - 1;
         more > 0 && !sameLine(amountHit, companyHit); --more)
        companyHit = findNext();
    EXPECT_TRUE(sameLine(amountHit, companyHit)) << order.join(' ').toStdString();
    UserClicks::click(find->CancelBtn);

    // Print... from the print button's drop-down, through the print dialog.
    int jobs = 0;
    QStringList printedJobs;
    const auto printThrough = [&](const QString &queue, bool asked, const char *paper) {
        step(QStringLiteral("Print... on %1").arg(queue));
        modals->expectDialog<QPrintDialog>(QStringLiteral("the print dialog"),
                                           [queue](QPrintDialog *dialog) { printOn(dialog, queue); });
        if (asked)
            modals->expectDialog<TPrnPromptFrm>(QStringLiteral("the question whether to format for the printer"),
                                                [](TPrnPromptFrm *question) { UserClicks::click(question->OKBtn); });
        clickPopupItem(shown->PrintBtn,
                       QPoint(shown->PrintBtn->width() - shown->PrintBtn->DropDownWidth() / 2,
                              shown->PrintBtn->height() / 2),
                       shown->PrintPopup, shown->NPrint);
        ASSERT_TRUE(modals->settle());
        ASSERT_TRUE(waitFor([&] { return preview() && !preview()->Formatting; }));
        shown = preview();
        const int formatted = shown->Report()->PageCount();
        QStringList documents;
        ASSERT_TRUE(waitFor([&] { return (documents = cups.queuedDocuments()).size() > jobs; }))
            << cups.log().toStdString();
        const QString job = documents.at(jobs++);
        printedJobs << job;
        EXPECT_EQ(pdfPages(job), formatted) << queue.toStdString() << ": the job holds the preview's pages";
        const QString info = runCupsTool(QStringLiteral("pdfinfo"), {job});
        EXPECT_TRUE(info.contains(QString::fromLatin1(paper))) << info.toStdString();
        expectEveryRowAndTotal(pdfText(job), expected, "the job on " + queue.toStdString());
    };
    printThrough(a4Queue, false, "595 x 842");
    // The pages Find landed on hold, on paper, what it found there.
    {
        ASSERT_EQ(printedJobs.size(), 1);
        const QStringList paper = pdfText(printedJobs.first()).split(QLatin1Char('\f'));
        const auto lineOnPage = [&paper](int page, const QStringList &values) {
            const QString wanted = values.join(QLatin1Char(' '));
            for (const QString &line : paper.value(page - 1).split(QLatin1Char('\n')))
                if (line.simplified().contains(wanted))
                    return true;
            return false;
        };
        EXPECT_TRUE(lineOnPage(1, {QStringLiteral("Orders by country")}));
        EXPECT_TRUE(lineOnPage(countHit.page, {orderCount, total})) << paper.value(countHit.page - 1).toStdString();
        EXPECT_TRUE(lineOnPage(amountHit.page, order)) << paper.value(amountHit.page - 1).toStdString();
    }
    printThrough(letterQueue, true, "612 x 792");

    // Export from the save button's drop-down, through the options dialog.
    const QString exports = home.path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    const auto exportAs = [&](QAction *type, const QString &file) {
        step(QStringLiteral("export %1").arg(QFileInfo(file).fileName()));
        modals->expectDialog<TExpOptionsFrm>(QStringLiteral("the export options"), [file](TExpOptionsFrm *dialog) {
            typeInto(dialog->FileEdit->lineEdit(), file);
            setChecked(dialog->chkOpenFile, false);
            UserClicks::click(dialog->OKBtn);
        });
        modals->expectMessage(QStringLiteral("has been created"));
        clickPopupItem(shown->SaveBtn, shown->SaveBtn->rect().center(), shown->FileTypePopup, type);
        ASSERT_TRUE(modals->settle());
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    };
    const QString pdf = exports + QStringLiteral("/orders.pdf");
    exportAs(shown->NPDF, pdf);
    EXPECT_EQ(pdfPages(pdf), shown->Report()->PageCount());
    expectEveryRowAndTotal(pdfText(pdf), expected, "the PDF export");
    const QString xlsx = exports + QStringLiteral("/orders.xlsx");
    exportAs(shown->NXLSX, xlsx);
    expectEveryRowAndTotal(readWorkbook(xlsx).join(QLatin1Char('\n')).replace(QLatin1Char('|'), QLatin1Char(' ')),
                           expected, "the XLSX export");
    const QString html = exports + QStringLiteral("/orders.html");
    exportAs(shown->NHTML, html);
    expectEveryRowAndTotal(htmlText(html), expected, "the HTML export");

    // The preview in a window of its own: the user exports, reads the
    // message in front of the preview, and goes on paging in it.
    step(QStringLiteral("View > Integrated Preview off, then the preview in its own window"));
    user->menu(window->Command(TForm1::TCommand::NInnerPreview));
    ASSERT_FALSE(window->Settings.IntegratedPreview);
    const QString separate = exports + QStringLiteral("/separate.xlsx");
    QWidget *pageBehind = nullptr;
    int pagedTo = 0;
    modals->expectDialog<TPreviewFrm>(
        QStringLiteral("the separate preview"),
        [&](TPreviewFrm *own) {
            pageBehind = window->Pages->currentWidget();
            shot(own, QStringLiteral("separate preview"));
            modals->expectDialog<TExpOptionsFrm>(QStringLiteral("the export options"),
                                                 [&separate](TExpOptionsFrm *dialog) {
                                                     typeInto(dialog->FileEdit->lineEdit(), separate);
                                                     setChecked(dialog->chkOpenFile, false);
                                                     UserClicks::click(dialog->OKBtn);
                                                 });
            modals->expectMessage(QStringLiteral("has been created"));
            clickPopupItem(own->SaveBtn, own->SaveBtn->rect().center(), own->FileTypePopup, own->NXLSX);
            EXPECT_TRUE(waitFor([&] { return !modals->pending() && QApplication::activeModalWidget() == own; }))
                << "the message was read and the preview is in front again";
            UserClicks::click(own->NextBtn);
            pagedTo = own->CurPage;
            QTest::keyClick(own->ScrollBox1->viewport(), Qt::Key_Escape);
        },
        [](TPreviewFrm *own) { return !own->Formatting; });
    user->menu(window->Command(TForm1::TCommand::NPreview));
    ASSERT_TRUE(modals->settle());
    EXPECT_EQ(pageBehind, window->DesignSheet) << "the main window is not left on an empty Preview page";
    EXPECT_EQ(pagedTo, 2) << "the preview went on after the message";
    ASSERT_TRUE(QFileInfo::exists(separate));
    expectEveryRowAndTotal(readWorkbook(separate).join(QLatin1Char('\n')).replace(QLatin1Char('|'), QLatin1Char(' ')),
                           expected, "the XLSX export of the separate preview");
    user->menu(window->Command(TForm1::TCommand::NInnerPreview));
    EXPECT_TRUE(window->Settings.IntegratedPreview);
}

} // namespace
} // namespace tabulix::test
