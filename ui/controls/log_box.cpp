#include "log_box.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace xy::ui {

LogBox::LogBox(QWidget* parent) : QPlainTextEdit(parent) {
    // The frame, the text and the scroll bar cover the whole box: nothing under it needs drawing
    // when the scroll bar changes with every line.
    setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void LogBox::ShowEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogBox::AppendAtEnd(const QString& text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const int firstChanged = end.blockNumber();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    {
        // The layout asks for the whole box to be drawn again after any change; the lines above
        // the end have not changed.
        const QSignalBlocker quiet(layout);
        end.insertText(text);
    }
    // What the blocked layout would have said: the scroll bar's range follows the new size.
    Q_EMIT layout->documentSizeChanged(layout->documentSize());
    // The scroll moves the lines already drawn and draws the strip it uncovers.
    ShowEnd();
    const std::optional<int> top = BlockTop(document()->findBlockByNumber(firstChanged));
    viewport()->update(QRect(0, top.value_or(0), viewport()->width(), viewport()->height()));
}

std::optional<int> LogBox::BlockTop(const QTextBlock& block) const {
    QTextBlock visible = firstVisibleBlock();
    if (!block.isValid() || !visible.isValid() || block.blockNumber() < visible.blockNumber())
        return std::nullopt;
    qreal top = blockBoundingGeometry(visible).translated(contentOffset()).top();
    for (; visible.isValid() && visible != block; visible = visible.next())
        top += blockBoundingRect(visible).height();
    return static_cast<int>(std::floor(top));
}

} // namespace xy::ui
