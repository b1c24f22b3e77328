#pragma once
// The starting-level chooser: the number of words the service booked as known when a level was
// set, none when nothing was set.

#include <QCoroTask>
#include <optional>

class QWidget;

namespace lg {

class AppServices;

QCoro::Task<std::optional<int>> pickStartLevel(QWidget* page, AppServices& services);

} // namespace lg
