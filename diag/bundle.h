#pragma once

// The diagnostics bundle of a working folder: what a player sends when something went wrong,
// without their sign-in. It holds the logs (status log, the client's own log, the packet log of
// the last minutes), options.ini, plan.ini, config.ini, the versions of the client and its
// libraries, the running client's last status, a summary of the statistics, and README.txt
// saying what is there, what was cut and what is missing. sign-in.cookies, push-secrets.ini and
// browser/ are never read into it, and every secret value is masked in every file
// (diag/folder_secrets.h). At most kSizeLimit bytes: the oldest lines of the logs go first.
//
//   BundleOptions options{.folder = dir, .status = answer};
//   const Bundle bundle = MakeBundle(options);
//   WriteBundleZip(bundle, "diag.zip", &error);   // 0600 from its first byte

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace xy::diag {

inline constexpr qint64 kSizeLimit = 10 * 1024 * 1024;
// The packet log is kept for this long before its last line.
inline constexpr std::chrono::minutes kPacketMinutes{15};

// The logs a working folder may hold, by name.
inline constexpr char kStatusLogName[] = "status.log";
inline constexpr char kClientLogName[] = "client.log";
inline constexpr char kPacketLogName[] = "packets.log";

struct BundleOptions {
    QString folder;
    QString config = {}; // the config.ini the client reads; empty: the folder's
    // Logs last written before now minus this are left out; none: every log.
    std::optional<std::chrono::seconds> since = std::nullopt;
    // The running client's status answer; empty when none answered (statusNote says why).
    QJsonObject status = {};
    QString statusNote = {};
    qint64 sizeLimit = kSizeLimit;
    QDateTime now = QDateTime::currentDateTime();
};

struct BundleFile {
    QString name;
    QByteArray bytes;
};

struct Bundle {
    QList<BundleFile> files; // README.txt first
    qint64 Size() const;
};

Bundle MakeBundle(const BundleOptions& options);

// Writes the bundle as a zip file, the user's alone (0600) from its first byte, through a
// temporary name beside it; false with the reason when it could not be written.
bool WriteBundleZip(const Bundle& bundle, const QString& path, QString* error = nullptr);

// "xingye-diag-account-1-20270104-153000.zip"
QString DefaultBundleName(const QString& folder, const QDateTime& now);

} // namespace xy::diag
