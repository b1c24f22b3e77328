/*
 * Drives the reader page. m_state holds the text to read, the service's analysis, the error and
 * the busy flags, and each step emits changed, while one-off messages go out as notice. The
 * coroutines hold a QPointer to the controller and stop without touching it once it is destroyed
 * while they wait. The busy and collecting flags keep a second press from starting overlapping
 * work. pieces splits the analysed text into word and white-space runs and attaches the service's
 * data to each word; coverage counts over those pieces. WordSheetController backs the sheet for
 * one word: its sound, and adding it to the deck as a card.
 */
#include "pages/reader/read_controller.h"

#include "core/text/capital_names.h"
#include "data/api/api_exception.h"
#include "data/detach.h"
#include "data/l10n.h"
#include "services/app_services.h"
#include "services/vision/vision.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>

namespace lg {

using namespace Qt::StringLiterals;

namespace {

// The picked file as it is; the service scales and reads it.
QByteArray readPicture(const QString& file) {
    QFile picture(file);
    // A file that cannot be opened throws PhotoError naming the path.
    if (!picture.open(QIODevice::ReadOnly)) throw PhotoError("cannot read " + file.toStdString());
    return picture.readAll();
}

QCoro::Task<std::optional<QString>> desktopPicker(bool camera) {
    // The picker a controller starts with: it passes the camera choice on to pickPhoto and returns
    // its result.
    co_return co_await pickPhoto(camera);
}

// Unicode white space (a no-break space too), as the service splits the text.
const QRegularExpression& runs() {
    // Each match is a whole run of one kind, so the matches together cover the text with nothing
    // left out: "a  b" gives "a", "  " and "b".
    static const QRegularExpression pattern(u"\\s+|\\S+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

ReadController::ReadController(AppServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_picker(desktopPicker) {
    // A language switch re-emits changed so the view redraws its translated texts.
    connect(&services.l10n(), &L10n::languageChanged, this, &ReadController::changed);
}

const L10n& ReadController::l10n() const {
    return m_services.l10n();
}

void ReadController::setInput(const QString& text) {
    // A plain character cut to kMaxInput, not at a word. It clears the cut flag and emits nothing.
    m_state.input = text.left(kMaxInput);
    m_state.inputCut = false;
}

void ReadController::inputWasCut() {
    m_state.inputCut = true;
    emit changed();
    emit notice(l10n().t(u"The text was too long: it ends at the last whole word that fits."_s));
}

QString ReadController::cutAtWord(const QString& text, int limit) {
    // With "um dois" and a limit of 6, the limit falls inside "dois", so the cut moves back and
    // the trailing space is dropped, giving "um". A limit of 7 falls on the space after "dois" and
    // gives "um dois". A first word longer than the limit gives an empty string.
    if (text.size() <= limit) return text;
    qsizetype end = limit;
    // Back to the white space before the word the limit falls in (not when it falls between two).
    if (!text[end].isSpace())
        while (end > 0 && !text[end - 1].isSpace())
            --end;
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

bool ReadController::openWith(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    m_state.input = cutAtWord(trimmed, kMaxInput);
    // Compared with the trimmed text, so only a real cut sets the flag.
    m_state.inputCut = m_state.input.size() < trimmed.size();
    emit changed();
    return true;
}

QCoro::Task<> ReadController::_run() {
    const QString text = m_state.input.trimmed();
    // The buttons are disabled meanwhile; a key press must not start a second analysis either.
    if (text.isEmpty() || m_state.busy) co_return;
    // The services reference is taken into a local before the first await, so the later steps
    // reach the API without going through this.
    QPointer<ReadController> self(this);
    AppServices& services = m_services;
    m_state.busy = true;
    m_state.error.reset();
    emit changed();

    try {
        ReadResult result = co_await services.api().analyseText(text);
        if (!self) co_return;
        // On success the new analysis replaces the old one; on an error the previous result stays
        // and only the error is set.
        self->m_state.result = std::move(result);
    } catch (const ApiException& error) {
        if (!self) co_return;
        State& s = self->m_state;
        // 429 gets the daily-limit message and status 0 the connection message; any other status
        // shows the service's own message.
        if (error.status == 429)
            s.error = self->l10n().t(u"Daily free limit reached — try again tomorrow."_s);
        else if (error.status == 0)
            s.error = self->l10n().t(u"The reader needs a connection."_s);
        else
            s.error = error.message;
    }
    // busy is cleared after both success and a handled error.
    self->m_state.busy = false;
    emit self->changed();
}

QCoro::Task<> ReadController::_collect() {
    if (m_state.collecting) co_return;
    QPointer<ReadController> self(this);
    AppServices& services = m_services;
    // The whole input, untrimmed, is sent to be collected.
    const QString text = m_state.input;
    m_state.collecting = true;
    emit changed();

    try {
        const int added = co_await services.api().collectUnknown(text);
        // The decks are synced before the new analysis, so the added words come back marked as in
        // the deck. If an analysis is already busy, _run returns at once without one.
        co_await services.decks().syncDecks();
        if (!self) co_return;
        // The added words now come back as in the deck.
        co_await self->_run();
        if (!self) co_return;
        emit self->notice(added != 0
                              ? self->l10n().t(u"Added to your deck"_s) + u": "_s + QString::number(added)
                              : self->l10n().t(u"Nothing new to add."_s));
    } catch (const ApiException& error) {
        if (!self) co_return;
        emit self->notice(error.isUnpaired() ? self->l10n().t(u"Pair the device first"_s) : error.message);
    }
    if (!self) co_return;
    // collecting is cleared after success or an ApiException; until then a new call returns at
    // once.
    self->m_state.collecting = false;
    emit self->changed();
}

QCoro::Task<> ReadController::_fromPhoto(bool camera) {
    QPointer<ReadController> self(this);
    AppServices& services = m_services;
    // The picker is copied, and the call uses this copy.
    const PhotoPicker picker = m_picker;
    // The caller must check self first, because the lambda reads through it.
    const auto cameraFailure = [&self](const std::exception& error) {
        self->m_state.busy = false;
        self->m_state.error =
            self->l10n().t(u"Camera unavailable"_s) + u": "_s + QString::fromStdString(error.what());
        emit self->changed();
    };

    if (m_state.busy) co_return;
    std::optional<QString> file;
    try {
        file = co_await picker(camera);
    } catch (const std::exception& error) {
        if (self) cameraFailure(error);
        co_return;
    }
    // A cancelled pick ends quietly. busy is checked again because an analysis may have started
    // while the picker was open.
    if (!self || !file || self->m_state.busy) co_return;
    m_state.busy = true;
    m_state.error.reset();
    emit changed();

    QString found;
    try {
        const QByteArray picture = readPicture(*file);
        found = (co_await services.api().translatePhoto(picture, std::nullopt)).source;
    } catch (const ApiException& error) {
        if (!self) co_return;
        State& s = self->m_state;
        s.busy = false;
        // 422 gets the no-text message; any other status shows the service's message.
        s.error = error.status == 422 ? self->l10n().t(u"No text found in that picture."_s) : error.message;
        emit self->changed();
        co_return;
    } catch (const std::exception& error) {
        if (self) cameraFailure(error);
        co_return;
    }
    if (!self) co_return;
    // The found text is cut at a word as in openWith.
    m_state.input = cutAtWord(found, kMaxInput);
    m_state.inputCut = m_state.input.size() < found.size();
    // busy must be cleared first, or _run would refuse to start.
    m_state.busy = false;
    emit changed();
    co_await _run();
}

QList<ReadController::Piece> ReadController::pieces(const ReadResult& result) {
    QHash<QString, ReadWord> words;
    // A later word with the same surface wins.
    for (const ReadWord& word : result.words)
        words.insert(word.surface.toLower(), word);

    QList<Piece> out;
    QRegularExpressionMatchIterator it = runs().globalMatch(result.text);
    while (it.hasNext()) {
        Piece piece;
        piece.text = it.next().captured();
        // A run is all white space or none of it, so its first character tells which.
        piece.space = piece.text.at(0).isSpace();
        out.append(std::move(piece));
    }
    // A name's word is drawn plainly even where the same letters are a word elsewhere in the text
    // ("a Loja do Cidadão" beside "o cartão de cidadão"): the service leaves names out by the same rule.
    QStringList tokens;
    QList<bool> lineBreakBefore;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!out[i].space) {
            tokens.append(out[i].text);
            // A token counts as starting a line when the white-space run just before it holds a
            // newline.
            lineBreakBefore.append(i > 0 && out[i - 1].text.contains(u'\n'));
        }
    const QList<bool> names = capitalNames(tokens, lineBreakBefore);
    qsizetype token = 0;
    for (Piece& piece : out) {
        // token advances only on word pieces, in the order tokens was built, so names[token]
        // belongs to this piece.
        if (!piece.space && !names[token++]) {
            // The key drops punctuation and lower-cases, so "Lisboa," looks up "lisboa".
            const auto found = words.constFind(lookupKey(piece.text));
            if (found != words.constEnd()) {
                piece.word = *found;
                piece.mark = markFor(found->status);
            }
        }
    }
    return out;
}

ReadController::Mark ReadController::markFor(const QString& status) {
    if (status == u"new") return Mark::fresh;
    if (status == u"in_deck") return Mark::inDeck;
    // "known", and whatever else the service may call a word it does not ask the reader to learn.
    return Mark::known;
}

QString ReadController::lookupKey(const QString& token) {
    // Keeps letters, combining marks, apostrophes and hyphens: "(d'água)." gives "d'água".
    static const QRegularExpression strip(u"[^\\p{L}\\p{M}'-]"_s);
    QString key = token;
    key.remove(strip);
    return key.toLower();
}

std::optional<int> ReadController::coverage(const ReadResult& result) {
    int running = 0;
    int met = 0;
    for (const Piece& piece : pieces(result)) {
        if (!piece.word) continue;
        // Only pieces matched to a service word are counted, and every mark except fresh counts as
        // met.
        ++running;
        if (piece.mark != Mark::fresh) ++met;
    }
    if (running == 0) return std::nullopt;
    // Rounded down: one new word in three hundred is not "100 %".
    return met * 100 / running;
}

std::optional<QString> ReadController::exampleSentence(const QString& input, const QString& surface) {
    // The lookbehind splits after the sentence's closing mark, so the mark stays with its
    // sentence.
    static const QRegularExpression sentenceEnd(u"(?<=[.!?…])\\s+"_s,
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString needle = surface.toLower();
    if (needle.isEmpty()) return std::nullopt;
    for (const QString& sentence : input.split(sentenceEnd)) {
        // A case-insensitive substring match; the first sentence that matches decides.
        if (!sentence.toLower().contains(needle)) continue;
        QString shown = sentence.trimmed();
        shown.replace(blanks, u" "_s);
        // When that first sentence is longer than kMaxExample, no example is given and later
        // sentences are not tried.
        if (shown.size() > kMaxExample) return std::nullopt;
        return shown;
    }
    return std::nullopt;
}

// ---- the word sheet

WordSheetController* ReadController::makeSheet(const ReadWord& word, QObject* parent) const {
    return new WordSheetController(m_services, word, exampleFor(word), parent);
}

WordSheetController::WordSheetController(AppServices& services, ReadWord word,
                                         std::optional<QString> sentence, QObject* parent)
    : QObject(parent), m_services(services), m_word(std::move(word)), m_sentence(std::move(sentence)) {}

const L10n& WordSheetController::l10n() const {
    return m_services.l10n();
}

std::optional<QString> WordSheetController::audioUrl() const {
    // No audio, or an empty one, gives no URL, and speak falls back to speaking the lemma for
    // "pt".
    if (!m_word.audio || m_word.audio->isEmpty()) return std::nullopt;
    return m_services.serviceUrl() + u"/lingrove/audio/"_s + *m_word.audio;
}

void WordSheetController::speak() {
    if (const std::optional<QString> url = audioUrl())
        detach(m_services.audio().playAudio(*url), "play");
    else
        detach(m_services.audio().speak(m_word.lemma, u"pt"_s), "speak");
}

WordSheetController::Line WordSheetController::line() const {
    // A stored message takes precedence over the word's status.
    if (m_message) return Line::message;
    if (m_word.isNew()) return Line::learn;
    if (m_word.status == u"known") return Line::known;
    return Line::inDeck;
}

QCoro::Task<> WordSheetController::_add() {
    // A second press while the first is on its way would add the card twice.
    if (m_adding || m_message) co_return;
    QPointer<WordSheetController> self(this);
    AppServices& services = m_services;
    // The card is built from the lemma, the gloss and the sentence in which the word was found,
    // for the "pt" course.
    Api::NewMine card;
    card.term = m_word.lemma;
    card.trans = m_word.gloss;
    card.course = u"pt"_s;
    card.exT = m_sentence;
    m_adding = true;
    emit changed();

    QString message;
    try {
        co_await services.api().addMine(card);
        co_await services.decks().syncDecks();
        // The message is stored untranslated.
        message = u"Added to your deck"_s;
    } catch (const ApiException& error) {
        message = error.isUnpaired() ? u"Pair the device first"_s : error.message;
    }
    if (!self) co_return;
    m_adding = false;
    // A message is stored after success and after failure alike, so any later _add returns at
    // once: each sheet makes one attempt.
    m_message = message;
    emit changed();
}

} // namespace lg
