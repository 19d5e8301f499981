#pragma once

// The report's data opened into the main window's data sheet: the dataset
// of a database source (made from the registered connection) or the
// report's own data, the grid that shows it with its freeze and single-row
// buttons and its navigator. The window gives it the report, its way of
// running handlers and of building tool buttons, and the steps of its own
// that follow the data opening and closing.

#include "app/main/WindowTools.h"

#include <memory>

class QLabel;
class QWidget;

namespace tabulix {

class MainDataSources;
class TDataSet;
class TDataSource;
class TWZDBGrid;
class TWZReport;
class TwzDBGridEx;
class TwzDBNavigator;
class TwzSoftButton;

// What the data sheet needs of the window.
class IDataSheetWindow {
public:
    virtual TWZReport *Report() const = 0;
    // The status-bar panel that says what is being opened; may be null.
    virtual QLabel *OpeningStatusPanel() const = 0;
    // The sheet is offered once a query's or a table's data opened on the
    // data-source tab; closing the data puts the text sheet back there.
    virtual void OfferDataSheet() = 0;
    virtual void WithdrawDataSheet() = 0;
    // The window's views follow the data opening or closing.
    virtual void DataOpenChanged() = 0;
    // The status bar and the panel's buttons follow the data.
    virtual void UpdateStatus() = 0;

protected:
    ~IDataSheetWindow() = default;
};

class MainDataSheet {
public:
    MainDataSheet(MainDataSources &sources, IWindowTools &tools, IDataSheetWindow &window);
    ~MainDataSheet();

    // Builds the sheet (its tool panel and the grid) into a widget of its own.
    QWidget *Build();
    QWidget *Sheet() const { return m_sheet; }
    TwzDBGridEx *Grid() const { return m_grid; }

    // Opens the report's data: a database source through a dataset of the
    // sheet's own, other sources by the report itself. False when the
    // dataset could not be made (a login or parameter question cancelled);
    // failures raise.
    bool Open();
    // Closes and frees the report's data; what fails to close is detached
    // and freed all the same.
    void Close();
    // Opens the closed data, closes the open one.
    void Toggle();
    bool IsOpen() const;
    // The dataset of a database source while one was made; else null.
    TDataSet *DataSet() const { return m_ds.get(); }
    // The grid shows the report's database dataset while it is open.
    void FollowData();
    // Leaves the dataset without the sheet's handlers, before the report
    // goes away.
    void Detach();

    // The grid's captions, the navigator's hints and the corner button's
    // hint in the current language.
    void ApplyInterfaceTexts();
    // The corner button's hint follows the grid's view.
    void UpdateCornerButtonHint();
    // Freezes the columns up to the selected one, or unfreezes from it.
    static void FreezeGridColumns(TWZDBGrid *Grid);

private:
    void BeforeOpen(TDataSet *DataSet);
    void SetOpen(bool Open);

    MainDataSources &m_sources;
    IWindowTools &m_tools;
    IDataSheetWindow &m_window;
    std::unique_ptr<TDataSet> m_ds;
    QWidget *m_sheet = nullptr;
    TDataSource *m_dataSource = nullptr;
    TwzDBGridEx *m_grid = nullptr;
    TwzDBNavigator *m_navigator = nullptr;
    TwzSoftButton *m_fixBtn = nullptr;
    TwzSoftButton *m_singleRecViewBtn = nullptr;
};

} // namespace tabulix
