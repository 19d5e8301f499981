#pragma once

// The designer window's commands by name: one action per menu item, tool
// button and context menu item, its menus and its toolbars. Every command
// is made with the window, so a command by its id is never missing.

#include "app/designer/RepGlyphs.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QToolButton;
class QWidget;

namespace tabulix {

class TwzToolBar;

class TDesignerCommands : public QObject {
    Q_OBJECT
public:
    // clang-format off
    enum class TCommand {
        // The main menu.
        NLoad1, NSave1, NSaveAs, NReportSettings, NPageSettings, NPreview, NExit,
        NUndo, NRedo, NCut1, NCopy1, NPaste1, NDelete1, NClearAll, NRecreateReport,
        NModern, NClassic, NElegant, NShadowed, NRounded, NGrayed,
        NSelectAll, NFind, NFindNext,
        NStandard, NFormat, NLines, NPalette, NAlignment, NTree, NInsp,
        NGridShow, N4Units, N8Units, N12Units, NBandLabels, NHints, NBlack, NInverse, NCreating, NHelpTopic,
        // The arranging commands, in the context menu.
        NMovetoTop, NMoveToBottom, NTops, NBottoms, NLefts, NRights, NHeights, NWidths, NProperties,
        // The rest of the context menu.
        NCut, NCopy, NPaste, NDelete, NFont, NProperty, NLoad, NSave,
        // Standard toolbar.
        LoadBtn, SaveBtn, ViewBtn, UndoBtn, RedoBtn, CutBtn, CopyBtn, PasteBtn, DelBtn, RecreateBtn, FindBtn,
        // Format toolbar.
        BoldBtn, ItalicBtn, UnderlineBtn, LeftBtn, CenterBtn, RightBtn, TopBtn, VCenterBtn, BottomBtn,
        // Lines and Filling toolbar.
        LFrameBtn, RFrameBtn, TFrameBtn, BFrameBtn, FrameBtn, NoFrameBtn, FColorBtn, LColorBtn, ColorBtn, LStyleBtn,
        // Alignment toolbar.
        FrontBtn, BackBtn, TBtn, BBtn, LBtn, RBtn, HBtn, WBtn,
        Count
    };
    // clang-format on
    Q_ENUM(TCommand)

    enum class TMenu {
        NFile,
        NEdit,
        NRecreateReportMenu,
        NOptions,
        NToolBars,
        NGrid,
        NSelection,
        NHelp,
        NAlign,
        Count
    };
    Q_ENUM(TMenu)

    enum class TToolBar { Panel1, Panel2, Panel3, Panel4, AlignPanel, Count };
    Q_ENUM(TToolBar)

    explicit TDesignerCommands(QWidget *window);

    // Makes the command's action, a child of Parent (the window, a toolbar
    // or the context menu), named as the command.
    QAction *Add(TCommand Command, QObject *Parent, const QString &Text, const QKeySequence &Shortcut,
                 TDesignerGlyph Glyph = TDesignerGlyph::None);
    // Wires the work of a command; a failure of the work is shown.
    void Bind(TCommand Command, const std::function<void()> &Handler);
    QAction *Command(TCommand Command) const;
    // A command by its name ("NGridShow"); null for a name none has.
    QAction *Command(const QString &Name) const;
    static QString Name(TCommand Command);

    void SetMenu(TMenu Menu, QMenu *Value);
    QMenu *Menu(TMenu Menu) const;
    void SetToolBar(TToolBar ToolBar, TwzToolBar *Value);
    TwzToolBar *ToolBar(TToolBar ToolBar) const;
    static QString Name(TToolBar ToolBar);
    static QString MenuName(TMenu Menu);
    // The button of a toolbar's command.
    void SetToolButton(TCommand Command, QToolButton *Value);
    QToolButton *ToolButton(TCommand Command) const;

private:
    QWidget *m_window;
    std::array<QAction *, size_t(TCommand::Count)> m_commands{};
    std::array<QToolButton *, size_t(TCommand::Count)> m_buttons{};
    std::array<QMenu *, size_t(TMenu::Count)> m_menus{};
    std::array<TwzToolBar *, size_t(TToolBar::Count)> m_toolBars{};
};

using TCommandId = TDesignerCommands::TCommand;
using TMenuId = TDesignerCommands::TMenu;
using TToolBarId = TDesignerCommands::TToolBar;

} // namespace tabulix
