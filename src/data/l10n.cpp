#include "data/l10n.h"

#include "data/notifiers.h"

namespace lg {

L10n::L10n(const Notifiers& notifiers, QObject* parent)
    : QObject(parent), m_notifiers(notifiers), m_announced(notifiers.settings().ui) {
    connect(&notifiers, &Notifiers::settingsChanged, this, [this](const Settings& settings) {
        if (settings.ui == m_announced) return;
        m_announced = settings.ui;
        emit languageChanged(m_announced);
    });
}

const QString& L10n::language() const {
    return m_notifiers.settings().ui;
}

QString L10n::t(const QString& english) const {
    return m_tables.lookup(english, language());
}

QString L10n::lookup(const QString& english, const QString& language) const {
    return m_tables.lookup(english, language);
}

QString L10n::gloss(const QString& english, const std::optional<QString>& russian) const {
    return l10n::gloss(english, russian, language());
}

QString L10n::tenseName(const QString& key, const QString& label) const {
    return m_tables.tenseName(key, label, language());
}

std::optional<QString> L10n::enSecondLine(const std::optional<QString>& portuguese,
                                          const std::optional<QString>& russian) const {
    return l10n::enSecondLine(portuguese, russian, language());
}

} // namespace lg
