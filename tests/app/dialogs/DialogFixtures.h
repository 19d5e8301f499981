#pragma once

// What the data-source dialog tests share with the main window's tests of
// their callers: a text driver's connection attributes, a schema file's
// section as Python's configparser reads it, and typing into a grid cell or
// pressing its edit button.

#include "app/dialogs/EnterFrm.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tabulix::test {

// The attributes of a folder of text tables under ADO or the alias table.
inline std::unique_ptr<TConnectionAttrs> textAttrs(TDbEngine engine, const QString &folder = QString())
{
    auto attrs = std::make_unique<TConnectionAttrs>();
    attrs->Initialize(engine, engine == grwBDE ? ddBdeStd : ddTXT, dntFile);
    if (!folder.isEmpty())
        attrs->SetParamValue(cprDatabase, folder);
    return attrs;
}

// The section of a schema file, names in their case, as configparser reads
// it; empty when there is no such section.
inline QJsonObject readSchemaSection(const QString &schemaFile, const QString &section)
{
    const QString script = QStringLiteral("import configparser, json, sys\n"
                                          "p = configparser.ConfigParser(interpolation=None)\n"
                                          "p.optionxform = str\n"
                                          "b = open(sys.argv[1], 'rb').read()\n"
                                          "utf8 = b.startswith(b'\\xef\\xbb\\xbf')\n"
                                          "p.read_string(b.decode('utf-8-sig' if utf8 else 'latin-1'))\n"
                                          "print(json.dumps(dict(p[sys.argv[2]]) if p.has_section(sys.argv[2]) "
                                          "else {}))\n");
    const ProgramRun run = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral("-c"), script, schemaFile, section}, 60000);
    EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
}

// Types into a cell's editor over what it holds and leaves it with Enter.
inline void typeIntoCell(TwzStringGrid *grid, int col, int row, const QString &text)
{
    grid->FocusCell(col, row, true);
    grid->ShowEditor();
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->del();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Presses a cell's edit button as the user does: a click on the cell (on
// the part in sight, when the grid shows only some of it), F2 to open its
// editor, and a click at the right end of the cell, where the editor draws
// its button.
inline void pressCellButton(TwzStringGrid *grid, int col, int row)
{
    const QRect seen = grid->CellRect(col, row) & grid->viewport()->rect();
    ASSERT_FALSE(seen.isEmpty()) << "the cell is in sight";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, seen.center());
    ASSERT_EQ(grid->Row(), row);
    // The grid brings a cell that it showed in part wholly into sight.
    const QRect cell = grid->CellRect(col, row);
    ASSERT_TRUE(grid->viewport()->rect().contains(cell));
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible()) << "F2 opens the cell's editor";
    const QPoint at(cell.right() - 4, cell.center().y());
    ASSERT_EQ(grid->viewport()->childAt(at), editor);
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->mapFrom(grid->viewport(), at));
}

// Runs `act` on the modal dialog that the next step opens, once it shows.
inline void onNextModal(const std::function<void(QWidget *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Types a new name into the rename dialog and presses Enter.
inline void typeNewName(QWidget *dialog, const QString &name)
{
    auto *frm = qobject_cast<TEnterFrm *>(dialog);
    ASSERT_NE(frm, nullptr);
    frm->Edit2->setText(name);
    QTest::keyClick(frm->Edit2, Qt::Key_Return);
}

} // namespace tabulix::test
