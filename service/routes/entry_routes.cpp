// Articles of words (authored with the deck, or written from the lexicon) and encyclopedia summaries.

#include "core/wire/deck_card.h"
#include "entry/lexicon_articles.h"
#include "routes.h"
#include "routes/request_params.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>
#include <memory>

namespace lg::service {

namespace {

constexpr int kMaxWordChars = 100;
constexpr int kCorpusLines = 5;
constexpr QLatin1String kEntryPrefix("/api/entry/");
constexpr QLatin1String kWikiPrefix("/api/wiki/");
const QStringList kUiLanguages{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("pt")};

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
    for (const QChar c : word)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == u'/' ||
            c == u'\\')
            return Result::fail(QStringLiteral("the word holds a character that is not allowed"));
    return {word, {}};
}

struct DeckWord {
    QString course;
    QString term;
    QJsonObject article; // empty when the card carries none
};

// The shared deck's words, read once after the import: the decks change only with a restart.
class DeckWords {
  public:
    void load(Database& db) {
        auto q = db.exec(QStringLiteral(
            "SELECT data FROM cards WHERE owner IS NULL AND retired = 0 ORDER BY course, position"));
        while (q.next()) {
            const auto card = DeckCard::fromJson(QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object());
            if (!card) continue;
            DeckWord word{card->course, card->term, card->entry ? card->entry->raw : QJsonObject()};
            m_byId.insert(card->id, int(m_words.size()));
            m_words.append(std::move(word));
        }
        // A term taught in both courses answers with the Portuguese course's article first.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_words.size(); ++i)
                if ((m_words[i].course == u"pt") == (pass == 0) && !m_words[i].article.isEmpty())
                    m_byTerm[matchKey(m_words[i].term)].append(i);
    }

    [[nodiscard]] const DeckWord* byId(const QString& id) const {
        const auto it = m_byId.constFind(id);
        return it == m_byId.constEnd() ? nullptr : &m_words[*it];
    }

    // The authored article of a term, preferring a card of the course when one is given.
    [[nodiscard]] QJsonObject article(const QString& term, const QString& course) const {
        const QList<int> found = m_byTerm.value(matchKey(term));
        for (const int i : found)
            if (m_words[i].course == course) return m_words[i].article;
        return found.isEmpty() ? QJsonObject() : m_words[found.first()].article;
    }

  private:
    QList<DeckWord> m_words;
    QHash<QString, int> m_byId;
    QHash<QString, QList<int>> m_byTerm;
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
};

HttpResponse entry(Articles& articles, const HttpRequest& request) {
    const auto word = wordFromPath(request, kEntryPrefix);
    if (!word.ok()) return HttpResponse::error(400, word.error);
    const QString ui = request.hasQuery(QStringLiteral("ui")) ? request.queryValue(QStringLiteral("ui"))
                                                                : QStringLiteral("en");
    if (!kUiLanguages.contains(ui))
        return HttpResponse::error(400, QStringLiteral("\"ui\" must be one of: en, ru, pt"));

    // The program asks by card id; a plain word is asked by its term.
    const DeckWord* card = articles.deck.byId(*word.value);
    const QString term = card ? card->term : *word.value;
    const QString course = card ? card->course : QString();
    if (card && !card->article.isEmpty()) return HttpResponse::json({{QStringLiteral("entry"), card->article}});
    const QJsonObject authored = articles.deck.article(term, course);
    if (!authored.isEmpty()) return HttpResponse::json({{QStringLiteral("entry"), authored}});

    const QStringList packs = course.isEmpty() ? QStringList{QStringLiteral("pt"), QStringLiteral("en")}
                                               : QStringList{course};
    QJsonObject article;
    QString found;
    for (const QString& pack : packs) {
        article = articles.lexicon->article(pack, term, ui);
        if (!article.isEmpty()) {
            found = pack;
            break;
        }
    }
    for (const QString& pack : found.isEmpty() ? packs : QStringList{found}) {
        const QJsonArray lines =
            corpusLines(articles.sentences, pack == u"en" ? QStringLiteral("en-pt") : QStringLiteral("pt-en"), term,
                        kCorpusLines);
        if (!lines.isEmpty()) {
            article.insert(QStringLiteral("corpus"), lines);
            break;
        }
    }
    if (article.isEmpty()) return HttpResponse::error(404, QStringLiteral("no article for this word"));
    return HttpResponse::json({{QStringLiteral("entry"), article}});
}

HttpResponse wiki(const HttpRequest& request) {
    const auto word = wordFromPath(request, kWikiPrefix);
    if (!word.ok()) return HttpResponse::error(400, word.error);
    // No encyclopedia is installed with this service: no summary in either language.
    return HttpResponse::json({{QStringLiteral("en"), QJsonValue::Null}, {QStringLiteral("pt"), QJsonValue::Null}});
}

// Dictionary search of one course's lexicon: the same search as the offline dictionary.
HttpResponse search(LexiconArticles& lexicon, const HttpRequest& request) {
    const QString q = request.queryValue(QStringLiteral("q")).normalized(QString::NormalizationForm_C).trimmed();
    const QString course = request.hasQuery(QStringLiteral("course")) ? request.queryValue(QStringLiteral("course"))
                                                                        : QStringLiteral("pt");
    if (course != u"pt" && course != u"en")
        return HttpResponse::error(400, QStringLiteral("\"course\" must be \"pt\" or \"en\""));
    if (charCount(q) > kMaxWordChars)
        return HttpResponse::error(400, QStringLiteral("\"q\" must be at most %1 characters").arg(kMaxWordChars));
    QJsonArray words;
    // One letter matches half the lexicon: the program asks from two.
    if (charCount(q) >= 2)
        for (const LexHit& hit : lexicon.search(course, q)) words.append(hit.toJson());
    return HttpResponse::json({{QStringLiteral("words"), words}});
}

} // namespace

std::shared_ptr<LexiconArticles> makeLexicon(const ServiceConfig& config) {
    return std::make_shared<LexiconArticles>(config.packsDir, brazilianOnly(config.contentDir));
}

void registerEntryRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto articles = std::make_shared<Articles>(Articles{{}, lexicon, sentenceLines(ctx.config.contentDir)});
    articles->deck.load(ctx.db);
    server.route("GET", QString(kEntryPrefix), [articles](const HttpRequest& r) { return entry(*articles, r); });
    server.route("GET", QString(kWikiPrefix), [](const HttpRequest& r) { return wiki(r); });
    server.route("GET", QStringLiteral("/api/search"), [lexicon](const HttpRequest& r) { return search(*lexicon, r); });
}

} // namespace lg::service
