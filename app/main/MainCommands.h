#pragma once

// The main window's commands: one action per command, named as its
// component, made with the window's menu and given its work by the window
// or the collaborator that does it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QWidget;

namespace tabulix {

class MainCommands : public QObject {
    Q_OBJECT
public:
    // The menu items, the language items and the editors' tool buttons.
    // clang-format off
    enum class TCommand {
        NNew, NNewGridwiseTool, NEditGridwiseTool, NSave, NSaveAs, NDelete, NRename, NDuplicate, NEmail, NFindRep,
        NFindRepNext, NExit,
        NDir, NBack, NForward, NRefresh, NExplore, NClearPsw, NRepositoryHistory, NDBHistory,
        NShowExt, NShowIcons, NMultilineDescr, NAutosize, NInnerPreview,
        NPreview,
        NOptions, NEditorProp, NDisableEditing, NPrinter,
        NEnglish, NGerman, NUkrainian, NPolish, NFrench, NSpanish,
        NHelpContents, NTasks, NFAQ, NSoftwareUpdate, NUpdate, NAbout,
        OpenTextBtn, SaveTextBtn, PrintBtn, CutBtn, CopyBtn, PasteBtn, UndoBtn, RedoBtn, SearchBtn, ReplaceBtn,
        CommentBtn,
        Count
    };
    // clang-format on
    Q_ENUM(TCommand)

    // The actions belong to the window, whose shortcuts they are.
    explicit MainCommands(QWidget *window);

    // Makes the command's action (into the menu, when given).
    QAction *Add(QMenu *menu, TCommand command, const QString &text, const QKeySequence &shortcut,
                 const std::function<void()> &handler, bool enabled);
    // The command; every one is made with the window, so never null.
    QAction *Command(TCommand command) const;
    // A command by its component name ("NNew", "PrintBtn", ...); null for a
    // name no command has.
    QAction *Command(const QString &name) const;
    // Wires the work of a command to it; a failure of the work is shown. A
    // report file command or the repository search stays disabled until it
    // is wired.
    void Bind(TCommand command, const std::function<void()> &handler);
    // The component names, sorted.
    QStringList Names() const;
    static QString Name(TCommand command);

private:
    QWidget *m_window;
    std::array<QAction *, size_t(TCommand::Count)> m_commands{};
};

} // namespace tabulix
