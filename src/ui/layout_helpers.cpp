#include "ui/layout_helpers.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace lg {

QVBoxLayout* columnOf(QWidget* holder, int spacing) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* rowOf(QWidget* holder, int spacing) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* withGapBelow(QWidget* part, int gap) {
    auto* holder = new QWidget;
    auto* layout = columnOf(holder, 0);
    layout->setContentsMargins(0, 0, 0, gap);
    layout->addWidget(part);
    return holder;
}

RowList rowList(QWidget* parent, const QString& objectName, QMargins margins) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(margins);
    rows->setSpacing(0);
    rows->addStretch(1);
    area->setWidget(inner);
    return {area, rows};
}

} // namespace lg
