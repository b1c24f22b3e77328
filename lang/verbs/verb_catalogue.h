#pragma once
// The conjugation engine with what a reader of its answers needs: glosses and frequency ranks from
// the Portuguese lexicon pack, and the JSON answers the service sends and `lingrove-cli conjugate
// --json` prints (one writer for both).

#include "lang/verbs/conjugator.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace lg::verbs {

class VerbCatalogue {
  public:
    struct Sources {
        Conjugator::Sources engine;
        QString lexiconPack; // pt.json.gz: verbs' glosses and ranks (optional)
        QString glosses;     // authored glosses that replace the lexicon's (optional)
    };
    // The files Debian installs and the authored table under `contentDir`.
    [[nodiscard]] static Sources standardSources(const QString& contentDir, const QString& packsDir);

    bool load(const Sources& sources, QString* error = nullptr);
    // For tests: an engine already loaded, and glosses and ranks given directly.
    void adopt(Conjugator engine, const QHash<QString, QString>& glosses, const QHash<QString, int>& ranks);

    [[nodiscard]] const Conjugator& engine() const { return m_engine; }
    // The meaning of a verb, or of a pronominal verb ("lembrar-se") where the lexicon has one.
    [[nodiscard]] QString gloss(const QString& verb) const { return m_glosses.value(verb); }

    // {"verbs": [{"inf", "gloss"}...]}, serialized once.
    [[nodiscard]] const QByteArray& listJson() const { return m_listJson; }
    // {"matches": [{"verb", "gloss", "tense", "person"}...]}
    [[nodiscard]] QJsonObject formJson(const QString& form) const;
    // {"verb", "gloss", "conj": {tense: [five texts], "participio", "gerundio"}}; none for a query
    // that names no verb.
    [[nodiscard]] std::optional<QJsonObject> verbJson(const QString& query) const;
    // "conj" alone, for a verb the dictionary shows; none when the word is no verb.
    [[nodiscard]] std::optional<QJsonObject> conjJson(const QString& infinitive) const;

  private:
    void index();

    Conjugator m_engine;
    QHash<QString, QString> m_glosses;
    QByteArray m_listJson;
};

} // namespace lg::verbs
