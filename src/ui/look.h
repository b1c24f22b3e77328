#pragma once
// The look of the application (colour scheme and text size) is the toolkit's: the window installs
// it as the application palette, font and style sheet (applyTheme). Widgets that are built once
// follow it with followLook instead of listening for theme switches themselves.

#include <QWidget>

#include <functional>

namespace lg {

// Runs `apply` now, and again whenever the look changes, for as long as `widget` lives. `apply`
// sets what depends on the look: fonts, colours, icons. Qt tells every widget of a new application
// style sheet with a style change, after the palette and font are in place, so `apply` always
// reads the new look. It also runs on other style changes of the widget; it must be repeatable.
void followLook(QWidget* widget, std::function<void()> apply);

} // namespace lg
