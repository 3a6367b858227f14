/*
 * Keeps one set of login values behind a mutex; reads return copies, which a later Replace cannot
 * change.
 */
#include "session_values.h"

namespace xy {

void SessionValues::Replace(LoginValues values) {
    std::lock_guard lock(m_mutex);
    m_values = std::move(values);
}

LoginValues SessionValues::Values() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

Text SessionValues::SessionPrefix() const {
    std::lock_guard lock(m_mutex);
    return m_values.sessionPrefix;
}

} // namespace xy
