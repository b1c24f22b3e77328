/*
 * Holds the Translate page's state and runs the asynchronous work behind it. Typed, pasted, shared
 * or past text is translated through the service, a photo is read and translated, a result can be
 * added to the user's deck and spoken, and a list of Portuguese phrases changes once a day. State
 * changes are followed by changed() so the page can redraw. The coroutines guard against two
 * things. The controller may be destroyed while they are suspended, so a QPointer is checked after
 * each await. A newer request may overtake an older one, so m_translateTicket and examplesTicket
 * are bumped at each start and compared before results are written. A failed translation of short
 * text falls back to dictionary look-ups, first in the offline packs, then on the service.
 */
#include "pages/translate/translate_controller.h"

#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "services/app_services.h"
#include "services/vision/vision.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// The Dictionary page's place in the shell.
constexpr int kDictionaryPage = 3;

// Counts runs of non-blank characters; for example, "  olá  mundo " gives 2.
qsizetype wordCount(const QString& text) {
    static const QRegularExpression blanks(u"\\s+"_s);
    return text.split(blanks, Qt::SkipEmptyParts).size();
}

// Example sentences pair Portuguese with the interface language: a Russian interface gets pt-ru,
// any other gets pt-en.
QString pairFor(const QString& ui) {
    return ui == u"ru" ? u"pt-ru"_s : u"pt-en"_s;
}

// The look-ups of the fallback and of the examples: a failure, offline or on the service, leaves
// the section empty and says nothing.
QCoro::Task<QList<LexHit>> offlineHits(OfflineDict& dictionary, QString text, QString course) {
    try {
        co_return co_await dictionary.search(text, course);
    } catch (...) {
        co_return QList<LexHit>();
    }
}

QCoro::Task<QList<ExamplePair>> offlineExamples(OfflineDict& dictionary, QString text, QString pair) {
    try {
        co_return co_await dictionary.examples(text, pair);
    } catch (...) {
        co_return QList<ExamplePair>();
    }
}

QCoro::Task<QList<LexHit>> serviceHits(Api& api, QString text, QString course) {
    try {
        co_return co_await api.searchLexicon(text, course);
    } catch (...) {
        co_return QList<LexHit>();
    }
}

QCoro::Task<QList<ExamplePair>> serviceExamples(Api& api, QString text, QString pair) {
    try {
        co_return co_await api.fetchExamples(text, pair);
    } catch (...) {
        co_return QList<ExamplePair>();
    }
}

// The picked file as it is; the service scales and reads it.
QByteArray readPicture(const QString& file) {
    QFile picture(file);
    // This is called inside _fromPhoto's try block, so a file that cannot be opened stops the flow
    // before any request is sent.
    if (!picture.open(QIODevice::ReadOnly)) throw PhotoError("cannot read " + file.toStdString());
    return picture.readAll();
}

// Stored in m_picker and called by _fromPhoto; it yields no value when nothing was picked.
QCoro::Task<std::optional<QString>> desktopPicker(bool camera) {
    co_return co_await pickPhoto(camera);
}

} // namespace

TranslateController::TranslateController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_picker(desktopPicker) {
    // A single-shot debounce: _onTyped restarts it on each keystroke, so translation begins
    // kTypingDelayMs after the last one.
    m_typing.setSingleShot(true);
    m_typing.setInterval(kTypingDelayMs);
    // The task is handed to detach rather than awaited, since a timer slot cannot suspend.
    connect(&m_typing, &QTimer::timeout, this, [this] { detach(_translate(), "translation"); });
    connect(&services.inbox(), &Inbox::sharedTextChanged, this, &TranslateController::_onShared);
    // A settings change may turn Russian off, so followSettings checks the chosen languages again.
    connect(&services.notifiers(), &Notifiers::settingsChanged, this, &TranslateController::followSettings);
    // The phrases of the day come from the Portuguese deck.
    connect(&services.notifiers(), &Notifiers::deckChanged, this, &TranslateController::changed);
}

const L10n& TranslateController::l10n() const {
    return m_services.l10n();
}

QString TranslateController::ui() const {
    return m_services.settings().settings().ui;
}

// ---- languages

std::optional<QString> TranslateController::directionFor(const QString& from, const QString& to) {
    // Auto detection keeps any target: "auto" to "en" gives "auto->en". The same language on both
    // sides has no direction. Otherwise "pt" to "ru" gives "pt->ru".
    if (from == u"auto") return u"auto->"_s + to;
    if (from == to) return std::nullopt;
    return from + u"->"_s + to;
}

