#pragma once

// Creating the components of the window definitions: each with its object name,
// parent, position, size and text, and nothing else.

#include "ui/controls/fitting_label.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>

namespace xy::ui {

template <typename Widget>
Widget* Place(Widget* widget, const QString& name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A group box; an empty title draws the frame alone.
inline QGroupBox* AddGroupBox(QWidget* parent, const QString& name, const QRect& geometry,
                              const QString& title = {}) {
    return Place(new QGroupBox(title, parent), name, geometry);
}

// A label whose text, if wider than its box, is drawn smaller rather than cut.
inline QLabel* AddLabel(QWidget* parent, const QString& name, const QRect& geometry,
                        const QString& text = {}) {
    return Place(new FittingLabel(text, parent), name, geometry);
}

inline QPushButton* AddButton(QWidget* parent, const QString& name, const QRect& geometry,
                              const QString& text) {
    auto* button = Place(new QPushButton(text, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}

inline QRadioButton* AddRadioBox(QWidget* parent, const QString& name, const QRect& geometry) {
    return Place(new QRadioButton(parent), name, geometry);
}

} // namespace xy::ui
