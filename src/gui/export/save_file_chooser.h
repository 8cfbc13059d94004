#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tolvane {

// What a save dialog asks for.
struct SaveFileRequest {
    QString title;
    // The file name offered, without a folder.
    QString suggestedName;
    // "CSV files (*.csv)".
    QString nameFilter;
    // Added to a name typed without one ("csv").
    QString defaultSuffix;
};

// The platform's save dialog: where a file a screen writes should go.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;

    // Opens the dialog over dialogParent without a nested event loop; it asks
    // before an existing file is replaced. The future gives the chosen path,
    // or none when the user canceled. Take it with deliver() on the receiving
    // widget.
    virtual QFuture<std::optional<QString>> chooseSavePath(QWidget* dialogParent,
                                                           const SaveFileRequest& request) = 0;
};

} // namespace tolvane
