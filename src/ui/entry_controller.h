#pragma once
// The state behind a card's article sheet and the decisions the sheet draws from: what to ask
// the service for, what the article's sections hold, and the outcome of each button. It is the
// sheet's only way to the services and never touches widgets, so it runs without a screen; every
// late answer is dropped once it is gone. changed() also follows the interface language.

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace lg {

class AppServices;
class L10n;

struct TenseGroup {
    QString name; // "Past", "Present", "Future"
    QStringList keys;
};

// The conjugation groups and the tenses each shows, in order.
[[nodiscard]] const QList<TenseGroup>& tenseGroups();
// A corpus tag as readers understand it: "pre-reform,br" -> "pre-1911 spelling, Brazilian usage".
[[nodiscard]] QString corpusTagLine(const L10n& l10n, const QString& tag);
// The infinitive whose conjugation a card asks for: "lembrar-se" -> "lembrar".
[[nodiscard]] QString conjugationVerb(const QString& term);

class EntryController : public QObject {
    Q_OBJECT
  public:
    // One image file from the camera (true) or the user's files; none when cancelled.
    using PhotoPicker = std::function<QCoro::Task<std::optional<QString>>(bool camera)>;

    EntryController(AppServices& services, DeckCard card, QObject* parent = nullptr);

    // The opening steps: article, favourite, conjugation, picture, encyclopedia. The requests run
    // without waiting; changed() follows each answer.
    void start();

    [[nodiscard]] const DeckCard& card() const { return m_card; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const std::optional<QString>& picture() const { return m_picture; }
    // Raised each time the picture file is replaced or removed (its path stays the same).
    [[nodiscard]] int pictureRevision() const { return m_pictureRevision; }
    // The card has a recording to play (else the speaker is not offered).
    [[nodiscard]] bool hasRecording() const;
    [[nodiscard]] const std::optional<Conjugation>& conjugation() const { return m_conjugation; }
    [[nodiscard]] bool favourite() const { return m_favourite; }
    [[nodiscard]] const QString& tenseGroup() const { return m_tenseGroup; }
    [[nodiscard]] const std::optional<WikiEntry>& wikiPt() const { return m_wikiPt; }
    [[nodiscard]] const std::optional<WikiEntry>& wikiEn() const { return m_wikiEn; }
    [[nodiscard]] bool wikiLoaded() const { return m_wikiLoaded; }
    // The encyclopedia section is drawn: the request finished and gave a summary.
    [[nodiscard]] bool hasWiki() const { return m_wikiLoaded && (m_wikiPt || m_wikiEn); }

    // The article is asked for when the card carries none, or in Russian (stored articles are English).
    // An own card is its own article: its term, meaning, note and example.
    [[nodiscard]] bool needsArticle() const;
    [[nodiscard]] bool isOwnCard() const;
    // Whether asking again may give the article: a failed request, not an article that is not there.
    [[nodiscard]] bool retryHelps() const { return m_error.has_value() && m_retryable; }
    // The card is already in the learner's study (an own card, or one answered or learned here),
    // so "Learn this word" has nothing to add.
    [[nodiscard]] bool inDeck() const;
    [[nodiscard]] bool isVerb() const;
    // The main meaning line and, for English-course cards, the line under it.
    [[nodiscard]] QString translation() const;
    [[nodiscard]] std::optional<QString> secondLine() const;
    // What copy puts on the clipboard, and what share hands on (with the product's address).
    [[nodiscard]] QString copyText() const;
    [[nodiscard]] QString shareText() const;
    // The conjugation tables to draw, in order: the selected group's tenses from the full
    // conjugation, else the article's own table.
    [[nodiscard]] QList<QPair<QString, QStringList>> conjugationTables() const;
    // The message under a failed article request.
    [[nodiscard]] static QString articleFailure(const L10n& l10n, const std::exception& error);
    // The interface language, for the sheet's own texts.
    [[nodiscard]] const L10n& l10n() const;

    QCoro::Task<> loadArticle();
    QCoro::Task<> loadConjugation();
    QCoro::Task<> loadWiki();
    void toggleFavourite();
    void selectTenseGroup(const QString& group);
    // Plays the card's recording, or speaks the term when it has none.
    void play(bool slow);
    // Opens an encyclopedia summary's article in the browser.
    void openWiki(const WikiEntry& wiki);
    QCoro::Task<> learn();
    // Looks a word up (a synonym) and asks for its article to be opened; a word without a card of
    // its own is told through notice().
    QCoro::Task<> openWord(QString word);
    // Takes a picture and keeps it with the card; a cancelled pick changes nothing.
    QCoro::Task<> attachPicture(bool camera);
    void removePicture();

    void setPhotoPicker(PhotoPicker picker) { m_picker = std::move(picker); }

  signals:
    void changed();
    // A short message for the bottom of the window.
    void notice(const QString& text);
    // Another word's article to open over this one.
    void openCard(const lg::DeckCard& card);

  private:
    [[nodiscard]] QString language() const;

    AppServices& m_services;
    DeckCard m_card;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_picture;
    int m_pictureRevision = 0;
    std::optional<Conjugation> m_conjugation;
    bool m_favourite = false;
    QString m_tenseGroup = QStringLiteral("Present");
    std::optional<WikiEntry> m_wikiPt;
    std::optional<WikiEntry> m_wikiEn;
    bool m_wikiLoaded = false;
    int m_articleRun = 0; // a retry supersedes an answer still on its way
    bool m_retryable = false;
    bool m_learned = false;
    PhotoPicker m_picker;
};

} // namespace lg