QStringList TranslateController::_langs() const {
    // Portuguese and English are always offered. Russian is offered only when enabled, and is
    // appended last so it comes after them.
    QStringList langs{u"pt"_s, u"en"_s};
    if (m_services.settings().settings().ruEnabled) langs.append(u"ru"_s);
    return langs;
}

QStringList TranslateController::sourceChoices() const {
    return QStringList{u"auto"_s} + _langs();
}

QStringList TranslateController::targetChoices() const {
    QStringList langs = _langs();
    // Drops the current source: with source "pt" and Russian on, the targets are en and ru. With
    // "auto" as source, nothing is removed.
    langs.removeAll(m_state.from);
    return langs;
}

bool TranslateController::offersMoreLanguages() const {
    return !m_services.settings().settings().ruEnabled;
}

QString TranslateController::langLabel(const QString& code) const {
    if (code == u"auto") return l10n().t(u"Auto"_s);
    // The three known codes show in upper case; any other code is shown unchanged.
    if (code == u"pt" || code == u"en" || code == u"ru") return code.toUpper();
    return code;
}

QString TranslateController::chipLabel(const QString& code, const std::optional<QString>& detected) const {
    // With auto and a non-empty detected code such as "en", the chip reads the translated "Auto"
    // followed by " · EN".
    if (code == u"auto" && detected && !detected->isEmpty()) return langLabel(code) + u" · "_s + langLabel(*detected);
    return langLabel(code);
}

void TranslateController::followSettings() {
    const QStringList langs = _langs();
    // A source that is no longer offered reverts to auto and forgets the detected language.
    if (m_state.from != u"auto" && !langs.contains(m_state.from)) {
        m_state.from = u"auto"_s;
        m_state.detected.reset();
    }
    // The target moves to the first offered language other than the source. For example, source
    // "pt" and target "ru" with Russian turned off gives target "en".
    if (!langs.contains(m_state.to) || m_state.to == m_state.from) {
        for (const QString& code : langs) {
            if (code == m_state.from) continue;
            m_state.to = code;
            break;
        }
    }
    emit changed();
}

QCoro::Task<> TranslateController::retranslateIfLong() {
    // Input shorter than two characters after trimming is not sent, the same threshold _onTyped
    // uses.
    if (m_state.input.trimmed().size() >= 2) co_await _translate();
}

QCoro::Task<> TranslateController::pickSource(QString code) {
    m_state.from = code;
    m_state.detected.reset();
    // Picking the current target as source moves the target to the first other language, so the
    // two sides differ. Picking auto leaves the target alone.
    if (code != u"auto" && m_state.to == code) {
        for (const QString& other : _langs()) {
            if (other == code) continue;
            m_state.to = other;
            break;
        }
    }
    emit changed();
    co_await retranslateIfLong();
}

QCoro::Task<> TranslateController::pickTarget(QString code) {
    m_state.to = code;
    emit changed();
    co_await retranslateIfLong();
}

QCoro::Task<> TranslateController::_swap() {
    // With auto as source there is no fixed language to swap, so nothing happens.
    if (m_state.from == u"auto") co_return;
    std::swap(m_state.from, m_state.to);
    emit changed();
    co_await retranslateIfLong();
}

// ---- the input

void TranslateController::start() {
    // The stored history is loaded before the first frame, so the page opens with past
    // translations.
    m_state.history = m_services.translations().translationHistory();
    emit changed();
    // A text shared before the page existed waits in the inbox; it is taken once the first frame is up.
    QTimer::singleShot(0, this, &TranslateController::_onShared);
}

void TranslateController::_onTyped(const QString& text) {
    m_state.input = text;
    m_typing.stop();
    const QString trimmed = text.trimmed();
    // The timer is stopped first in every case, so text under two characters cancels a pending
    // translation. It starts again only for text that differs from the last one translated, so a
    // trailing space or retyping the same text sends nothing.
    if (trimmed.size() >= 2 && trimmed != m_state.lastText) m_typing.start();
    emit changed();
}

void TranslateController::_onShared() {
    const std::optional<QString>& waiting = m_services.inbox().sharedText();
    // Peeks first and returns with the inbox untouched when nothing, or only blanks, is waiting.
    // Only after that peek is the text taken and dereferenced.
    if (!waiting || waiting->trimmed().isEmpty()) return;
    const QString text = *m_services.inbox().takeSharedText();
    m_state.input = text;
    emit changed();
    detach(_translate(), "shared text");
}

