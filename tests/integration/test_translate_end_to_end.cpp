// The Translate page's controller against the real service and its engines: a learner types a
// sentence with three errors and gets, a second later, the translation of the corrected text with
// its corrections and Brazil rows in the history; then the service goes away mid-use.

#include "pages/translate/translate_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

class TranslateEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void typedTextIsTranslatedThenTheServiceGoesAway() {
        QTemporaryDir packs; // the translator needs none for Portuguese and English
        ServiceProcess service(
            {u"--content"_s, QStringLiteral(LINGROVE_CONTENT_DIR), u"--packs"_s, packs.path(), u"--warm"_s});
        QVERIFY2(service.start(), qPrintable(service.error()));

        AppFixture app(service.baseUrl());
        TranslateController controller(*app.services);
        controller.start();

        const QString typed = u"Eu estou fazendo o jantar mas nao tenho tempo para apanhar o ônibus"_s;
        controller._onTyped(typed);
        QTRY_VERIFY_WITH_TIMEOUT(controller.state().result.has_value(), 15000);
        const Translation& result = *controller.state().result;
        QVERIFY2(!controller.state().error, qPrintable(controller.state().error.value_or(QString())));
        QCOMPARE(result.direction, u"pt->en"_s);
        QCOMPARE(controller.state().detected, std::optional<QString>(u"pt"_s));
        QVERIFY2(result.translation.contains(u"bus"_s), qPrintable(result.translation));
        QCOMPARE(result.corrections.size(), 3);
        QCOMPARE(result.correctedSource,
                 std::optional<QString>(u"Eu estou a fazer o jantar mas não tenho tempo para apanhar o autocarro"_s));
        bool autocarro = false;
        for (const BrDiff& d : result.brDiff) autocarro = autocarro || (d.pt == u"autocarro" && d.br == u"ônibus");
        QVERIFY(autocarro);
        QTRY_VERIFY(!controller.state().history.isEmpty());
        QCOMPARE(controller.state().history.first().src, typed);

        // The service stops: the next text fails with the connection message, and the last
        // result stays on the page.
        service.stop();
        controller._onTyped(u"pastel de nata"_s);
        QTRY_VERIFY_WITH_TIMEOUT(controller.state().error.has_value(), 30000);
        QCOMPARE(*controller.state().error,
                 u"No connection to the Lingrove service. The translator needs a connection."_s);
        QVERIFY(controller.state().result.has_value());
        QCOMPARE(controller.state().result->source, typed);
    }
};

QTEST_MAIN(TranslateEndToEndTest)
#include "test_translate_end_to_end.moc"
