#pragma once

#include "gui/widgets/card_frame.h"

class QLabel;

namespace tolvane {

enum class StatusKind { information, error };

// A one-message card: an information icon in the primary colour, or an error
// icon in the error colour, beside the text.
class StatusCard : public CardFrame {
    Q_OBJECT

public:
    explicit StatusCard(QWidget* parent = nullptr);

    void setMessage(const QString& text, StatusKind kind);
    QString text() const;
    StatusKind kind() const { return m_kind; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    StatusKind m_kind = StatusKind::information;
};

} // namespace tolvane
