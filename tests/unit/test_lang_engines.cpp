// The language engines against the real Debian data: warm apertium pipelines (and their recovery
// from a killed program), today's European spelling, language detection and the corrections.

#include "lang/apertium/machine_translator.h"
#include "lang/correct/corrector.h"
#include "lang/detect/language_detector.h"
#include "lang/hunspell/speller.h"
#include "lang/hunspell/spelling_reform.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/types.h>

using namespace lg;

namespace {

// The processes of a pipeline's group, by name, read from /proc.
QList<pid_t> groupMembers(pid_t group, const QString& name) {
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(stat.readAll());
        const qsizetype open = text.indexOf(u'('), close = text.lastIndexOf(u')');
        const QStringList rest = text.mid(close + 2).split(u' ');
        if (rest.size() > 2 && rest[2].toInt() == group && text.mid(open + 1, close - open - 1) == name)
            found.append(pid);
    }
    return found;
}

} // namespace

class TestLangEngines : public QObject {
    Q_OBJECT

  private:
    SpellingReform m_reform = SpellingReform::load(kHunspellDir);
    Speller m_ptPt{kHunspellDir, QStringLiteral("pt_PT")};
    Speller m_ptBr{kHunspellDir, QStringLiteral("pt_BR")};
    Speller m_en{kHunspellDir, QStringLiteral("en_US")};

