// The reader: the words of a pasted text with their lemmas, glosses and where the learner stands
// with each (/api/read), and all its new words kept as own cards at once (/api/read/collect).

#include "core/wire/deck_card.h"
#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "reading/text_analysis.h"
#include "routes.h"
#include "routes/request_params.h"
#include "study/own_cards.h"
#include "study/schedule_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace lg::service {

namespace {

constexpr int kMaxTextChars = 4000;
// Learned, as the progress figures count it.
constexpr int kLearnedStability = 21;

// A shared deck card of the course, as a word of a text is matched to it.
struct DeckWord {
    QString id;
    QString term;
    QString audio;
    bool retired = false;
    QStringList keys; // the lemmas the term stands for; filled once the analyser is loaded
};

struct Reader {
    explicit Reader(std::shared_ptr<WordForms> wordForms) : forms(std::move(wordForms)), analysis(forms) {}
    std::shared_ptr<WordForms> forms;
    TextAnalysis analysis;
    QThreadPool threads;

    QList<DeckWord> deck;
    QHash<QString, qsizetype> deckById;
    QHash<QString, QList<qsizetype>> deckByKey;
    std::once_flag keyed;

    // The lemmas a card's term is found under: without its article ("o gato", "os ciúmes"), the
    // word's lemma besides the word ("ciúmes" → ciúme), a pronominal verb without "-se".
    QStringList keysOf(const QString& term, bool analyse) {
        QString t = matchKey(term).simplified();
        for (const QString& article : {u"o "_s, u"a "_s, u"os "_s, u"as "_s, u"um "_s, u"uma "_s})
            if (t.startsWith(article)) {
                t = t.mid(article.size());
                break;
            }
        if (t.isEmpty() || t.contains(u' ')) return {};
        QStringList keys{t};
        if (t.endsWith(u"-se"_s)) keys.append(t.chopped(3));
        if (analyse)
            if (const QString lemma = matchKey(analysis.lemmaOf(t)); !keys.contains(lemma))
                keys.append(lemma);
        return keys;
    }

    void keyDeck() {
        std::call_once(keyed, [this] {
            for (qsizetype i = 0; i < deck.size(); ++i) {
                deck[i].keys = keysOf(deck[i].term, true);
                for (const QString& key : deck[i].keys)
                    deckByKey[key].append(i);
            }
        });
    }
};

// Where the account stands with a lemma; the order is the order of precedence.
enum class Status { New, InDeck, Known };

QString statusName(Status s) {
    return s == Status::Known ? u"known"_s : s == Status::InDeck ? u"in_deck"_s : u"new"_s;
}

// Every lemma the account has a card for (shared cards it has started or booked, and its own
// cards), with the best status among them. One query, whatever the length of the text.
QHash<QString, Status> accountStatuses(ServiceContext& ctx, Reader& reader, const QString& accountId) {
    QHash<QString, Status> out;
    auto q = ctx.db.exec(u"SELECT c.id, c.term, c.owner, s.reps, s.stability FROM cards c LEFT JOIN schedule "
                         u"s ON s.card_id = c.id "
                         "AND s.account_id = ? WHERE c.course = 'pt' AND (c.owner = ? OR (c.owner IS NULL "
                         "AND s.card_id IS NOT "
                         "NULL))"_s,
                         {accountId, accountId});
    while (q.next()) {
        const bool scheduled = !q.value(3).isNull();
        const Status status =
            scheduled && q.value(3).toLongLong() > 0 && q.value(4).toDouble() >= kLearnedStability
                ? Status::Known
                : Status::InDeck;
        const auto shared = reader.deckById.constFind(q.value(0).toString());
        const QStringList keys = shared != reader.deckById.constEnd()
                                     ? reader.deck[*shared].keys
                                     : reader.keysOf(q.value(1).toString(), false);
        for (const QString& key : keys)
            if (out.value(key, Status::New) < status) out.insert(key, status);
    }
    return out;
}

struct Analysed {
    QList<TextWord> words;
    QHash<QString, Status> statuses; // by matchKey of the lemma; absent: new
};

QJsonObject readResult(const QString& text, const Analysed& a, Reader& reader) {
    QJsonArray words;
    QHash<QString, Status> distinct;
    for (const TextWord& w : a.words) {
        const QString key = matchKey(w.lemma);
        const Status status = a.statuses.value(key, Status::New);
        distinct.insert(key, status);
        QJsonObject word{{u"surface"_s, w.surface},
                         {u"lemma"_s, w.lemma},
                         {u"gloss"_s, w.gloss},
                         {u"status"_s, statusName(status)}};
        if (!w.pos.isEmpty()) word.insert(u"pos"_s, w.pos);
        for (const qsizetype i : reader.deckByKey.value(key))
            if (!reader.deck[i].audio.isEmpty()) {
                word.insert(u"audio"_s, reader.deck[i].audio);
                break;
            }
        words.append(word);
    }
    int counts[3] = {0, 0, 0};
    for (const Status s : distinct)
        ++counts[int(s)];
    const QJsonObject countsJson{{u"new"_s, counts[0]}, {u"in_deck"_s, counts[1]}, {u"known"_s, counts[2]}};
    return {{u"text"_s, text}, {u"words"_s, words}, {u"counts"_s, countsJson}};
}

// The text of the body, or the answer that refuses it.
std::variant<QString, HttpResponse> textOf(const std::optional<QJsonObject>& body) {
    if (!body) return HttpResponse::error(400, u"the body must be a JSON object"_s);
    const QJsonValue text = body->value(u"text");
    if (!text.isString() || text.toString().trimmed().isEmpty())
        return HttpResponse::error(400, u"\"text\" must be a non-empty text"_s);
    if (charCount(text.toString()) > kMaxTextChars)
        return HttpResponse::error(413, u"\"text\" is too long: at most %1 characters"_s.arg(kMaxTextChars));
    return text.toString();
}

// Whose allowance a request uses: the requesting address, hashed like a token (as /api/translate).
Device addressPayer(const HttpRequest& request) {
    QHostAddress address = request.peer;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) address = QHostAddress(ip4);
    return Device{QString(), u"addr:"_s + ServiceContext::hashToken(address.toString())};
}

