#include "ui/icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

namespace lg {

namespace {

const QString& iconFamily() {
    static const QString family = [] {
        const QStringList candidates = {
            QStringLiteral(
                "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons/MaterialIcons-Regular.ttf"),
        };
        for (const QString& file : candidates) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                return QFontDatabase::applicationFontFamilies(id).first();
        }
        // Installed system-wide under its own name, or missing: then boxes show, never a crash.
        return QStringLiteral("Material Icons");
    }();
    return family;
}

} // namespace

bool loadIconFont() {
    return QFontDatabase::families().contains(iconFamily());
}

void paintIcon(QPainter& painter, const QRectF& rect, IconGlyph glyph, double size, const QColor& colour,
               bool filled) {
    QFont font(iconFamily());
    font.setPixelSize(std::max(1, qRound(size)));
    font.setStyleStrategy(QFont::NoFontMerging);
    const bool trace = !filled && glyph.outline == 0;
    const QString text(QChar(filled || trace ? glyph.filled : glyph.outline));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!trace) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(rect, Qt::AlignCenter, text);
    } else {
        QPainterPath path;
        path.addText(0, 0, font, text);
        // The glyph's em square is centred like drawText centres it; its ink box is not.
        const QFontMetricsF metrics(font);
        const double advance = metrics.horizontalAdvance(text);
        const QPointF origin(rect.center().x() - advance / 2,
                             rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
        painter.translate(origin);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, std::max(1.0, size / 14.0)));
        painter.drawPath(path);
    }
    painter.restore();
}

QPixmap iconPixmap(IconGlyph glyph, int size, const QColor& colour, bool filled, double devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, size, size), glyph, size, colour, filled);
    return pixmap;
}

} // namespace lg
