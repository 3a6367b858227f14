#pragma once

// The address of a change to one account, "/api/accounts/NAME/ACTION": exactly five parts, the
// name percent-decoded (it is then only ever compared whole with a folder's name, so that no
// "..", slash or NUL it may hold can reach another folder), the action as it stands.

#include <QByteArray>
#include <QString>

#include <optional>

namespace xy::fleet {

struct AccountRoute {
    QString name;
    QByteArray action;
};

// path: the request's path without its query, percent-encoded as it came.
std::optional<AccountRoute> AccountRouteOf(const QByteArray& path);

} // namespace xy::fleet
