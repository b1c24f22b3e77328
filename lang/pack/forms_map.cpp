/*
 * Builds the packed map once from a JSON object and answers lookups by binary search. fromJson
 * appends each key's UTF-8 bytes, then its value's, to one buffer. It records their offsets and
 * lengths in the index and finally sorts the index by key bytes. value() depends on that sort,
 * since it searches the same byte comparison with lower_bound.
 */
#include "lang/pack/forms_map.h"

#include "core/wire/readers.h"

#include <QJsonObject>

#include <algorithm>

namespace lg {

std::optional<FormsMap> FormsMap::fromJson(const QJsonValue& document) {
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.toObject();
    FormsMap map;
    map.m_index.reserve(size_t(object.size()));
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A QJsonObject holds each key once, so the index never has two entries with the same key.
        const QByteArray key = it.key().toUtf8();
        const QByteArray value = jsonToText(it.value()).toUtf8();
        const auto at = quint32(map.m_text.size());
        map.m_text += key;
        map.m_text += value;
        map.m_index.push_back({at, quint32(key.size()), at + quint32(key.size()), quint32(value.size())});
    }
    // Drops the spare capacity the repeated appends left before the buffer is kept for good.
    map.m_text.squeeze();
    std::sort(map.m_index.begin(), map.m_index.end(),
              [&map](const Entry& a, const Entry& b) { return map.keyOf(a) < map.keyOf(b); });
    return map;
}

std::optional<QString> FormsMap::value(const QString& form) const {
    const QByteArray key = form.toUtf8();
    const std::string_view wanted(key.constData(), size_t(key.size()));
    const auto it = std::lower_bound(m_index.begin(), m_index.end(), wanted,
                                     [this](const Entry& e, std::string_view k) { return keyOf(e) < k; });
    // lower_bound gives the first key not below the wanted one; unless that key is equal, the form
    // is absent.
    if (it == m_index.end() || keyOf(*it) != wanted) return std::nullopt;
    return QString::fromUtf8(m_text.constData() + it->value, it->valueLength);
}

} // namespace lg
