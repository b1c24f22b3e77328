#include "lang/apertium/pipeline.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lg {

namespace {

// Characters with a meaning in apertium's stream format.
constexpr QStringView kReserved = u"\\^$[]{}/@<>*#";

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The state letter of a process from /proc, or 0 when it is gone.
char processState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.read(512);
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

// The processes of a process group.
QList<pid_t> groupMembers(pid_t group) {
    QList<pid_t> members;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.read(512);
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 2 && rest[2].toInt() == group) members.append(pid);
    }
    return members;
}

} // namespace

ApertiumPipeline::ApertiumPipeline(QString mode, QString command, std::chrono::milliseconds timeout)
    : m_mode(std::move(mode)), m_command(std::move(command)), m_timeout(timeout) {}

ApertiumPipeline::~ApertiumPipeline() {
    std::lock_guard lock(m_mutex);
    stop();
}

std::optional<QString> ApertiumPipeline::modeCommand(const QString& modesDir, const QString& mode, QString* error) {
    const QString file = modesDir + u'/' + mode + QStringLiteral(".mode");
    if (!QFile::exists(file)) {
        if (error) *error = file + QStringLiteral(": not installed");
        return std::nullopt;
    }
    // apertium's own helper writes the mode with -z on every program that takes it.
    QProcess helper;
    helper.start(QStringLiteral("apertium-wblank-mode"), {QStringLiteral("-z"), file});
    if (!helper.waitForFinished(10000) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        if (error) *error = QStringLiteral("apertium-wblank-mode failed for ") + file;
        return std::nullopt;
    }
    QString command = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    // $1: the generator marks unknown words (we strip the marks and keep the words); $2: tagger options.
    command.replace(QStringLiteral("$1"), QStringLiteral("-g")).replace(QStringLiteral("$2"), QString());
    // lt-proc past the analyser (bilingual look-up, generation, post-generation) keeps its answer in
    // its output buffer at a NUL; unbuffered, the answer comes out at once.
    command.replace(QStringLiteral("| lt-proc "), QStringLiteral("| stdbuf -o0 lt-proc "));
    if (command.isEmpty()) {
        if (error) *error = file + QStringLiteral(": empty mode");
        return std::nullopt;
    }
    return command;
}

bool ApertiumPipeline::start(QString* error) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        if (error) *error = QStringLiteral("pipe failed");
        return false;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        if (error) *error = QStringLiteral("pipe failed");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so the chain is ended as one; a broken pipe ends a program of it
    // (this process ignores SIGPIPE).
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    const QByteArray command = m_command.toUtf8();
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(command.constData()),
                    nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        if (error) *error = QStringLiteral("cannot start the %1 pipeline").arg(m_mode);
        return false;
    }
    m_pid = pid;
    m_in = toChild[1];
    m_out = fromChild[0];
    ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    return true;
}

void ApertiumPipeline::stop() {
    closeFd(m_in);
    closeFd(m_out);
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
    m_members.clear();
}

bool ApertiumPipeline::membersAlive() {
    // Known once the first answer has passed through every program of the chain.
    if (m_members.isEmpty()) m_members = groupMembers(m_pid);
    for (const pid_t pid : m_members) {
        const char state = processState(pid);
        if (state == 0 || state == 'Z' || state == 'X') return false;
    }
    return !m_members.isEmpty();
}

bool ApertiumPipeline::warm(QString* error) {
    std::lock_guard lock(m_mutex);
    return m_pid > 0 || start(error);
}

pid_t ApertiumPipeline::processGroup() const {
    std::lock_guard lock(m_mutex);
    return m_pid;
}

int ApertiumPipeline::restarts() const {
    std::lock_guard lock(m_mutex);
    return m_restarts;
}

