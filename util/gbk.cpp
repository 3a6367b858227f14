#include "gbk.h"

#include <cerrno>
#include <iconv.h>

namespace xy {

namespace {

// One iconv conversion of a whole text. Invalid or unconvertible input is replaced by "?" and the
// conversion goes on after it, so that bad bytes from a server never lose the rest of a text.
std::string Convert(const char* to, const char* from, std::string_view input) {
    std::string output;
    if (input.empty())
        return output;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return output;

    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t written = 0;
    while (inLeft > 0) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
        } else { // EILSEQ or EINVAL: skip one input byte
            if (output.size() - written < 1)
                output.resize(output.size() * 2);
            output[written++] = '?';
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    output.resize(written);
    iconv_close(cd);
    return output;
}

} // namespace

Text GbkFromUtf8(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8);
}

std::string Utf8FromGbk(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk);
}

QString QStringFromGbk(std::string_view gbk) {
    return QString::fromStdString(Utf8FromGbk(gbk));
}

Text GbkFromQString(const QString& text) {
    return GbkFromUtf8(text.toStdString());
}

} // namespace xy
