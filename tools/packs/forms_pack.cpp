#include "packs/builders.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

namespace lg::packs {

namespace {

// Russian words of a text, lower-cased, in order of appearance.
QStringList russianWords(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[а-яёА-ЯЁ]+(?:-[а-яёА-ЯЁ]+)*"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words.append(it.next().captured().toLower());
    return words;
}

} // namespace

BuiltPack buildFormsPack(const HunspellForms& hunspell, const QStringList& russianTexts) {
    // Lemmas by how often the meanings use them: a form shared by two lemmas goes to the more used.
    QHash<QString, int> uses;
    QStringList lemmas;
    for (const QString& text : russianTexts) {
        for (const QString& word : russianWords(text)) {
            if (!uses.contains(word)) lemmas.append(word);
            ++uses[word];
        }
    }
    std::stable_sort(lemmas.begin(), lemmas.end(),
                     [&](const QString& a, const QString& b) { return uses.value(a) > uses.value(b); });
    const QSet<QString> lemmaSet(lemmas.begin(), lemmas.end());

    QMap<QString, QString> forms;
    qsizetype known = 0;
    for (const QString& lemma : lemmas) {
        const QStringList expanded = hunspell.forms(lemma);
        if (expanded.isEmpty()) continue;
        ++known;
        for (const QString& raw : expanded) {
            const QString form = raw.toLower();
            // A lemma of its own must keep finding its own rows, and identities need no entry.
            if (form == lemma || lemmaSet.contains(form) || forms.contains(form)) continue;
            forms.insert(form, lemma);
        }
    }
    // Russian is often typed without "ё": the same forms spelled with "е" lead to the lemma too.
    const QMap<QString, QString> spelled = forms;
    for (auto it = spelled.cbegin(); it != spelled.cend(); ++it) {
        if (!it.key().contains(QChar(0x0451))) continue;
        QString plain = it.key();
        plain.replace(QChar(0x0451), QChar(0x0435));
        if (!lemmaSet.contains(plain) && !forms.contains(plain)) forms.insert(plain, it.value());
    }

    BuiltPack pack;
    pack.doc = formsPackJson(forms);
    pack.entries = forms.size();
    pack.report.append(
        QStringLiteral("ru_forms: %1 Russian lemmas in the meanings, %2 known to hunspell, %3 forms")
            .arg(lemmas.size())
            .arg(known)
            .arg(pack.entries));
    return pack;
}

} // namespace lg::packs
