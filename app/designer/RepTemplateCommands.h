#pragma once

// The designer window's commands on the report as a whole and on its
// template file: rebuilding the report in a style, the preview, open,
// save and save as, and finding a text among the report's objects. The
// main window's steps behind them come from the window's main services.

#include "app/services/ReportGenerator.h"

#include <QObject>
#include <QString>

class QWidget;

namespace tabulix {

class IDesignerInspector;
class IDesignerViews;
class TDesignerCommands;
class TDesignerFormatting;
class TDesignerModalSteps;
class TTreeFrm;
class TWZReport;
class TwzReportDesignerBox;
struct TDesignerMainServices;
struct TMainSettings;

class TDesignerTemplateCommands : public QObject {
    Q_OBJECT
public:
    // Binds the commands of the Template menu and the toolbars; the main
    // window's steps behind them are read when they run.
    TDesignerTemplateCommands(QWidget &Window, TDesignerCommands &Commands, TwzReportDesignerBox &Surface,
                              TTreeFrm &Tree, IDesignerInspector &Inspector, IDesignerViews &Views,
                              TDesignerFormatting &Formatting, TDesignerModalSteps &ModalSteps,
                              const TDesignerMainServices &Main, TMainSettings &Settings);

    // Rebuilds the report in a style.
    void NModernClick(TReportViewSchema Schema);
    void RecreateBtnClick();
    void ViewBtnClick();
    void LoadBtnClick();
    // Loads a template file; a failure of the load propagates once the
    // window's state is restored.
    void LoadTemplate(const QString &FileName);
    void SaveBtnClick();
    void NSaveAsClick();
    void FindBtnClick();
    void NFindNextClick();
    void FindText(const QString &Text, bool Down, bool MatchCase, bool WholeWord);

    // The preview command closed the window for the main window's preview.
    bool PreviewRequested() const { return m_previewRequested; }

private:
    void ShowEngineVersionRow();
    TWZReport *Report() const;

    QWidget &m_window;
    TDesignerCommands &m_commands;
    TwzReportDesignerBox &m_surface;
    TTreeFrm &m_tree;
    IDesignerInspector &m_inspector;
    IDesignerViews &m_views;
    TDesignerFormatting &m_formatting;
    TDesignerModalSteps &m_modalSteps;
    const TDesignerMainServices &m_main;
    TMainSettings &m_settings;
    bool m_previewRequested = false;
};

} // namespace tabulix
