#pragma once

#include <QWidget>

namespace tolvane {

// A section whose screen is not part of this build yet: only its title.
class SectionPlaceholder : public QWidget {
    Q_OBJECT

public:
    SectionPlaceholder(const QString& objectName, const QString& title, QWidget* parent = nullptr);
};

} // namespace tolvane
