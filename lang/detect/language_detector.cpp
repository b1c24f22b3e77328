#include "lang/detect/language_detector.h"

#include "lang/text/words.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <libexttextcat/textcat.h>

namespace lg {

namespace {

const QStringList kLanguages{QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("ru")};
// Texts this long have enough letter groups for the classifier to be trusted first.
constexpr int kClassifierWords = 4;
constexpr int kClassifierLetters = 6;

} // namespace

LanguageDetector::LanguageDetector(Lexicon lexicon, const QString& fingerprints)
    : m_lexicon(std::move(lexicon)), m_mutex(std::make_unique<std::mutex>()) {
    // Only our three languages compete: a configuration listing just their fingerprints.
    QTemporaryFile conf(QDir::tempPath() + QStringLiteral("/lingrove-textcat-XXXXXX.conf"));
    conf.setAutoRemove(true);
    if (!conf.open()) return;
    for (const QString& lang : kLanguages) {
        if (!QFile::exists(fingerprints + u'/' + lang + QStringLiteral(".lm"))) return;
        conf.write((lang + QStringLiteral(".lm ") + lang + u'\n').toUtf8());
    }
    conf.flush();
    const QByteArray prefix = (fingerprints + u'/').toLocal8Bit();
    m_handle = special_textcat_Init(conf.fileName().toLocal8Bit().constData(), prefix.constData());
}

LanguageDetector::~LanguageDetector() {
    if (m_handle) textcat_Done(m_handle);
}

QString LanguageDetector::classify(const QString& text) const {
    // Below a few letters any answer of the classifier is a guess.
    if (!m_handle || std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) < kClassifierLetters)
        return {};
    const QByteArray utf8 = text.toUtf8();
    QString answer;
    {
        std::lock_guard lock(*m_mutex); // the classifier keeps its result buffer in the handle
        answer = QString::fromUtf8(textcat_Classify(m_handle, utf8.constData(), size_t(utf8.size())));
    }
    // "[pt][en]" for a close call, "SHORT" or "UNKNOWN" when it cannot tell.
    if (!answer.startsWith(u'[')) return {};
    const QString first = answer.mid(1, answer.indexOf(u']') - 1);
    return kLanguages.contains(first) ? first : QString();
}

QString LanguageDetector::byLexicon(const QString& text) const {
    if (!m_lexicon) return {};
    int pt = 0, en = 0;
    for (const QString& word : words(text)) {
        const QString w = word.toLower();
        const bool inPt = m_lexicon(QStringLiteral("pt"), w);
        const bool inEn = m_lexicon(QStringLiteral("en"), w);
        if (inPt && !inEn) ++pt;
        if (inEn && !inPt) ++en;
    }
    if (pt > en) return QStringLiteral("pt");
    if (en > pt) return QStringLiteral("en");
    return {};
}

QString LanguageDetector::detect(const QString& text, const QString& fallback) const {
    if (mostlyCyrillic(text)) return QStringLiteral("ru");
    const qsizetype count = words(text).size();
    if (count == 0) return fallback;
    QString found;
    if (count >= kClassifierWords) {
        found = classify(text);
        if (found.isEmpty()) found = byLexicon(text);
    } else {
        found = byLexicon(text);
        if (found.isEmpty()) found = classify(text);
    }
    // Latin letters are never Russian, whatever the letter groups suggest.
    if (found == u"ru") found = byLexicon(text);
    return found.isEmpty() ? fallback : found;
}

} // namespace lg