void TranslateController::clearInput() {
    m_typing.stop();
    // A translation still on its way no longer belongs to what is on screen.
    ++m_translateTicket;
    // Examples have their own ticket, so a pending example look-up is dropped as well.
    ++m_state.examplesTicket;
    m_state.input.clear();
    m_state.result.reset();
    m_state.error.reset();
    m_state.photo.reset();
    m_state.detected.reset();
    m_state.lastText.clear();
    m_state.added = false;
    m_state.busy = false;
    m_state.progress.reset();
    m_state.examples.clear();
    m_state.hits.clear();
    m_state.hitCourses.clear();
    emit changed();
}

void TranslateController::forgetPhoto() {
    m_state.photo.reset();
    emit changed();
}

QCoro::Task<> TranslateController::paste(QString clipboard) {
    const QString text = clipboard.trimmed();
    // Blank clipboard text changes nothing, not even the input.
    if (text.isEmpty()) co_return;
    m_state.input = text;
    emit changed();
    co_await _translate();
}

QCoro::Task<> TranslateController::openHistory(int index) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_state.history.size()) co_return;
    m_state.input = m_state.history.at(index).src;
    emit changed();
    co_await _translate();
}

void TranslateController::clearHistory() {
    // Clears the stored history as well as the copy shown.
    m_services.translations().clearTranslationHistory();
    m_state.history.clear();
    emit changed();
}

// ---- translating

QCoro::Task<> TranslateController::_translate() {
    const QString text = m_state.input.trimmed();
    if (text.isEmpty()) co_return;
    // The controller may be destroyed while the request is suspended. self then becomes null, so
    // every access after an await goes through it.
    QPointer<TranslateController> self(this);
    AppServices& services = m_services;
    // The typing timer may start a second translation while one is on its way: the newer one wins.
    const int ticket = ++m_translateTicket;
    // Current means the controller still exists and no later _translate, _fromPhoto or clearInput
    // has bumped the ticket.
    const auto current = [&self, ticket] { return self && self->m_translateTicket == ticket; };

    m_typing.stop();
    // Recorded before the request, so the typing timer does not start again for the same text.
    m_state.lastText = text;
    m_state.busy = true;
    m_state.error.reset();
    m_state.added = false;
    m_state.progress.reset();
    emit changed();

    // Captures self by value because it may be called after this frame has moved on; stale reports
    // are dropped by the same ticket test.
    const auto onProgress = [self, ticket](int done, int total) {
        if (!self || self->m_translateTicket != ticket) return;
        self->m_state.progress = std::make_pair(done, total);
        emit self->changed();
    };
    std::optional<Translation> result;
    std::optional<ApiException> failure;
    try {
        result = co_await services.api().translate(text, _direction(), ui(), onProgress);
    } catch (const ApiException& error) {
        failure = error;
    } catch (...) {
        if (current()) {
            self->m_state.busy = false;
            self->m_state.progress.reset();
            emit self->changed();
        }
        throw;
    }

    if (result) {
        // Kept in the history also when the page went away or a newer translation overtook this one.
        const QString source = result->source.isEmpty() ? text : result->source;
        services.translations().rememberTranslation({source, result->translation, result->direction});
        const QList<PastTranslation> history = services.translations().translationHistory();
        if (self) self->m_state.history = history;
        if (current()) {
            State& s = self->m_state;
            s.result = *result;
            s.hits.clear();
            s.hitCourses.clear();
            // The detected language is kept only while the source is auto.
            s.detected = s.from == u"auto" ? result->detected : std::nullopt;
            // Examples load on their own, so the result shows without waiting for them.
            detach(self->_loadExamples(*result), "examples");
        }
    } else if (current()) {
        // What happened (the transport's sentence), then why it matters here.
        if (failure->status == 0)
            self->m_state.error = failure->message + u' ' + self->l10n().t(u"The translator needs a connection."_s);
        else if (failure->status < 500)
            self->m_state.error = failure->message;
        else
            self->m_state.error = self->l10n().t(u"The translator stumbled. Click Translate again."_s);
        // A status of 0 adds the connection sentence to the message, a status under 500 shows the
        // message alone, and higher ones show a retry hint. In every case short text still gets
        // dictionary hits and examples.
        detach(self->_dictFallback(text), "dictionary fallback");
    }
    if (current()) {
        self->m_state.busy = false;
        self->m_state.progress.reset();
    }
    // Emitted even when this request is stale, since the history may have changed.
    if (self) emit self->changed();
}

