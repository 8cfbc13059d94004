#pragma once

#include "gui/jobs/job_entry_draft.h"
#include "gui/jobs/job_screen_texts.h"

#include <QWidget>

namespace tolvane {

class OutlinedTextField;

// The labels of one set of address inputs.
struct AddressFieldLabels {
    const char16_t* line1 = addressLine1Label;
    const char16_t* line2 = addressLine2Label;
    const char16_t* city = cityLabel;
    const char16_t* state = stateLabel;
    const char16_t* zip = zipLabel;
};

// One set of address inputs: "Address line 1 *", "Address line 2", then
// "City *" (twice as wide), "State *" and "ZIP *" in one row, unless other
// labels are given. Field names start with the given prefix:
// <prefix>Line1Field, …Line2Field, …CityField, …StateField, …ZipField.
class AddressFields : public QWidget {
    Q_OBJECT

public:
    AddressFields(const QString& namePrefix, QWidget* parent = nullptr,
                  const AddressFieldLabels& labels = {});

    AddressInput input() const;
    void setInput(const AddressInput& input);

private:
    OutlinedTextField* m_line1;
    OutlinedTextField* m_line2;
    OutlinedTextField* m_city;
    OutlinedTextField* m_state;
    OutlinedTextField* m_zip;
};

} // namespace tolvane
