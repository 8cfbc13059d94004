#pragma once

namespace tolvane {

// Texts of the customer address screen and its dialog.
inline constexpr auto customerAddressesTitle = u"Customer addresses";
inline constexpr auto reusableAddressesText =
    u"These are reusable addresses for future jobs. Editing one does not change an existing job.";
inline constexpr auto addAddressText = u"Add address";
inline constexpr auto noSavedAddressesText = u"No saved addresses.";
inline constexpr auto inactiveText = u"Inactive";
inline constexpr auto defaultServiceChip = u"Default service";
inline constexpr auto defaultBillingChip = u"Default billing";
inline constexpr auto editSavedAddressText = u"Edit saved address";
inline constexpr auto setDefaultServiceText = u"Set as default service address";
inline constexpr auto setDefaultBillingText = u"Set as default billing address";
inline constexpr auto deactivateAddressText = u"Deactivate address";
inline constexpr auto reactivateAddressText = u"Reactivate address";

inline constexpr auto addSavedAddressTitle = u"Add saved address";
inline constexpr auto editSavedAddressTitle = u"Edit saved address";
inline constexpr auto addressLabelLabel = u"Label (Home, Office, Rental, etc.)";
inline constexpr auto saveAddressText = u"Save address";

inline constexpr auto savedAddressesNotLoadedMessage = u"Saved addresses could not be loaded.";
inline constexpr auto completeRequiredAddressFieldsMessage =
    u"Complete the required address fields.";
inline constexpr auto savedAddressNotUpdatedMessage = u"The saved address could not be updated.";
inline constexpr auto defaultServiceNotChangedMessage =
    u"The default service address could not be changed.";
inline constexpr auto defaultBillingNotChangedMessage =
    u"The default billing address could not be changed.";
inline constexpr auto deactivateBillingRefusedMessage =
    u"Choose another default billing address before deactivating this one.";
inline constexpr auto addressStatusNotChangedMessage =
    u"The saved address status could not be changed.";

} // namespace tolvane
