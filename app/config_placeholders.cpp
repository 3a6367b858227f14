/*
 * Finds the settings that still point to example.invalid and words the message about them.
 * PlaceholderKeys goes through a table of settings, taking the host out of whole addresses first,
 * and PlaceholderMessage turns the keys found into text.
 */
#include "config_placeholders.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace xy::app {

namespace {

// The example's domain; .invalid is reserved and never resolves (RFC 2606).
bool IsPlaceholderHost(QString host) {
    // The port goes before the final dot: " Login.Example.invalid.:8080" becomes
    // "login.example.invalid." and then loses its dot. A "]" marks an IPv6 address, whose colons
    // are not a port.
    host = host.trimmed().toLower();
    // A host may carry a port ("login.example.invalid:8080").
    if (const qsizetype colon = host.lastIndexOf(u':'); colon > 0 && !host.contains(u']'))
        host.truncate(colon);
    if (host.endsWith(u'.'))
        host.chop(1);
    // The leading dot keeps "myexample.invalid" from matching.
    return host == u"example.invalid"_s || host.endsWith(u".example.invalid"_s);
}

bool IsPlaceholderAddress(const QString& address) {
    if (address.trimmed().isEmpty())
        return false;
    // Without a scheme QUrl finds no host, so such a text does not count as a placeholder.
    const QUrl url(address.trimmed());
    return url.isValid() && IsPlaceholderHost(url.host());
}

} // namespace

QStringList PlaceholderKeys(const ServiceSettings& s) {
    const struct {
        const char* key;
        const QString& value;
        bool address; // a whole address with its scheme, not a host
    } keys[] = {
        {"login_host", s.loginHost, false},
        {"game_site", s.gameSite, false},
        {"web_api_host", s.webApiHost, false},
        {"resource_base", s.resourceBase, true},
        {"update_file_url", s.updateFileUrl, true},
        {"update_package_url", s.updatePackageUrl, true},
        {"startup_page_url", s.startupPageUrl, true},
        {"zone_host", s.zoneHost, false},
        {"zone_domain", s.zoneDomain, false},
    };
    QStringList found;
    // An empty host matches nothing either, so an unset key is not reported.
    for (const auto& k : keys) {
        if (k.address ? IsPlaceholderAddress(k.value) : IsPlaceholderHost(k.value))
            found.append(QString::fromLatin1(k.key));
    }
    return found;
}

QString PlaceholderMessage(const QString& configFile, const QStringList& keys) {
    if (keys.isEmpty())
        return {};
    return u"config.ini 里还是例子中的占位地址，请填上真实地址\n%1：%2"_s.arg(
        QDir::toNativeSeparators(configFile), keys.join(u"、"_s));
}

} // namespace xy::app
