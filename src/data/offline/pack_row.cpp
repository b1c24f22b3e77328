#include "data/offline/pack_row.h"

#include "core/text/search_fold.h"
#include "core/text/utf8_view.h"
#include "data/offline/pack_error.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

using utf8::View;

// Removes ! ? ¡ ¿ . « » and the double quote from the UTF-8 text from `start` on: sentence
// punctuation would keep "casa!" from matching casa.
void removePunctuation(QByteArray& text, qsizetype start) {
    char* const begin = text.data();
    qsizetype to = start;
    for (qsizetype from = start; from < text.size(); ++from) {
        const char c = begin[from];
        if (c == '!' || c == '?' || c == '.' || c == '"') continue;
        if (c == '\xC2' && from + 1 < text.size()) {
            const char next = begin[from + 1];
            if (next == '\xA1' || next == '\xBF' || next == '\xAB' || next == '\xBB') {
                ++from;
                continue;
            }
        }
        begin[to++] = c;
    }
    text.truncate(to);
}

bool pieceMatches(View x, View w, bool prefixRule) {
    if (!x.starts_with(w)) return false;
    if (x.size() == w.size() || prefixRule) return true;
    const char next = x[w.size()];
    return next == ' ' || next == '(';
}

bool senseHas(View sense, View w, bool prefixRule) {
    size_t start = 0;
    for (;;) {
        const size_t comma = sense.find(", ", start);
        const View piece =
            utf8::trimmed(sense.substr(start, comma == View::npos ? View::npos : comma - start));
        if (pieceMatches(piece, w, prefixRule)) return true;
        if (comma == View::npos) return false;
        start = comma + 2;
    }
}

} // namespace

PackRow PackRow::fromJson(const QJsonObject& object) {
    QString error;
    const std::optional<DictRow> row = DictRow::fromJson(object, &error);
    if (!row) throw PackError(0, error);
    return fromRow(*row);
}

PackRow PackRow::fromRow(const DictRow& source) {
    // "t" and "e" read as empty when absent; nothing asks whether they were there.
    const std::array<const OptText, kFieldCount - 2> fields{source.t,  source.p,  source.g, source.e,
                                                            source.ru, source.pt, source.d};
    const QString& e = source.e;
    const OptText& ru = source.ru;

    PackRow row;
    row.m_rank = source.r;
    // fold never makes or removes ";", so "e" has as many senses as it has semicolons plus one.
    row.m_enSenses = quint32(e.count(u';')) + 1;

    // Built in a buffer kept by the thread, then copied once at its exact size.
    thread_local QByteArray text;
    text.resize(0);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]) {
            row.m_present |= quint16(1u << i);
            utf8::append(text, *fields[i]);
        }
        row.m_end[i] = quint32(text.size());
    }
    appendFoldedUtf8(text, {source.t});
    row.m_end[kFt] = quint32(text.size());
    appendFoldedUtf8(text, {e, u"; ", ru.value_or(QString())});
    removePunctuation(text, row.m_end[kFt]);
    row.m_end[kFtr] = quint32(text.size());
    row.m_text = QByteArray(text.constData(), text.size());
    return row;
}

QStringList PackRow::senses() const {
    QStringList out;
    const QString line = QString::fromUtf8(ftr().data(), qsizetype(ftr().size()));
    for (const QString& piece : line.split(u';'))
        out.append(piece.trimmed());
    return out;
}

int PackRow::sensePos(const QString& w) const {
    const QByteArray bytes = w.toUtf8();
    return sensePos(View(bytes.constData(), size_t(bytes.size())), w.size() >= 4 && hasCyrillic(w));
}

int PackRow::sensePos(std::string_view w, bool prefixRule) const {
    const View line = ftr();
    size_t start = 0;
    for (quint32 i = 0;; ++i) {
        const size_t semi = line.find(';', start);
        const View sense = utf8::trimmed(line.substr(start, semi == View::npos ? View::npos : semi - start));
        if (senseHas(sense, w, prefixRule)) return int(i < m_enSenses ? i : i - m_enSenses);
        if (semi == View::npos) return 99;
        start = semi + 1;
    }
}

LexHit PackRow::toHit() const {
    const QString english = e();
    const OptText gloss = d();
    return {t(), english.isEmpty() ? gloss.value_or(QString()) : english, ru(), pt() ? pt() : gloss, p(),
            g()};
}

RowTable rowsFromJson(const QJsonArray& array) {
    RowTable rows;
    rows.reserve(size_t(array.size()));
    for (const QJsonValue& element : array)
        if (element.isObject()) rows.push_back(PackRow::fromJson(element.toObject()));
    return rows;
}

} // namespace lg