QCoro::Task<> TranslateController::_dictFallback(QString text) {
    // Text longer than kShortTextWords words gets no fallback.
    if (wordCount(text) > kShortTextWords) co_return;
    QPointer<TranslateController> self(this);
    AppServices& services = m_services;
    // Reads the ticket without bumping it. The fallback belongs to the failed translation and is
    // discarded if another one starts.
    const int ticket = m_translateTicket;
    // Bumps the examples ticket, so a slower example look-up for an earlier result cannot
    // overwrite these examples.
    const int examplesTicket = ++m_state.examplesTicket;
    const QString pair = pairFor(ui());

    // The offline packs are asked first, one look-up after another.
    QList<LexHit> portugueseHits = co_await offlineHits(services.dictionary(), text, u"pt"_s);
    QList<LexHit> englishHits = co_await offlineHits(services.dictionary(), text, u"en"_s);
    QList<ExamplePair> examples = co_await offlineExamples(services.dictionary(), text, pair);
    // The service is asked only for what came back empty: hits when neither course has any,
    // examples when there are none.
    if ((portugueseHits.isEmpty() && englishHits.isEmpty()) || examples.isEmpty()) {
        // What the packs lack is asked of the service, all requests at once (tasks start when made).
        std::optional<QCoro::Task<QList<LexHit>>> portuguese;
        std::optional<QCoro::Task<QList<LexHit>>> english;
        std::optional<QCoro::Task<QList<ExamplePair>>> sentences;
        if (portugueseHits.isEmpty() && englishHits.isEmpty()) {
            portuguese.emplace(serviceHits(services.api(), text, u"pt"_s));
            english.emplace(serviceHits(services.api(), text, u"en"_s));
        }
        if (examples.isEmpty()) sentences.emplace(serviceExamples(services.api(), text, pair));
        if (portuguese) {
            // Awaited in order, but all were started when created, so the requests run at the same
            // time.
            portugueseHits = co_await std::move(*portuguese);
            englishHits = co_await std::move(*english);
        }
        if (sentences) examples = co_await std::move(*sentences);
    }
    if (!self || self->m_translateTicket != ticket) co_return;
    // The Portuguese course first; six in all.
    State& s = self->m_state;
    // Portuguese hits come first, then the list is cut to the limit. For example, 4 pt and 5 en
    // hits with a limit of six leave 4 pt hits followed by 2 en hits.
    s.hits = (portugueseHits + englishHits).mid(0, kMaxHits);
    s.hitCourses.clear();
    // Each kept hit is tagged with its course by position: indexes below the number of Portuguese
    // hits are "pt", the rest "en".
    for (qsizetype i = 0; i < s.hits.size(); ++i)
        s.hitCourses.append(i < portugueseHits.size() ? u"pt"_s : u"en"_s);
    // Examples are written only if no newer example load has begun, separately from the ticket
    // check on the hits.
    if (self->m_state.examplesTicket == examplesTicket) self->m_state.examples = examples;
    emit self->changed();
}

QCoro::Task<> TranslateController::_loadExamples(Translation result) {
    const QString& direction = result.direction;
    // The Portuguese side is looked up: the translation when the direction ends in "->pt",
    // otherwise the source. For example, "en->pt" uses the translation.
    const QString side = (direction.endsWith(u"->pt") ? result.translation : result.source).trimmed();
    const int ticket = ++m_state.examplesTicket;
    // Empty, long or non-Portuguese results clear the examples at once. The ticket was already
    // bumped, so any earlier look-up is discarded.
    if (side.isEmpty() || wordCount(side) > kShortTextWords || !direction.contains(u"pt")) {
        m_state.examples.clear();
        emit changed();
        co_return;
    }
    QPointer<TranslateController> self(this);
    AppServices& services = m_services;
    const QString pair = pairFor(ui());
    QList<ExamplePair> examples = co_await offlineExamples(services.dictionary(), side, pair);
    // The service is asked only when the packs have nothing.
    if (examples.isEmpty()) examples = co_await serviceExamples(services.api(), side, pair);
    if (!self || self->m_state.examplesTicket != ticket) co_return;
    self->m_state.examples = examples;
    emit self->changed();
}

// ---- a photo

