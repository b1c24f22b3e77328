#pragma once
// The two drawing pieces of a conjugation: the small timeline that places a tense between the
// far past and the far future, and the framed table of one tense's forms. No behaviour; the
// entry sheet and the verb pages build them.

#include <QStringList>
#include <QWidget>
#include <optional>

class QGridLayout;

namespace lg {

class L10n;
class ToneLabel;

// Where a tense sits on the axis from 0 (far past) to 100 (far future), "now" at 50. Faded
// tenses are the unreal moods.
struct TenseSpan {
    int start;
    int end;
    bool faded;
};

[[nodiscard]] std::optional<TenseSpan> tenseSpan(const QString& key);
// The full Portuguese name of a tense ("Presente do Indicativo (PI)"); none for an unknown key.
[[nodiscard]] std::optional<QString> longTenseName(const QString& key);
// "eu", "tu", "ele/ela", "nós", "eles/elas" by position; empty beyond the fifth.
[[nodiscard]] QString personName(qsizetype position);

// A strip 300 wide and 26 high: the axis, the tense's bar and the "now" mark. A tense without a
// place on the axis draws nothing and takes no room.
class TenseLine : public QWidget {
    Q_OBJECT
  public:
    TenseLine(const L10n& l10n, const QString& key, QWidget* parent = nullptr);
    void setKey(const QString& key);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] const std::optional<TenseSpan>& span() const { return m_span; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const L10n& m_l10n;
    std::optional<TenseSpan> m_span;
};

// A framed panel: the tense's timeline, its title (the long name, with the Russian name for
// Russian readers) and one row per form with its person. It can show another tense in place.
class ConjTable : public QWidget {
    Q_OBJECT
  public:
    ConjTable(const L10n& l10n, const QString& key, const QStringList& forms, QWidget* parent = nullptr);
    void setTense(const QString& key, const QStringList& forms);
    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] QString title() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const L10n& m_l10n;
    QString m_key;
    TenseLine* m_line;
    ToneLabel* m_title;
    QGridLayout* m_grid;
    QList<QPair<ToneLabel*, ToneLabel*>> m_rows; // person, form
};

} // namespace lg
