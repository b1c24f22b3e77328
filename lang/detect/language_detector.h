#pragma once
// Which of Portuguese, English and Russian a text is written in. libexttextcat decides longer
// texts; it answers nothing under about six characters and is unsure on a few words, while the
// translator is asked from two typed letters, so short texts are decided by their script
// (Cyrillic is Russian) and by the words each language's lexicon knows.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace lg {

class LanguageDetector {
  public:
    // True when `word` (lower case) is a word of `language` ("pt", "en").
    using Lexicon = std::function<bool(const QString& language, const QString& word)>;

    // `fingerprints` holds libexttextcat's "<lang>.lm" files.
    LanguageDetector(Lexicon lexicon, const QString& fingerprints = QStringLiteral("/usr/share/libexttextcat"));
    ~LanguageDetector();
    LanguageDetector(const LanguageDetector&) = delete;
    LanguageDetector& operator=(const LanguageDetector&) = delete;

    [[nodiscard]] bool hasClassifier() const { return m_handle != nullptr; }
    // "pt", "en" or "ru"; `fallback` when nothing tells.
    [[nodiscard]] QString detect(const QString& text, const QString& fallback) const;
    // libexttextcat's answer alone (first of pt, en, ru), or empty.
    [[nodiscard]] QString classify(const QString& text) const;

  private:
    [[nodiscard]] QString byLexicon(const QString& text) const;

    Lexicon m_lexicon;
    void* m_handle = nullptr;
    QString m_conf;
    mutable std::unique_ptr<std::mutex> m_mutex;
};

} // namespace lg
