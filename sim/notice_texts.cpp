/*
 * Turns Qt strings into GBK bytes and back through iconv, and spells the fixed notices in GBK on
 * top of that. Both directions pass through UTF-8. Nothing is cached: a notice is encoded anew on
 * each call.
 */
#include "sim/notice_texts.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace xy::sim {

namespace {

// Converts between encodings with iconv; unconvertible characters become "?".
QByteArray Convert(const QByteArray& input, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    // An encoding pair that iconv does not know gives an empty result, which looks the same as the
    // result for an empty text.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    QByteArray output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    char* out = output.data();
    std::size_t outLeft = static_cast<std::size_t>(output.size());
    // iconv moves both pointers and both counts itself, so after a bad character the loop resumes
    // exactly there and keeps what was already converted.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            break; // cannot happen with the generous buffer
        }
        // EILSEQ or EINVAL: skip one input unit and put a question mark.
        const std::size_t skip =
            std::string_view(from) == "UTF-8"
                ? std::max<std::size_t>(1,
                                        [&] {
                                            // The lead byte tells how long the UTF-8 sequence is,
                                            // so a four-byte emoji leaves one question mark
                                            // instead of four.
                                            const auto lead = static_cast<unsigned char>(*in);
                                            if (lead >= 0xF0)
                                                return 4;
                                            if (lead >= 0xE0)
                                                return 3;
                                            if (lead >= 0xC0)
                                                return 2;
                                            return 1;
                                        }())
                : 1;
        // A sequence cut off at the end of the input may claim more bytes than are left.
        const std::size_t step = std::min(skip, inLeft);
        in += step;
        inLeft -= step;
        if (outLeft > 0) {
            *out++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    output.truncate(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

} // namespace

QByteArray Gbk(const QString& text) {
    return Convert(text.toUtf8(), "UTF-8", "GBK");
}

QString FromGbk(const QByteArray& gbk) {
    return QString::fromUtf8(Convert(gbk, "GBK", "UTF-8"));
}

QByteArray NoticeTooFrequent() {
    return Gbk(QStringLiteral("你的登录次数太过频繁，请稍后再试"));
}
QByteArray NoticeRoomFull() {
    return Gbk(QStringLiteral("房间已满"));
}
QByteArray NoticeServerMissing() {
    return Gbk(QStringLiteral("服务器不存在"));
}
QByteArray NoticeOveruse() {
    return Gbk(QStringLiteral("过于频繁，小宠物们也会累的哦！"));
}
QByteArray NoticeRequestFailed() {
    // The control byte is put in front after the conversion, so it stays one raw byte.
    return QByteArray(1, '\x1C') + Gbk(QStringLiteral("请求失败！"));
}

} // namespace xy::sim
