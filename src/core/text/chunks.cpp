#include "core/text/chunks.h"

#include <QRegularExpression>

namespace lg {

namespace {

const QRegularExpression& paragraphBreak() {
    static const QRegularExpression re(QStringLiteral("\\n\\s*\\n"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& sentenceEnd() {
    static const QRegularExpression re(QStringLiteral("(?<=[.!?…])\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

void packLongParagraph(const QString& paragraph, QStringList& pieces) {
    QString buffer;
    for (QString sentence : paragraph.split(sentenceEnd())) {
        if (!buffer.isEmpty() && buffer.size() + sentence.size() + 1 > kChunkLimit) {
            pieces.append(buffer.trimmed());
            buffer.clear();
        }
        if (sentence.size() > kChunkLimit) {
            // Hard cut at the last space that keeps the piece within the limit.
            while (sentence.size() > kChunkLimit) {
                qsizetype cut = sentence.lastIndexOf(u' ', kChunkLimit);
                if (cut <= 0)
                    cut = kChunkLimit;
                pieces.append(sentence.left(cut).trimmed());
                sentence = sentence.mid(cut).trimmed();
            }
            if (!sentence.isEmpty())
                buffer = sentence;
            continue;
        }
        if (!buffer.isEmpty())
            buffer += u' ';
        buffer += sentence;
    }
    if (!buffer.trimmed().isEmpty())
        pieces.append(buffer.trimmed());
}

} // namespace

QStringList _chunks(const QString& text) {
    QStringList pieces;
    for (const QString& raw : text.split(paragraphBreak())) {
        const QString paragraph = raw.trimmed();
        if (paragraph.isEmpty())
            continue;
        if (paragraph.size() <= kChunkLimit)
            pieces.append(paragraph);
        else
            packLongParagraph(paragraph, pieces);
    }
    return pieces;
}

} // namespace lg