// Books the course's own card of every new word the deck teaches (as the Cards page's "learn"
// does: the deck's card has the recording and the checked meaning), and adds every other new
// word with a meaning as an own card, with the sentence it first stood in; what the account
// already has is skipped, so a second call adds nothing.
HttpResponse collect(ServiceContext& ctx, Reader& reader, const QString& text, const QList<TextWord>& words,
                     const Device& device) {
    const QHash<QString, Status> statuses = accountStatuses(ctx, reader, device.accountId);
    int added = 0;
    QSet<QString> seen;
    for (const TextWord& w : words) {
        const QString key = matchKey(w.lemma);
        if (statuses.contains(key) || seen.contains(key)) continue;
        seen.insert(key);
        const QList<qsizetype> taught = reader.deckByKey.value(key);
        if (const auto deckCard = std::find_if(taught.cbegin(), taught.cend(),
                                               [&](qsizetype i) { return !reader.deck[i].retired; });
            deckCard != taught.cend()) {
            if (scheduleNewCard(ctx.db, device.accountId, reader.deck[*deckCard].id, ctx.now().toUTC()))
                ++added;
            continue;
        }
        // A word without a meaning would make a card that asks for nothing: it is left out.
        if (w.glossEn.isEmpty()) continue;
        DeckCard card;
        card.course = u"pt"_s;
        card.term = w.lemma;
        card.trans = w.glossEn;
        if (w.gloss != w.glossEn) card.transRu = w.gloss; // the Russian, where the lexicon has it
        card.pos = w.pos.isEmpty() ? OptText() : OptText(w.pos);
        if (const QString sentence = sentenceAt(text, w.start);
            !sentence.isEmpty() && charCount(sentence) <= 200)
            card.exT = sentence;
        const OwnCard own = addOwnCard(ctx.db, device.accountId, std::move(card), ctx.now().toUTC());
        if (!own.refused.isEmpty()) {
            // The ceiling: what fitted stays; nothing added is an error the learner must see.
            if (added == 0) return HttpResponse::error(409, own.refused);
            break;
        }
        if (own.added) ++added;
    }
    return HttpResponse::json({{u"added"_s, added}});
}

// Runs a database job from any thread: back on the HTTP thread first, since with no worker
// threads the HTTP thread's own connection serves the job.
void onDatabase(HttpServer& server, Workers& workers, Workers::Job job) {
    QMetaObject::invokeMethod(
        &server, [&workers, job = std::move(job)]() mutable { workers.post(std::move(job)); },
        Qt::QueuedConnection);
}

