#include "data/api/api.h"

#include "core/text/chunks.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

const QString kGet = u"GET"_s;
const QString kPost = u"POST"_s;

// The object elements of a reply list, parsed; records whose key member is empty are dropped.
template <typename Record, typename Keep>
QList<Record> parseList(const QJsonValue& value, Keep keep) {
    QList<Record> out;
    for (const QJsonObject& object : _list(value)) {
        Record record = Record::fromJson(object);
        if (keep(record))
            out.append(std::move(record));
    }
    return out;
}

QString trimmedQuery(const QString& q) {
    return enc(q.trimmed());
}

} // namespace

QCoro::Task<QList<DeckCard>> Api::fetchDeck(QString course) {
    const QJsonObject reply =
        co_await _send(kGet, u"/api/deck?course="_s + course + u"&limit=2000"_s);
    QList<DeckCard> cards;
    for (const QJsonObject& object : _list(reply.value(u"cards")))
        if (auto card = DeckCard::fromJson(object))
            cards.append(std::move(*card));
    co_return cards;
}

QCoro::Task<std::optional<QString>> Api::postAnswer(QString cardId, int grade, QString exercise, QString at) {
    QJsonObject body{{u"card_id"_s, cardId},
                     {u"grade"_s, grade},
                     {u"exercise"_s, exercise}};
    // The answer's own time lets the service recognise a replay whose first reply was lost.
    if (!at.isEmpty())
        body.insert(u"at", at);
    const QJsonObject reply = co_await _send(kPost, u"/api/answer"_s, true, body);
    co_return _s(reply.value(u"due"));
}

QCoro::Task<NextCard> Api::fetchNext(QString course, QString unit) {
    QString path = u"/api/next?course="_s + course;
    if (!unit.isEmpty())
        path += u"&unit="_s + unit;
    const QJsonObject reply = co_await _send(kGet, path, true);
    NextCard next;
    const QJsonValue card = reply.value(u"card");
    if (card.isObject())
        next.card = DeckCard::fromJson(card.toObject());
    next.isNew = next.card && isTrue(reply.value(u"isNew"));
    co_return next;
}

QCoro::Task<Progress> Api::fetchProgress() {
    co_return Progress::fromJson(co_await _send(kGet, u"/api/progress"_s, true));
}

QCoro::Task<QList<StartLevel>> Api::fetchLevels() {
    const QJsonObject reply = co_await _send(kGet, u"/api/level"_s, true);
    co_return parseList<StartLevel>(reply.value(u"levels"), [](const StartLevel& l) { return !l.key.isEmpty(); });
}

QCoro::Task<int> Api::setStartLevel(QString level) {
    const QJsonObject body{{u"level"_s, level}, {u"course"_s, u"pt"_s}};
    const QJsonObject reply = co_await _send(kPost, u"/api/level"_s, true, body);
    co_return intOr(reply.value(u"known"), 0);
}

QCoro::Task<bool> Api::learnCard(QString id) {
    const QJsonObject body{{u"id"_s, id}};
    const QJsonObject reply = co_await _send(kPost, u"/api/deck/learn"_s, true, body);
    co_return isTrue(reply.value(u"added"));
}

QCoro::Task<QList<MineCard>> Api::fetchMine(QString course) {
    const QJsonObject reply = co_await _send(kGet, u"/api/mine?course="_s + course, true);
    QList<MineCard> cards;
    for (const QJsonObject& object : _list(reply.value(u"cards")))
        if (auto card = MineCard::fromJson(object))
            cards.append(std::move(*card));
    co_return cards;
}

QCoro::Task<Api::MineAdded> Api::addMine(NewMine card) {
    QJsonObject body{{u"term"_s, card.term},
                     {u"trans"_s, card.trans},
                     {u"course"_s, card.course}};
    if (card.note)
        body.insert(u"note", *card.note);
    if (card.exT)
        body.insert(u"ex_t", *card.exT);
    if (card.exTrans)
        body.insert(u"ex_trans", *card.exTrans);
    const QJsonObject reply = co_await _send(kPost, u"/api/mine"_s, true, body);
    // A service that does not say is taken at its word that the card went in.
    const QJsonValue added = reply.value(u"added");
    co_return MineAdded{textOr(reply.value(u"id")), added.isBool() ? added.toBool() : true};
}

QCoro::Task<> Api::editMine(QString id, NewMine card) {
    QJsonObject body{{u"id"_s, id}, {u"term"_s, card.term}, {u"trans"_s, card.trans}};
    if (card.note)
        body.insert(u"note", *card.note);
    if (card.exT)
        body.insert(u"ex_t", *card.exT);
    if (card.exTrans)
        body.insert(u"ex_trans", *card.exTrans);
    co_await _send(kPost, u"/api/mine/edit"_s, true, body);
}

QCoro::Task<> Api::deleteMine(QString id) {
    co_await _send(u"DELETE"_s, u"/api/mine?id="_s + enc(id), true);
}

