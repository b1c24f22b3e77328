#pragma once
// Layouts without margins, as the pages nest them.

#include <QMargins>

class QHBoxLayout;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

namespace lg {

// A column (or row) layout installed on `holder`, with no margins.
QVBoxLayout* columnOf(QWidget* holder, int spacing);
QHBoxLayout* rowOf(QWidget* holder, int spacing);

// A part of a list with the gap that follows it, so both hide together.
QWidget* withGapBelow(QWidget* part, int gap);

// A vertical list that scrolls: `rows` ends in a stretch, so rows go in before its last item.
struct RowList {
    QScrollArea* area;
    QVBoxLayout* rows;
};
RowList rowList(QWidget* parent, const QString& objectName, QMargins margins);

} // namespace lg
