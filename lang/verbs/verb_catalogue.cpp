/*
 * Wraps a loaded Conjugator with verb glosses and frequency ranks, and turns its answers into
 * JSON. load builds an engine, reads verb rows from the gzipped lexicon pack and then an authored
 * gloss table, and hands all three to adopt. adopt moves the engine in, applies the ranks and
 * serializes the verb list once through index, so setRanks must run before index. formJson,
 * conjJson and verbJson build their answers on each call from the engine and the gloss table;
 * verbJson resolves the query first and then asks conjJson for the forms.
 */
#include "lang/verbs/verb_catalogue.h"

#include "lang/pack/gzip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace lg::verbs {

namespace {

// A lexicon gloss lists senses with "; " between them; a verb list shows the first few.
QString shortGloss(const QString& gloss) {
    // Empty pieces are dropped, so "a; b; c; d" becomes "a; b; c" and a gloss with three senses or
    // fewer keeps them all.
    const QStringList senses = gloss.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    return senses.mid(0, 3).join(QStringLiteral("; "));
}

} // namespace

// The hunspell paths are fixed. The authored directory and its glosses.tsv are set only for a
// non-empty contentDir, and the pack only for a non-empty packsDir; otherwise those sources stay
// empty and load skips them.
VerbCatalogue::Sources VerbCatalogue::standardSources(const QString& contentDir, const QString& packsDir) {
    Sources s;
    const QString hunspell = QStringLiteral("/usr/share/hunspell/");
    s.engine.ptAff = hunspell + QStringLiteral("pt_PT.aff");
    s.engine.ptDic = hunspell + QStringLiteral("pt_PT.dic");
    s.engine.brAff = hunspell + QStringLiteral("pt_BR.aff");
    s.engine.brDic = hunspell + QStringLiteral("pt_BR.dic");
    if (!contentDir.isEmpty()) {
        s.engine.authoredDir = contentDir + QStringLiteral("/verbs");
        s.glosses = s.engine.authoredDir + QStringLiteral("/glosses.tsv");
    }
    if (!packsDir.isEmpty()) s.lexiconPack = packsDir + QStringLiteral("/pt.json.gz");
    return s;
}

bool VerbCatalogue::load(const Sources& sources, QString* error) {
    // A local engine is filled first, so a failed load returns before adopt and leaves the
    // catalogue's current engine, glosses and list untouched.
    Conjugator engine;
    if (!engine.load(sources.engine, error)) return false;
    QHash<QString, QString> glosses;
    QHash<QString, int> ranks;
    if (!sources.lexiconPack.isEmpty()) {
        QFile file(sources.lexiconPack);
        const std::optional<QByteArray> json =
            file.open(QIODevice::ReadOnly) ? gunzip(file.readAll()) : std::nullopt;
        // A pack that cannot be opened or gunzipped, or whose JSON is not an array, yields no
        // rows; error then gets a reason, but load still goes on and succeeds without the pack's
        // glosses and ranks.
        const QJsonArray rows = json ? QJsonDocument::fromJson(*json).array() : QJsonArray();
        if (rows.isEmpty() && error) *error = QStringLiteral("no glosses: cannot read %1").arg(sources.lexiconPack);
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("p")).toString() != u"verb") continue;
            const QString term = row.value(QStringLiteral("t")).toString();
            // A pronominal verb ("lembrar-se": to remember) keeps its own meaning beside its base's.
            const bool pronominal = term.endsWith(QLatin1String("-se")) && engine.isVerb(term.chopped(3));
            // Only the first row for a term counts, so a verb's gloss and rank always come from
            // the same row.
            if ((!engine.isVerb(term) && !pronominal) || glosses.contains(term)) continue;
            glosses.insert(term, shortGloss(row.value(QStringLiteral("e")).toString()));
            // Only a positive rank is kept, and a pronominal term never gets one, so only base
            // verbs are ranked.
            if (const int r = row.value(QStringLiteral("r")).toInt(); r > 0 && !pronominal) ranks.insert(term, r);
        }
    }
    // Authored glosses where the lexicon's lead with another part of speech.
    if (!sources.glosses.isEmpty()) {
        QFile file(sources.glosses);
        if (!file.open(QIODevice::ReadOnly)) {
            // A missing gloss table replaces any earlier pack reason in error, and loading still
            // goes on.
            if (error) *error = QStringLiteral("cannot read %1").arg(sources.glosses);
        } else {
            for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
                const QStringList f = line.trimmed().split(u'\t');
                // A line needs exactly two tab-separated fields, must not start with '#', and must
                // name a base verb. It replaces the lexicon's gloss, and a later line for the same
                // verb replaces an earlier one.
                if (f.size() == 2 && !f[0].startsWith(u'#') && engine.isVerb(f[0])) glosses.insert(f[0], f[1]);
            }
        }
    }
    adopt(std::move(engine), glosses, ranks);
    return true;
}

