#pragma once
// The island news: the service's daily bulletin at a level, its words worth keeping added to the
// deck in one go, and the headlines it was written from. The page's only way to the services; the
// page updates its widgets on changed() and shows notice() as a short message.

#include "core/wire/study.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lg {

class AppServices;
class L10n;

class NewsController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QString level = QStringLiteral("b1");
        bool loading = true;
        std::optional<Bulletin> bulletin; // kept while an error hides it
        std::optional<QString> error;     // shown in place of the bulletin, as it is
        bool adding = false;
    };

    // The levels offered, in order.
    static const QStringList& levels();
    // No more headlines than this are linked under a bulletin.
    static constexpr int kMaxSources = 5;

    explicit NewsController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;

    // Fetches the bulletin of the current level; a fetch started later wins over this one.
    QCoro::Task<> _load();
    // Another level and its bulletin; the current level (or one not offered) does nothing.
    QCoro::Task<> pickLevel(QString level);
    // Adds every word of the bulletin to the deck, one request after another.
    QCoro::Task<> _keepWords();

    void listen();
    void speakWord(int index);

    // The sources linked under the bulletin: the first kMaxSources.
    [[nodiscard]] QList<Bulletin::Source> shownSources() const;
    // The distinct feed titles of all the sources, in order of first appearance.
    [[nodiscard]] QStringList feedTitles() const;
    // Where a source's link leads: a path on the service is resolved on its base address. None for
    // a link that is not a web address, which is never handed to the system.
    [[nodiscard]] std::optional<QUrl> sourceUrl(const Bulletin::Source& source) const;
    void openSource(int index);

  signals:
    void changed();
    void notice(const QString& text);

  private:
    AppServices& m_services;
    State m_state;
    int m_loadTicket = 0;
};

} // namespace lg
