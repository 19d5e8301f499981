/*
 * Keeps the menu's check marks, the settings and the report list in step. A menu switch writes its
 * state into the settings and has the list refreshed or read again where that matters; after the
 * environment dialog the flow is reversed, and the menu takes its marks from the settings. The
 * editor options and the printer setup run their own dialogs and apply the result afterwards.
 */
#include "app/main/MainOptions.h"

#include "app/dialogs/PrnSetup.h"
#include "app/main/MainCommands.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"

#include <QAction>
#include <QFont>

namespace tabulix {

MainOptions::MainOptions(TMainSettings &settings, MainCommands &commands, IOptionsWindow &window, QWidget *Window)
    : m_settings(settings), m_commands(commands), m_window(window), m_owner(Window)
{
    using C = MainCommands::TCommand;
    // Reads the mark when the command runs, so the work sees the state at that moment and not the
    // one at construction.
    const auto checked = [this](C command) { return m_commands.Command(command)->isChecked(); };
    const struct {
        C command;
        std::function<void()> work;
    } items[] = {
        {C::NShowExt,
         [this, checked] {
             m_settings.ShowExtension = checked(C::NShowExt);
             m_window.RereadList();
         }},
        {C::NMultilineDescr,
         [this, checked] {
             m_settings.MultilineDescr = checked(C::NMultilineDescr);
             // Full descriptions need multiline ones, so switching multiline off clears both the
             // other setting and its mark.
             if (!m_settings.MultilineDescr) {
                 m_settings.FullDescription = false;
                 m_commands.Command(C::NAutosize)->setChecked(false);
             }
             m_window.RefreshList();
         }},
        {C::NAutosize,
         [this, checked] {
             m_settings.FullDescription = checked(C::NAutosize);
             // The same rule from the other side: switching full descriptions on also switches
             // multiline on.
             if (m_settings.FullDescription) {
                 m_settings.MultilineDescr = true;
                 m_commands.Command(C::NMultilineDescr)->setChecked(true);
             }
             m_window.RefreshList();
         }},
        {C::NInnerPreview, [this, checked] { m_settings.IntegratedPreview = checked(C::NInnerPreview); }},
        {C::NPrinter, [this] { ShowPrinterSetup(); }},
        {C::NOptions, [this] { ShowEnvironmentOptions(); }},
        {C::NEditorProp, [this] { ShowEditorOptions(); }},
    };
    for (const auto &item : items) {
        m_commands.Command(item.command)->setEnabled(true);
        m_commands.Bind(item.command, item.work);
    }
    // Bound apart from the table because, unlike the commands there, this one is not enabled here.
    m_commands.Bind(C::NShowIcons, [this, checked] {
        m_settings.ShowIcons = checked(C::NShowIcons);
        m_window.RereadList();
    });
}

void MainOptions::ShowEnvironmentOptions()
{
    if (m_window.EnvironmentOptionsDialog())
        ApplyEnvironmentOptions();
}

void MainOptions::ShowEditorOptions()
{
    // The callback stores the font's name and size before the editors take their look, which is
    // drawn from the settings as well as from the font passed.
    m_window.EditorOptionsDialog([this](const QFont &font) {
        // The SQL editor's highlighter holds the font the settings keep.
        m_settings.CodeEditor.FontName = font.family();
        m_settings.CodeEditor.FontSize = font.pointSize();
        m_window.ApplyEditorLook(&font);
    });
    // Runs once the dialog call returns, whether or not the font callback was called.
    m_window.ApplyCompletion();
}

// The menu marks still hold the values from before the dialog, so comparing them with the settings
// shows what changed. If FullDescription is now true while its item is unchecked, both description
// marks are set and the list is refreshed. A changed extension or icon switch has the list read
// again instead; when both pairs differ, both steps run.
void MainOptions::ApplyEnvironmentOptions()
{
    using C = MainCommands::TCommand;
    ApplyFormStyle(m_owner);
    // The menu item shows the preview mode the dialog may have changed.
    m_commands.Command(C::NInnerPreview)->setChecked(m_settings.IntegratedPreview);
    QAction *full = m_commands.Command(C::NAutosize);
    QAction *multi = m_commands.Command(C::NMultilineDescr);
    QAction *ext = m_commands.Command(C::NShowExt);
    QAction *icons = m_commands.Command(C::NShowIcons);
    bool changed = false;
    if (full->isChecked() != m_settings.FullDescription || multi->isChecked() != m_settings.MultilineDescr) {
        full->setChecked(m_settings.FullDescription);
        multi->setChecked(m_settings.MultilineDescr);
        m_window.RefreshList();
        changed = true;
    }
    if (ext->isChecked() != m_settings.ShowExtension || icons->isChecked() != m_settings.ShowIcons) {
        ext->setChecked(m_settings.ShowExtension);
        icons->setChecked(m_settings.ShowIcons);
        m_window.RereadList();
        changed = true;
    }
    // With none of the four switches changed, the list is still repainted after the form style was
    // applied.
    if (!changed)
        m_window.RepaintList();
}

void MainOptions::ShowPrinterSetup()
{
    QWidget *window = m_owner;
    const int answer = ExecuteDialog(QStringLiteral("PrinterSetup"),
                                     [window] { return RunPrinterSetupDialog(window) ? IDOK : IDCANCEL; });
    if (answer == IDOK)
        UpdatePrinterPageMetrics();
}

} // namespace tabulix
