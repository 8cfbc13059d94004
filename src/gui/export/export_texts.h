#pragma once

// The texts of exporting a list to a CSV file.
namespace tolvane {

inline constexpr auto exportCsvText = u"Export CSV…";
inline constexpr auto exportCsvDialogTitle = u"Export CSV";
inline constexpr auto csvNameFilter = u"CSV files (*.csv)";
inline constexpr auto csvSuffix = u"csv";
inline constexpr auto exportingText = u"Exporting…";
inline constexpr auto csvSavedNotice = u"The CSV file was saved.";
inline constexpr auto csvExportCanceledNotice = u"The export was canceled.";
inline constexpr auto csvNotSavedPrefix = u"The CSV file could not be saved: ";

} // namespace tolvane
