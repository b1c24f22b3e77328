// The whole study loop against the real service: a new account, three cards studied online, two
// answered while the service is down, and every answer on the service exactly once after the
// next synchronisation.

#include "app/sync.h"
#include "pages/cards/cards_controller.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/service_process.h"
#include "ui/pair_prompt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {

void writeUnit(const QString& root, const QString& unit, int cards) {
    QJsonArray list;
    for (int i = 1; i <= cards; ++i)
        list.append(QJsonObject{{u"id"_s, u"%1-%2"_s.arg(unit).arg(i)},
                                {u"course"_s, u"pt"_s},
                                {u"term"_s, u"palavra %1 de %2"_s.arg(i).arg(unit)},
                                {u"trans"_s, u"word %1 of %2"_s.arg(i).arg(unit)},
                                {u"unit"_s, unit},
                                {u"freq"_s, i * 10}});
    QDir().mkpath(root + u"/deck/pt"_s);
    QFile file(root + u"/deck/pt/"_s + unit + u".json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(list).toJson());
}

// Shows the next card and grades it "good" as a user would: reveal, then the grade button.
void studyOne(CardsController& cards) {
    QVERIFY(runTask(cards._load()).ok());
    QVERIFY2(cards.state().card.has_value(), "a card to study");
    cards.reveal();
    QVERIFY(runTask(cards.grade(Grade::good)).ok());
}

} // namespace

class StudyLoopTest : public QObject {
    Q_OBJECT

  private slots:
    void answersGivenOfflineReachTheServiceOnceEach() {
        QTemporaryDir content;
        writeUnit(content.path(), u"basics"_s, 6);
        writeUnit(content.path(), u"casa"_s, 6);
        ServiceProcess service({u"--content"_s, content.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));

        AppFixture app(service.baseUrl());
        AppServices& services = *app.services;
        Settings settings;
        settings.quizMode = false; // flip cards: reveal, then grade
        services.notifiers().setSettings(settings);

        PairPrompt prompt(services);
        QVERIFY(runTask(prompt._startHere()).ok());
        QVERIFY(runTask(services.tokens().deviceToken()).value->has_value());

        CardsController cards(services, 7);
        for (int i = 0; i < 3; ++i) {
            studyOne(cards);
            QVERIFY2(!cards.state().offline, "online answers are taken at once");
        }
        QCOMPARE(services.queue().pendingAnswers().size(), 0);

        service.stop();
        for (int i = 0; i < 2; ++i) {
            studyOne(cards);
            QVERIFY2(cards.state().offline, "the local deck answers while the service is down");
        }
        QCOMPARE(services.queue().pendingAnswers().size(), 2);

        QVERIFY2(service.start(), qPrintable(service.error()));
        Synchroniser sync(services, [] { return true; });
        QVERIFY(runTask(sync._sync()).ok());
        QCOMPARE(services.queue().pendingAnswers().size(), 0);

        // A second sync must not deliver anything again.
        QVERIFY(runTask(sync._sync()).ok());
        const auto progress = runTask(services.api().fetchProgress());
        QVERIFY(progress.ok());
        QCOMPARE(progress.value->answers, 5);
    }
};

QTEST_MAIN(StudyLoopTest)
#include "test_study_loop.moc"