QCoro::Task<> TranslateController::_fromPhoto(bool camera) {
    QPointer<TranslateController> self(this);
    AppServices& services = m_services;
    // Copied before the first suspension, so the call uses the picker as it was at the start.
    const PhotoPicker picker = m_picker;
    // Only called after self has been checked, since it dereferences it.
    const auto cameraFailure = [&self](const std::exception& error) {
        self->m_state.busy = false;
        self->m_state.error = self->l10n().t(u"Camera unavailable"_s) + u": "_s + QString::fromStdString(error.what());
        emit self->changed();
    };

    std::optional<QString> file;
    try {
        // Cancelling the picker yields no file and leaves the state untouched.
        file = co_await picker(camera);
    } catch (const std::exception& error) {
        if (self) cameraFailure(error);
        co_return;
    }
    if (!self || !file) co_return;

    // Bumped only once a file was picked, so cancelling keeps an earlier result current.
    const int ticket = ++m_translateTicket;
    const auto current = [&self, ticket] { return self && self->m_translateTicket == ticket; };
    m_typing.stop();
    m_state.photo = *file;
    m_state.busy = true;
    m_state.error.reset();
    m_state.progress.reset();
    emit changed();

    Translation result;
    try {
        // Reading the file happens inside the try, so a read failure reaches one of the handlers
        // below.
        const QByteArray picture = readPicture(*file);
        result = co_await services.api().translatePhoto(picture, _direction());
    } catch (const ApiException& error) {
        if (!current()) co_return;
        State& s = self->m_state;
        s.busy = false;
        // Status 422 means no text was found in the picture, 0 means no connection, and any other
        // status shows the service's message.
        if (error.status == 422)
            s.error = self->l10n().t(u"No text found in that picture."_s);
        else if (error.status == 0)
            s.error = self->l10n().t(u"Reading a photo needs a connection."_s);
        else
            s.error = error.message;
        emit self->changed();
        co_return;
    } catch (const std::exception& error) {
        // Other std::exception errors are shown under the camera message, if this request is still
        // current.
        if (current()) cameraFailure(error);
        co_return;
    }
    if (!current()) co_return;
    // Not kept in the history, and no examples: the text was read, not written by the user.
    State& s = self->m_state;
    s.input = result.source;
    // lastText is set so that editing nothing does not send the recognised text again through the
    // typing timer.
    s.lastText = result.source.trimmed();
    s.result = result;
    s.added = false;
    s.hits.clear();
    s.hitCourses.clear();
    s.examples.clear();
    // Bumped so that a pending example look-up for an earlier result does not fill in examples
    // here.
    ++s.examplesTicket;
    s.detected = s.from == u"auto" ? result.detected : std::nullopt;
    s.busy = false;
    emit self->changed();
}

// ---- the deck

QCoro::Task<> TranslateController::_addToDeck() {
    // A second press while the first is on its way would add the card twice.
    if (!m_state.result || m_state.added || m_adding) co_return;
    QPointer<TranslateController> self(this);
    AppServices& services = m_services;
    const Translation& r = *m_state.result;
    const QString& d = r.direction;

    // "en->pt" involves Portuguese, so the card goes to the pt course; "en->ru" goes to en.
    const bool portugueseInvolved = d.startsWith(u"pt") || d.endsWith(u"->pt");
    // The source is the learned side when the direction starts with pt, or with en when Portuguese
    // is not involved. For example, "ru->en" makes the translation the term and the source its
    // meaning.
    const bool sourceIsLearned = d.startsWith(u"pt") || (!portugueseInvolved && d.startsWith(u"en"));
    Api::NewMine card;
    card.course = portugueseInvolved ? u"pt"_s : u"en"_s;
    if (sourceIsLearned) {
        // The service's corrected spelling, when present, replaces the typed source.
        card.term = r.correctedSource.value_or(r.source);
        card.trans = r.translation;
    } else {
        card.term = r.translation;
        card.trans = r.source;
    }
    // Only the first example goes on the card, and only when the term has at most kShortTextWords
    // space-separated words.
    if (!m_state.examples.isEmpty() && card.term.split(u' ').size() <= kShortTextWords) {
        card.exT = m_state.examples.first().src;
        card.exTrans = m_state.examples.first().dst;
    }
    // Copied because m_state.result may be replaced while the request waits.
    const QString term = card.term;

    // Taken so that a later translation is not marked as added when this one finishes.
    const int ticket = m_translateTicket;
    // m_adding stays set until the request ends, which blocks a second add.
    m_adding = true;
    try {
        co_await services.api().addMine(card);
    } catch (const ApiException& error) {
        // An unpaired device gets a hint to pair in Settings; any other error shows its message.
        if (self) {
            self->m_adding = false;
            emit self->notice(error.isUnpaired() ? self->l10n().t(u"Pair the device first (Settings)"_s)
                                                 : error.message);
        }
        co_return;
    }
    if (!self) co_return;
    m_adding = false;
    // "Learning this" belongs to the result that was added, not to one that came meanwhile.
    if (m_translateTicket == ticket) m_state.added = true;
    emit changed();
    // The decks are synced before the notice appears; the notice is skipped if the controller is
    // gone by then.
    co_await services.decks().syncDecks();
    if (self) emit self->notice(self->l10n().t(u"Added"_s) + u": "_s + term);
}

