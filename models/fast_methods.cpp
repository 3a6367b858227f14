/*
 * Holds the temple methods in a constant table and looks them up by list index.
 */
#include "fast_methods.h"

#include <array>

namespace xy {

namespace {

// Row order is the list order: moving a row changes which method an index means.
constexpr std::array<FastMethod, kFastMethodCount> kMethods{{
    {"火焰喷发-英雄神殿", "刷英雄神殿 ", "第一只是要升级的宠物\n第二只是带有火焰喷发的宠物", 2, 1},
    {"烈焰冲锋-万神殿", "刷万神殿 ", "第一只是要升级的宠物\n第二只是带有烈焰冲锋的宠物", 2, 1},
    {"单瓦双暴-万神殿1", "刷万神殿 ",
     "一次4000经验-vip推荐\n第一只是带有生命火焰的宠物\n第二只是要升级的宠物\n"
     "第三只是要带有舍身自爆的宠物\n第四只是要带有舍身自爆的宠物",
     4, 2},
    {"单瓦双暴-万神殿2", "刷万神殿 ",
     "一次12000经验-vip推荐\n第一只是带有生命火焰的宠物\n第二只是要升级的宠物\n"
     "第三只是要带有舍身自爆的宠物\n第四只是要带有舍身自爆的宠物",
     4, 2},
}};

} // namespace

const FastMethod* FastMethodAt(int index) {
    // Index 4, the blank item, already fails this bound.
    if (index < 0 || index >= kFastMethodCount)
        return nullptr;
    return &kMethods[static_cast<std::size_t>(index)];
}

} // namespace xy
