// The map model: the regions of the built-in table, a chosen region's maps as the region list
// shows them, and the map number that travel takes from a slot.

#include "models/map_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

TEST(MapModel, ListsTheThirtyRegions) {
    const MapModel model;
    const QStringList names = model.RegionNames();
    ASSERT_EQ(names.size(), 30);
    EXPECT_EQ(names.first(), u"竞技场"_s);
    EXPECT_EQ(names.last(), u"其他"_s);
}

TEST(MapModel, AChosenRegionOffersItsFirstSixteenMapsAndTheirNumbers) {
    MapModel model;
    QSignalSpy changed(&model, &MapModel::regionChanged);
    model.ChooseRegion(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.Region(), 1);
    const QStringList slots = model.MapSlotTexts();
    ASSERT_EQ(slots.size(), MapModel::kMapSlots);
    EXPECT_EQ(slots.at(3), u"序号：20101 | 地图：英雄神殿一层"_s);
    EXPECT_EQ(model.MapIdAt(3), "20101");
    EXPECT_EQ(model.MapIdAt(16), "");
    EXPECT_EQ(model.MapIdAt(-1), "");
}

TEST(MapModel, ARegionOutsideTheTableHasNoMaps) {
    MapModel model;
    model.ChooseRegion(1);
    for (const int region : {0, 31, 30}) {
        model.ChooseRegion(region);
        EXPECT_TRUE(model.MapSlotTexts().isEmpty()) << region;
        EXPECT_EQ(model.MapIdAt(0), "") << region;
    }
    EXPECT_EQ(model.Region(), 30) << "其他 is a region without maps";
}

} // namespace
