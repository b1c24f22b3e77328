#include "ui/theme.h"

#include "data/notifiers.h"
#include "data/store/storage.h"
#include "ui/palette.h"
#include "ui/text_scale.h"

#include <QApplication>
#include <QJsonValue>
#include <QStyle>
#include <QStyleFactory>

namespace lg {

void loadTheme(Storage& storage, Notifiers& notifiers) {
    const auto value = storage._readJson(QString::fromLatin1(kThemeFile));
    notifiers.setLight(value && value->isString() && value->toString() == u"light");
}

void toggleTheme(Storage& storage, Notifiers& notifiers) {
    notifiers.setLight(!notifiers.light());
    storage._writeJson(QString::fromLatin1(kThemeFile),
                       QJsonValue(notifiers.light() ? QStringLiteral("light") : QStringLiteral("dark")));
}

namespace {

QPalette buildPalette(const Scheme& c) {
    // Fusion's own palette is the starting point; everything we care about is overridden.
    QPalette p = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    const auto all = [&p](QPalette::ColorRole role, const QColor& colour) {
        p.setColor(QPalette::All, role, colour);
    };
    all(QPalette::Window, c.bg);
    all(QPalette::WindowText, c.text);
    all(QPalette::Base, c.panel);
    all(QPalette::AlternateBase, c.panel2);
    all(QPalette::Text, c.text);
    all(QPalette::Button, c.panel);
    all(QPalette::ButtonText, c.text);
    all(QPalette::BrightText, c.bg);
    all(QPalette::Highlight, c.accent);
    all(QPalette::HighlightedText, c.bg);
    all(QPalette::Link, c.accent);
    all(QPalette::LinkVisited, c.accent);
    all(QPalette::PlaceholderText, c.muted);
    all(QPalette::ToolTipBase, c.panel2);
    all(QPalette::ToolTipText, c.text);
    all(QPalette::Light, c.panel2);
    all(QPalette::Midlight, c.panel2);
    all(QPalette::Mid, c.border);
    all(QPalette::Dark, c.border);
    all(QPalette::Shadow, withAlpha(Qt::black, 0.4));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.muted);
    return p;
}

QString buildStyleSheet(const Scheme& c, double s) {
    const auto px = [s](double size) { return QString::number(qRound(size * s)) + QStringLiteral("px"); };
    QString sheet = QStringLiteral(R"(
QToolTip { background: @panel2; color: @text; border: 1px solid @border; padding: 4px 8px; }
QLabel { color: @text; }
QPushButton {
  background: @panel; color: @text; border: 1px solid @border; border-radius: 10px;
  padding: 7px 16px; font-size: @body;
}
QPushButton:hover { border-color: @accent; }
QPushButton:pressed { background: @panel2; }
QPushButton:disabled { color: @muted; }
QPushButton[primary="true"] { background: @accent; color: @bg; border-color: @accent; font-weight: 600; }
QPushButton[destructive="true"] { color: @red; border-color: @red; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {
  background: @panel; color: @text; border: 1px solid @border; border-radius: 10px;
  padding: 6px 10px; selection-background-color: @accent; selection-color: @bg; font-size: @body;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: @accent; }
QComboBox QAbstractItemView { background: @panel; color: @text; selection-background-color: @accent2; }
QMenu { background: @panel; color: @text; border: 1px solid @border; padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 6px; }
QMenu::item:selected { background: @tint; }
QMenu::separator { height: 1px; background: @border; margin: 4px 8px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: @border; border-radius: 4px; min-height: 30px; margin: 1px 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: @border; border-radius: 4px; min-width: 30px; margin: 2px 1px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QCheckBox, QRadioButton { color: @text; spacing: 8px; }
QFrame[divider="true"] { background: @border; border: none; }
QLabel[tone="text"] { color: @text; background: transparent; }
QLabel[tone="muted"] { color: @muted; background: transparent; }
QLabel[tone="faint"] { color: @faint; background: transparent; }
QLabel[tone="accent"] { color: @accent; background: transparent; }
QLabel[tone="accent2"] { color: @accent2; background: transparent; }
QLabel[tone="red"] { color: @red; background: transparent; }
QLabel[tone="warn"] { color: @warn; background: transparent; }
QLabel[tone="onAccent"] { color: @bg; background: transparent; }
)");
    const std::pair<const char*, QString> values[] = {
        {"@panel2", cssColour(c.panel2)},
        {"@panel", cssColour(c.panel)},
        {"@bg", cssColour(c.bg)},
        {"@border", cssColour(c.border)},
        {"@text", cssColour(c.text)},
        {"@muted", cssColour(c.muted)},
        {"@accent2", cssColour(c.accent2)},
        {"@accent", cssColour(c.accent)},
        {"@red", cssColour(c.red)},
        {"@warn", cssColour(c.warn)},
        {"@faint", cssColour(withAlpha(c.muted, 0.75))},
        {"@tint", cssColour(withAlpha(c.accent, 0.14))},
        {"@body", px(14)},
    };
    // Longer names first, so "@panel" never eats the start of "@panel2".
    for (const auto& [name, value] : values)
        sheet.replace(QLatin1String(name), value);
    return sheet;
}

} // namespace

Theme buildTheme(bool light, double textScale) {
    const Scheme& colours = scheme(light);
    return Theme{buildStyleSheet(colours, textScale), buildPalette(colours)};
}

void applyTheme(QApplication& app, bool light, double textScale) {
    const Theme theme = buildTheme(light, textScale);
    QApplication::setPalette(theme.palette);
    QFont font = QApplication::font();
    font.setPixelSize(qRound(kBodyTextPx * textScale));
    QApplication::setFont(font);
    app.setStyleSheet(theme.styleSheet);
}

} // namespace lg
