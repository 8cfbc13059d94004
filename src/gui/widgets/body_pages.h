#pragma once

namespace tolvane {

// The pages of a screen body that loads what it shows: a loading indicator
// until the data arrives, then the content.
enum BodyPage { loadingPage, contentPage };

} // namespace tolvane
