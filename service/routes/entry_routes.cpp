// Articles of words (authored with the deck, or written from the lexicon) and encyclopedia summaries.

#include "core/wire/deck_card.h"
#include "entry/lex_id.h"
#include "entry/lexicon_articles.h"
#include "entry/verb_engine.h"
#include "entry/word_forms.h"
#include "routes.h"
#include "routes/request_params.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>
#include <memory>

namespace lg::service {

namespace {

constexpr int kMaxWordChars = 100;
constexpr int kCorpusLines = 5;
constexpr QLatin1String kEntryPrefix("/api/entry/");
constexpr QLatin1String kWikiPrefix("/api/wiki/");
const QStringList kUiLanguages{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("pt")};
const QStringList kCourses{QStringLiteral("pt"), QStringLiteral("en")};

// Control and format characters, and the separators of a path, never belong to a word.
bool allowedInWord(QChar c) {
    return c.category() != QChar::Other_Control && c.category() != QChar::Other_Format && c != u'/' && c != u'\\';
}

// The "q" of a search or look-up (or another parameter): a word or short phrase, not blank, not a path.
Checked<QString> queryWord(const HttpRequest& request, const QString& name = QStringLiteral("q")) {
    using Result = Checked<QString>;
    const QString q = request.queryValue(name).normalized(QString::NormalizationForm_C).trimmed();
    if (q.isEmpty()) return Result::fail(QStringLiteral("\"%1\" must not be blank").arg(name));
    if (charCount(q) > kMaxWordChars)
        return Result::fail(QStringLiteral("\"%1\" must be at most %2 characters").arg(name).arg(kMaxWordChars));
    if (!std::all_of(q.begin(), q.end(), allowedInWord))
        return Result::fail(QStringLiteral("\"%1\" holds a character that is not allowed").arg(name));
    return {q, {}};
}

// The one path segment after the prefix, percent-decoded from the raw path: the server's decoded
// path would turn "%2F" into a separator and bad UTF-8 into replacement characters.
Checked<QString> wordFromPath(const HttpRequest& request, QLatin1String prefix) {
    using Result = Checked<QString>;
    const qsizetype q = request.rawPath.indexOf('?');
    const QByteArray raw = q < 0 ? request.rawPath : request.rawPath.left(q);
    if (!raw.startsWith(QByteArray(prefix.data(), prefix.size())))
        return Result::fail(QStringLiteral("the word must follow %1 as one path segment").arg(prefix));
    const QByteArray segment = raw.mid(prefix.size());
    if (segment.contains('/'))
        return Result::fail(QStringLiteral("the word must be one path segment"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArray::fromPercentEncoding(segment));
    if (utf8.hasError()) return Result::fail(QStringLiteral("the word must be UTF-8 text"));
    const QString word = decoded.normalized(QString::NormalizationForm_C).trimmed();
    if (word.isEmpty()) return Result::fail(QStringLiteral("a word is required"));
    const int n = charCount(word);
    if (n > kMaxWordChars)
        return Result::fail(
            QStringLiteral("the word must be at most %1 characters (it has %2)").arg(kMaxWordChars).arg(n));
    if (!std::all_of(word.begin(), word.end(), allowedInWord))
        return Result::fail(QStringLiteral("the word holds a character that is not allowed"));
    return {word, {}};
}

struct DeckWord {
    DeckCard card;
    QJsonObject article; // empty when the card carries none
};

// The key a taught term is found by: "o gato" is found as "gato".
QString termKey(const QString& term) {
    static const QRegularExpression article(QStringLiteral("^(os?|as?|um|uma) (?=\\S)"));
    return matchKey(matchKey(term).remove(article));
}

// The shared deck's words, read once after the import: the decks change only with a restart.
class DeckWords {
  public:
    void load(Database& db) {
        auto q = db.exec(QStringLiteral(
            "SELECT data FROM cards WHERE owner IS NULL AND retired = 0 ORDER BY course, position"));
        while (q.next()) {
            const auto card = DeckCard::fromJson(QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object());
            if (!card) continue;
            DeckWord word{*card, card->entry ? card->entry->raw : QJsonObject()};
            m_byId.insert(card->id, int(m_words.size()));
            m_words.append(std::move(word));
        }
        // A term taught in both courses answers with the Portuguese course's card and article first.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_words.size(); ++i) {
                if ((m_words[i].card.course == u"pt") != (pass == 0)) continue;
                if (!m_words[i].article.isEmpty()) m_byTerm[matchKey(m_words[i].card.term)].append(i);
                m_cards[termKey(m_words[i].card.term)].append(i);
            }
    }

    // The first card that teaches the term (a leading article aside), the Portuguese course's first.
    [[nodiscard]] const DeckWord* byTerm(const QString& term) const {
        const auto it = m_cards.constFind(termKey(term));
        return it == m_cards.constEnd() ? nullptr : &m_words[it->first()];
    }

    [[nodiscard]] const DeckWord* byId(const QString& id) const {
        const auto it = m_byId.constFind(id);
        return it == m_byId.constEnd() ? nullptr : &m_words[*it];
    }

    // The authored article of a term, preferring a card of the course when one is given.
    [[nodiscard]] QJsonObject article(const QString& term, const QString& course) const {
        const QList<int> found = m_byTerm.value(matchKey(term));
        for (const int i : found)
            if (m_words[i].card.course == course) return m_words[i].article;
        return found.isEmpty() ? QJsonObject() : m_words[found.first()].article;
    }

  private:
    QList<DeckWord> m_words;
    QHash<QString, int> m_byId;
    QHash<QString, QList<int>> m_byTerm; // terms with an authored article
    QHash<QString, QList<int>> m_cards;  // termKey -> every card
};

// Brazilian-only forms (first column of the content check list) are never offered as synonyms.
QSet<QString> brazilianOnly(const QString& contentDir) {
    QFile file(contentDir + QStringLiteral("/checks/brazilian_only.txt"));
    QSet<QString> forms;
    if (!file.open(QIODevice::ReadOnly)) return forms;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString form = line.section(u'\t', 0, 0).trimmed();
        if (!form.isEmpty() && !form.startsWith(u'#')) forms.insert(matchKey(form));
    }
    return forms;
}

// The sentence pairs both ways round: Portuguese lines for Portuguese words, English lines for
// the words of the English course.
ExampleIndex sentenceLines(const QString& contentDir) {
    ExampleIndex index = ExampleIndex::load(contentDir);
    QFile file(contentDir + QStringLiteral("/sentences/pt-en.tsv"));
    if (file.open(QIODevice::ReadOnly)) {
        QString swapped;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
            swapped += line.section(u'\t', 1, 1) + u'\t' + line.section(u'\t', 0, 0) + u'\n';
        index.add(QStringLiteral("en-pt"), swapped);
    }
    return index;
}

struct Articles {
    DeckWords deck;
    std::shared_ptr<LexiconArticles> lexicon;
    ExampleIndex sentences;
    std::shared_ptr<WordForms> forms;
    std::shared_ptr<VerbEngine> verbs;
};

// The article the lexicon and the sentence pairs give a word: from `course`'s pack when one is
// given, else from the first pack that has it; narrowed to one part of speech when asked.
QJsonObject lexiconArticle(Articles& articles, const QString& term, const QString& course, const QString& ui,
                           const std::optional<QString>& pos = std::nullopt) {
    const QStringList packs = course.isEmpty() ? kCourses : QStringList{course};
    QJsonObject article;
    QString found;
    for (const QString& pack : packs) {
        article = articles.lexicon->article(pack, term, ui, pos);
        if (!article.isEmpty()) {
            found = pack;
            break;
        }
    }
    // A lexicon card's word is the lexicon's, or nothing: no lines for a part of speech it lacks.
    if (pos && found.isEmpty()) return {};
    for (const QString& pack : found.isEmpty() ? packs : QStringList{found}) {
        const QJsonArray lines =
            corpusLines(articles.sentences, pack == u"en" ? QStringLiteral("en-pt") : QStringLiteral("pt-en"), term,
                        kCorpusLines);
        if (!lines.isEmpty()) {
            article.insert(QStringLiteral("corpus"), lines);
            break;
        }
    }
    return article;
}

// The article of a word as the article view asks for it: the authored one, else the lexicon's.
QJsonObject wordArticle(Articles& articles, const QString& term, const QString& course, const QString& ui) {
    const QJsonObject authored = articles.deck.article(term, course);
    return authored.isEmpty() ? lexiconArticle(articles, term, course, ui) : authored;
}

HttpResponse entry(Articles& articles, const HttpRequest& request) {
    const auto word = wordFromPath(request, kEntryPrefix);
    if (!word.ok()) return HttpResponse::error(400, word.error);
    const QString ui = request.hasQuery(QStringLiteral("ui")) ? request.queryValue(QStringLiteral("ui"))
                                                                : QStringLiteral("en");
    if (!kUiLanguages.contains(ui))
        return HttpResponse::error(400, QStringLiteral("\"ui\" must be one of: en, ru, pt"));

    QJsonObject article;
    if (const auto lex = parseLexId(*word.value)) {
        // A word of the lexicon: the article of that headword as that part of speech.
        article = lexiconArticle(articles, lex->term, QString(), ui, lex->pos);
    } else if (const DeckWord* card = articles.deck.byId(*word.value)) {
        // The program asks by card id; a plain word is asked by its term.
        article = card->article.isEmpty() ? wordArticle(articles, card->card.term, card->card.course, ui)
                                          : card->article;
    } else {
        article = wordArticle(articles, *word.value, QString(), ui);
    }
    if (article.isEmpty()) return HttpResponse::error(404, QStringLiteral("no article for this word"));
    return HttpResponse::json({{QStringLiteral("entry"), article}});
}

// A card as the program reads it, its tags a list and its article an object.
QJsonObject cardJson(const DeckCard& card, const QJsonObject& article) {
    QJsonObject out = card.toJson();
    out.insert(QStringLiteral("tags"), QJsonArray::fromStringList(card.tags));
    out.insert(QStringLiteral("entry"), article.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(article));
    return out;
}

// The card of a word that is taught or a headword of the lexicon; none for anything else.
std::optional<QJsonObject> cardOf(Articles& articles, const QString& word) {
    if (const DeckWord* taught = articles.deck.byTerm(word)) {
        const QJsonObject article =
            taught->article.isEmpty()
                ? wordArticle(articles, taught->card.term, taught->card.course, QStringLiteral("en"))
                : taught->article;
        return cardJson(taught->card, article);
    }
    for (const QString& course : kCourses) {
        const QList<LexHit> rows = articles.lexicon->headword(course, word);
        if (rows.isEmpty()) continue;
        const LexHit& hit = rows.first();
        DeckCard card;
        card.id = lexId(hit.term, hit.pos.value_or(QString()));
        card.course = course;
        card.term = hit.term;
        card.trans = hit.trans;
        card.transRu = hit.transRu;
        card.transPt = hit.transPt;
        card.pos = hit.pos;
        card.gender = hit.gender;
        return cardJson(card, lexiconArticle(articles, hit.term, course, QStringLiteral("en"),
                                             hit.pos.value_or(QString())));
    }
    return std::nullopt;
}

// Look-up of a word: the deck's card when it is taught, else a card of the lexicon; a form
// ("falei", "gatos") is looked up as its headword. 200 with no card when nothing is known.
HttpResponse lookup(Articles& articles, const HttpRequest& request) {
    const auto q = queryWord(request);
    if (!q.ok()) return HttpResponse::error(400, q.error);
    std::optional<QJsonObject> card = cardOf(articles, *q.value);
    for (qsizetype i = 0; !card && i < kCourses.size(); ++i)
        for (const LexForm& form : articles.forms->formsOf(kCourses[i], *q.value))
            if ((card = cardOf(articles, form.word))) break;
    if (!card) return HttpResponse::json({});
    // A verb's article carries its conjugation.
    if (card->value(QStringLiteral("pos")).toString().startsWith(QLatin1String("verb"))) {
        const verbs::VerbCatalogue* verbs = articles.verbs->catalogue();
        const QString verb = verbs ? verbs->engine().resolve(card->value(QStringLiteral("term")).toString()) : QString();
        if (const auto conj = verb.isEmpty() ? std::nullopt : verbs->conjJson(verb)) {
            QJsonObject entry = card->value(QStringLiteral("entry")).toObject();
            entry.insert(QStringLiteral("conj"), *conj);
            card->insert(QStringLiteral("entry"), entry);
        }
    }
    return HttpResponse::json({{QStringLiteral("card"), *card}});
}

// Conjugations: "?list" every verb, "?form=" the verbs a form belongs to, "?v=" one verb's tables.
HttpResponse conjugate(VerbEngine& engine, const HttpRequest& request) {
    const bool list = request.hasQuery(QStringLiteral("list"));
    const bool form = request.hasQuery(QStringLiteral("form"));
    const bool verb = request.hasQuery(QStringLiteral("v"));
    if (int(list) + int(form) + int(verb) != 1)
        return HttpResponse::error(400, QStringLiteral("ask for one of \"list\", \"form\" or \"v\""));
    Checked<QString> word = list ? Checked<QString>{QString(), {}}
                                 : queryWord(request, form ? QStringLiteral("form") : QStringLiteral("v"));
    if (!word.ok()) return HttpResponse::error(400, word.error);
    const verbs::VerbCatalogue* verbs = engine.catalogue();
    if (!verbs) return HttpResponse::error(503, QStringLiteral("the conjugation engine is not available"));
    if (list) {
        return HttpResponse::bytes(verbs->listJson(), QByteArrayLiteral("application/json"));
    }
    if (form) return HttpResponse::json(verbs->formJson(*word.value));
    const std::optional<QJsonObject> table = verbs->verbJson(*word.value);
    if (!table) return HttpResponse::error(404, QStringLiteral("not a verb we can conjugate"));
    return HttpResponse::json(*table);
}

HttpResponse wiki(const HttpRequest& request) {
    const auto word = wordFromPath(request, kWikiPrefix);
    if (!word.ok()) return HttpResponse::error(400, word.error);
    // No encyclopedia is installed with this service: no summary in either language.
    return HttpResponse::json({{QStringLiteral("en"), QJsonValue::Null}, {QStringLiteral("pt"), QJsonValue::Null}});
}

// Dictionary search of one course's lexicon. A query that is a form of a headword ("falei")
// lists that headword first and says so in "from_form".
HttpResponse search(LexiconArticles& lexicon, WordForms& forms, const HttpRequest& request) {
    const auto q = queryWord(request);
    if (!q.ok()) return HttpResponse::error(400, q.error);
    const QString course = request.hasQuery(QStringLiteral("course")) ? request.queryValue(QStringLiteral("course"))
                                                                        : QStringLiteral("pt");
    if (!kCourses.contains(course))
        return HttpResponse::error(400, QStringLiteral("\"course\" must be \"pt\" or \"en\""));

    const QList<LexForm> found = forms.formsOf(course, *q.value);
    QList<LexHit> hits;
    for (const LexForm& form : found) hits += lexicon.headword(course, form.word);
    // One letter is the start of half the lexicon: only the headword itself ("é" finds ser above).
    hits += charCount(*q.value) >= 2 ? lexicon.rankedSearch(course, *q.value) : lexicon.headword(course, *q.value);
    QJsonArray words;
    QSet<QString> listed;
    for (const LexHit& hit : hits) {
        if (words.size() >= kMaxHits) break;
        const QString key = hit.term + u'\t' + hit.pos.value_or(QString());
        if (listed.contains(key)) continue;
        listed.insert(key);
        words.append(hit.toJson());
    }
    QJsonObject out{{QStringLiteral("words"), words}};
    if (!found.isEmpty())
        out.insert(QStringLiteral("from_form"), QJsonObject{{QStringLiteral("form"), *q.value},
                                                            {QStringLiteral("word"), found.first().word},
                                                            {QStringLiteral("kind"), found.first().kind}});
    return HttpResponse::json(out);
}

} // namespace

