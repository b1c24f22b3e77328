#pragma once
// One apertium mode kept running: its programs stay loaded between requests and are told where a
// request ends by a NUL (null-flush, -z), so a short sentence costs milliseconds instead of the
// process start of every program of the chain. Requests are serialised per pipeline. When a
// program of the chain dies or hangs, the whole chain is ended and started again; the request
// that met it is tried once more on the new chain.

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace lg {

class ApertiumPipeline {
  public:
    // `command` is the shell pipeline of the mode in null-flush form.
    ApertiumPipeline(QString mode, QString command, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline&) = delete;
    ApertiumPipeline& operator=(const ApertiumPipeline&) = delete;

    // The null-flush command of "<modesDir>/<mode>.mode", with unknown words marked; none when the
    // mode is not installed.
    static std::optional<QString> modeCommand(const QString& modesDir, const QString& mode, QString* error);

    [[nodiscard]] const QString& mode() const { return m_mode; }
    // Starts the chain now rather than at the first request.
    bool warm(QString* error);
    // The plain text translated; none with the reason when the chain failed twice.
    [[nodiscard]] std::optional<QString> translate(const QString& text, QString* error);
    // The process group of the running chain (0 when none runs); for tests that kill a part of it.
    [[nodiscard]] pid_t processGroup() const;
    [[nodiscard]] int restarts() const;

    // The text in apertium's stream format and back.
    static QByteArray deformat(const QString& text);
    static QString reformat(const QByteArray& stream);

  private:
    bool start(QString* error);
    void stop();
    std::optional<QByteArray> exchange(const QByteArray& request, QString* error);
    bool membersAlive();

    QString m_mode;
    QString m_command;
    std::chrono::milliseconds m_timeout;
    mutable std::mutex m_mutex;
    pid_t m_pid = 0; // the shell, leader of the chain's process group
    int m_in = -1;   // we write requests here
    int m_out = -1;  // and read answers here
    int m_restarts = 0;
    QList<pid_t> m_members; // the chain's processes
};

// apertium's marks before words it could not analyse (*), generate (#) or translate (@) removed:
// the word stays as written. `unknown` receives the words marked unknown to the analyser (*), which
// are words of the input as written.
[[nodiscard]] QString stripUnknownMarks(const QString& text, QStringList* unknown = nullptr);

} // namespace lg
