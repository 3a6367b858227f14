#pragma once

// Conversions between the client's GBK text and the UTF-8/UTF-16 of the edges (widgets, web
// answers, source literals). Characters that the target cannot hold become "?".

#include "text.h"

#include <QString>

#include <string>
#include <string_view>

namespace xy {

Text GbkFromUtf8(std::string_view utf8);
std::string Utf8FromGbk(std::string_view gbk);

QString QStringFromGbk(std::string_view gbk);
Text GbkFromQString(const QString& text);

} // namespace xy

// A UTF-8 source literal as GBK text, converted once on first use.
#define GBK(utf8Literal)                                                                           \
    ([]() -> const ::xy::Text& {                                                                   \
        static const ::xy::Text converted = ::xy::GbkFromUtf8(utf8Literal);                        \
        return converted;                                                                          \
    }())
