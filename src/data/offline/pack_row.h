#pragma once
// One row of a dictionary pack ("pt" or "en") with its folded texts, computed once when the pack
// is parsed and kept. A pack holds ~110 000 rows, so a row keeps all its texts as UTF-8 in one
// buffer and derives its senses from the folded meaning line instead of storing them.

#include "core/wire/reading.h"
#include "lang/pack/pack_format.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace lg {

class PackRow {
  public:
    // Every key is optional; a value of another JSON type than the row's (null aside) throws
    // PackError, which fails the conversion of the whole pack.
    [[nodiscard]] static PackRow fromJson(const QJsonObject& object);
    [[nodiscard]] static PackRow fromRow(const DictRow& row);

    [[nodiscard]] QString t() const { return text(kT); }
    [[nodiscard]] OptText p() const { return optional(kP); }
    [[nodiscard]] OptText g() const { return optional(kG); }
    [[nodiscard]] int r() const { return m_rank; }
    [[nodiscard]] QString e() const { return text(kE); }
    [[nodiscard]] OptText ru() const { return optional(kRu); }
    [[nodiscard]] OptText pt() const { return optional(kPt); }
    [[nodiscard]] OptText d() const { return optional(kD); }

    // Folded headword, and the folded "e; ru" line without ! ? ¡ ¿ . « » and the double quote.
    [[nodiscard]] std::string_view ft() const { return view(kFt); }
    [[nodiscard]] std::string_view ftr() const { return view(kFtr); }
    // The folded senses: those of "e", then those of "ru", each trimmed, empty ones kept.
    [[nodiscard]] QStringList senses() const;
    // How many of the senses belong to "e".
    [[nodiscard]] int _enSenses() const { return int(m_enSenses); }

    // Index of the first sense with a piece that is w or starts with it as a word, counted within
    // the English or within the Russian senses; 99 when no sense has one.
    [[nodiscard]] int sensePos(const QString& w) const;
    // The same for a folded word given as UTF-8; prefixRule: w has 4+ characters and a Cyrillic
    // letter, so a piece that merely starts with it counts (Russian endings vary).
    [[nodiscard]] int sensePos(std::string_view w, bool prefixRule) const;

    [[nodiscard]] LexHit toHit() const;

  private:
    enum Field { kT, kP, kG, kE, kRu, kPt, kD, kFt, kFtr, kFieldCount };

    [[nodiscard]] std::string_view view(Field f) const {
        const quint32 begin = f == 0 ? 0 : m_end[f - 1];
        return {m_text.constData() + begin, size_t(m_end[f] - begin)};
    }
    [[nodiscard]] QString text(Field f) const {
        const auto v = view(f);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    [[nodiscard]] OptText optional(Field f) const {
        if (!(m_present & (1u << f))) return std::nullopt;
        return text(f);
    }

    QByteArray m_text;                        // the fields' UTF-8 texts, one after another
    std::array<quint32, kFieldCount> m_end{}; // where each field ends in m_text
    qint32 m_rank = kNoRank;
    quint32 m_enSenses = 1;
    quint16 m_present = 0; // bit per field: the key was there (absent and empty differ for p, g, ru, pt, d)
};

using RowTable = std::vector<PackRow>;
using RowsPtr = std::shared_ptr<const RowTable>;

// The rows of a dictionary pack: every object element of the array, in file order; elements of
// another kind are skipped. Throws PackError when a row holds a value of the wrong type.
[[nodiscard]] RowTable rowsFromJson(const QJsonArray& array);

} // namespace lg
