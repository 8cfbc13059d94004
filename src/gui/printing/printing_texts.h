#pragma once

// The texts of printing and the document previews.
namespace tolvane {

inline constexpr auto noPrinterSentence = u"No printer is installed on this computer.";
inline constexpr auto printText = u"Print";
inline constexpr auto preparingDocumentText = u"Preparing the document…";
inline constexpr auto documentNotPreparedPrefix = u"The document could not be prepared: ";
inline constexpr auto documentPrintedNotice = u"The document was sent to the printer.";
inline constexpr auto documentPrintCanceledNotice = u"Printing was canceled.";
inline constexpr auto documentNotPrintedPrefix = u"The document could not be printed: ";
inline constexpr auto pdfFileSuffix = u".pdf";
inline constexpr auto reportPreviewTitle = u"Print accounting report";

} // namespace tolvane
