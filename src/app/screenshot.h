#pragma once
// Saving a picture of the window once it has settled.

#include <QString>
#include <functional>

class QWidget;

namespace lg {

// Grabs the window after it has had time to lay out and paint, saves it as PNG and calls done
// with whether the file was written.
void takeScreenshot(QWidget& window, const QString& file, std::function<void(bool)> done);

} // namespace lg