std::shared_ptr<LexiconArticles> makeLexicon(const ServiceConfig& config) {
    return std::make_shared<LexiconArticles>(config.packsDir, brazilianOnly(config.contentDir));
}

std::shared_ptr<WordForms> makeWordForms(std::shared_ptr<LexiconArticles> lexicon) {
    return std::make_shared<WordForms>(std::move(lexicon));
}

void registerEntryRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon,
                         std::shared_ptr<WordForms> forms) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto verbs = std::make_shared<VerbEngine>(ctx.config);
    auto articles =
        std::make_shared<Articles>(Articles{{}, lexicon, sentenceLines(ctx.config.contentDir), forms, verbs});
    articles->deck.load(ctx.db);
    // Searches and look-ups run beside the HTTP thread: the first one reads the analysers and
    // dictionaries (unless that was started with the service), which must not hold up the rest.
    auto threads = std::make_shared<QThreadPool>();
    threads->setMaxThreadCount(2);
    threads->setExpiryTimeout(-1);
    if (ctx.config.warmEngines) {
        threads->start([forms] { forms->load(); });
        threads->start([verbs] { (void)verbs->catalogue(); });
    }
    const auto off = [threads](std::function<HttpResponse(const HttpRequest&)> work) {
        return [threads, work = std::move(work)](const HttpRequest& request, HttpServer::Respond respond) {
            threads->start([work, request, respond = std::move(respond)] {
                try {
                    respond(work(request));
                } catch (const std::exception& e) {
                    qWarning("dictionary: %s", e.what());
                    respond(HttpResponse::error(500, QStringLiteral("internal error")));
                }
            });
        };
    };
    server.route("GET", QString(kEntryPrefix), [articles](const HttpRequest& r) { return entry(*articles, r); });
    server.route("GET", QString(kWikiPrefix), [](const HttpRequest& r) { return wiki(r); });
    server.routeAsync("GET", QStringLiteral("/api/search"),
                      off([lexicon, forms](const HttpRequest& r) { return search(*lexicon, *forms, r); }));
    server.routeAsync("GET", QStringLiteral("/api/lookup"),
                      off([articles](const HttpRequest& r) { return lookup(*articles, r); }));
    server.routeAsync("GET", QStringLiteral("/api/conjugate"),
                      off([verbs](const HttpRequest& r) { return conjugate(*verbs, r); }));
}

} // namespace lg::service
