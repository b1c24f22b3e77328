/*
 * Drives the two-step apertium translation between Portuguese and English. The constructor
 * resolves a shell command for each of the four modes and creates a pipeline for each one found,
 * recording why any other was not. warm starts the pipelines and reports both kinds of problem.
 * translate takes the two modes for a direction and feeds each step's output to the next. It
 * collects unknown words from the first step only, then collapses blanks and respells Portuguese
 * output.
 */
#include "lang/apertium/machine_translator.h"

#include <QRegularExpression>
#include <csignal>

namespace lg {

MachineTranslator::MachineTranslator(SpellingReform reform, QString modesDir, std::chrono::milliseconds timeout)
    : m_reform(std::move(reform)) {
    // A pipe to a dead pipeline is reported by write(), not by a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    // A missing mode does not stop the others; its reason waits in m_missing until warm reports
    // it.
    for (const char* name : {"pt-es", "spa-eng", "eng-spa", "es-pt"}) {
        const QString mode = QString::fromLatin1(name);
        QString why;
        if (auto command = ApertiumPipeline::modeCommand(modesDir, mode, &why))
            m_pipelines[mode] = std::make_unique<ApertiumPipeline>(mode, *command, timeout);
        else
            m_missing.append(why);
    }
}

bool MachineTranslator::warm(QString* error) {
    QStringList problems = m_missing;
    // Every pipeline is warmed even after one fails, so all the reasons are collected.
    for (auto& [mode, pipeline] : m_pipelines) {
        QString why;
        if (!pipeline->warm(&why)) problems.append(why);
    }
    if (error) *error = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

bool MachineTranslator::supports(const QString& from, const QString& to) {
    return (from == u"pt" && to == u"en") || (from == u"en" && to == u"pt");
}

QStringList MachineTranslator::steps(const QString& from, const QString& to) const {
    if (from == u"pt" && to == u"en") return {QStringLiteral("pt-es"), QStringLiteral("spa-eng")};
    if (from == u"en" && to == u"pt") return {QStringLiteral("eng-spa"), QStringLiteral("es-pt")};
    return {};
}

ApertiumPipeline* MachineTranslator::pipeline(const QString& mode) const {
    const auto it = m_pipelines.find(mode);
    return it == m_pipelines.end() ? nullptr : it->second.get();
}

std::optional<MachineTranslation> MachineTranslator::translate(const QString& text, const QString& from,
                                                               const QString& to, QString* error) {
    const QStringList chain = steps(from, to);
    if (chain.isEmpty()) {
        if (error) *error = QStringLiteral("no machine translation from %1 to %2").arg(from, to);
        return std::nullopt;
    }
    MachineTranslation result;
    QString current = text;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        ApertiumPipeline* step = pipeline(chain[i]);
        if (!step) {
            if (error) *error = QStringLiteral("the translator's %1 data is not installed").arg(chain[i]);
            return std::nullopt;
        }
        // The step's translate fills error itself on failure, so its reason is passed through
        // unchanged.
        const auto out = step->translate(current, error);
        if (!out) return std::nullopt;
        // Only the first step's marks name words of the source; the second step marks them again.
        current = stripUnknownMarks(*out, i == 0 ? &result.unknown : nullptr);
    }
    // A word apertium leaves out (a pronoun Portuguese drops) leaves its two blanks behind.
    static const QRegularExpression doubled(QStringLiteral("[ \\t]{2,}"));
    // Runs of two or more spaces or tabs become a single space; newlines are left as they are.
    current.replace(doubled, QStringLiteral(" "));
    result.text = to == u"pt" ? m_reform.apply(current) : current;
    return result;
}

} // namespace lg