std::optional<QByteArray> ApertiumPipeline::exchange(const QByteArray& request, QString* error) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + m_timeout;
    qsizetype written = 0;
    QByteArray answer;
    char buffer[16384];
    // Write and read together: a long request's answer may fill the pipe before the request is in.
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            if (error) *error = QStringLiteral("the %1 pipeline did not answer in time").arg(m_mode);
            return std::nullopt;
        }
        pollfd fds[2] = {{m_out, POLLIN, 0}, {written < request.size() ? m_in : -1, POLLOUT, 0}};
        const int ready = ::poll(fds, 2, int(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            if (error) *error = QStringLiteral("poll failed");
            return std::nullopt;
        }
        if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const ssize_t n = ::write(m_in, request.constData() + written, size_t(request.size() - written));
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                if (error) *error = QStringLiteral("the %1 pipeline stopped reading").arg(m_mode);
                return std::nullopt;
            }
            if (n > 0) written += n;
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n == 0) {
                if (error) *error = QStringLiteral("the %1 pipeline ended").arg(m_mode);
                return std::nullopt;
            }
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                if (error) *error = QStringLiteral("the %1 pipeline failed").arg(m_mode);
                return std::nullopt;
            }
            answer.append(buffer, n);
            if (const qsizetype nul = answer.indexOf('\0'); nul >= 0) {
                // One NUL per request; anything after it would be a fault of the chain.
                if (nul + 1 != answer.size()) {
                    if (error) *error = QStringLiteral("the %1 pipeline answered out of step").arg(m_mode);
                    return std::nullopt;
                }
                answer.chop(1);
                return answer;
            }
        }
    }
}

std::optional<QString> ApertiumPipeline::translate(const QString& text, QString* error) {
    // The tagger holds the last word back until it sees what follows it: a trailing blank lets the
    // final full stop through. The text's own blanks at either end are put back as they were.
    const qsizetype lead = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); }) - text.begin();
    qsizetype trail = 0;
    while (trail < text.size() - lead && text[text.size() - 1 - trail].isSpace()) ++trail;
    const QString core = text.mid(lead, text.size() - lead - trail);
    if (core.isEmpty()) return text;
    QByteArray request = deformat(core);
    request.append(' ').append('\0');
    std::lock_guard lock(m_mutex);
    QString why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_pid <= 0 && !start(&why)) break;
        // A program that died leaves the rest of the chain to drain its input and flush: an answer
        // then is partial or empty, and is not taken.
        auto answer = exchange(request, &why);
        if (answer && !membersAlive()) {
            answer.reset();
            why = QStringLiteral("a program of the %1 pipeline ended").arg(m_mode);
        }
        if (answer)
            return text.left(lead) + reformat(*answer).trimmed() + text.right(trail);
        // A dead or stuck chain is replaced whole; its half-finished answer is thrown away.
        stop();
        ++m_restarts;
    }
    if (error) *error = why;
    return std::nullopt;
}

QByteArray ApertiumPipeline::deformat(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'\0') continue;
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            // Layout goes through as a blank the programs copy, not as text they translate.
            out += u'[';
            out += c;
            out += u']';
        } else {
            if (kReserved.contains(c)) out += u'\\';
            out += c;
        }
    }
    return out.toUtf8();
}

QString ApertiumPipeline::reformat(const QByteArray& stream) {
    const QString in = QString::fromUtf8(stream);
    QString out;
    out.reserve(in.size());
    int depth = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == u'\\' && i + 1 < in.size()) {
            out += in[++i];
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']' && depth > 0) {
            --depth;
        } else if (depth > 0 && in.mid(i, 2) == QStringLiteral("t:")) {
            // Word-bound blanks ("[[t:…]]") carry format of the input; plain text has none.
            while (i + 1 < in.size() && in[i + 1] != u']') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString stripUnknownMarks(const QString& text, QStringList* unknown) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool mark = c == u'*' || c == u'#' || c == u'@';
        const bool atWordStart = i == 0 || !text[i - 1].isLetterOrNumber();
        if (mark && atWordStart && i + 1 < text.size() && text[i + 1].isLetterOrNumber()) {
            // Only "*" marks a word of the input as written; "#" and "@" mark lemmas of later steps.
            if (unknown && c == u'*') {
                qsizetype end = i + 1;
                while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'-')) ++end;
                const QString word = text.mid(i + 1, end - i - 1);
                if (!unknown->contains(word)) unknown->append(word);
            }
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace lg
