#pragma once
// The one pill of the program: a rounded chip with a caption and, optionally, an icon before it
// and one after it. As a checkable choice (a course, a tense group) it is filled with the accent
// when checked; in a strip it is outlined or tinted; as a tag it only shows.

#include "ui/icons.h"

#include <QAbstractButton>

#include <optional>

namespace lg {

class PillChip : public QAbstractButton {
    Q_OBJECT
  public:
    // A checkable choice.
    explicit PillChip(const QString& text, QWidget* parent = nullptr);

    // A chip of a strip: an action, not a choice; 34 high, its caption at 13 px.
    static PillChip* strip(IconGlyph icon, const QString& text, std::optional<IconGlyph> trailing = std::nullopt);
    // A tag: shows, takes no clicks or focus; highlighted tags are tinted with the accent.
    static PillChip* tag(const QString& text, bool highlighted = false);

    void setLeadingIcon(std::optional<IconGlyph> icon);
    // A tint of the accent colour at this opacity in place of the outline; none for the outline.
    void setTint(std::optional<double> accentOpacity);
    void setHighlighted(bool highlighted);
    void setTextSize(double size) { m_textSize = size; updateGeometry(); }
    void setFixedChipHeight(int height);

    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    enum class Kind { choice, strip, tag };

    Kind m_kind = Kind::choice;
    std::optional<IconGlyph> m_icon;
    std::optional<IconGlyph> m_trailing;
    std::optional<double> m_tint;
    bool m_highlighted = false;
    double m_textSize = 13;
    int m_height = 0; // 0: from the font
};

} // namespace lg
