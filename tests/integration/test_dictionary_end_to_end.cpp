// The Dictionary page's controller against the real service and the built packs: with no pack on
// the device, typed forms bring the service's suggestions with the form note, a look-up opens the
// taught card or a lexicon card, and when the service goes away the look-up says so.

#include "pages/dictionary/dictionary_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

class DictionaryEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void formsLookUpsAndTheServiceGoingAway() {
        ServiceProcess service({u"--content"_s, QStringLiteral(LINGROVE_CONTENT_DIR), u"--packs"_s,
                                QStringLiteral(LINGROVE_BUILT_PACKS)});
        QVERIFY2(service.start(), qPrintable(service.error()));

        AppFixture app(service.baseUrl());
        DictionaryController controller(*app.services);
        controller.start();

        // Forms typed into the search field: the note names the headword and the kind, and the
        // headword heads the hits.
        struct Case {
            QString typed, word, kind;
        };
        for (const Case& c : {Case{u"falámos"_s, u"falar"_s, u"verb"_s}, Case{u"bonitas"_s, u"bonito"_s, u"feminine"_s},
                              Case{u"cidades"_s, u"cidade"_s, u"plural"_s}, Case{u"acucar"_s, u"açúcar"_s, u"spelling"_s}}) {
            controller.onTyped(c.typed);
            QTRY_VERIFY_WITH_TIMEOUT(controller.state().hitsQuery == c.typed, 15000);
            const auto& s = controller.state();
            QVERIFY2(s.formNote.has_value(), qPrintable(c.typed));
            QCOMPARE(s.formNote->word, c.word);
            QCOMPARE(s.formNote->kind, c.kind);
            QVERIFY(!s.hitsOffline);
            QVERIFY(!s.hits.isEmpty());
            QCOMPARE(s.hits.first().term, c.word);
            QCOMPARE(s.course, u"pt"_s);
        }

        // Look-ups: a taught word opens its deck card, a word of the lexicon a "lex:" card with its
        // article, remembered by that id; nothing known says so without blaming the connection.
        QList<DeckCard> opened;
        connect(&controller, &DictionaryController::openEntry, this, [&](const DeckCard& c) { opened.append(c); });
        QSignalSpy notices(&controller, &DictionaryController::notice);
        QVERIFY(runTask(controller.lookUp(u"cão"_s), 15000).ok());
        QCOMPARE(opened.size(), 1);
        const DeckCard taught = opened.takeFirst();
        QVERIFY2(!taught.id.startsWith(u"lex:"_s), qPrintable(taught.id));
        QCOMPARE(taught.term, u"o cão"_s);
        QVERIFY(runTask(controller.lookUp(u"martelo"_s), 15000).ok());
        QCOMPARE(opened.size(), 1);
        const DeckCard card = opened.takeFirst();
        QCOMPARE(card.id, u"lex:martelo|noun"_s);
        QVERIFY(card.entry.has_value());
        QVERIFY(!card.entry->meanings.isEmpty());
        QVERIFY(notices.isEmpty());
        QTRY_VERIFY(!app.services->lookups().lookupHistory().isEmpty() &&
                    app.services->lookups().lookupHistory().first() == card.id);

        QVERIFY(runTask(controller.lookUp(u"xyzzyq"_s), 15000).ok());
        QVERIFY(opened.isEmpty());
        QCOMPARE(notices.takeFirst().at(0).toString(), u"No entry for «xyzzyq»."_s);

        // The service stops: with no pack on the device the look-up has nothing to show.
        service.stop();
        QVERIFY(runTask(controller.lookUp(u"cão"_s), 30000).ok());
        QVERIFY(opened.isEmpty());
        QCOMPARE(notices.takeFirst().at(0).toString(),
                 u"No connection — and the word is not in the offline dictionary."_s);
        QVERIFY(!controller.state().busy);
    }
};

QTEST_MAIN(DictionaryEndToEndTest)
#include "test_dictionary_end_to_end.moc"
