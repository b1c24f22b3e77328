/*
 * Runs the gap-fill drill behind the Sentences page. _next empties the exercise, then takes pairs
 * off m_state.queue until _prepare finds a word to blank, refilling the queue from the API when it
 * runs dry. _check compares the folded typed text with the folded answer once per sentence, scores
 * it and speaks the sentence. All state lives in m_state, and every change ends with changed(),
 * which the page draws from. m_ticket lets the latest _next win over an earlier one still waiting
 * for a fetch.
 */
#include "pages/sentences/sentences_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "services/app_services.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// Short, frequent words that make a poor gap; compared in lower case.
const QSet<QString>& stopWords() {
    static const QSet<QString> words = {
        u"o"_s,   u"a"_s,   u"os"_s,  u"as"_s,  u"um"_s,   u"uma"_s, u"de"_s,   u"do"_s,  u"da"_s,
        u"dos"_s, u"das"_s, u"em"_s,  u"no"_s,  u"na"_s,   u"nos"_s, u"nas"_s,  u"que"_s, u"e"_s,
        u"é"_s,   u"não"_s, u"se"_s,  u"por"_s, u"para"_s, u"com"_s, u"ao"_s,   u"à"_s,   u"eu"_s,
        u"tu"_s,  u"ele"_s, u"ela"_s, u"nós"_s, u"você"_s, u"meu"_s, u"sua"_s,
    };
    return words;
}

// With a seed, the same sentences yield the same chosen words on every run. Without one, the
// global generator supplies the seed.
quint32 seedOrRandom(std::optional<quint32> seed) {
    return seed ? *seed : QRandomGenerator::global()->generate();
}

} // namespace

SentencesController::SentencesController(AppServices& services, std::optional<quint32> seed, QObject* parent)
    : QObject(parent), m_services(services), m_random(seedOrRandom(seed)) {
    connect(&services.l10n(), &L10n::languageChanged, this, &SentencesController::changed);
}

const L10n& SentencesController::l10n() const {
    return m_services.l10n();
}

// Example: "Ela comprou livros novos" splits into four words. "Ela" is too short, which leaves
// comprou (7), livros (6) and novos (5). Accented letters such as "ã" fall in the word range, so
// they never split a word.
QStringList SentencesController::_candidates(const QString& sentence) {
    // Word characters are ASCII letters, digits, "_" and the Latin-1 letters from À to ÿ.
    static const QRegularExpression separators(u"[^A-Za-z0-9_\\x{00C0}-\\x{00FF}]+"_s);
    QStringList words;
    for (const QString& word : sentence.split(separators, Qt::SkipEmptyParts))
        if (word.size() >= 4 && !stopWords().contains(word.toLower())) words.append(word);
    // A stable sort keeps sentence order among words of equal length, so for a given sentence the
    // pool that _prepare draws from is fixed.
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return words;
}

QString SentencesController::_mask(const QString& sentence, const QString& word) {
    const qsizetype at = sentence.indexOf(word, 0, Qt::CaseSensitive);
    if (at < 0 || word.isEmpty()) return sentence;
    // One blank per letter, but never fewer than kMinBlanks: "livros" gives six blanks.
    const QString gap(std::max<qsizetype>(word.size(), kMinBlanks), QChar(kBlank));
    return sentence.left(at) + gap + sentence.mid(at + word.size());
}

QString SentencesController::_fold(const QString& text) {
    // NFC comes first, so an "a" followed by a combining tilde becomes the single "ã" that the
    // switch matches. Lowering comes before the switch, so "Ã" is caught too. Example: "  Não "
    // folds to "nao". Letters outside the switch are kept as they are.
    QString folded = text.normalized(QString::NormalizationForm_C).toLower();
    for (QChar& c : folded) {
        switch (c.unicode()) {
        case u'á': case u'à': case u'â': case u'ã': c = u'a'; break;
        case u'é': case u'ê': c = u'e'; break;
        case u'í': c = u'i'; break;
        case u'ó': case u'ô': case u'õ': c = u'o'; break;
        case u'ú': c = u'u'; break;
        case u'ç': c = u'c'; break;
        default: break;
        }
    }
    return folded.trimmed();
}

bool SentencesController::_prepare(const ExamplePair& pair) {
    const QStringList words = _candidates(pair.src);
    if (words.isEmpty()) return false;
    // The word is drawn from at most the three longest candidates. With five candidates,
    // bounded(3) gives index 0, 1 or 2; with one candidate it always gives 0.
    const int pool = int(std::min<qsizetype>(3, words.size()));
    const QString word = words[int(m_random.bounded(pool))];
    m_state.answer = word;
    m_state.masked = _mask(pair.src, word);
    return true;
}

QCoro::Task<> SentencesController::_next() {
    // After a co_await this object may be gone. self turns null then, and services is bound before
    // the first suspension.
    QPointer<SentencesController> self(this);
    AppServices& services = m_services;
    // A newer move wins over one still waiting for the service.
    const int ticket = ++m_ticket;
    // current() is false once the controller is destroyed or a later _next has taken a new ticket.
    const auto current = [&self, ticket] { return self && self->m_ticket == ticket; };

    // The exercise is cleared and announced before fetching, so the page shows its spinner instead
    // of the old sentence while it waits.
    m_state.typed.clear();
    m_state.verdict.reset();
    m_state.current.reset();
    m_state.error.reset();
    emit changed();

    bool failed = false;
    int emptyFetches = 0;
    try {
        while (true) {
            if (m_state.queue.isEmpty()) {
                // A stream of sentences none of which has a usable word must not fetch for ever.
                if (emptyFetches >= kMaxEmptyFetches) {
                    failed = true;
                    break;
                }
                // Every fetch counts, not only empty ones. A fetch happens only after the queue
                // drained with no usable sentence, so one move makes at most kMaxEmptyFetches
                // fetches.
                ++emptyFetches;
                const QList<ExamplePair> more = co_await services.api().fetchRandomExamples();
                // A stale reply is dropped without touching the state.
                if (!current()) co_return;
                if (more.isEmpty()) {
                    failed = true;
                    break;
                }
                m_state.queue.append(more);
            }
            // A pair with no candidate word leaves the queue for good.
            const ExamplePair pair = m_state.queue.takeFirst();
            if (_prepare(pair)) {
                m_state.current = pair;
                break;
            }
        }
    } catch (const std::exception&) {
        // A thrown fetch ends in the same message as an empty reply.
        failed = true;
    }
    if (!current()) co_return;
    // Kept in English and translated when drawn, so it follows a change of language.
    if (failed) m_state.error = u"The sentence stream needs a connection."_s;
    emit changed();
}

void SentencesController::_check() {
    // Judges only once: Enter again after the verdict changes neither the score nor the verdict.
    if (!m_state.current || m_state.verdict) return;
    const bool right = _fold(m_state.typed) == _fold(m_state.answer);
    m_state.verdict = right;
    ++m_state.total;
    if (right) ++m_state.right;
    emit changed();
    speak();
}

void SentencesController::speak() {
    if (!m_state.current) return;
    detach(m_services.audio().speak(m_state.current->src, u"pt"_s), "speak sentence");
}

} // namespace lg
