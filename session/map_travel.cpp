#include "map_travel.h"

#include "net/command_codes.h"
#include "util/gbk.h"

namespace xy {

Text TravelToMap(RunContext& ctx, StatusLog& log, const Text& mapId) {
    const SceneRecord scene = ctx.scene.Get();
    if (CompareTexts(mapId, scene.mapNumber) == 0) {
        log.AppendLog(GBK("您正在当前地图哟"));
        return mapId;
    }
    Text decimal = mapId;
    const Text destination = PadWithZeros(ConvertRadix(decimal, 10, 16), 4);
    // Without the current map the request would go out two bytes shorter than its length says.
    if (scene.mapCode.size() != 4) {
        log.AppendLog(GBK("当前地图未知，暂不能传送"));
        return destination;
    }
    ctx.sender.SendPacketText(ConcatTexts(CommandHeader(Command::ChangeScene),
                                          ctx.session.Values().sessionPrefix, "000000000000000A",
                                          scene.mapCode, destination, "000000000001"));
    return destination;
}

} // namespace xy
