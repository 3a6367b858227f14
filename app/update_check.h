#pragma once

// The maker's update file names the latest version between two "【xy】" markers; any version other
// than the running one (1.0) means the player must update before playing.

#include "util/text.h"

#include <QString>

#include <string_view>

namespace xy {

struct UpdateVerdict {
    bool current = false;
    Text versionText; // GBK, as the file holds it
    QString message;  // the Yes/No question shown when not current
    QString title;
};

UpdateVerdict EvaluateUpdateFile(std::string_view fileBytes);

} // namespace xy
