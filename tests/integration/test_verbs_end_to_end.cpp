// The Verbs page's controller against the real service: the whole verb list with the common verbs
// first, "por" finding pôr, typed forms grouped under their verbs (also forms that rare verbs start
// with), a verb opened with its conjugation, one the service does not know, and the service gone.

#include "pages/verbs/verbs_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

class VerbsEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    void listFormsAndConjugations() {
        ServiceProcess service({u"--content"_s, QStringLiteral(LINGROVE_CONTENT_DIR), u"--packs"_s,
                                QStringLiteral(LINGROVE_BUILT_PACKS)});
        QVERIFY2(service.start(), qPrintable(service.error()));

        AppFixture app(service.baseUrl());
        QList<Conjugation> opened;
        VerbsController controller(*app.services, [&opened](Conjugation c) -> QCoro::Task<> {
            opened.append(c);
            co_return;
        });
        controller.setConjugationLimit(15000);
        QVERIFY(runTask(controller.loadList(), 30000).ok());
        const VerbIndex& index = controller.index();
        QVERIFY2(index.verbs.size() >= 10000, qPrintable(QString::number(index.verbs.size())));
        const QStringList common = VerbsController::commonVerbs();
        QStringList first;
        for (qsizetype i = 0; i < common.size(); ++i) first.append(index.verbs.at(controller.shown().at(i)).inf);
        QCOMPARE(first, common);

        controller.onTyped(u"por"_s);
        QCOMPARE(index.verbs.at(controller.shown().first()).inf, u"pôr"_s);

        // Forms, some of which start rarer infinitives ("falocar", "foiçar"), each under its verbs.
        struct Case {
            QString typed;
            QStringList verbs;
        };
        for (const Case& c : {Case{u"falo"_s, {u"falar"_s}}, Case{u"fui"_s, {u"ser"_s, u"ir"_s}},
                              Case{u"foi"_s, {u"ser"_s, u"ir"_s}}, Case{u"falámos"_s, {u"falar"_s}}}) {
            controller.onTyped(c.typed);
            QTRY_VERIFY_WITH_TIMEOUT(controller.state().formQuery == c.typed, 15000);
            QStringList verbs;
            for (const VerbsController::FormGroup& group : controller.formGroups()) verbs.append(group.verb);
            QVERIFY2(verbs.mid(0, c.verbs.size()) == c.verbs, qPrintable(c.typed + u": "_s + verbs.join(u", "_s)));
            QVERIFY(!VerbsController::groupMeaning(controller.formGroups().first()).isEmpty());
        }

        QSignalSpy notices(&controller, &VerbsController::notice);
        QVERIFY(runTask(controller.openVerb(u"pôr"_s), 20000).ok());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().verb, u"pôr"_s);
        QCOMPARE(opened.first().participio, u"posto"_s);
        QVERIFY(notices.isEmpty());
        QVERIFY(runTask(controller.openVerb(u"xyzzyq"_s), 20000).ok());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(notices.takeFirst().at(0).toString(), u"«xyzzyq» is not a verb we can conjugate."_s);

        // The service stops: the learner is told so, and the page is not left busy.
        service.stop();
        QVERIFY(runTask(controller.openVerb(u"falar"_s), 30000).ok());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(notices.takeFirst().at(0).toString(), u"The server did not answer, so the verb cannot be conjugated now."_s);
        QVERIFY(!controller.state().busy);
    }
};

QTEST_MAIN(VerbsEndToEndTest)
#include "test_verbs_end_to_end.moc"
