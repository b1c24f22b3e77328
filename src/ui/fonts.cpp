#include "ui/fonts.h"

#include "ui/icons.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace lg {

void installFonts() {
    loadIconFont();
    // Symbols such as ☀ and ✈ also exist as black-and-white glyphs in common text fonts that the
    // system's fallback search finds first; listing the colour font right after the text font
    // shows them as the emoji the texts mean.
    const QString emoji = QStringLiteral("Noto Color Emoji");
    if (!QFontDatabase::families().contains(emoji)) return;
    QFont font = QApplication::font();
    const QString family = QFontInfo(font).family();
    font.setFamilies({family, emoji});
    QApplication::setFont(font);
}

} // namespace lg
