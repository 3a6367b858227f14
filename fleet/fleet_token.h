#pragma once

// The fleet's token: 32 random bytes from the system's generator, made at the first start and
// kept as 64 hexadecimal digits in a file of the user's alone (util/private_file.h) under the
// fleet's own hidden folder, .xingye-fleet/token. Every request to the fleet's server needs it.

#include <QByteArray>
#include <QString>

namespace xy::fleet {

// The fleet's own folder beside the accounts: under the root, or beside the accounts list.
QString FleetStateFolder(const QString& root, const QString& accountsFile);
QString TokenFile(const QString& stateFolder);

// The kept token, made and kept first when there is none. Empty with the reason when the file
// can be neither read nor written (one with open permissions is refused, never used).
QByteArray LoadOrMakeToken(const QString& stateFolder, QString* why);

// Equal bytes, compared in a time that does not depend on where they differ.
bool SameSecret(const QByteArray& given, const QByteArray& kept);

} // namespace xy::fleet
