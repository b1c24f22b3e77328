#pragma once
// Icons from the Material Design icon font. Where the font has no outline twin of a glyph, the
// outline is the filled glyph's contour drawn with a thin pen.

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

namespace lg {

struct IconGlyph {
    char16_t filled;
    char16_t outline = 0; // 0: trace the filled glyph
};

namespace icons {
inline constexpr IconGlyph kCoach{0xe0bf};            // forum
inline constexpr IconGlyph kCards{0xe41d};            // style
inline constexpr IconGlyph kTranslate{0xe8e2};        // translate
inline constexpr IconGlyph kDictionary{0xea19};       // menu_book
inline constexpr IconGlyph kVerbs{0xe8d4};            // swap_horiz
inline constexpr IconGlyph kProgress{0xe24b, 0xe26a}; // insert_chart / insert_chart_outlined
inline constexpr IconGlyph kSettings{0xe8b8};         // settings
inline constexpr IconGlyph kMore{0xe5d3};             // more_horiz
inline constexpr IconGlyph kMenu{0xe5d2};             // menu
inline constexpr IconGlyph kClose{0xe5cd};            // close
} // namespace icons

// Registers the icon font with the application; true when it is available.
bool loadIconFont();
// Paints the glyph centred in the rectangle at the given pixel size.
void paintIcon(QPainter& painter, const QRectF& rect, IconGlyph glyph, double size, const QColor& colour,
               bool filled = true);
[[nodiscard]] QPixmap iconPixmap(IconGlyph glyph, int size, const QColor& colour, bool filled = true,
                                 double devicePixelRatio = 1.0);

} // namespace lg
