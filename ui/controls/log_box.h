#pragma once

// A text box that a log grows in at its end. A plain text box draws every visible line
// again for any change to its text; this one draws again only what an added line changed: the
// lines already shown move up in the window's buffer.

#include <QPlainTextEdit>

#include <optional>

namespace xy::ui {

class LogBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogBox(QWidget* parent = nullptr);

    // Appends the text at the end and scrolls to the end.
    void AppendAtEnd(const QString& text);
    // Scrolls to the end.
    void ShowEnd();

private:
    // The viewport's y of the top of the block, or nullopt above the first visible block.
    std::optional<int> BlockTop(const QTextBlock& block) const;
};

} // namespace xy::ui
