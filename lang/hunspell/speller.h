#pragma once
// One hunspell dictionary (libhunspell) behind a lock: hunspell keeps state between calls, and the
// service asks from several threads.

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Hunspell;

namespace lg {

class Speller {
  public:
    // Opens "<dir>/<name>.aff" and ".dic"; isOpen() tells whether both were there.
    Speller(const QString& dir, const QString& name);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    [[nodiscard]] bool isOpen() const { return bool(m_hunspell); }
    [[nodiscard]] const QString& name() const { return m_name; }
    // False for an empty word and when the dictionary is not open.
    [[nodiscard]] bool accepts(const QString& word) const;
    [[nodiscard]] QStringList suggest(const QString& word) const;
    // The dictionary stems the word is a form of ("deem" → "dar"), as hunspell finds them.
    [[nodiscard]] QStringList stems(const QString& word) const;

  private:
    QString m_name;
    std::unique_ptr<Hunspell> m_hunspell;
    mutable std::mutex m_mutex;
};

// Where Debian installs the dictionaries.
inline const QString kHunspellDir = QStringLiteral("/usr/share/hunspell");

} // namespace lg
