#pragma once

// The main window's steps that the designer it shows calls on.

#include <QString>

#include <functional>

namespace tabulix {

class TFindDialog;

// What the designer asks of the main window that shows it; a step left
// unset does nothing.
struct TDesignerMainServices {
    // The main window's deactivation and activation around a modal step.
    std::function<void()> Deactivate;
    std::function<void()> Activate;
    // The question before a modified template is left; false to stay.
    std::function<bool(bool CanCancel)> CheckReportToSave;
    // The main window's Save and Save As of the report.
    std::function<void()> SaveTemplate;
    std::function<void()> SaveTemplateAs;
    std::function<void()> RunPreview;
    // Opens the report's dataset; false when cancelled.
    std::function<bool()> OpenDataSet;
    // The open dialog with a title and a filter; empty when cancelled.
    std::function<QString(const QString &Title, const QString &Filter)> ChooseTemplateFile;
    // The open and save dialogs start in the folder.
    std::function<void(const QString &Folder)> SetDialogFolders;
    // The report list moves to the file's folder and selects it.
    std::function<void(const QString &FileName)> ShowTemplateFile;
    // The main window's find dialog, and hiding its replace dialog.
    std::function<TFindDialog *()> FindDialog;
    std::function<void()> HideReplaceDialog;
    // Whether the report's dataset is open, and the toggle behind a double
    // click on the connection panel.
    std::function<bool()> DataSetActive;
    std::function<void()> ToggleDataSet;
    // The page options to the printer, after the printer of the report
    // changed by an undo or redo.
    std::function<void()> ApplyPageOptionsToPrinter;
};

} // namespace tabulix
