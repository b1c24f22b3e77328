#include "example_index.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

Q_LOGGING_CATEGORY(lgExamples, "lingrove.service.examples")

namespace lg::service {

const QStringList& ExampleIndex::pairs() {
    static const QStringList all{QStringLiteral("pt-en"), QStringLiteral("pt-ru")};
    return all;
}

QStringList ExampleIndex::words(const QString& text) {
    // Decomposed, an accented letter is its base letter plus marks: dropping the marks folds
    // "ação" to "acao" and "ё" to "е".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QStringList out;
    QString word;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

ExampleIndex ExampleIndex::load(const QString& contentDir) {
    ExampleIndex index;
    for (const QString& pair : pairs()) {
        QFile file(contentDir + QStringLiteral("/sentences/") + pair + QStringLiteral(".tsv"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lgExamples) << "no examples for" << pair << "at" << file.fileName();
            continue;
        }
        index.add(pair, QString::fromUtf8(file.readAll()));
    }
    return index;
}

void ExampleIndex::add(const QString& pair, const QString& tsv) {
    Pair& p = m_pairs[pair];
    for (const QStringView line : QStringView(tsv).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const qsizetype tab = trimmed.indexOf(u'\t');
        if (tab <= 0)
            continue;
        const QString src = trimmed.left(tab).trimmed().toString();
        const QStringView rest = trimmed.mid(tab + 1);
        const QString dst = rest.left(rest.indexOf(u'\t')).trimmed().toString(); // later columns are notes
        if (src.isEmpty() || dst.isEmpty())
            continue;
        p.rows.append(Row{{src, dst}, u' ' + words(src).join(u' ') + u' '});
    }
    std::stable_sort(p.rows.begin(), p.rows.end(),
                     [](const Row& a, const Row& b) { return a.pair.src.size() < b.pair.src.size(); });
    p.byWord.clear();
    for (int i = 0; i < p.rows.size(); ++i) {
        const QStringList ws = words(p.rows[i].pair.src);
        for (const QString& w : QSet<QString>(ws.begin(), ws.end()))
            p.byWord[w].append(i);
    }
}

qsizetype ExampleIndex::size(const QString& pair) const {
    const auto it = m_pairs.find(pair);
    return it == m_pairs.end() ? 0 : it->second.rows.size();
}

QList<ExamplePair> ExampleIndex::random(const QString& pair, int limit) const {
    const auto it = m_pairs.find(pair);
    if (it == m_pairs.end() || limit <= 0)
        return {};
    const QList<Row>& rows = it->second.rows;
    const int n = int(rows.size());
    QList<int> order;
    if (limit * 4 >= n) {
        // A small set: shuffle it all.
        for (int i = 0; i < n; ++i)
            order.append(i);
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        order.resize(std::min(n, limit));
    } else {
        // A large set: draw until enough different rows, without touching the rest.
        QSet<int> seen;
        while (order.size() < limit) {
            const int i = int(QRandomGenerator::global()->bounded(n));
            if (!seen.contains(i)) {
                seen.insert(i);
                order.append(i);
            }
        }
    }
    QList<ExamplePair> out;
    for (const int i : order)
        out.append(rows[i].pair);
    return out;
}

QList<ExamplePair> ExampleIndex::search(const QString& pair, const QString& query, int limit) const {
    const auto it = m_pairs.find(pair);
    const QStringList qs = words(query);
    if (it == m_pairs.end() || qs.isEmpty() || limit <= 0)
        return {};
    const Pair& p = it->second;
    // Walk the rows of the query's rarest word, which are already in length order.
    const QList<int>* candidates = nullptr;
    for (const QString& w : qs) {
        const auto found = p.byWord.constFind(w);
        if (found == p.byWord.constEnd())
            return {};
        if (!candidates || found->size() < candidates->size())
            candidates = &*found;
    }
    const QString phrase = u' ' + qs.join(u' ') + u' ';
    QList<ExamplePair> out;
    for (const int i : *candidates) {
        if (p.rows[i].words.contains(phrase)) {
            out.append(p.rows[i].pair);
            if (out.size() >= limit)
                break;
        }
    }
    return out;
}

} // namespace lg::service