void VerbCatalogue::adopt(Conjugator engine, const QHash<QString, QString>& glosses, const QHash<QString, int>& ranks) {
    m_engine = std::move(engine);
    // Ranks are set before index runs because they decide the order that verbs() returns and that
    // the list JSON is written in.
    m_engine.setRanks(ranks);
    m_glosses = glosses;
    index();
}

void VerbCatalogue::index() {
    QJsonArray verbs;
    for (const QString& verb : m_engine.verbs())
        verbs.append(QJsonObject{{QStringLiteral("inf"), verb}, {QStringLiteral("gloss"), gloss(verb)}});
    // Written once here, so listJson can return the same bytes every time; a verb without a gloss
    // gets an empty string.
    m_listJson = QJsonDocument(QJsonObject{{QStringLiteral("verbs"), verbs}}).toJson(QJsonDocument::Compact);
}

QJsonObject VerbCatalogue::formJson(const QString& form) const {
    QJsonArray matches;
    for (const FormMatch& m : m_engine.analyse(form))
        matches.append(QJsonObject{{QStringLiteral("verb"), m.verb},
                                   {QStringLiteral("gloss"), gloss(m.verb)},
                                   {QStringLiteral("tense"), m.tense},
                                   {QStringLiteral("person"), m.person}});
    // Matches keep analyse's order; a non-finite match carries person -1.
    return {{QStringLiteral("matches"), matches}};
}

std::optional<QJsonObject> VerbCatalogue::conjJson(const QString& infinitive) const {
    const std::optional<VerbTable> table = m_engine.conjugate(infinitive);
    const std::optional<VerbTable> ter = m_engine.conjugate(QStringLiteral("ter"));
    const std::optional<VerbTable> ir = m_engine.conjugate(QStringLiteral("ir"));
    // The compound tenses are built from ter's and ir's tables, so the answer is none when either
    // of them cannot be conjugated, as well as when the verb itself cannot.
    if (!table || !ter || !ir) return std::nullopt;
    QJsonObject conj;
    for (const auto& [tense, forms] : table->display(*ter, *ir)) {
        QJsonArray array;
        for (const QString& form : forms) array.append(form);
        conj.insert(tense, array);
    }
    // An empty string when the table has no participle.
    conj.insert(QStringLiteral("participio"), table->participles.value(0));
    conj.insert(QStringLiteral("gerundio"), table->gerund);
    return conj;
}

std::optional<QJsonObject> VerbCatalogue::verbJson(const QString& query) const {
    const QString verb = m_engine.resolve(query);
    if (verb.isEmpty()) return std::nullopt;
    const std::optional<QJsonObject> conj = conjJson(verb);
    if (!conj) return std::nullopt;
    // A pronominal verb keeps its name; its forms are its base verb's.
    const QString asked = query.normalized(QString::NormalizationForm_C).trimmed().toLower();
    const QString name = asked.startsWith(verb + u'-') ? asked : verb;
    const QString meaning = gloss(name).isEmpty() ? gloss(verb) : gloss(name);
    return QJsonObject{{QStringLiteral("verb"), name}, {QStringLiteral("gloss"), meaning},
                       {QStringLiteral("conj"), *conj}};
}

} // namespace lg::verbs