QCoro::Task<QString> Api::createDevice(QStringList courses) {
    const QJsonObject body{{u"courses"_s, courses.join(u',')}};
    const QJsonObject reply = co_await _send(kPost, u"/api/device"_s, false, body);
    const QString token = textOr(reply.value(u"token"));
    if (token.isEmpty())
        throw ApiException(502, u"no token returned"_s);
    co_return token;
}

QCoro::Task<> Api::deleteAccount() {
    co_await _send(u"DELETE"_s, u"/api/account"_s, true);
}

QCoro::Task<QList<Scenario>> Api::fetchScenarios(QString course) {
    // The service titles the scenes in the interface language.
    const QString path = u"/api/coach/scenarios?course="_s + course + u"&ui="_s + uiOrCurrent({});
    const QJsonObject reply = co_await _send(kGet, path, true);
    co_return parseList<Scenario>(reply.value(u"scenarios"), [](const Scenario& s) { return !s.key.isEmpty(); });
}

QCoro::Task<CoachTurn> Api::coachStart(QString course, QString scenario, QString level, QString ui) {
    const QJsonObject body{{u"course"_s, course},   {u"scenario"_s, scenario},
                           {u"level"_s, level},     {u"start"_s, true},
                           {u"ui"_s, uiOrCurrent(ui)}};
    co_return CoachTurn::fromJson(co_await _send(kPost, u"/api/coach"_s, true, body));
}

QCoro::Task<CoachTurn> Api::coachSay(QString course, QString scenario, QString level, QString message,
                                     QString ui) {
    const QJsonObject body{{u"course"_s, course},   {u"scenario"_s, scenario},
                           {u"level"_s, level},     {u"message"_s, message},
                           {u"ui"_s, uiOrCurrent(ui)}};
    co_return CoachTurn::fromJson(co_await _send(kPost, u"/api/coach"_s, true, body));
}

QCoro::Task<QString> Api::coachStop(QString ui) {
    const QJsonObject body{{u"stop"_s, true}, {u"ui"_s, uiOrCurrent(ui)}};
    const QJsonObject reply = co_await _send(kPost, u"/api/coach"_s, true, body);
    co_return textOr(reply.value(u"recap"));
}

QCoro::Task<ReadResult> Api::analyseText(QString text) {
    const bool linked = co_await _isLinked();
    // The glosses come in the reader's language.
    const QJsonObject body{{u"text"_s, text}, {u"ui"_s, uiOrCurrent({})}};
    co_return ReadResult::fromJson(co_await _send(kPost, u"/api/read"_s, linked, body));
}

QCoro::Task<int> Api::collectUnknown(QString text) {
    const QJsonObject body{{u"text"_s, text}};
    const QJsonObject reply = co_await _send(kPost, u"/api/read/collect"_s, true, body);
    co_return intOr(reply.value(u"added"), 0);
}

QCoro::Task<Bulletin> Api::fetchBulletin(QString level, QString ui) {
    co_return Bulletin::fromJson(
        co_await _send(kGet, u"/api/news?level="_s + level + u"&ui="_s + uiOrCurrent(ui)));
}

QCoro::Task<QList<UnitStat>> Api::fetchUnits(QString course) {
    const QJsonObject reply = co_await _send(kGet, u"/api/units?course="_s + course, true);
    co_return parseList<UnitStat>(reply.value(u"units"), [](const UnitStat&) { return true; });
}

QCoro::Task<QJsonObject> Api::fetchStatsJson() {
    // Days of study and of the forecast start at the learner's midnight, not the service's.
    const QByteArray zone = m_config.zoneId.isEmpty() ? QTimeZone::systemTimeZoneId() : m_config.zoneId;
    const QString path = u"/api/stats?tz="_s + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(zone)));
    co_return co_await _send(kGet, path, true);
}

QCoro::Task<QList<ExamplePair>> Api::fetchRandomExamples() {
    const QJsonObject reply = co_await _send(kGet, u"/api/examples/random?pair=pt-en&limit=20"_s);
    co_return parseList<ExamplePair>(reply.value(u"examples"), [](const ExamplePair& e) { return !e.src.isEmpty(); });
}

QCoro::Task<QList<ExamplePair>> Api::fetchExamples(QString q, QString pair) {
    const QJsonObject reply = co_await _send(kGet, u"/api/examples?q="_s + trimmedQuery(q) +
                                                       u"&pair="_s + pair + u"&limit=3"_s);
    co_return parseList<ExamplePair>(reply.value(u"examples"), [](const ExamplePair& e) { return !e.src.isEmpty(); });
}

QCoro::Task<QList<LexHit>> Api::searchLexicon(QString q, QString course) {
    co_return (co_await searchLexiconFull(std::move(q), std::move(course))).hits;
}

