// The service killed (SIGKILL) in the middle of a stream of answers, several times, and started
// again: every answer it acknowledged is still there, and replaying every answer that was sent
// leaves exactly one row per answer.

#include "support/service_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

using namespace lg::test;

namespace {

constexpr int kRounds = 3;
constexpr int kPerRound = 200;
constexpr int kKillAfter = 80; // acknowledgements in a round before the kill
constexpr int kInFlight = 12;  // answers on their way at once
const QStringList kCards{"k-1", "k-2", "k-3"};

QByteArray answerBody(int i) {
    const QDateTime at = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC).addMSecs(i);
    return QJsonDocument(QJsonObject{{"card_id", kCards[i % kCards.size()]},
                                     {"grade", 1 + i % 4},
                                     {"at", at.toString(Qt::ISODateWithMs)}})
        .toJson(QJsonDocument::Compact);
}

// Posts answers [from, to), kInFlight at a time, and calls `taken` with each one acknowledged and
// its "due"; failures (the service is gone) are left for the replay.
void postAnswers(const QString& base, const QByteArray& token, int from, int to,
                 const std::function<void(int, const QString&)>& taken) {
    QNetworkAccessManager nam;
    int next = from;
    int open = 0;
    QEventLoop loop;
    std::function<void()> send = [&] {
        while (open < kInFlight && next < to) {
            const int i = next++;
            QNetworkRequest req(QUrl(base + "/api/answer"));
            req.setRawHeader("x-device-token", token);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = nam.post(req, answerBody(i));
            ++open;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, i, reply] {
                reply->deleteLater();
                --open;
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                    taken(i, QJsonDocument::fromJson(reply->readAll()).object().value("due").toString());
                send();
                if (open == 0) loop.quit();
            });
        }
    };
    send();
    if (open > 0) loop.exec();
}

} // namespace

class ServiceKillReplayTest : public QObject {
    Q_OBJECT

  private slots:
    void acknowledgedAnswersSurviveKills() {
        QTemporaryDir content;
        QDir().mkpath(content.path() + "/deck/pt");
        QFile deck(content.path() + "/deck/pt/basics.json");
        QVERIFY(deck.open(QIODevice::WriteOnly));
        QJsonArray cards;
        for (const QString& id : kCards)
            cards.append(QJsonObject{{"id", id}, {"term", id}, {"trans", id}, {"unit", "basics"}});
        deck.write(QJsonDocument(cards).toJson());
        deck.close();

        ServiceProcess service({"--content", content.path()});
        QVERIFY2(service.start(), qPrintable(service.error()));
        QNetworkAccessManager nam;
        QNetworkRequest create(QUrl(service.baseUrl() + "/api/device"));
        create.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* created = nam.post(create, "{}");
        QVERIFY(QSignalSpy(created, &QNetworkReply::finished).wait(10000));
        const QByteArray token =
            QJsonDocument::fromJson(created->readAll()).object().value("token").toString().toUtf8();
        QVERIFY(!token.isEmpty());

        QHash<int, QString> acknowledged; // answer -> the "due" the service replied with
        for (int round = 0; round < kRounds; ++round) {
            int takenThisRound = 0;
            postAnswers(service.baseUrl(), token, round * kPerRound, (round + 1) * kPerRound,
                        [&](int i, const QString& due) {
                            acknowledged.insert(i, due);
                            if (++takenThisRound == kKillAfter) service.kill(); // with answers on their way
                        });
            QVERIFY2(takenThisRound < kPerRound, "the kill came after the last answer");
            QVERIFY2(service.start(), qPrintable(service.error()));
        }

        // Every answer again, as the program's queue would after the kills: an acknowledged one
        // is found as it was stored, the others are stored now.
        QHash<int, QString> replayed;
        postAnswers(service.baseUrl(), token, 0, kRounds * kPerRound,
                    [&](int i, const QString& due) { replayed.insert(i, due); });
        QCOMPARE(replayed.size(), kRounds * kPerRound);
        for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it)
            QVERIFY2(replayed.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("answer %1 was acknowledged but not kept").arg(it.key())));

        QNetworkRequest progress(QUrl(service.baseUrl() + "/api/progress"));
        progress.setRawHeader("x-device-token", token);
        QNetworkReply* counted = nam.get(progress);
        QVERIFY(QSignalSpy(counted, &QNetworkReply::finished).wait(10000));
        QCOMPARE(QJsonDocument::fromJson(counted->readAll()).object().value("answers").toInt(),
                 kRounds * kPerRound);
    }
};

QTEST_GUILESS_MAIN(ServiceKillReplayTest)
#include "test_service_kill_replay.moc"
