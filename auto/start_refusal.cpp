#include "start_refusal.h"

#include "util/gbk.h"

namespace xy {

bool RefuseStartWhileDisconnected(const AutomationState& automation, StatusLog& log) {
    if (automation.connectionDown.load() == 0)
        return false;
    log.AppendLog(GBK("与服务器的连接已断开，无法开始"));
    return true;
}

} // namespace xy
