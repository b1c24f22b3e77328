#pragma once
// A day's short bulletin at one level, written from news items: their sentences chosen and
// shortened until nearly every running word is within the level's band.

#include "news/word_band.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace lg::service {

struct NewsItem {
    QString id;        // stable: the same item has the same id in every process
    QString title;
    QString link;      // absolute address, or the service's own page of the item
    QString feedTitle; // the feed's (or the collection's) title
    QString text;      // plain prose
    QString published; // ISO time; empty when unknown
};

struct Level {
    QString code; // "a2", "b1", "b2"
    int band;     // the last frequency rank within the level
    int minWords; // a bulletin is at least this long when the items allow
    int maxWords;
};

// None for a code that is not a level.
[[nodiscard]] std::optional<Level> levelFor(const QString& code);

// The smallest share of in-band running words a bulletin may have.
inline constexpr double kBandShare = 0.95;
inline constexpr int kMaxWords = 12;

struct Written {
    QString text;
    QList<NewsItem> sources;
    QList<std::pair<QString, QString>> words; // lemma, gloss
    BandShare share;
    int runningWords = 0;
};

class BulletinWriter {
  public:
    explicit BulletinWriter(WordBand& band) : m_band(band) {}

    // The bulletin from `items` in the order given, opening with `opening` (a sentence of its
    // own, or empty), glossed in `language` ("en" or "ru").
    [[nodiscard]] Written write(const QList<NewsItem>& items, const Level& level, const QString& opening,
                                const QString& language);

  private:
    struct Candidate {
        QString text;
        int words = 0;   // running words, names and numbers included
        int counted = 0; // words measured against the band
        int outside = 0; // counted words beyond it
    };
    [[nodiscard]] std::optional<Candidate> bestForm(const QString& sentence, int band);
    [[nodiscard]] Written assemble(const QList<NewsItem>& items, const Level& level, const QString& opening,
                                   int allowedOutside);

    WordBand& m_band;
};

// The sentence a bulletin from the reading collection opens with.
[[nodiscard]] QString collectionOpening();

} // namespace lg::service
