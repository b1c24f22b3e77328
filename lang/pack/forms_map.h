#pragma once
// The "ru_forms" pack: Russian word form → dictionary form. ~460 000 pairs, so they are kept as
// UTF-8 in one buffer with a sorted index rather than as a hash of strings (a fifth of the memory).

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace lg {

class FormsMap {
  public:
    // None unless the document is a JSON object. Keys and values are taken as text; a value that
    // is not text is taken in its text form.
    [[nodiscard]] static std::optional<FormsMap> fromJson(const QJsonValue& document);

    // The dictionary form of an exact word form.
    [[nodiscard]] std::optional<QString> value(const QString& form) const;
    [[nodiscard]] size_t size() const { return m_index.size(); }

  private:
    struct Entry {
        quint32 key;
        quint32 keyLength;
        quint32 value;
        quint32 valueLength;
    };
    [[nodiscard]] std::string_view keyOf(const Entry& e) const {
        return {m_text.constData() + e.key, e.keyLength};
    }

    QByteArray m_text;
    std::vector<Entry> m_index; // sorted by key bytes
};

} // namespace lg
