#pragma once

// The tabs of the main window's Design page, in their order on the tab bar.

namespace tabulix {

enum class TDesignTab {
    // The report's description in its editor.
    Description,
    // The data source: the query editor, the table or the file listing.
    DataSource,
    // The template as text in its editor.
    EditAsText,
    // Opens the report designer.
    ReportBuilder,
};

} // namespace tabulix
