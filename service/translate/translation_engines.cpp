#include "translate/translation_engines.h"

#include "lang/apertium/analyser.h"
#include "lang/apertium/machine_translator.h"
#include "lang/correct/corrector.h"
#include "lang/detect/language_detector.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"
#include "lang/text/words.h"
#include "translate/text_reader.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lgTranslate, "lingrove.service.translate")

namespace lg::service {

namespace {

const QStringList kLanguages{QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("ru")};
// Texts with Russian get a dictionary answer up to this many words.
constexpr int kDictionaryWords = 3;
// The word-by-word line is offered up to this many words.
constexpr int kLiteralWords = 6;

// The language the pair falls back to when nothing in the text tells: the other side of the
// pair, Portuguese for a pair without it.
QString pairDefault(const QString& to) { return to == u"pt" ? QStringLiteral("en") : QStringLiteral("pt"); }

// Words and nothing else, lower case: "Bom dia!" and "bom  dia" read the same.
QString plainWords(const QString& text) { return words(text).join(u' ').toLower(); }

QString ui3(const QString& ui, const char* en, const char* pt, const char* ru) {
    return inUi(ui, QString::fromUtf8(en), QString::fromUtf8(pt), QString::fromUtf8(ru));
}

} // namespace

std::optional<Direction> Direction::parse(const QString& text) {
    const QStringList sides = text.trimmed().split(QStringLiteral("->"));
    if (sides.size() != 2) return std::nullopt;
    const QString from = sides[0].trimmed(), to = sides[1].trimmed();
    if (!kLanguages.contains(to) || (from != u"auto" && !kLanguages.contains(from)) || from == to)
        return std::nullopt;
    return Direction{from, to};
}

TranslationEngines::TranslationEngines(QString tablesDir, std::shared_ptr<LexiconArticles> lexicon)
    : m_tablesDir(std::move(tablesDir)), m_lexicon(std::move(lexicon)) {}

TranslationEngines::~TranslationEngines() = default;

void TranslationEngines::load() {
    std::call_once(m_loaded, [this] {
        m_ptPt = std::make_unique<Speller>(kHunspellDir, QStringLiteral("pt_PT"));
        m_ptBr = std::make_unique<Speller>(kHunspellDir, QStringLiteral("pt_BR"));
        m_en = std::make_unique<Speller>(kHunspellDir, QStringLiteral("en_US"));
        for (const Speller* s : {m_ptPt.get(), m_ptBr.get(), m_en.get()})
            if (!s->isOpen()) qCWarning(lgTranslate) << "hunspell dictionary missing:" << s->name();
        m_reform = std::make_unique<SpellingReform>(SpellingReform::load(kHunspellDir));
        QStringList problems;
        m_tables = std::make_unique<CorrectionTables>(CorrectionTables::load(m_tablesDir, &problems));
        for (const QString& p : problems) qCWarning(lgTranslate).noquote() << "translation tables:" << p;
        m_corrector = std::make_unique<Corrector>(m_ptPt.get(), m_ptBr.get(), m_reform.get(), m_tables.get());
        m_detector = std::make_unique<LanguageDetector>([this](const QString& lang, const QString& word) {
            if (lang == u"pt") return m_ptPt->accepts(word) || m_ptBr->accepts(word) || m_lexicon->knows(lang, word);
            return m_en->accepts(word) || m_lexicon->knows(lang, word);
        });
        if (!m_detector->hasClassifier()) qCWarning(lgTranslate) << "libexttextcat's pt/en/ru data is missing";
        m_machine = std::make_unique<MachineTranslator>(*m_reform);
        QString why;
        if (!m_machine->warm(&why)) qCWarning(lgTranslate).noquote() << "apertium:" << why;
        m_reader = std::make_unique<TextReader>();
        m_analyser = std::make_unique<Analyser>();
        if (!m_analyser->load(QStringLiteral("/usr/share/apertium/apertium-es-pt/pt-es.automorf.bin"), &why))
            qCWarning(lgTranslate).noquote() << "apertium analyser:" << why;
        // The packs are read now rather than by the first request that needs them.
        (void)m_lexicon->knows(QStringLiteral("pt"), QStringLiteral("casa"));
        (void)m_lexicon->knows(QStringLiteral("en"), QStringLiteral("house"));
    });
}

QString TranslationEngines::detectLanguage(const QString& text, const QString& fallback) {
    load();
    return m_detector->detect(text, fallback);
}

std::pair<QString, QString> TranslationEngines::resolve(const QString& text, const Direction& direction,
                                                        OptText* detected) const {
    if (direction.from != u"auto") return {direction.from, direction.to};
    const QString from = m_detector->detect(text, pairDefault(direction.to));
    *detected = from;
    // Text already in the target language goes the other way: Portuguese to English, the others
    // to Portuguese.
    if (from == direction.to) return {from, from == u"pt" ? QStringLiteral("en") : QStringLiteral("pt")};
    return {from, direction.to};
}

Translation TranslationEngines::translate(const QString& text, const Direction& direction, const QString& ui) {
    load();
    Translation out;
    out.source = text;
    const auto [from, to] = resolve(text, direction, &out.detected);
    out.direction = from + QStringLiteral("->") + to;

    QString source = text;
    if (from == u"pt") {
        const Corrected corrected = m_corrector->correct(text, ui);
        for (const TextFix& f : corrected.fixes) out.corrections.append({f.wrong, f.right, f.why});
        if (!corrected.fixes.isEmpty()) {
            out.correctedSource = corrected.text;
            source = corrected.text;
        }
    }

    QStringList unknown;
    const bool machine = MachineTranslator::supports(from, to);
    if (machine) {
        QString why;
        const auto mt = m_machine->translate(source, from, to, &why);
        if (!mt) {
            qCWarning(lgTranslate).noquote() << "apertium failed:" << why;
            throw TranslateFailure(500, QStringLiteral("the translator failed: ") + why);
        }
        out.translation = mt->text;
        unknown = mt->unknown;
    } else {
        const Translation dictionary = dictionaryAnswer(source, from, to, ui);
        out.translation = dictionary.translation;
        out.note = dictionary.note;
    }

    // Notes on the Portuguese side, where it has one.
    // A dictionary answer is a list of alternatives, not a text: no notes on it, and no
    // word-by-word line beside it.
    const QString pt = from == u"pt" ? source : (to == u"pt" && machine) ? out.translation : QString();
    if (!pt.isEmpty()) {
        for (const BrazilNote& n : m_corrector->brazilNotes(pt, ui)) out.brDiff.append({n.pt, n.br, n.gloss});
        if (const QString remark = registerRemark(pt, ui); !remark.isEmpty()) out.registerRemark = remark;
        const QString other = from == u"pt" ? to : from;
        const QString otherText = from == u"pt" ? out.translation : source;
        const QString line = literal(pt, other);
        // Only when the word-by-word reading says something the translation does not.
        if (machine && !line.isEmpty() && plainWords(line) != plainWords(otherText)) out.literal = line;
    }
    if (!unknown.isEmpty() && !out.note) {
        out.note = ui3(ui, "Not in the translator's dictionary, kept as written: %1",
                       "Fora do dicionário do tradutor, mantido como escrito: %1",
                       "Нет в словаре переводчика, оставлено как есть: %1")
                       .arg(unknown.join(QStringLiteral(", ")));
    }
    return out;
}

Translation TranslationEngines::dictionaryAnswer(const QString& text, const QString& from, const QString& to,
                                                 const QString& ui) {
    const QStringList list = words(text);
    if (list.size() > kDictionaryWords)
        throw TranslateFailure(
            422, ui3(ui, "Texts with Russian are answered from the dictionary only: at most three words.",
                     "Textos com russo têm apenas resposta do dicionário: no máximo três palavras.",
                     "Для текстов с русским — только словарь: не больше трёх слов."));
    QStringList found;
    const auto add = [&found](const QStringList& senses) {
        for (const QString& s : senses)
            if (found.size() < 3 && !found.contains(s)) found.append(s);
    };
    const QString phrase = list.join(u' ');
    if (to == u"ru") {
        // Portuguese or English to Russian: the headword's Russian senses, or each word's first.
        add(m_lexicon->meanings(from, phrase, QStringLiteral("ru")));
        if (found.isEmpty() && list.size() > 1) {
            QStringList each;
            for (const QString& w : list) each.append(m_lexicon->meanings(from, w, QStringLiteral("ru")).value(0));
            if (!each.contains(QString())) found.append(each.join(u' '));
        }
    } else {
        // Russian to Portuguese or English: the Portuguese headwords whose Russian meaning is the
        // text; their English meanings for English.
        const QString key = matchKey(phrase);
        for (const LexHit& hit : m_lexicon->search(QStringLiteral("pt"), phrase, 25)) {
            bool exact = false;
            for (const QString& sense : hit.transRu.value_or(QString()).split(QRegularExpression(QStringLiteral("[;,]"))))
                exact = exact || matchKey(sense) == key;
            if (!exact) continue;
            // Headwords come partly from pre-1990 sources: answer in today's spelling.
            if (to == u"pt") add({m_reform->apply(hit.term)});
            else add({hit.trans.section(u';', 0, 0).section(u',', 0, 0).trimmed()});
        }
    }
    if (found.isEmpty())
        throw TranslateFailure(422, ui3(ui, "“%1” is not in the dictionary.", "«%1» não está no dicionário.",
                                        "«%1» нет в словаре.")
                                        .arg(phrase));
    Translation out;
    out.translation = found.join(QStringLiteral("; "));
    out.note = ui3(ui, "Dictionary answer: there is no machine translation with Russian here.",
                   "Resposta do dicionário: aqui não há tradução automática com russo.",
                   "Ответ из словаря: машинного перевода с русским здесь нет.");
    return out;
}

QString TranslationEngines::literal(const QString& ptText, const QString& language) {
    return wordByWord(ptText, QStringLiteral("pt"), language == u"ru" ? QStringLiteral("ru") : QStringLiteral("e"), 2,
                      kLiteralWords);
}

QString TranslationEngines::wordByWord(const QString& text, const QString& pack, const QString& field, int minWords,
                                       int maxWords) {
    const QStringList list = words(text);
    if (list.size() < minWords || list.size() > maxWords) return {};
    QStringList out;
    int known = 0;
    static const QRegularExpression aside(QStringLiteral("\\s*\\([^)]*\\)"));
    for (const QString& word : list) {
        // A headword is read as itself; an inflected form as its lemma ("chamas" → "chamar").
        QStringList candidates{word};
        candidates.append(pack == u"pt" ? m_analyser->lemmas(word.toLower()) : QStringList{word.toLower()});
        QString sense;
        for (const QString& c : candidates) {
            sense = m_lexicon->meanings(pack, c, field).value(0);
            if (!sense.isEmpty()) break;
        }
        // The first synonym of the first sense is the plainest word; remarks in brackets go.
        sense = sense.section(u',', 0, 0).replace(aside, QString()).trimmed();
        if (sense.isEmpty()) {
            out.append(word);
        } else {
            out.append(sense);
            ++known;
        }
    }
    // Mostly untranslated words read as noise, not as help.
    return known * 2 >= int(list.size()) ? out.join(u' ') : QString();
}

Corrected TranslationEngines::correct(const QString& text, const QString& ui) {
    load();
    return m_corrector->correct(text, ui);
}

QString TranslationEngines::gloss(const QString& text, const QString& from, const QString& to) {
    load();
    if (from == to || text.trimmed().isEmpty()) return {};
    if (MachineTranslator::supports(from, to)) {
        QString why;
        const auto mt = m_machine->translate(text, from, to, &why);
        if (!mt) {
            qCWarning(lgTranslate).noquote() << "apertium failed:" << why;
            return {};
        }
        return mt->text.trimmed();
    }
    // A sentence word by word reads as noise past a few words.
    constexpr int kGlossWords = 8;
    const QString field = to == u"ru" ? QStringLiteral("ru") : to == u"pt" ? QStringLiteral("pt") : QStringLiteral("e");
    return wordByWord(text, from, field, 1, kGlossWords);
}

Translation TranslationEngines::readAndTranslate(const QByteArray& image, const std::optional<Direction>& direction,
                                                 const QString& ui) {
    load();
    const auto read = m_reader->read(image);
    if (!read) throw TranslateFailure(400, QStringLiteral("\"image\" is not a picture we can read"));
    if (!m_reader->isOpen()) throw TranslateFailure(503, QStringLiteral("text recognition is not available"));
    // Lines of one paragraph joined; paragraphs kept.
    QStringList paragraphs;
    for (const QString& block : read->split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))) {
        const QString joined = block.simplified();
        if (!joined.isEmpty()) paragraphs.append(joined);
    }
    const QString text = paragraphs.join(QStringLiteral("\n\n"));
    if (words(text).isEmpty()) throw TranslateFailure(422, QStringLiteral("no text found"));
    const Direction wanted = direction.value_or(Direction{QStringLiteral("auto"), QStringLiteral("pt")});
    try {
        return translate(text, wanted, ui);
    } catch (const TranslateFailure& e) {
        if (e.status != 422) throw;
        // The text was read: the page shows it even where there is no engine for the direction.
        Translation out;
        out.source = text;
        const auto [from, to] = resolve(text, wanted, &out.detected);
        out.direction = from + QStringLiteral("->") + to;
        out.note = e.message;
        return out;
    }
}

} // namespace lg::service
