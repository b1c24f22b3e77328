#pragma once
// The European Portuguese conjugation engine the service and the command line share.
//
// Verbs and their paradigms come from hunspell pt_PT's dictionary, which tags each verb's affix
// classes with tense, person and number ("SFX Y ar ámos ar +P=1,N=p,T=pp") and lists the forms of
// irregular verbs one by one ("ponho [$pôr$...P=1,N=s,T=p]"); the dictionary is in today's spelling.
// Verbs only hunspell pt_BR knows are conjugated by the pt_PT classes their ending selects, unless
// they belong to an irregular family. Short participles ("pago", "aberto") come from an authored table.

#include "lang/hunspell/hunspell_forms.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace lg::verbs {

// The five persons a table shows: eu, tu, ele/ela, nós, eles/elas.
inline constexpr int kPersons = 5;

// Simple tenses in the order tables and form hits use.
inline const QStringList kSimpleTenses{
    QStringLiteral("presente"),        QStringLiteral("pps"),           QStringLiteral("imperfeito"),
    QStringLiteral("mais_que_perfeito_simples"), QStringLiteral("futuro"), QStringLiteral("condicional"),
    QStringLiteral("presente_conj"),   QStringLiteral("imperfeito_conj"), QStringLiteral("futuro_conj"),
    QStringLiteral("imperativo"),      QStringLiteral("infinitivo_pessoal")};

// The tenses a conjugation shows, simple and compound, in order.
inline const QStringList kDisplayTenses{
    QStringLiteral("presente"), QStringLiteral("pps"), QStringLiteral("imperfeito"),
    QStringLiteral("mais_que_perfeito"), QStringLiteral("ppc"), QStringLiteral("futuro_prox"),
    QStringLiteral("futuro"), QStringLiteral("condicional"), QStringLiteral("presente_conj"),
    QStringLiteral("imperfeito_conj"), QStringLiteral("futuro_conj"), QStringLiteral("imperativo")};

// The forms of one tense: per person, every accepted form, the usual one first (empty: none).
using PersonForms = std::array<QStringList, kPersons>;

struct VerbTable {
    QString verb; // the infinitive conjugated (a pronominal verb's base: "lembrar")
    QHash<QString, PersonForms> tenses; // simple tenses only
    QStringList participles;            // the one compound tenses use first
    QString gerund;

    // The usual form of a person, empty when the tense has none for it.
    [[nodiscard]] QString form(const QString& tense, int person) const;
    // The tenses the client shows, simple and compound ("tenho falado", "vou falar"), each with
    // one text per person.
    [[nodiscard]] QList<std::pair<QString, QStringList>> display(const VerbTable& ter, const VerbTable& ir) const;
};

struct FormMatch {
    QString verb;
    QString tense; // a simple tense, or "infinitivo", "participio", "gerundio" (person -1)
    int person = -1;
    friend bool operator==(const FormMatch&, const FormMatch&) = default;
};

class Conjugator {
  public:
    struct Sources {
        QString ptAff, ptDic; // hunspell pt_PT (required)
        QString brAff, brDic; // hunspell pt_BR, for the verbs pt_PT lacks (optional)
        QString authoredDir;  // participles.tsv, forms.tsv and families.tsv (optional)
    };
    // Reads the dictionaries; false (with a reason) when pt_PT's cannot be read.
    bool load(const Sources& sources, QString* error = nullptr);
    // The same from texts, for tests.
    bool loadText(const QByteArray& ptAff, const QByteArray& ptDic, const QByteArray& brAff = {},
                  const QByteArray& brDic = {}, const QByteArray& participles = {},
                  const QByteArray& overrides = {}, const QByteArray& families = {});

    // Every verb, in the order given by setRanks (ranked first, then alphabetical).
    [[nodiscard]] const QStringList& verbs() const { return m_order; }
    [[nodiscard]] bool isVerb(const QString& infinitive) const { return m_verbs.contains(infinitive); }
    // Lower rank = more common; verbs without a rank follow, alphabetically.
    void setRanks(const QHash<QString, int>& ranks);
    [[nodiscard]] int rank(const QString& verb) const { return m_ranks.value(verb, kUnranked); }