// Analyses on the reader's threads, then answers through `then`; a fault is answered as one.
void analyseOff(Reader& reader, const HttpRequest& http, const HttpServer::Respond& respond,
                const QString& text, const QString& ui, std::function<void(std::shared_ptr<Analysed>)> then) {
    reader.threads.start([&reader, http, respond, text, ui, then = std::move(then)] {
        auto analysed = std::make_shared<Analysed>();
        try {
            reader.keyDeck();
            analysed->words = reader.analysis.analyse(text, ui);
        } catch (...) {
            return respond(HttpServer::failure(http));
        }
        then(std::move(analysed));
    });
}

} // namespace

void registerReadRoutes(Endpoints& endpoints, std::shared_ptr<WordForms> forms) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    Workers& workers = endpoints.workers;
    auto reader = std::make_shared<Reader>(std::move(forms));
    // The deck is imported before the routes are registered and changes only with a restart.
    auto cards =
        ctx.db.exec(u"SELECT id, term, data, retired FROM cards WHERE course = 'pt' AND owner IS NULL"_s);
    while (cards.next()) {
        const auto card =
            DeckCard::fromJson(QJsonDocument::fromJson(cards.value(2).toString().toUtf8()).object());
        reader->deckById.insert(cards.value(0).toString(), reader->deck.size());
        reader->deck.append({cards.value(0).toString(),
                             cards.value(1).toString(),
                             card && card->audio ? *card->audio : QString(),
                             cards.value(3).toBool(),
                             {}});
    }
    reader->threads.setMaxThreadCount(2);
    reader->threads.setExpiryTimeout(-1);
    if (ctx.config.warmEngines) reader->threads.start([reader] { reader->keyDeck(); });

    HttpServer* srv = &server;
    server.routeAsync(
        "POST", u"/api/read"_s,
        [&ctx, &workers, srv, reader](const HttpRequest& http, HttpServer::Respond respond) {
            const auto body = jsonBody(http);
            const auto text = textOf(body);
            if (const auto* refused = std::get_if<HttpResponse>(&text)) return respond(*refused);
            QString ui = body->value(u"ui").toString();
            if (ui != u"pt" && ui != u"ru") ui = u"en"_s;
            if (!ctx.takeQuota(addressPayer(http), u"read"_s))
                return respond(HttpResponse::error(429, u"quota"_s));
            const QString& t = std::get<QString>(text);
            analyseOff(
                *reader, http, respond, t, ui, [&workers, srv, reader, http, respond, t](auto analysed) {
                    // Without a token (or with one the service does not know) every word is new.
                    if (http.header("x-device-token").isEmpty())
                        return respond(HttpResponse::json(readResult(t, *analysed, *reader)));
                    onDatabase(*srv, workers, [reader, http, respond, t, analysed](ServiceContext& db) {
                        try {
                            if (const auto device = db.device(http))
                                analysed->statuses = accountStatuses(db, *reader, device->accountId);
                            respond(HttpResponse::json(readResult(t, *analysed, *reader)));
                        } catch (...) {
                            respond(HttpServer::failure(http));
                        }
                    });
                });
        });

    server.routeAsync(
        "POST", u"/api/read/collect"_s,
        [&workers, srv, reader](const HttpRequest& http, HttpServer::Respond respond) {
            const auto unlinked = [] {
                return notLinked();
            };
            if (http.header("x-device-token").isEmpty()) return respond(unlinked());
            const auto text = textOf(jsonBody(http));
            if (const auto* refused = std::get_if<HttpResponse>(&text)) return respond(*refused);
            const QString& t = std::get<QString>(text);
            analyseOff(*reader, http, respond, t, u"ru"_s,
                       [&workers, srv, reader, http, respond, t, unlinked](auto analysed) {
                           onDatabase(*srv, workers,
                                      [reader, http, respond, t, analysed, unlinked](ServiceContext& db) {
                                          try {
                                              const auto device = db.device(http);
                                              respond(device
                                                          ? collect(db, *reader, t, analysed->words, *device)
                                                          : unlinked());
                                          } catch (...) {
                                              respond(HttpServer::failure(http));
                                          }
                                      });
                       });
        });
}

} // namespace lg::service
