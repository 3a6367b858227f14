/*
 * Tests the size before the text, so an oversized file is reported by its cap without its bytes
 * being scanned.
 */
#include "sign_in_text.h"

#include "util/private_file.h"

#include <QByteArrayView>

using namespace Qt::StringLiterals;

namespace xy {

QString SignInTextProblem(const QByteArray& bytes) {
    if (bytes.size() > kSignInFileLimit)
        return u"大于 "_s + SizeText(kSignInFileLimit);
    if (!QByteArrayView(bytes).isValidUtf8() || bytes.contains('\0'))
        return u"不是文字，不是登录文件"_s;
    return {};
}

} // namespace xy
