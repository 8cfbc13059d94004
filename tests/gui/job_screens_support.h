#pragma once

#include "gui/pages/page_stack.h"
#include "gui_fixture.h"

#include <nlohmann/json.hpp>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string_view>
#include <vector>

class QAbstractItemView;

namespace tolvane {
class OutlinedDropDown;
}

namespace tolvane::test {

// A section's screen with the page stack it opens pages on, as the workspace
// holds them.
struct SectionWithPages {
    SectionWithPages();

    // Puts the screen into the section area.
    void place(QWidget* screen);

    QWidget* base = new QWidget;
    PageStack stack{base};
};

// Stored rows as JSON objects, read once the executor has finished its work.
std::vector<nlohmann::ordered_json> storedRows(GuiFixture& fixture, std::string_view sql);
// The named columns of each stored row, joined by "|"; texts as they are,
// other values as JSON.
QStringList columns(GuiFixture& fixture, std::string_view sql,
                    std::initializer_list<const char*> names);

// The open confirmation question under root, or null.
QDialog* openConfirmation(const QWidget* root);
// Rows of each business table the job screens write.
struct StoredCounts {
    std::int64_t customers = 0;
    std::int64_t addresses = 0;
    std::int64_t links = 0;
    std::int64_t jobs = 0;
    std::int64_t events = 0;

    bool operator==(const StoredCounts&) const = default;
};
StoredCounts storedCounts(GuiFixture& fixture);
QString storedText(const nlohmann::ordered_json& row, const char* column);

// Records as the screens would have stored them.
Address storedAddress(GuiFixture& fixture, const QString& addressId, const QString& line1,
                      const QString& city, const QString& state, const QString& zip);
Customer storedCustomer(GuiFixture& fixture, const QString& customerId, const QString& firstName,
                        const QString& lastName, const std::optional<QString>& billingAddressId);
void linkAddress(GuiFixture& fixture, const Customer& customer, const Address& address,
                 const QString& label, bool isDefault);
// A deferred job at the address, billed to billing (or to the address itself).
Job storedJob(GuiFixture& fixture, const Customer& customer, const QString& jobNumber,
              const Address& service, Instant createdAt,
              const std::optional<Address>& billing = std::nullopt);

// Title and subtitle lines of every row, each row joined by " | ".
QStringList rowTexts(const QAbstractItemView* view);
// Chooses the item with this text as a user would.
void choose(OutlinedDropDown* dropDown, const QString& text);
QStringList itemTexts(const OutlinedDropDown* dropDown);

} // namespace tolvane::test
