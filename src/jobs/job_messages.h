#pragma once

// The sentences of the state errors the customer, address and job stores
// raise; screens show them as they are or after "Bad state: ".
namespace tolvane {

// A save of an opened job or saved address refused because another desk wrote
// the row (or removed it) after it was read.
inline constexpr auto jobChangedElsewhereSentence =
    u"This job was changed at another desk. Reload it to see the changes.";
inline constexpr auto addressChangedElsewhereSentence =
    u"This address was changed at another desk. Reload it to see the changes.";

} // namespace tolvane
