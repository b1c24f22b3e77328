#pragma once
// The Dictionary page's state and operations: the cached deck of a course searched with the page's
// own fold and score, the unit, tag and favourite filters, the recently opened cards, the tag
// request from other pages; and, a moment after typing stops, dictionary suggestions from the
// offline pack or the service (the other course when the first knows nothing), the machine
// translation of a query in another language, and the look-up of a word with the offline article
// when the service has none. It never touches a widget: the page draws state() on changed().

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QWidget;

namespace lg {

class AppServices;
class L10n;

class DictionaryController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QString course = QStringLiteral("pt");
        QString queryLang = QStringLiteral("pt");   // the language the query is typed in
        QString meaningLang = QStringLiteral("pt"); // the meanings shown in suggestions
        QString query;                              // as typed, untrimmed
        std::optional<QString> unitFilter;
        std::optional<QString> tagFilter;
        bool favOnly = false;
        QStringList recentIds; // newest first
        QStringList favIds;
        bool busy = false; // a look-up or a deck download runs

        QList<LexHit> hits;
        QString hitsQuery;                  // the query `hits` belong to
        std::optional<QString> pendingQuery; // suggestions on their way
        bool hitsOffline = false;
        // Nothing found, but the service could not be asked: "not in the dictionary" would be untrue.
        bool serverUnanswered = false;
        std::optional<LexForm> formNote;
        std::optional<QString> mtText;
        QString mtQuery;
        int requestSeq = 0;
    };

    // What the page shows where the deck list would be when no card is listed.
    enum class Empty {
        none,          // cards are listed
        noDeck,        // the deck is not on this device
        suggestions,   // the query found no card: the suggestion area
        nothingMatches // the filters leave nothing
    };
    // The suggestion area.
    enum class Suggestions { progress, nothing, hits, noHits };

    struct PackOfferText {
        QString packId;
        QString button;
        QString blurb;
    };

    static constexpr int kDebounceMs = 350;
    static constexpr int kServerLimitMs = 8000;
    static constexpr int kLookupLimitMs = 12000;
    static constexpr int kTranslateLimitMs = 12000;
    static constexpr int kOfflineNoticeMs = 2000;
    static constexpr int kMaxTags = 24;
    static constexpr int kNotListed = 9;

    explicit DictionaryController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;

    // ---- the deck, pure
    // Lower case; apostrophes and acute/grave signs dropped; the accented Latin letters plain.
    [[nodiscard]] static QString fold(const QString& text);
    // 0 (best) to 4, or kNotListed; `q` already folded and not empty.
    [[nodiscard]] static int score(const DeckCard& card, const QString& q);
    // Indexes into `deck` of the cards listed for the filters and the query, best first.
    [[nodiscard]] static QList<int> listCards(const QList<DeckCard>& deck, const QString& query,
                                              const std::optional<QString>& unit,
                                              const std::optional<QString>& tag, bool favOnly,
                                              const QStringList& favIds);
    [[nodiscard]] static QString unitOf(const DeckCard& card);
    [[nodiscard]] static QStringList unitsOf(const QList<DeckCard>& deck, const QString& course);
    [[nodiscard]] static QStringList tagsInView(const QList<DeckCard>& deck, const std::optional<QString>& unit);
    [[nodiscard]] static bool hasCyrillic(const QString& text);

    // ---- the deck of the page
    [[nodiscard]] const QList<DeckCard>& deck() const;
    [[nodiscard]] QStringList units() const { return unitsOf(deck(), m_state.course); }
    [[nodiscard]] QStringList tags() const { return tagsInView(deck(), m_state.unitFilter); }
    // The cards listed, as indexes into deck(); computed anew for each change of state.
    [[nodiscard]] const QList<int>& listed() const;
    [[nodiscard]] QList<DeckCard> recentCards() const;
    [[nodiscard]] Empty empty() const;
    [[nodiscard]] Suggestions suggestions() const;

    // ---- texts
    // The second line of a card row, and the one under a recent tile.
    [[nodiscard]] QString cardGloss(const DeckCard& card) const;
    [[nodiscard]] QString cardLabels(const DeckCard& card) const; // part of speech · gender
    [[nodiscard]] QString recentLine(const DeckCard& card) const;
    [[nodiscard]] QString hitTagline(const LexHit& hit) const;
    [[nodiscard]] QString hitMeaning(const LexHit& hit) const;
    // The header over the suggestions: the form note, or that the word is not taught.
    [[nodiscard]] QString hitsHeader() const;
    [[nodiscard]] bool showsTranslation() const;
    [[nodiscard]] std::optional<PackOfferText> packOffer() const;
    [[nodiscard]] bool hasRecording(const DeckCard& card) const;

    // ---- actions
    void start();
    void onTyped(const QString& text);
    void clearQuery();
    void pickUnit(const std::optional<QString>& unit);
    void pickTag(const QString& tag);
    void toggleFavOnly();
    void pickMeaningLang(const QString& lang);
    [[nodiscard]] QStringList meaningLangs() const;
    void clearRecent();
    // A card row or recent tile tapped: its article, and it is remembered as opened.
    void openCard(const DeckCard& card);
    void playCard(const DeckCard& card);
    void speakHit(int index);
    QCoro::Task<> downloadDeck();
    // The tile of the machine translation: the first piece of the translation.
    QCoro::Task<> lookUpTranslation();
    QCoro::Task<> lookUp(QString word);
    QCoro::Task<> suggest(QString q);
    // The offer sheet of a pack, over `page`.
    QCoro::Task<> offerPack(QWidget* page, PackOfferText offer);
    // Shorter waits for the service, for tests.
    void setTimeLimits(int serverMs, int lookupMs, int translateMs);
    [[nodiscard]] bool debouncePending() const { return m_debounce.isActive(); }
    // A tag sent from another page, taken once.
    void takeTagRequest();

  signals:
    void changed();
    // A short message at the bottom of the window, shown for `ms`.
    void notice(const QString& text, int ms);
    void openEntry(const lg::DeckCard& card);
    // Ctrl+F or Meta+F from the shell.
    void focusSearch();

  private:
    void redraw();
    // The deck of the course from its file when it is not in memory yet.
    void ensureDeck();
    void reloadFavourites();
    void remember(const QString& id);
    QCoro::Task<QList<LexHit>> packSource(QString course, QString q);
    QCoro::Task<std::optional<DeckCard>> offlineArticle(QString word);
    QCoro::Task<> translateQuery(QString q, QString lang);
    [[nodiscard]] QString ui() const;

    AppServices& m_services;
    State m_state;
    QTimer m_debounce;
    QString m_debounced; // the query the debounce timer will ask for
    int m_serverLimitMs = kServerLimitMs;
    int m_lookupLimitMs = kLookupLimitMs;
    int m_translateLimitMs = kTranslateLimitMs;
    // The course a typed query switched the page to is the query's: clearing the field goes back.
    bool m_courseFromQuery = false;
    void leaveQueryCourse();
    mutable QList<int> m_listed;
    mutable bool m_listedValid = false;
};

} // namespace lg
