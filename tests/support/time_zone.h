#pragma once

// Runs a test in a time zone of its own (TZ, as the process would be started with it), and puts
// the zone it found back afterwards.

#include <QByteArray>

#include <cstdlib>
#include <ctime>

namespace xy::test {

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")) {
        if (m_had)
            m_old = qgetenv("TZ");
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (m_had)
            setenv("TZ", m_old.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace xy::test
