/*
 * Turns the channel's terms into Chinese text by comparing them with fixed tables, and keeps no
 * state between calls. Plain terms go through one lookup that hands back what it does not know. A
 * refusal reason is first tried against the prefixes that carry a detail, whose inner term is
 * translated in turn by the phase or loop words, and only then looked up whole.
 */
#include "status_words.h"

#include "control/channel_owner.h"

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

const QString kNone = u"—"_s;

struct Words {
    const char16_t* term;
    const char16_t* text;
};

// A term must match in full and in case. One that is not in the list comes back unchanged, so a
// new term from a client is still shown rather than lost.
QString Lookup(const QString& term, std::initializer_list<Words> words) {
    for (const Words& w : words) {
        if (term == QStringView(w.term))
            return QString::fromUtf16(w.text);
    }
    return term;
}

} // namespace

QString PhaseText(const QString& phase) {
    return Lookup(phase, {{u"signing-in", u"登录中"},
                          {u"sign-in-needed", u"需要登录"},
                          {u"logged-in", u"已登录"},
                          {u"connection-lost", u"连接断开"},
                          {u"reconnecting", u"重新连接中"},
                          {u"waiting-for-game", u"等待游戏开放"},
                          {u"ending", u"正在退出"}});
}

QString LoopText(const QString& loop) {
    // Tested before the lookup, which would show an empty loop as nothing and "none" as the bare
    // word.
    if (loop.isEmpty() || loop == u"none")
        return kNone;
    // The temple methods as the fast levelling window lists them.
    return Lookup(loop, {{u"wild", u"刷野"},
                         {u"credit", u"刷学分"},
                         {u"temple-0", u"火焰喷发-英雄神殿"},
                         {u"temple-1", u"烈焰冲锋-万神殿"},
                         {u"temple-2", u"单瓦双暴-万神殿1"},
                         {u"temple-3", u"单瓦双暴-万神殿2"}});
}

QString SpanText(qint64 seconds) {
    if (seconds < 60)
        return u"%1 秒"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1 分 %2 秒"_s.arg(seconds / 60).arg(seconds % 60);
    // The second division gives all the minutes and % 60 leaves those past the hour: 7500 seconds
    // are 125 minutes, so 2 小时 5 分. Seconds are dropped from an hour on.
    return u"%1 小时 %2 分"_s.arg(seconds / 3600).arg(seconds / 60 % 60);
}

QString PlanStateText(const QString& state) {
    return Lookup(state, {{u"waiting", u"等待"},
                          {u"running", u"进行中"},
                          {u"done", u"已完成"},
                          {u"failed", u"失败"},
                          {u"paused", u"已暂停"}});
}

QString OwnerText(const QString& owner) {
    if (owner.startsWith(u"user "_s))
        return u"用户 "_s + owner.mid(5);
    if (owner == QStringView(kSymbolicLink))
        return u"一个符号链接"_s;
    return u"其他用户"_s;
}

QString ReasonText(const QString& reason) {
    // "term (detail)": the detail is a phase or a loop in the channel's terms.
    const auto detail = [&reason](qsizetype from) {
        QString inner = reason.mid(from);
        // Only the outer bracket is cut, so a detail that itself ends in one keeps it; a reason
        // without its closing bracket is taken to its end.
        if (inner.endsWith(u')'))
            inner.chop(1);
        return inner;
    };
    // The number given to detail() is the length of the prefix, 15 here with the space and the
    // bracket. Change the two together, or the inner term is cut wrong and no longer found.
    if (reason.startsWith(u"not logged in ("_s))
        return u"还没有登录（%1）"_s.arg(PhaseText(detail(15)));
    if (reason == u"not logged in"_s)
        return u"还没有登录"_s;
    if (reason.startsWith(u"another loop runs ("_s))
        return u"另一个循环正在运行（%1）"_s.arg(LoopText(detail(19)));
    // This detail names the loop's kind, "temple" without a method number, which LoopText does not
    // know and would show untranslated.
    if (reason.startsWith(u"another start is under way ("_s))
        return u"另一个循环正在开始（%1）"_s.arg(Lookup(
            detail(28), {{u"wild", u"刷野"}, {u"temple", u"急速刷级"}, {u"credit", u"刷学分"}}));
    if (reason.startsWith(u"no temple method "_s))
        return u"没有这个急速刷级方式：%1"_s.arg(reason.mid(17));
    if (reason.startsWith(u"no credit project "_s))
        return u"没有这个刷学分项目：%1"_s.arg(reason.mid(18));
    return Lookup(reason,
                  {{u"no window to show", u"没有可以显示的窗口"},
                   {u"no statistics yet", u"还没有统计（登录后才有）"},
                   {u"unknown request", u"客户端不认识这个请求"},
                   {u"not a JSON object", u"请求不是 JSON 对象"},
                   {u"no request named", u"请求没有写明要做什么"},
                   {u"duplicate key", u"请求里有重复的键"},
                   {u"request too long", u"请求太长"},
                   {u"monster and skill are texts", u"怪物和技能须是文字"},
                   {u"temple and credit are texts or numbers", u"急速刷级和刷学分须是文字或数字"},
                   {u"temple and credit exclude each other", u"急速刷级和刷学分只能选一个"},
                   {u"temple names no method", u"急速刷级没有写方式"},
                   {u"credit names no project", u"刷学分没有写项目"},
                   {u"too many connections", u"客户端的控制通道连接太多"},
                   {u"cookies is a text", u"登录文件须是文字"}});
}

} // namespace xy::control
