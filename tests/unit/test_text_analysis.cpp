// The text analysis on paragraphs annotated by hand (tests/fixtures/reading/*_lemmas.tsv): how
// many words get their right lemma, and which tokens are left out.

#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "reading/text_analysis.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace lg::service;

class TextAnalysisTest : public QObject {
    Q_OBJECT

    std::shared_ptr<TextAnalysis> m_analysis = std::make_shared<TextAnalysis>(std::make_shared<WordForms>(
        std::make_shared<LexiconArticles>(QStringLiteral(LINGROVE_BUILT_PACKS), QSet<QString>{})));

    static QString fixture(const QString& name) {
        QFile f(QStringLiteral(LINGROVE_TEST_FIXTURES "/reading/") + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

  private slots:
    void lemmasOfAnnotatedParagraphs_data() {
        QTest::addColumn<QString>("name");
        // madeira: the first measure, which led to the determiner and English-word rules;
        // cidadao: written and annotated afterwards, measured with the rules as they stand.
        QTest::newRow("madeira") << QStringLiteral("madeira");
        QTest::newRow("cidadao") << QStringLiteral("cidadao");
    }
    void lemmasOfAnnotatedParagraphs() {
        QFETCH(QString, name);
        const QString text = fixture(name + QStringLiteral(".txt"));
        QList<QPair<QString, QString>> expected; // surface, lemma or "-"
        for (const QString& line :
             fixture(name + QStringLiteral("_lemmas.tsv")).split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(u'#'))
                expected.append({line.section(u'\t', 0, 0).toLower(), line.section(u'\t', 1)});
        const QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QCOMPARE(tokens.size(), expected.size());
        QVERIFY(tokens.size() >= 140);

        // Words are matched to tokens by position in the text.
        QHash<qsizetype, TextWord> byStart;
        for (const TextWord& w : m_analysis->analyse(text, QStringLiteral("en")))
            byStart.insert(w.start, w);
        int words = 0, right = 0, leftOut = 0, leftOutRight = 0;
        qsizetype from = 0;
        QStringList wrong;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const qsizetype start = text.indexOf(tokens[i], from);
            from = start + tokens[i].size();
            const auto found = byStart.constFind(start);
            if (found != byStart.constEnd()) QCOMPARE(found->surface, surfaceOf(tokens[i]));
            const QString& lemma = expected[i].second;
            if (lemma == u"-") {
                ++leftOut;
                if (found == byStart.constEnd())
                    ++leftOutRight;
                else
                    wrong << tokens[i] + QStringLiteral(" (shown as ") + found->lemma + u')';
                continue;
            }
            ++words;
            if (found != byStart.constEnd() && found->lemma == lemma)
                ++right;
            else
                wrong << tokens[i] + QStringLiteral(" → ") +
                             (found == byStart.constEnd() ? QStringLiteral("left out") : found->lemma) +
                             QStringLiteral(", not ") + lemma;
        }
        const double accuracy = 100.0 * right / words;
        qInfo("%s: lemmas right: %d of %d words (%.1f %%); left out rightly: %d of %d other tokens",
              qPrintable(name), right, words, accuracy, leftOutRight, leftOut);
        if (!wrong.isEmpty()) qInfo("misses: %s", qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(accuracy >= 95.0, qPrintable(wrong.join(QStringLiteral("; "))));
        // Function words and names shown as words would offer the learner things to learn that are not.
        QVERIFY2(leftOutRight >= leftOut * 9 / 10, qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Sentences for the example of a kept word: split after a stop and white space, one line.
    void sentences_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("middle") << "Olá. O gato  dorme\nno sofá! Adeus."
                                << "dorme"
                                << "O gato dorme no sofá!";
        QTest::newRow("first") << "  O gato dorme… Acordou."
                               << "gato"
                               << "O gato dorme…";
        QTest::newRow("last, no stop") << "Fim. E depois nada"
                                       << "nada"
                                       << "E depois nada";
        QTest::newRow("a stop without space is no end") << "Custa 2.50 euros. Barato."
                                                        << "euros"
                                                        << "Custa 2.50 euros.";
    }
    void sentences() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(QString, sentence);
        QCOMPARE(sentenceAt(text, text.indexOf(word)), sentence);
    }
};

QTEST_GUILESS_MAIN(TextAnalysisTest)
#include "test_text_analysis.moc"
