#pragma once
// Layouts without margins, as the pages nest them.

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace lg {

// A column (or row) layout installed on `holder`, with no margins.
QVBoxLayout* columnOf(QWidget* holder, int spacing);
QHBoxLayout* rowOf(QWidget* holder, int spacing);

// A part of a list with the gap that follows it, so both hide together.
QWidget* withGapBelow(QWidget* part, int gap);

} // namespace lg
