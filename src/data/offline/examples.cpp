#include "data/offline/examples.h"

#include "core/text/search_fold.h"
#include "core/text/utf8_view.h"
#include "data/offline/pack_error.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

QString textKey(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isString()) throw PackError(0, u"examples row: \""_s + key + u"\" is not a text"_s);
    return value.toString();
}

} // namespace

ExampleTable examplesFromJson(const QJsonValue& document) {
    if (!document.isArray()) throw PackError(0, u"the examples pack is not a list"_s);
    const QJsonArray array = document.toArray();
    ExampleTable rows;
    rows.reserve(size_t(array.size()));
    QStringList pairs; // every row names one of a few pairs: share one copy of each
    for (const QJsonValue& element : array) {
        if (!element.isObject()) continue;
        const QJsonObject object = element.toObject();
        QString pair = textKey(object, "p"_L1);
        const qsizetype known = pairs.indexOf(pair);
        if (known >= 0)
            pair = pairs.at(known);
        else if (pairs.size() < 16)
            pairs.append(pair);
        rows.push_back({pair, textKey(object, "s"_L1), textKey(object, "d"_L1)});
    }
    return rows;
}

QStringList wordForms(const QString& w) {
    QStringList forms{w};
    const auto add = [&forms](const QString& form) {
        if (!forms.contains(form)) forms.append(form);
    };
    if (w.endsWith(u"ao")) {
        const QString base = w.chopped(2);
        add(base + u"oes"_s);
        add(base + u"aes"_s);
        add(w + u's');
    } else if (w.endsWith(u'm')) {
        add(w.chopped(1) + u"ns"_s);
    } else if (w.endsWith(u'l')) {
        add(w.chopped(1) + u"is"_s);
    } else if (w.endsWith(u'r') || w.endsWith(u'z') || w.endsWith(u's')) {
        add(w + u"es"_s);
    } else {
        add(w + u's');
    }
    if (w.endsWith(u's')) add(w.chopped(1));
    return forms;
}

QList<ExamplePair> findExamples(const ExampleTable& rows, const QString& word, const QString& pair) {
    const QString w = fold(word);
    if (w.size() < 2) return {};
    std::vector<QByteArray> needles;
    for (const QString& form : wordForms(w))
        needles.push_back(' ' + form.toUtf8() + ' ');

    // Each sentence is folded anew into one reused buffer: no copy of the pack is kept folded.
    QByteArray text;
    std::vector<const ExampleRow*> found;
    for (const ExampleRow& row : rows) {
        if (row.p != pair) continue;
        // Punctuation stays: a word right before a comma or a full stop is not a whole word here.
        text.resize(0);
        text.append(' ');
        appendFoldedUtf8(text, {row.s});
        text.append(' ');
        const utf8::View view(text.constData(), size_t(text.size()));
        for (const QByteArray& needle : needles) {
            if (utf8::contains(view, utf8::View(needle.constData(), size_t(needle.size())))) {
                found.push_back(&row);
                break;
            }
        }
        if (found.size() >= size_t(kExamplesCollected)) break;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const ExampleRow* a, const ExampleRow* b) { return a->s.size() < b->s.size(); });

    QList<ExamplePair> out;
    for (size_t i = 0; i < found.size() && i < size_t(kMaxExamples); ++i)
        out.append({found[i]->s, found[i]->d});
    return out;
}

} // namespace lg
