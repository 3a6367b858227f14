/*
 * Gives the same bytes to both INI readers and reports the first check that fails. The service
 * settings are checked for the port's range and well-formed alternate zones; then the options are
 * written and read back, once as they were read and once with an edit picked by a hash of the
 * input.
 */
#include "ini_fuzz_entry.h"

#include "app/service_settings.h"
#include "util/play_options.h"

#include <QByteArray>

namespace xy::fuzz {

namespace {

// An option missing from this comparison could be lost in the round trip unnoticed.
bool SameOptions(const PlayOptions& a, const PlayOptions& b) {
    return a.reconnect.enabled == b.reconnect.enabled &&
           a.reconnect.maxAttempts == b.reconnect.maxAttempts && a.stop == b.stop &&
           a.notify == b.notify;
}

// Each comparison adds 0 or 1, so the result runs from 0 to 7. The stop limits count when they are
// not 0, the other options when they differ from a default object.
int ValuesSet(const PlayOptions& options) {
    const PlayOptions defaults;
    return (options.reconnect.enabled != defaults.reconnect.enabled) +
           (options.reconnect.maxAttempts != defaults.reconnect.maxAttempts) +
           (options.stop.level != 0) + (options.stop.runs != 0) + (options.stop.hours != 0) +
           options.stop.at.has_value() + (options.notify != defaults.notify);
}

// Adds the non-empty texts to `set` even if a later check fails; port and alternate zones are not
// counted.
std::string CheckServices(const app::ServiceSettings& s, int& set) {
    for (const QString* value :
         {&s.loginHost, &s.gameSite, &s.webApiHost, &s.resourceBase, &s.updateFileUrl,
          &s.updatePackageUrl, &s.startupPageUrl, &s.zoneHost, &s.zoneDomain, &s.caption})
        set += value->isEmpty() ? 0 : 1;
    if (s.zonePort < 1 || s.zonePort > 65535)
        return "zone port out of range";
    for (const QString& zone : s.alternateZones)
        if (zone.isEmpty() || zone != zone.trimmed() || zone.contains(u','))
            return "an alternate zone is empty, untrimmed or holds a comma";
    return {};
}

// An edit the options window can make, picked by the input: every value within the window's
// ranges (hours to a tenth).
PlayOptions Edited(const PlayOptions& read, std::uint32_t pick) {
    PlayOptions edited = read;
    // Draws a number from 0 to range - 1, so range may not be 0. The quotient alone would soon run
    // down to 0 and make the later draws 0 as well; the added term keeps them varied. From pick 5,
    // next(2) gives 1 and leaves 2 + 2 * 0x9E3779B9, wrapped to 0x3C6EF374.
    const auto next = [&pick](std::uint32_t range) {
        const std::uint32_t value = pick % range;
        pick = pick / range + 0x9E3779B9u * (value + 1);
        return static_cast<int>(value);
    };
    if (next(2) == 1)
        edited.reconnect.enabled = !edited.reconnect.enabled;
    if (next(2) == 1)
        edited.reconnect.maxAttempts = 1 + next(1000);
    if (next(2) == 1)
        edited.stop.level = next(201);
    if (next(2) == 1)
        edited.stop.runs = next(100000);
    // Draws 0 to 87840 tenths, which is 0.0 to 8784.0 hours.
    if (next(2) == 1)
        edited.stop.hours = next(24 * 366 * 10 + 1) / 10.0;
    if (next(2) == 1)
        edited.stop.at = next(3) == 0 ? std::nullopt : std::optional(QTime(next(24), next(60)));
    if (next(2) == 1)
        edited.notify = !edited.notify;
    return edited;
}

// FNV-1a in 32 bits: each byte is xored in before the multiplication, which wraps. Empty input
// gives the start value.
std::uint32_t Fnv(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Written with the given options and read again, the file gives those options and refuses
// nothing; written and read once more, it still does.
std::string CheckWritten(PlayOptionsFile file, const PlayOptions& options) {
    // `file` is a copy, so the caller's stays as read. The second round starts from the text
    // written in the first, and shows a value that shifts with each saving.
    for (int round = 0; round < 2; ++round) {
        file.SetOptions(options);
        QStringList problems;
        file = PlayOptionsFile::Parse(file.Text(), &problems);
        if (!problems.isEmpty())
            return "a written value is refused when read again";
        if (!SameOptions(file.Options(), options))
            return "written options read back different";
    }
    return {};
}

} // namespace

IniRun RunIniInput(const std::uint8_t* data, std::size_t size) {
    IniRun run;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    run.failed = CheckServices(app::ParseServiceSettings(bytes), run.services);
    if (!run.failed.empty())
        return run;

    // Values refused here are only counted, since the input may hold anything; a refusal is a
    // failure only for text the program wrote itself.
    QStringList problems;
    const PlayOptionsFile file = PlayOptionsFile::Parse(QString::fromUtf8(bytes), &problems);
    run.problems = static_cast<int>(problems.size());
    run.optionValues = ValuesSet(file.Options());
    // Saved as read: the window's OK without a change.
    run.failed = CheckWritten(file, file.Options());
    if (run.failed.empty())
        run.failed = CheckWritten(file, Edited(file.Options(), Fnv(data, size)));
    return run;
}

} // namespace xy::fuzz
