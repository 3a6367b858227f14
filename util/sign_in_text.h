#pragma once

// What a kept sign-in file handed in from elsewhere (xingye-ctl sign-in, the fleet's page) must
// be before it goes to a client: at most kSignInFileLimit bytes of text (UTF-8, no NUL). Whether
// its cookies are the game's and still valid the client itself says.

#include <QByteArray>
#include <QString>

namespace xy {

// As much as the client reads of a kept sign-in file.
inline constexpr qint64 kSignInFileLimit = 64 * 1024;

// Empty when the bytes may be handed in; else why not, as words that follow the file's name.
QString SignInTextProblem(const QByteArray& bytes);

} // namespace xy
