#pragma once

// The designer window's commands on the selection as a whole: cut, copy,
// paste and delete (also for the inspector's cells while it has the
// focus), select all, undo and redo, clear all, the Del and Shift+Del keys,
// and the surface's context menu with the selected object's own editors.
// Their states follow the focus and the selection.

#include <QObject>

class QMenu;
class QShortcut;
class QWidget;

namespace tabulix {

class IDesignerInspector;
class IDesignerViews;
class TDesignerCommands;
class TDesignerFormatting;
class TDesignerTemplateCommands;
class TTreeFrm;
class TWZReport;
class TwzReportDesignerBox;

class TDesignerEditCommands : public QObject {
    Q_OBJECT
public:
    // Binds the Edit menu's commands and builds the context menu, which
    // belong to the window; the template commands the menu offers are bound
    // already.
    TDesignerEditCommands(QWidget &Window, TDesignerCommands &Commands, TwzReportDesignerBox &Surface, TTreeFrm &Tree,
                          IDesignerInspector &Inspector, IDesignerViews &Views, TDesignerFormatting &Formatting,
                          TDesignerTemplateCommands &TemplateCommands);
    ~TDesignerEditCommands() override;

    // FromEditMenu: the Edit menu's item (or its key), which serves the
    // inspector's cell while the inspector has the focus.
    enum class TEditAction { Cut, Copy, Delete };
    void DelBtnClick(TEditAction Action, bool FromEditMenu);
    void NPasteClick(bool FromEditMenu);
    void NSelectAllClick();
    void UndoBtnClick();
    void RedoBtnClick();
    void NClearAllClick();
    // The context menu's editors: the font, or the picture, text or
    // expression of the selected object.
    enum class TObjectEditor { Font, OwnProperty };
    void NPropertyClick(TObjectEditor Editor);
    // The context menu's Properties: shows or hides the inspector.
    void NPropertiesClick();

    // The commands' states by the focus and the selection.
    void UpdateControlState();
    bool InspectorFocused() const;
    bool SurfaceOrTreeFocused() const;
    // The surface's context menu; its items are set each time it opens.
    QMenu *TemplatePopup() const { return m_templatePopup; }
    void TemplatePopupPopup();

private:
    void BindEditMenu();
    void CreateTemplatePopup();
    void UndoRedo(bool Undo);
    void EnablePasteButton();
    TWZReport *Report() const;

    QWidget &m_window;
    TDesignerCommands &m_commands;
    TwzReportDesignerBox &m_surface;
    TTreeFrm &m_tree;
    IDesignerInspector &m_inspector;
    IDesignerViews &m_views;
    TDesignerFormatting &m_formatting;
    TDesignerTemplateCommands &m_templateCommands;
    QMenu *m_templatePopup = nullptr;
    QShortcut *m_deleteKey = nullptr;
    QShortcut *m_cutKey = nullptr;
    // The states follow the focus until the window goes.
    QMetaObject::Connection m_focusConnection;
};

} // namespace tabulix
