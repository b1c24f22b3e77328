#pragma once
// Interface language: English texts are the keys of the Portuguese and Russian tables. These are
// the pure forms, given the interface language; data/l10n.h binds them to the settings of a run.

#include <QHash>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

namespace lg::l10n {

// The Portuguese and Russian forms of every interface text, keyed by the English text, and the
// Russian names of the tenses. Built from the rows when made; whoever translates is handed one.
class Tables {
  public:
    Tables();

    [[nodiscard]] const QHash<QString, QString>& portuguese() const { return m_portuguese; }
    [[nodiscard]] const QHash<QString, QString>& russian() const { return m_russian; }
    [[nodiscard]] const QHash<QString, QString>& russianTenseNames() const { return m_russianTenses; }

    // The English text's form in the language ("en", "pt", "ru"); unknown texts pass unchanged.
    [[nodiscard]] QString lookup(const QString& text, const QString& ui) const;
    // A tense label, with the Russian name added for Russian readers.
    [[nodiscard]] QString tenseName(const QString& key, const QString& label, const QString& ui) const;

  private:
    QHash<QString, QString> m_portuguese;
    QHash<QString, QString> m_russian;
    QHash<QString, QString> m_russianTenses;
};

// The meaning to show beside a word: Russian for Russian readers when there is one.
[[nodiscard]] QString gloss(const QString& english, const std::optional<QString>& russian, const QString& ui);
// The second line under an English-course card.
[[nodiscard]] std::optional<QString> enSecondLine(const std::optional<QString>& portuguese,
                                                  const std::optional<QString>& russian, const QString& ui);
// A count written the language's way: "31,424" in English, "31 424" (a no-break space) in Portuguese
// and Russian.
[[nodiscard]] QString count(qint64 n, const QString& ui);
// A size with at most one decimal, ".0" left out: "2.2" in English, "2,2" in Portuguese and Russian.
[[nodiscard]] QString decimal(double value, const QString& ui);
// The text with each "{name}" replaced by its value.
[[nodiscard]] QString fill(QString text, std::initializer_list<std::pair<const char16_t*, QString>> values);
// A count rounded down to thousands: 606035 -> "606,000", 999 -> "0,000".
[[nodiscard]] QString _thousands(qint64 n);

} // namespace lg::l10n
