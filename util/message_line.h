#pragma once

// A message of several lines as the one line that stderr and the status log get: the lines
// trimmed and joined, Chinese running on after its own punctuation and anything else with a blank
// between.

#include <QString>

namespace xy {

QString OneLineMessage(const QString& text);

} // namespace xy
