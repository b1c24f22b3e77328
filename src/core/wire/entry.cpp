#include "core/wire/entry.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace lg {

Meaning Meaning::fromJson(const QJsonObject& object) {
    return {sOr(object.value("trans")), _s(object.value("note"))};
}

Collocation Collocation::fromJson(const QJsonObject& object) {
    return {sOr(object.value("t")), sOr(object.value("trans"))};
}

Quote Quote::fromJson(const QJsonObject& object) {
    return {sOr(object.value("text")), sOr(object.value("src"))};
}

CorpusLine CorpusLine::fromJson(const QJsonObject& object) {
    return {sOr(object.value("t")), _s(object.value("tag"))};
}

static TenseTable conjugationOf(const QJsonValue& value) {
    TenseTable table;
    const QJsonObject conj = objectOr(value);
    for (auto it = conj.begin(); it != conj.end(); ++it) {
        // Texts such as a participle or a gerund decode to nothing and are left out.
        QStringList forms = _decodeList(it.value());
        if (!forms.isEmpty()) table.append({it.key(), std::move(forms)});
    }
    return table;
}

static Entry entryOf(const QJsonObject& object) {
    Entry entry;
    entry.raw = object;
    entry.meanings = listOf<Meaning>(object.value("meanings"));
    entry.synonyms = _decodeList(object.value("synonyms"));
    entry.collocations = listOf<Collocation>(object.value("collocations"));
    entry.grammar = _s(object.value("grammar"));
    entry.conjugation = conjugationOf(object.value("conj"));
    entry.quotes = listOf<Quote>(object.value("lit"));
    entry.corpus = listOf<CorpusLine>(object.value("corpus"));
    return entry;
}

std::optional<Entry> Entry::tryParse(const QJsonValue& value) {
    QJsonObject object;
    if (value.isString() && !value.toString().trimmed().isEmpty()) {
        // Stored cards keep their article as JSON text.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
        object = doc.object();
    } else if (value.isObject()) {
        object = value.toObject();
    } else {
        return std::nullopt;
    }
    Entry entry = entryOf(object);
    if (entry.isEmpty()) return std::nullopt;
    return entry;
}

bool Entry::isEmpty() const {
    return meanings.isEmpty() && synonyms.isEmpty() && collocations.isEmpty() && conjugation.isEmpty() &&
           quotes.isEmpty() && corpus.isEmpty() && (!grammar || grammar->isEmpty());
}

} // namespace lg
