/*
 * Wraps one libhunspell instance. The constructor opens it only when both the .aff and the .dic
 * exist. Each query returns empty or false for a closed dictionary or an empty word, and otherwise
 * holds the mutex for its single hunspell call. Words go to hunspell as UTF-8 through toStdString
 * and come back the same way.
 */
#include "lang/hunspell/speller.h"

#include <QFileInfo>
#include <hunspell/hunspell.hxx>

namespace lg {

Speller::Speller(const QString& dir, const QString& name) : m_name(name) {
    const QString aff = dir + u'/' + name + QStringLiteral(".aff");
    const QString dic = dir + u'/' + name + QStringLiteral(".dic");
    if (QFileInfo::exists(aff) && QFileInfo::exists(dic))
        m_hunspell = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
}

Speller::~Speller() = default;

bool Speller::accepts(const QString& word) const {
    if (!m_hunspell || word.isEmpty()) return false;
    std::lock_guard lock(m_mutex);
    return m_hunspell->spell(word.toStdString());
}

QStringList Speller::suggest(const QString& word) const {
    QStringList out;
    if (!m_hunspell || word.isEmpty()) return out;
    std::lock_guard lock(m_mutex);
    for (const std::string& s : m_hunspell->suggest(word.toStdString()))
        out.append(QString::fromStdString(s));
    return out;
}

QStringList Speller::stems(const QString& word) const {
    QStringList out;
    if (!m_hunspell || word.isEmpty()) return out;
    std::lock_guard lock(m_mutex);
    for (const std::string& s : m_hunspell->stem(word.toStdString()))
        if (const QString stem = QString::fromStdString(s); !out.contains(stem)) out.append(stem);
    return out;
}

} // namespace lg
