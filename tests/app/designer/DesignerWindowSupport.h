#pragma once

// The designer window on the surface's fixture report, with its settings
// file in a folder of its own, no printer unless a test gives one, and the
// inspector's operations recorded.

#include "app/designer/DesignerDocking.h"
#include "app/designer/Rep.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/services/MainSettings.h"
#include "tests/app/designer/DesignerSurfaceSupport.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tabulix::test {

// Records what the designer asks of the inspector; the visibility row is
// still applied, as the tree's state pictures need it.
class RecordingInspector : public TInspectorOperations {
public:
    void ReadRowBack(TPropertyId id) override { readBack << int(id); }
    void ApplyPropertyValue(TPropertyId id, const QString &value) override
    {
        applied << std::pair(int(id), value);
        TInspectorOperations::ApplyPropertyValue(id, value);
    }
    QList<int> readBack;
    QList<std::pair<int, QString>> applied;
};

class DesignerWindowTest : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        // The surface's own bare window is not needed: the designer hosts
        // its own surface on the same report.
        window.reset();
        settings = TMainSettings();
        TDesignerDocking::ResetOpeningCount();
        makeDesigner();
    }
    void TearDown() override
    {
        frm.reset();
        SurfaceTest::TearDown();
    }
    // A new designer window on the report, sharing the settings file.
    void makeDesigner(QWidget *parent = nullptr)
    {
        frm = std::make_unique<TRepFrm>(report.get(), settings, parent);
        frm->SettingsFile = settingsFile();
        frm->ShowHelp = [this](const QString &topic) { topics << topic; };
        frm->Main.DataSetActive = [this] { return dataSetOpen; };
        frm->Main.ToggleDataSet = [this] { dataSetOpen = !dataSetOpen; };
        frm->ShowError = [this](const QString &text) { errors << text; };
        frm->PrinterPageSize = [this](bool landscape) -> std::optional<QSize> {
            if (printerListFails)
                throw std::runtime_error("The printer list cannot be read");
            if (!printerPage)
                return std::nullopt;
            return landscape ? printerPage->transposed() : *printerPage;
        };
        auto recording = std::make_unique<RecordingInspector>();
        inspector = recording.get();
        frm->Inspector = std::move(recording);
        frm->Inspector->Owner = frm.get();
    }
    // The real inspector operations in place of the recording ones: rows
    // are read back and applied.
    void useRealInspector()
    {
        frm->Inspector = std::make_unique<TInspectorOperations>();
        frm->Inspector->Owner = frm.get();
        inspector = nullptr;
    }
    // The window open on the real inspector with no undo history: the
    // state the editing commands' tests start from.
    void openForEditing()
    {
        useRealInspector();
        open();
        report->UndoRedoManager()->Clear();
    }
    QString settingsFile() const { return settingsDir.filePath(QStringLiteral("settings.ini")); }
    // Opens the window as stored, without changing its size.
    void openAsStored()
    {
        showActive(frm.get());
        QCoreApplication::processEvents();
    }
    // Opens the window at a size that shows the whole fixture page beside
    // the docked tree and inspector.
    void open()
    {
        openAsStored();
        frm->resize(1200, 800);
        QCoreApplication::processEvents();
    }
    TwzReportDesignerBox *surface() const { return frm->ReportDesignerBox; }
    QImage keep(const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image = grabImage(frm.get());
        keepArtefact(image, QStringLiteral("designer-window"), name);
        return image;
    }
    QAction *command(const char *name) const { return frm->Commands().Command(QString::fromLatin1(name)); }
    // Opens a menu of the menu bar by its title and clicks the command's
    // item in it, as the user does.
    void chooseFromMenuBar(TMenuId menuId, const char *name)
    {
        QMenu *menu = frm->Menu(menuId);
        QAction *item = command(name);
        ASSERT_NE(item, nullptr) << name;
        QMenuBar *bar = frm->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) << "the menu did not open";
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Clicks the command's item in the window's menu bar, as the user does;
    // a hidden or disabled item fails the test.
    void useCommand(QAction *item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(frm->isVisible()) << "the window is shown before its commands are used";
        ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString() << " is shown";
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString() << " is offered";
        clickMenuItem(*frm, item);
        QCoreApplication::processEvents();
    }
    void useCommand(const char *name) { useCommand(command(name)); }
    // Selects the objects on the surface, in this order.
    void select(std::initializer_list<TWZPrintable *> objects)
    {
        surface()->DeSelectAll();
        bool add = false;
        for (TWZPrintable *object : objects) {
            surface()->SelectReportObject(object, add);
            add = true;
        }
        QCoreApplication::processEvents();
    }

    QTemporaryDir settingsDir;
    TMainSettings settings;
    std::unique_ptr<TRepFrm> frm;
    RecordingInspector *inspector = nullptr;
    QStringList topics;
    QStringList errors;
    bool dataSetOpen = false;
    bool printerListFails = false;
    std::optional<QSize> printerPage;
};

} // namespace tabulix::test