// ---- sound

bool TranslateController::resultSpeakable() const {
    // Translations into Russian, and empty ones, are not offered for speech.
    return m_state.result && !m_state.result->direction.endsWith(u"->ru") && !m_state.result->translation.isEmpty();
}

void TranslateController::speakResult() {
    if (!resultSpeakable()) return;
    const Translation& r = *m_state.result;
    // Speaks Portuguese when the direction ends in pt, otherwise English.
    speak(r.translation, r.direction.endsWith(u"pt") ? u"pt"_s : u"en"_s);
}

void TranslateController::speak(const QString& text, const QString& course, bool slow) {
    detach(m_services.audio().speak(text, course, slow), "speak");
}

QString TranslateController::hitGloss(const LexHit& hit) const {
    // The Russian gloss is used only with a Russian interface and a non-empty Russian text.
    if (ui() == u"ru" && hit.transRu && !hit.transRu->isEmpty()) return *hit.transRu;
    return hit.trans;
}

void TranslateController::speakHit(int index) {
    if (index < 0 || index >= m_state.hits.size()) return;
    // Uses the hit's course, or pt when hitCourses has no entry at that index.
    speak(m_state.hits.at(index).term, m_state.hitCourses.value(index, u"pt"_s));
}

// ---- phrases of the day

qint64 TranslateController::dayNumber(const QDateTime& now) {
    // Counts from a fixed start. For example, 36 hours after it gives 1; times before it give zero
    // or negative numbers.
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    // Whole days, toward zero.
    return start.msecsTo(now) / (24LL * 60 * 60 * 1000);
}

QList<DeckCard> TranslateController::phrasesOfTheDay(const QList<DeckCard>& deck, const QDateTime& now) {
    QList<DeckCard> phrases;
    for (const DeckCard& card : deck)
        if (card.tags.contains(u"frase"_s)) phrases.append(card);
    // Shuffled by a generator seeded with the day: the same six all day, others the next.
    QRandomGenerator random(static_cast<quint32>(dayNumber(now)));
    // A Fisher–Yates shuffle from the last index down: each position swaps with a random index at
    // or below it. The seed is the day number cut to 32 bits.
    for (qsizetype i = phrases.size() - 1; i > 0; --i)
        phrases.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
    return phrases.mid(0, kPhrasesOfTheDay);
}

QList<DeckCard> TranslateController::_phrasebook() const {
    // Only the pt deck's cards are used; without a pt deck the list is empty.
    for (const DeckStore::CourseDeck& deck : m_services.decks().deckCache())
        if (deck.course == u"pt") return phrasesOfTheDay(deck.cards, m_services.clock()());
    return {};
}

QString TranslateController::phraseGloss(const DeckCard& card) const {
    return l10n().gloss(card.trans, card.transRu);
}

bool TranslateController::phraseHasRecording(const DeckCard& card) const {
    // A recording exists when the card gives an audio URL for the service address.
    return card.audioUrl(m_services.serviceUrl()).has_value();
}

void TranslateController::playPhrase(const DeckCard& card) {
    if (const std::optional<QString> url = card.audioUrl(m_services.serviceUrl()))
        detach(m_services.audio().playAudio(*url), "play");
}

void TranslateController::openAllPhrases() {
    // Both requests are left in the inbox: first the phrase tag for the dictionary filter, then
    // the switch to the Dictionary page.
    m_services.inbox().setDictTagRequest(u"frase"_s);
    m_services.inbox().setTabRequest(kDictionaryPage);
}

} // namespace lg
