#pragma once
// The interface language of a run: the tables and the language the settings name. Made once with
// the run's notifiers (AppServices holds it) and handed to whatever shows or sends a text; a test
// makes its own.

#include "core/l10n/l10n.h"

#include <QObject>
#include <QString>
#include <optional>

namespace lg {

class Notifiers;

class L10n : public QObject {
    Q_OBJECT
  public:
    explicit L10n(const Notifiers& notifiers, QObject* parent = nullptr);

    // "en", "pt" or "ru": always the settings' own, so texts drawn in answer to any settings
    // change are already in the new language.
    [[nodiscard]] const QString& language() const;
    // The English text in the interface language; unknown texts pass unchanged.
    [[nodiscard]] QString t(const QString& english) const;
    // The English text in another language, for texts made for later (a reminder).
    [[nodiscard]] QString lookup(const QString& english, const QString& language) const;
    [[nodiscard]] QString gloss(const QString& english, const std::optional<QString>& russian) const;
    [[nodiscard]] QString tenseName(const QString& key, const QString& label) const;
    [[nodiscard]] std::optional<QString> enSecondLine(const std::optional<QString>& portuguese,
                                                      const std::optional<QString>& russian) const;
    [[nodiscard]] const l10n::Tables& tables() const { return m_tables; }

  signals:
    // The settings named another interface language.
    void languageChanged(const QString& language);

  private:
    const Notifiers& m_notifiers;
    l10n::Tables m_tables;
    QString m_announced; // the language languageChanged last spoke of
};

} // namespace lg
