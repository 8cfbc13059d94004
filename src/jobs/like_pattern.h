#pragma once

#include <QString>

namespace tolvane {

// Text matched anywhere by "LIKE ? ESCAPE '\'": the text with its backslashes,
// percent signs and underscores escaped, between two percent signs, so every
// character of it is taken literally.
QString containsLikePattern(const QString& text);

} // namespace tolvane
