#pragma once
// The Verbs page's state and operations: every verb the service conjugates, filtered by the start
// of the infinitive or by a word of the meaning; a form typed instead of an infinitive ("falámos")
// looked up with the service; a verb opened with its conjugation. It never touches a widget: the
// page draws state() on changed().

#include "core/wire/reading.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace lg {

class AppServices;
class L10n;

// The verbs with their infinitives and meanings folded once, so a keystroke only compares.
struct VerbIndex {
    QList<VerbRef> verbs;
    QStringList infs;    // folded infinitives
    QStringList glosses; // folded meanings
    QSet<QString> infSet; // the folded infinitives, to tell one typed in full
    QList<int> common;   // the order of an empty query: the common verbs first, then the rest

    [[nodiscard]] static VerbIndex build(const QList<VerbRef>& verbs);
};

class VerbsController : public QObject {
    Q_OBJECT
  public:
    // Shows the conjugation over the page; completes when that page is closed.
    using OpenVerb = std::function<QCoro::Task<>(Conjugation)>;

    struct State {
        QList<VerbRef> verbs; // as the service sent them
        QString query;        // as typed, untrimmed
        bool busy = false;    // a conjugation is being fetched
        QList<FormHit> formHits;
        QString formQuery; // the query formHits answer
        int formSeq = 0;   // form look-ups started
    };

    // The hits of one verb, in the order the service gave them.
    struct FormGroup {
        QString verb;
        QList<FormHit> hits;
        friend bool operator==(const FormGroup&, const FormGroup&) = default;
    };

    static constexpr int kConjugationLimitMs = 12000;
    static constexpr int kNoticeMs = 3000;

    VerbsController(AppServices& services, OpenVerb openVerb, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;

    // ---- pure
    [[nodiscard]] static const QStringList& commonVerbs();
    // Lower case; apostrophes and acute/grave signs dropped; the Portuguese accented vowels and ç plain.
    [[nodiscard]] static QString fold(const QString& text);
    // Whether `q` starts a word of `text` as a regular expression's "\b" would see it (word
    // characters A-Z, a-z, 0-9 and "_" only); `q` not empty.
    [[nodiscard]] static bool atWordBoundary(const QString& text, const QString& q);
    // Indexes into index.verbs of the verbs shown for the query, in order: those whose infinitive
    // starts with it (`prefixCount` of them), then those with a word of the meaning that does.
    [[nodiscard]] static QList<int> shownVerbs(const VerbIndex& index, const QString& query,
                                               int* prefixCount = nullptr);
    // Whether the query is to be looked up as a form: two letters or more, and no infinitive.
    // Forms that also start an infinitive count: among 17,000 verbs, rare ones start "falo",
    // "foi", "tem", "está" or "disse".
    [[nodiscard]] static bool looksLikeForm(const VerbIndex& index, const QString& query);
    [[nodiscard]] static QList<FormGroup> groupHits(const QList<FormHit>& hits);
    // "Presente do Indicativo (PI) — eu; …": where the form sits in the verb's conjugation.
    [[nodiscard]] static QString groupMeaning(const FormGroup& group);

    // ---- what the page lists
    [[nodiscard]] const VerbIndex& index() const { return m_index; }
    [[nodiscard]] const QList<int>& shown() const;
    // How many of shown() are there for the start of their infinitive.
    [[nodiscard]] int shownByPrefix() const;
    // The groups of the form look-up that answers the query as it stands; none otherwise.
    [[nodiscard]] QList<FormGroup> formGroups() const;
    // The verb list has arrived, or failed, since the page asked for it.
    [[nodiscard]] bool listSettled() const { return m_list == ListState::loaded || m_list == ListState::failed; }
    [[nodiscard]] bool listFailed() const { return m_list == ListState::failed; }

    // ---- actions
    // The page is on screen: the verb list is asked for unless it is here or on its way.
    void opened();
    QCoro::Task<> loadList();
    // The verb list as it arrived: kept, and its infinitives and meanings folded once.
    void setVerbs(const QList<VerbRef>& verbs);
    void onTyped(const QString& text);
    QCoro::Task<> lookUpForm(QString q);
    // Enter in the field or a row: the verb's conjugation, or a message that there is none.
    QCoro::Task<> openVerb(QString verb);
    void speak(const QString& infinitive);
    // The look-up started for the query, if any; for tests and screenshots.
    [[nodiscard]] bool formLookUpPending() const { return !m_pendingForm.isEmpty(); }
    void setConjugationLimit(int ms) { m_conjugationLimitMs = ms; }

  signals:
    void changed();
    void notice(const QString& text, int ms);
    // The verb list arrived or failed.
    void listSettledChanged();
    // The conjugation is about to be shown: the page lets go of the keyboard.
    void leaving();
    // The verb's page was closed: the page takes the keyboard back.
    void returned();
    void focusSearch();

  private:
    enum class ListState { none, loading, loaded, failed };
    void redraw();
    void maybeLookUp();

    AppServices& m_services;
    OpenVerb m_openVerb;
    State m_state;
    VerbIndex m_index;
    ListState m_list = ListState::none;
    QString m_pendingForm; // the query a look-up runs for
    int m_conjugationLimitMs = kConjugationLimitMs;
    mutable QList<int> m_shown;
    mutable int m_shownByPrefix = 0;
    mutable bool m_shownValid = false;
};

} // namespace lg
