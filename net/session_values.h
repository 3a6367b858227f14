#pragma once

// The values that the web zone login yields. They are secrets (the login key and the award query
// tail grant access to the account): nothing here may reach a log line, a file or stdout.

#include "util/text.h"

#include <mutex>

namespace xy {

struct LoginValues {
    Text loginKey;       // upper-case hexadecimal text of the key's bytes
    Text accountNumber;  // decimal text
    Text sessionPrefix;  // the account number as 8 upper-case hexadecimal characters
    Text awardQueryTail; // "&angel_uin=" + account + "&angel_key=" + key
};

// Replaced whole by the login (on the window thread or a farming worker) while other threads
// build packets with the prefix, so every access takes the lock.
class SessionValues {
public:
    void Replace(LoginValues values);
    LoginValues Values() const;
    Text SessionPrefix() const;

private:
    mutable std::mutex m_mutex;
    LoginValues m_values;
};

} // namespace xy
