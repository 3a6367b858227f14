// The screenshots option: one PNG of every window, at the window's size.

#include "ui/screenshots.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

TEST(Screenshots, SavesEveryWindowAtItsSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(u"shots"_s);
    // Nothing here creates the folder "shots": filePath() only builds the path, so the call has to
    // make the folder itself.
    const QStringList files = xy::ui::SaveWindowScreenshots(target, u"caption"_s);

    // The keys are file names without ".png". The pet bag is saved twice at one height, 700 and
    // 830 wide.
    const std::map<QString, QSize> expected = {
        {u"signin"_s, {697, 397}},       {u"main"_s, {804, 400}},
        {u"map"_s, {500, 400}},          {u"petbag"_s, {700, 346}},
        {u"petbag-wide"_s, {830, 346}},  {u"credit"_s, {500, 346}},
        {u"warehouse"_s, {300, 370}},    {u"wildbattle"_s, {278, 216}},
        {u"fastlevelling"_s, {169, 218}}};
    // The window 选项 and its page 通知, at the size their layout gives them.
    for (const QString& name : {u"options"_s, u"options-notify"_s})
        EXPECT_FALSE(QImage(QDir(target).filePath(name + u".png"_s)).isNull())
            << name.toStdString();
    // Nine sized windows and the two 选项 pictures make eleven files. A window added to the
    // screenshots needs an entry above, or this count fails.
    EXPECT_EQ(files.size(), static_cast<qsizetype>(expected.size()) + 2);
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString file = QDir(target).filePath(name + u".png"_s);
        EXPECT_TRUE(files.contains(file));
        QImage image(file);
        // QImage reads a missing or undecodable file as a null image. The assertion ends the test
        // there, because the size of a null image would say nothing about the window.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
    }
}

TEST(Screenshots, SavesAMessageBox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"update-message.png"_s);
    ASSERT_TRUE(xy::ui::SaveMessageBoxScreenshot(
        file, {xy::ui::MessageKind::YesNo, u"当前有新版本"_s, u"最新版本:1.1"_s}));
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
