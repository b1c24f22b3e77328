#pragma once
// Three small newest-first lists that make the dictionary and the translator personal without an
// account: looked-up words, past translations and starred words. Each is loaded from its file on
// first use, shared by every caller and rewritten whole on every change.
//
// The lists are returned by value (implicitly shared): a caller that kept a list from before a
// clear keeps seeing the old elements.

#include "core/wire/translation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lg {

class Notifiers;
class Storage;

class LookupHistory {
public:
    explicit LookupHistory(Storage& storage) : m_storage(storage) {}

    QStringList lookupHistory();
    // Moves the word to the front (no duplicates), keeping the newest 12.
    void rememberLookup(const QString& word);
    void clearLookupHistory();

    static constexpr auto kFile = "lg_lookups.json";
    static constexpr int kCap = 12;

private:
    void save();

    Storage& m_storage;
    QStringList m_words;
    bool m_loaded = false;
};

class TranslationHistory {
public:
    explicit TranslationHistory(Storage& storage) : m_storage(storage) {}

    QList<PastTranslation> translationHistory();
    // The newest translation of a source text replaces older ones in any direction; newest 10 kept.
    void rememberTranslation(const PastTranslation& entry);
    void clearTranslationHistory();

    static constexpr auto kFile = "lg_history.json";
    static constexpr int kCap = 10;

private:
    void save();

    Storage& m_storage;
    QList<PastTranslation> m_entries;
    bool m_loaded = false;
};

class Favorites {
public:
    Favorites(Storage& storage, Notifiers& notifiers) : m_storage(storage), m_notifiers(notifiers) {}

    QStringList favorites();
    bool isFavorite(const QString& word);
    // Stars or unstars the word; true when it is a favourite afterwards.
    bool toggleFavorite(const QString& word);

    static constexpr auto kFile = "lg_favs.json";

private:
    Storage& m_storage;
    Notifiers& m_notifiers;
    QStringList m_words;
    bool m_loaded = false;
};

} // namespace lg
