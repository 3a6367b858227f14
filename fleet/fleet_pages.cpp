/*
 * Builds the login form as a complete HTML document, whose one field, token, is posted to /login.
 */
#include "fleet_pages.h"

namespace xy::fleet {

namespace {

// Title and body go in unescaped, so both must already be valid HTML in UTF-8, matching the
// declared charset.
QByteArray Page(const QByteArray& title, const QByteArray& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           title + "</title></head><body>" + body + "</body></html>\n";
}

} // namespace

QByteArray LoginPage() {
    return Page("星野王国 · 登录",
                "<h1>请输入口令</h1>"
                "<p>口令在运行账号的电脑上用 <code>xingye-fleet --root 文件夹 --print-url</code> "
                "查看。</p>"
                "<form method=\"post\" action=\"/login\">"
                "<input type=\"password\" name=\"token\" autocomplete=\"current-password\" "
                "aria-label=\"口令\" required> <button type=\"submit\">登录</button></form>");
}

} // namespace xy::fleet
