#include "gbk.h"

#include <cerrno>
#include <iconv.h>

namespace xy {

namespace {

// One conversion descriptor per direction and thread, opened on first use and kept: opening one
// looks the conversion up among the system's modules, which costs more than converting a line.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Usable())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Usable() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // A whole text. Invalid or unconvertible input is replaced by "?" and the conversion goes on
    // after it, so that bad bytes from a server never lose the rest of a text.
    std::string Convert(std::string_view input) {
        std::string output;
        if (input.empty() || !Usable())
            return output;
        // Each text starts from the initial shift state.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            const std::size_t rc = iconv(m_cd, &in, &inLeft, &out, &outLeft);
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
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        output.resize(written);
        return output;
    }

private:
    iconv_t m_cd;
};

} // namespace

Text GbkFromUtf8(std::string_view utf8) {
    thread_local Converter toGbk("GBK", "UTF-8");
    return toGbk.Convert(utf8);
}

std::string Utf8FromGbk(std::string_view gbk) {
    thread_local Converter fromGbk("UTF-8", "GBK");
    return fromGbk.Convert(gbk);
}

QString QStringFromGbk(std::string_view gbk) {
    return QString::fromStdString(Utf8FromGbk(gbk));
}

Text GbkFromQString(const QString& text) {
    return GbkFromUtf8(text.toStdString());
}

} // namespace xy
