// The recogniser's raw words made into the sentence a learner finds in the input box.

#include "speech/speech_recogniser.h"

#include <QtTest>

class TranscriptTextTest : public QObject {
    Q_OBJECT

  private slots:
    // The rows spell out the rules. The first letter is capitalised, and a standalone "i" becomes
    // "I", including inside "i'm" and "i'd". Markers in <>, [] or ++ ++ are removed, and so are
    // "(n)" suffixes. A word that only starts with i, such as "it" or "ice", is left alone. Input
    // made only of markers gives an empty string.
    void tidies_data() {
        QTest::addColumn<QString>("hypothesis");
        QTest::addColumn<QString>("text");
        QTest::newRow("first letter and the pronoun") << "i think i'm late and i'd run"
                                                      << "I think I'm late and I'd run";
        QTest::newRow("sounds and markers dropped")
            << "<s> [NOISE] could i <sil> have ++BREATH++ a coffee </s>"
            << "Could I have a coffee";
        QTest::newRow("second pronunciations") << "read(2) it again(3)"
                                               << "Read it again";
        QTest::newRow("words starting with i stay") << "it is ice"
                                                    << "It is ice";
        QTest::newRow("nothing but sounds") << "<sil> [NOISE]"
                                            << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void tidies() {
        QFETCH(QString, hypothesis);
        QFETCH(QString, text);
        // The free function is called directly, so no recogniser object is built.
        QCOMPARE(lg::service::tidyEnglishTranscript(hypothesis), text);
    }
};

QTEST_GUILESS_MAIN(TranscriptTextTest)
#include "test_transcript_text.moc"
