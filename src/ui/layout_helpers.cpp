#include "ui/layout_helpers.h"

#include <QHBoxLayout>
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

} // namespace lg
