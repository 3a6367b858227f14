/*
 * Turns the account views into one Prometheus text through a single Writer. MetricsText loops over
 * the accounts once for each family, not over families for each account, because the format wants
 * a family's samples together under its HELP and TYPE lines. A figure that is not known travels as
 * an empty optional from Known, Real or a lambda to PerAccount or Single, which then write no
 * sample. The fleet's own process comes last, and Take then hands the text out.
 */
#include "fleet_metrics.h"

#include "fleet/process_figures.h"

#include <QMap>

#include <optional>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

class Writer {
public:
    void Family(const char* name, const char* type, const char* help) {
        m_text += "# HELP "_ba + name + ' ' + help + "\n# TYPE "_ba + name + ' ' + type + '\n';
    }
    // Labels arrive ready made and escaped, without braces: a level of 12 for account a becomes
    // xingye_level{account="a"} 12. Empty labels drop the braces altogether.
    void Sample(const char* name, const QByteArray& labels, double value) {
        m_text += name;
        if (!labels.isEmpty())
            m_text += '{' + labels + '}';
        // Seventeen significant digits bring any double back exactly; the default of six would
        // turn 1234567 into 1.23457e+06 and hide small steps of a counter.
        m_text += ' ' + QByteArray::number(value, 'g', 17) + '\n';
    }
    // Moves the buffer out, so it has to be the last call on a Writer.
    QByteArray Take() { return std::move(m_text); }

private:
    QByteArray m_text;
};

QByteArray AccountLabel(const AccountView& view) {
    return "account=\"" + LabelValue(view.name) + '"';
}

// One family with a sample for each account that has a value.
template <typename Value>
void PerAccount(Writer& out, const std::vector<AccountView>& views, const char* name,
                const char* type, const char* help, Value value) {
    // The header is written even when no account has a value, unlike Single, which leaves out the
    // whole family.
    out.Family(name, type, help);
    for (const AccountView& view : views) {
        if (const std::optional<double> v = value(view))
            out.Sample(name, AccountLabel(view), *v);
    }
}

// A figure counts only while the row's status is known, so a number left in an unknown status is
// not passed on as current.
std::optional<double> Known(const AccountView& view, std::optional<qint64> value) {
    if (!view.row.statusKnown || !value)
        return std::nullopt;
    return static_cast<double>(*value);
}

void Single(Writer& out, const char* name, const char* type, const char* help,
            std::optional<double> value) {
    if (!value)
        return;
    out.Family(name, type, help);
    out.Sample(name, {}, *value);
}

// A measured 0 stays a value here; only a missing one becomes empty.
std::optional<double> Real(std::optional<qint64> value) {
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

// The fleet's own process, under its own names and under the usual process_ ones.
void FleetOwnFigures(Writer& out) {
    // Read once, so that the xingye_fleet_ and process_ families of one answer carry the same
    // numbers.
    const ProcessFigures own = ReadProcessFigures();
    Single(out, "xingye_fleet_resident_memory_bytes", "gauge",
           "Resident memory of the fleet's own process in bytes.", Real(own.residentBytes));
    Single(out, "xingye_fleet_private_memory_bytes", "gauge",
           "Memory of the fleet's own process that no other process shares, in bytes.",
           Real(own.privateBytes));
    Single(out, "xingye_fleet_cpu_seconds_total", "counter",
           "User and system CPU time of the fleet's own process in seconds.", own.cpuSeconds);
    Single(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
           Real(own.residentBytes));
    Single(out, "process_cpu_seconds_total", "counter",
           "Total user and system CPU time spent in seconds.", own.cpuSeconds);
}

} // namespace

// Works byte by byte on UTF-8, which is sound because the three escaped characters are ASCII and
// never occur inside a multi-byte sequence. For example a"b becomes a\"b.
QByteArray LabelValue(const QString& value) {
    QByteArray escaped;
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

QByteArray MetricsText(const std::vector<AccountView>& views) {
    Writer out;
    PerAccount(out, views, "xingye_battles_total", "counter", "Battles of the client's session.",
               [](const AccountView& v) { return Known(v, v.row.status.battles); });
    PerAccount(out, views, "xingye_experience_total", "counter",
               "Experience of the client's session, of the battles whose experience is known.",
               [](const AccountView& v) { return Known(v, v.row.status.experience); });
    PerAccount(out, views, "xingye_level", "gauge", "The first pet's level.",
               [](const AccountView& v) -> std::optional<double> {
                   if (!v.row.statusKnown || !v.row.status.level)
                       return std::nullopt;
                   return *v.row.status.level;
               });
    out.Family("xingye_phase", "gauge", "1 for the account's phase, 0 for every other.");
    // Each account gets a sample for every listed phase, whether or not its status is known. A
    // phase missing from FleetPhases() would leave all of its samples at 0.
    for (const AccountView& view : views) {
        for (const QString& phase : FleetPhases())
            out.Sample("xingye_phase", AccountLabel(view) + ",phase=\"" + LabelValue(phase) + '"',
                       phase == view.phase ? 1 : 0);
    }
    PerAccount(out, views, "xingye_reconnections_total", "counter",
               "Lost connections of the client's session, each mended or being mended.",
               [](const AccountView& v) { return Known(v, v.row.status.reconnections); });
    PerAccount(out, views, "xingye_last_battle_timestamp_seconds", "gauge",
               "When the last battle, temple run or credit cycle ended (Unix time).",
               [](const AccountView& v) -> std::optional<double> {
                   if (!v.row.statusKnown || !v.row.status.lastProgress.isValid())
                       return std::nullopt;
                   // Dividing by 1000.0 rather than 1000 keeps the milliseconds: 1500 ms becomes
                   // 1.5 s.
                   return static_cast<double>(v.row.status.lastProgress.toMSecsSinceEpoch()) /
                          1000.0;
               });
    PerAccount(out, views, "xingye_push_failures_total", "counter",
               "Push messages of the client's session that could not be delivered.",
               [](const AccountView& v) { return Known(v, v.row.status.pushFailures); });
    PerAccount(out, views, "xingye_healthy", "gauge",
               "1 while the account's loop advances or it rests in a state it has told.",
               [](const AccountView& v) -> std::optional<double> {
                   return v.health.health == control::Health::Healthy ? 1 : 0;
               });

    QMap<QString, int> byPhase;
    // Listed phases start at 0, so a phase without accounts still gets a sample instead of
    // vanishing between two scrapes.
    for (const QString& phase : FleetPhases())
        byPhase[phase] = 0;
    for (const AccountView& view : views)
        ++byPhase[view.phase];
    out.Family("xingye_clients", "gauge", "Accounts of the fleet in each phase.");
    for (auto it = byPhase.cbegin(); it != byPhase.cend(); ++it)
        out.Sample("xingye_clients", "phase=\"" + LabelValue(it.key()) + '"', it.value());

    FleetOwnFigures(out);
    return out.Take();
}

} // namespace xy::fleet