    // The infinitive a query names: itself, lower case, a pronominal verb's base ("lembrar-se"),
    // or the one verb it spells without accents ("por" → "pôr"). Empty when none.
    [[nodiscard]] QString resolve(const QString& query) const;
    [[nodiscard]] std::optional<VerbTable> conjugate(const QString& infinitive) const;
    // Every verb, tense and person the word is a form of, commoner verbs first, then in tense
    // and person order.
    [[nodiscard]] QList<FormMatch> analyse(const QString& word) const;

    // Where a verb's forms come from, for reports: "pt_PT" or "pt_BR".
    [[nodiscard]] QString source(const QString& verb) const;

  private:
    static constexpr int kUnranked = 1 << 30;
    struct Rule {
        QString flag;
        QString strip, add;
        QList<HunspellForms::Condition> condition;
        int specificity = 0; // length of the condition: the more specific rule gives the usual form
        QString tense;       // a simple tense, "participio" or "gerundio"
        QList<int> persons;  // empty for the participle and gerund
    };
    struct Explicit {
        QString form;
        QString tense;
        QList<int> persons;
    };
    struct Verb {
        QString flags;          // the conjugation classes the verb takes
        QString explicitFrom;   // the verb whose listed forms it takes ("" none)
        QString explicitPrefix; // prepended to those forms (a prefixed derivative: "re" + "leio")
        QString explicitStrip;  // taken off them first (what the prefix rule strips)
        bool brazilian = false;
    };
    struct Participle {
        QString form;
        bool usual = false; // the one compound tenses use ("tenho pago")
        bool only = false;  // the regular participle does not exist ("aberto", not "abrido")
    };

    void parseAff(const QString& text);
    void parsePtDic(const QString& text);
    void parseBrDic(const QString& brAff, const QString& brDic);
    void parseParticiples(const QString& text);
    void parseOverrides(const QString& text);
    void parseFamilies(const QString& text);
    void indexEndings();
    [[nodiscard]] bool isOtherSpelling(const QString& word) const;
    // Whether the classes, with the tenses a verb's listed forms give, cover the main tenses and
    // the non-finite forms.
    [[nodiscard]] bool isComplete(const QString& verb, const QString& classes, QSet<QString> listed = {}) const;
    [[nodiscard]] QString classesByEnding(const QString& word) const;
    void finish();
    static void repairTies(VerbTable& table);
    [[nodiscard]] static bool parseTags(const QString& tags, QString* tense, QList<int>* persons);

    QHash<QString, QList<Rule>> m_rules;          // by conjugation class
    QHash<QString, QList<std::pair<QString, qsizetype>>> m_byAdd; // (class, index) by the text a rule adds
    struct Prefix {
        QString strip, add;
        QList<HunspellForms::Condition> condition;
    };
    QHash<QString, QList<Prefix>> m_prefixes;
    QHash<QString, Verb> m_verbs;
    QHash<QString, QList<Explicit>> m_explicit;            // verb → its listed forms
    QHash<QString, QStringList> m_explicitByForm;          // form → verbs listing it
    QHash<QString, QList<Participle>> m_participles;       // verb → short participles
    QHash<QString, QStringList> m_participleVerbs;         // short participle → verbs
    QHash<QString, QString> m_folded;                      // accent-free infinitive → verb ("" when two)
    struct Override {
        QString tense;
        int person = 0;
        QStringList forms;
    };
    QHash<QString, QList<Override>> m_overrides; // authored forms that replace a slot
    QHash<QString, int> m_ranks;
    QSet<QString> m_otherWords; // pt_PT's words that are not verbs, while loading
    QHash<QString, QHash<QString, int>> m_byEnding; // ending → classes → verbs, while loading
    QStringList m_order;
    qsizetype m_longestAdd = 0;
};

// Lower case without accents or cedilla: how a verb is found when typed without them.
[[nodiscard]] QString foldVerb(const QString& text);

} // namespace lg::verbs
