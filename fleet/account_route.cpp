/*
 * Splits before decoding, so an encoded slash cannot add a part: "/api/accounts/a%2Fb/stop" still
 * has five and names "a/b".
 */
#include "account_route.h"

#include <QList>
#include <QUrl>

namespace xy::fleet {

std::optional<AccountRoute> AccountRouteOf(const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != "api" || parts[2] != "accounts")
        return std::nullopt;
    return AccountRoute{QUrl::fromPercentEncoding(parts[3]), parts[4]};
}

} // namespace xy::fleet