QCoro::Task<LexiconResult> Api::searchLexiconFull(QString q, QString course) {
    const QString trimmed = q.trimmed();
    if (trimmed.size() < 2)
        co_return LexiconResult{};
    const QJsonObject reply =
        co_await _send(kGet, u"/api/search?q="_s + enc(trimmed) + u"&course="_s + course);
    LexiconResult result;
    result.hits = parseList<LexHit>(reply.value(u"words"), [](const LexHit& h) { return !h.term.isEmpty(); });
    const QJsonValue from = reply.value(u"from_form");
    if (from.isObject() && from.toObject().value(u"word").isString()) {
        const QJsonObject f = from.toObject();
        LexForm form;
        form.form = textOr(f.value(u"form"), trimmed);
        form.word = f.value(u"word").toString();
        form.kind = textOr(f.value(u"kind"), u"form"_s);
        result.form = form;
    }
    co_return result;
}

QCoro::Task<QList<VerbRef>> Api::listVerbs() {
    const QJsonObject reply = co_await _send(kGet, u"/api/conjugate?list"_s);
    co_return parseList<VerbRef>(reply.value(u"verbs"), [](const VerbRef& v) { return !v.inf.isEmpty(); });
}

QCoro::Task<QList<FormHit>> Api::lookupVerbForm(QString form) {
    const QJsonObject reply = co_await _send(kGet, u"/api/conjugate?form="_s + trimmedQuery(form));
    co_return parseList<FormHit>(reply.value(u"matches"), [](const FormHit& h) { return !h.verb.isEmpty(); });
}

QCoro::Task<std::optional<Conjugation>> Api::fetchConjugation(QString verb) {
    const QJsonObject reply = co_await _send(kGet, u"/api/conjugate?v="_s + trimmedQuery(verb));
    const QJsonValue conjValue = reply.value(u"conj");
    if (!conjValue.isObject())
        co_return std::nullopt;
    const QJsonObject conj = conjValue.toObject();
    Conjugation c;
    for (auto it = conj.begin(); it != conj.end(); ++it) {
        if (!it.value().isArray())
            continue;
        QStringList forms;
        for (const QJsonValue& form : it.value().toArray())
            forms.append(form.isNull() ? QString() : jsonToText(form));
        c.tenses.append({it.key(), forms});
    }
    c.verb = textOr(reply.value(u"verb"), verb);
    c.gloss = textOr(reply.value(u"gloss"));
    c.participio = textOr(conj.value(u"participio"));
    c.gerundio = textOr(conj.value(u"gerundio"));
    co_return c;
}

QCoro::Task<std::optional<DeckCard>> Api::lookupWord(QString q) {
    const QJsonObject reply = co_await _send(kGet, u"/api/lookup?q="_s + enc(q));
    const QJsonValue cardValue = reply.value(u"card");
    if (!cardValue.isObject())
        co_return std::nullopt;
    std::optional<DeckCard> card = DeckCard::fromJson(cardValue.toObject());
    const QJsonValue conj = reply.value(u"conj");
    if (card && card->entry && conj.isObject()) {
        QJsonObject raw = card->entry->raw;
        raw.insert(u"conj", conj);
        if (auto entry = Entry::tryParse(raw))
            co_return card->withEntry(std::move(entry));
    }
    co_return card;
}

QCoro::Task<WikiPair> Api::fetchWiki(QString word) {
    const QJsonObject reply = co_await _send(kGet, u"/api/wiki/"_s + enc(word));
    co_return WikiPair{WikiEntry::tryParse(reply.value(u"en")), WikiEntry::tryParse(reply.value(u"pt"))};
}

QCoro::Task<std::optional<Entry>> Api::fetchEntry(QString word, QString ui) {
    const QJsonObject reply =
        co_await _send(kGet, u"/api/entry/"_s + enc(word) + u"?ui="_s + uiOrCurrent(ui));
    co_return Entry::tryParse(reply.value(u"entry"));
}

QCoro::Task<Translation> Api::_translateOne(QString text, std::optional<QString> direction, QString ui) {
    QJsonObject body{{u"text"_s, text}};
    if (direction)
        body.insert(u"direction", *direction);
    if (!ui.isEmpty())
        body.insert(u"ui", ui);
    co_return Translation::fromJson(co_await _send(kPost, u"/api/translate"_s, false, body));
}

QCoro::Task<Translation> Api::translate(QString text, std::optional<QString> direction, QString ui,
                                        ProgressFn onProgress) {
    const QStringList pieces = _chunks(text);
    if (pieces.size() < 2)
        co_return co_await _translateOne(text, direction, ui); // the whole text, as typed
    QList<Translation> results;
    results.reserve(pieces.size());
    const int total = static_cast<int>(pieces.size());
    // One piece at a time, in order; a failure ends the whole translation.
    for (int i = 0; i < total; ++i) {
        results.append(co_await _translateOne(pieces[i], direction, ui));
        if (onProgress)
            onProgress(i + 1, total);
    }
    co_return Translation::merge(results);
}

QCoro::Task<Translation> Api::translatePhoto(QByteArray image, std::optional<QString> direction) {
    QJsonObject body{{u"image"_s, QString::fromLatin1(image.toBase64())}};
    if (direction)
        body.insert(u"direction", *direction);
    co_return Translation::fromJson(co_await _send(kPost, u"/api/vision"_s, false, body));
}

} // namespace lg
