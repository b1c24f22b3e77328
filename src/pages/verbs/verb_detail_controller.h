#pragma once
// The verb detail page's state: one verb's conjugation, the time group and jump chip chosen, and
// the dictionary card of the verb, looked up once when the page opens. It decides which mood
// blocks and tenses the page shows and speaks the forms. It never touches a widget: the page
// draws it on changed(), which also follows the interface language.

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace lg {

class AppServices;
class L10n;

// The page's tenses, grouped by time and then by mood, in the order they are shown. The English
// texts (group, mood, usage hint) are translated when drawn.
struct VerbTense {
    QString key;
    QString hint;
};
struct VerbMood {
    QString mood; // "Indicative", "Subjunctive", "Other"
    QList<VerbTense> tenses;
};
struct VerbGroup {
    QString name; // "Past", "Present", "Future"
    QList<VerbMood> moods;
};
[[nodiscard]] const QList<VerbGroup>& verbGroups();

class VerbDetailController : public QObject {
    Q_OBJECT
  public:
    // A tense as the page draws it.
    struct ShownTense {
        QString key;
        QString title; // the long name, with the Russian name for Russian readers
        QString hint;
        QStringList forms;
    };
    struct ShownMood {
        QString mood;    // the English key
        QString caption; // translated, in capitals
        QList<ShownTense> tenses;
    };
    // What the examples section says when the card carries no article.
    enum class Examples { loading, nothing, article };

    static constexpr int kDictionary = 0;
    static constexpr int kExamples = 1;
    static constexpr int kVerbForms = 2;

    VerbDetailController(AppServices& services, Conjugation conjugation, QObject* parent = nullptr);

    // Looks the verb up in the dictionary; the page does not wait for it.
    void start();
    QCoro::Task<> loadCard();

    [[nodiscard]] const Conjugation& conjugation() const { return m_conjugation; }
    [[nodiscard]] const QString& tenseGroup() const { return m_tenseGroup; }
    [[nodiscard]] int jumpIndex() const { return m_jumpIndex; }
    [[nodiscard]] const std::optional<DeckCard>& card() const { return m_card; }
    // The look-up answered (with or without a card); a failed one never does.
    [[nodiscard]] bool lookupAnswered() const { return m_lookupAnswered; }

    // The verb's meaning (Russian for Russian readers once the card brings one); none without a gloss.
    [[nodiscard]] std::optional<QString> glossLine() const;
    // "particípio posto · gerúndio pondo".
    [[nodiscard]] QString verbalForms() const;
    [[nodiscard]] Examples examples() const;
    // The forms of a tense; empty when the conjugation has none.
    [[nodiscard]] QStringList forms(const QString& key) const;
    // The selected group's mood blocks, each with only its tenses that have a form; a mood
    // without any is left out.
    [[nodiscard]] QList<ShownMood> moodBlocks() const;

    void selectGroup(const QString& group);
    void selectJump(int index);
    // Says a form (or the verb) in Portuguese, slowly on request.
    void speak(const QString& text, bool slow);
    [[nodiscard]] const L10n& l10n() const;

  signals:
    void changed();

  private:
    AppServices& m_services;
    Conjugation m_conjugation;
    QString m_tenseGroup = QStringLiteral("Present");
    int m_jumpIndex = kDictionary;
    std::optional<DeckCard> m_card;
    bool m_lookupAnswered = false;
    bool m_started = false;
};

} // namespace lg
