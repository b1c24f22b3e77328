#include "data/store/histories.h"

#include "data/notifiers.h"
#include "data/store/storage.h"

#include <QJsonArray>

namespace lg {

namespace {

// The text elements of a stored array, in order; anything else in it is dropped.
QStringList readTextList(Storage& storage, const QString& name) {
    QStringList out;
    const auto stored = storage._readJson(name);
    if (stored && stored->isArray())
        for (const QJsonValue& element : stored->toArray())
            if (element.isString())
                out.append(element.toString());
    return out;
}

void writeTextList(Storage& storage, const QString& name, const QStringList& words) {
    storage._writeJson(name, QJsonArray::fromStringList(words));
}

} // namespace

QStringList LookupHistory::lookupHistory() {
    if (!m_loaded) {
        m_loaded = true;
        m_words = readTextList(m_storage, QString::fromLatin1(kFile));
    }
    return m_words;
}

void LookupHistory::rememberLookup(const QString& word) {
    lookupHistory();
    m_words.removeOne(word);
    m_words.prepend(word);
    if (m_words.size() > kCap)
        m_words.resize(kCap);
    save();
}

void LookupHistory::clearLookupHistory() {
    m_loaded = true;
    m_words = QStringList();
    save();
}

void LookupHistory::save() {
    writeTextList(m_storage, QString::fromLatin1(kFile), m_words);
}

QList<PastTranslation> TranslationHistory::translationHistory() {
    if (!m_loaded) {
        m_loaded = true;
        const auto stored = m_storage._readJson(QString::fromLatin1(kFile));
        if (stored && stored->isArray())
            m_entries = listOf<PastTranslation>(*stored);
    }
    return m_entries;
}

void TranslationHistory::rememberTranslation(const PastTranslation& entry) {
    translationHistory();
    m_entries.removeIf([&](const PastTranslation& old) { return old.src == entry.src; });
    m_entries.prepend(entry);
    if (m_entries.size() > kCap)
        m_entries.resize(kCap);
    save();
}

void TranslationHistory::clearTranslationHistory() {
    m_loaded = true;
    m_entries = QList<PastTranslation>();
    save();
}

void TranslationHistory::save() {
    // Written as text so each entry keeps its src, tr, dir order.
    QList<QByteArray> elements;
    elements.reserve(m_entries.size());
    for (const PastTranslation& entry : std::as_const(m_entries))
        elements.append(entry.toJsonText());
    m_storage._writeJsonText(QString::fromLatin1(kFile), jsonArrayText(elements));
}

QStringList Favorites::favorites() {
    if (!m_loaded) {
        m_loaded = true;
        m_words = readTextList(m_storage, QString::fromLatin1(kFile));
    }
    return m_words;
}

bool Favorites::isFavorite(const QString& word) {
    return favorites().contains(word);
}

bool Favorites::toggleFavorite(const QString& word) {
    favorites();
    const bool added = !m_words.removeOne(word);
    if (added)
        m_words.prepend(word);
    writeTextList(m_storage, QString::fromLatin1(kFile), m_words);
    m_notifiers.bumpFavorites();
    return added;
}

} // namespace lg