  private slots:
    void reformRespellsEveryForm_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("now");
        QTest::newRow("verb stem") << "adoptar" << "adotar";
        QTest::newRow("verb form") << "adoptámos" << "adotámos";
        QTest::newRow("plural, capital") << "Óptimos" << "Ótimos";
        QTest::newRow("noun") << "acção" << "ação";
        QTest::newRow("dropped circumflex") << "dêem" << "deem";
        QTest::newRow("differential accent") << "pára" << "para";
        QTest::newRow("unchanged") << "casa" << "casa";
    }
    void reformRespellsEveryForm() {
        QFETCH(QString, old);
        QFETCH(QString, now);
        QVERIFY2(m_reform.size() > 900, qPrintable(QString::number(m_reform.size())));
        QCOMPARE(m_reform.word(old), now);
        QCOMPARE(m_reform.apply(QStringLiteral("«%1», disse.").arg(old)), QStringLiteral("«%1», disse.").arg(now));
        // What we write is what our own corrector accepts.
        QVERIFY2(m_ptPt.accepts(now), qPrintable(now));
    }

    void pipelineTranslatesAndSurvivesAKilledProgram() {
        MachineTranslator mt(m_reform);
        QString error;
        QVERIFY2(mt.warm(&error), qPrintable(error));
        const auto first = mt.translate(QStringLiteral("Eu gosto de comer pão."), QStringLiteral("pt"),
                                        QStringLiteral("en"), &error);
        QVERIFY2(first, qPrintable(error));
        QVERIFY2(first->text.contains(QStringLiteral("bread")), qPrintable(first->text));

        // Kill the tagger of the first step: the chain is replaced and the request still answered.
        ApertiumPipeline* step = mt.pipeline(QStringLiteral("pt-es"));
        const QList<pid_t> taggers = groupMembers(step->processGroup(), QStringLiteral("apertium-tagger"));
        QVERIFY(!taggers.isEmpty());
        ::kill(taggers.first(), SIGKILL);
        const auto again = mt.translate(QStringLiteral("A casa é grande."), QStringLiteral("pt"),
                                        QStringLiteral("en"), &error);
        QVERIFY2(again, qPrintable(error));
        QVERIFY2(again->text.contains(QStringLiteral("house")), qPrintable(again->text));
        QCOMPARE(step->restarts(), 1);
        const auto next = mt.translate(QStringLiteral("Bom dia."), QStringLiteral("pt"), QStringLiteral("en"), &error);
        QVERIFY2(next && next->text.contains(QStringLiteral("Good")), qPrintable(next ? next->text : error));
    }

    // A program that dies or hangs in the middle of a request: the request fails cleanly (after
    // one more try on a new chain) and the next one is answered. A stand-in chain echoes each
    // request, dies on "die" and hangs on "hang".
    void pipelineFailsAnInFlightRequestCleanly() {
        const QString script = QStringLiteral(
            "bash -c 'while IFS= read -r -d \"\" line; do case \"$line\" in *die*) exit 1;; *hang*) sleep 30;; "
            "*) printf \"%s\\0\" \"$line\";; esac; done'");
        ApertiumPipeline pipeline(QStringLiteral("echo"), script, std::chrono::milliseconds(400));
        QString error;
        QCOMPARE(pipeline.translate(QStringLiteral("hello"), &error).value_or(error), QStringLiteral("hello"));
        QVERIFY(!pipeline.translate(QStringLiteral("please die"), &error));
        QVERIFY2(error.contains(QStringLiteral("ended")), qPrintable(error));
        QCOMPARE(pipeline.restarts(), 2);
        QCOMPARE(pipeline.translate(QStringLiteral("hello again"), &error).value_or(error), QStringLiteral("hello again"));
        QVERIFY(!pipeline.translate(QStringLiteral("hang"), &error));
        QVERIFY2(error.contains(QStringLiteral("in time")), qPrintable(error));
        QCOMPARE(pipeline.translate(QStringLiteral("still here"), &error).value_or(error), QStringLiteral("still here"));
    }

    void pipelineKeepsUnknownWordsAndLayout() {
        MachineTranslator mt(m_reform);
        QString error;
        // Marks never come through, the words do; reserved characters of the stream and line
        // breaks survive; the Portuguese output is in today's spelling.
        const auto out = mt.translate(QStringLiteral("nao sei o que e isso\n\n[x] ^ $ 50% @home"),
                                      QStringLiteral("pt"), QStringLiteral("en"), &error);
        QVERIFY2(out, qPrintable(error));
        QVERIFY2(!out->text.contains(u'*') && !out->text.contains(u'#'), qPrintable(out->text));
        QVERIFY2(out->text.contains(QStringLiteral("nao")), qPrintable(out->text));
        QVERIFY2(out->text.contains(QStringLiteral("\n\n")), qPrintable(out->text));
        QVERIFY2(out->text.contains(QStringLiteral("[x] ^ $ 50%")), qPrintable(out->text));
        QVERIFY(out->unknown.contains(QStringLiteral("nao")));
        const auto pt = mt.translate(QStringLiteral("We adopted an optimal action."), QStringLiteral("en"),
                                     QStringLiteral("pt"), &error);
        QVERIFY2(pt, qPrintable(error));
        for (const QString& word : pt->text.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts))
            QVERIFY2(m_reform.word(word) == word, qPrintable(pt->text));
    }

    void detection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("language");
        QTest::newRow("cyrillic, two letters") << "да" << "en" << "ru";
        QTest::newRow("portuguese word only") << "obrigado" << "en" << "pt";
        QTest::newRow("english word only") << "thanks" << "pt" << "en";
        QTest::newRow("both lexicons: default") << "a" << "en" << "en";
        QTest::newRow("sentence pt") << "Onde fica a estação de comboios?" << "en" << "pt";
        QTest::newRow("sentence en") << "Where is the train station?" << "pt" << "en";
    }
    void detection() {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        QFETCH(QString, language);
        LanguageDetector detector([this](const QString& lang, const QString& word) {
            return lang == u"pt" ? m_ptPt.accepts(word) : m_en.accepts(word);
        });
        QVERIFY(detector.hasClassifier());
        QCOMPARE(detector.detect(text, fallback), language);
    }

    void correctionsOfALearnersSentence() {
        const CorrectionTables tables = CorrectionTables::load(QStringLiteral(LINGROVE_TEST_FIXTURES "/translate"));
        QCOMPARE(tables.brazil.size(), 6);
        const Corrector corrector(&m_ptPt, &m_ptBr, &m_reform, &tables);
        const Corrected c = corrector.correct(QStringLiteral("Eu é estudante e nao apanho o ônibus económico"),
                                              QStringLiteral("en"));
        QCOMPARE(c.text, QStringLiteral("Eu sou estudante e não apanho o autocarro económico"));
        QCOMPARE(c.fixes.size(), 3);
        QCOMPARE(c.fixes[0].wrong, QStringLiteral("Eu é"));
        QCOMPARE(c.fixes[1].right, QStringLiteral("não"));
        QCOMPARE(c.fixes[2].right, QStringLiteral("autocarro"));
        for (const QString& word : c.text.split(u' ')) QVERIFY2(m_ptPt.accepts(word), qPrintable(word));

        // A Brazilian spelling with its reason in the interface language; nothing to fix, nothing said.
        const Corrected br = corrector.correct(QStringLiteral("econômico"), QStringLiteral("pt"));
        QCOMPARE(br.text, QStringLiteral("económico"));
        QVERIFY2(br.fixes.value(0).why.contains(QStringLiteral("Brasil")), qPrintable(br.fixes.value(0).why));
        // A missing accent that Brazil's dictionary lets pass is still a missing accent.
        const Corrected accent = corrector.correct(QStringLiteral("um cafe"), QStringLiteral("en"));
        QCOMPARE(accent.text, QStringLiteral("um café"));
        QCOMPARE(accent.fixes.value(0).why, QStringLiteral("Missing or wrong accent"));
        QVERIFY(corrector.correct(QStringLiteral("Bom dia, como está?"), QStringLiteral("en")).fixes.isEmpty());

        const QList<BrazilNote> notes =
            corrector.brazilNotes(QStringLiteral("Tomo o pequeno-almoço e apanho o comboio."), QStringLiteral("ru"));
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0].pt, QStringLiteral("pequeno-almoço"));
        QCOMPARE(notes[0].gloss, QStringLiteral("завтрак"));
        QVERIFY(registerRemark(QStringLiteral("Queres um café?"), QStringLiteral("en")).isEmpty());
        QVERIFY(!registerRemark(QStringLiteral("Tu queres um café?"), QStringLiteral("en")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLangEngines)
#include "test_lang_engines.moc"
