#pragma once
// Every operation of the service. Operations hold no state and cache nothing; every failure
// reaches the caller as ApiException (checkToken alone never raises).

#include "core/wire/deck_card.h"
#include "core/wire/reading.h"
#include "core/wire/stats.h"
#include "core/wire/study.h"
#include "core/wire/translation.h"
#include "data/api/api_exception.h"
#include "data/api/http_exchange.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace lg {

class L10n;
class TokenStore;

struct ApiConfig {
    QString baseUrl; // no trailing slash
    // The interface language of the run: the "ui" of requests and the language of the messages
    // made here. None: English.
    const L10n* l10n = nullptr;
    std::chrono::milliseconds sendLimit{25000};
    std::chrono::milliseconds checkLimit{15000};
    std::chrono::milliseconds transcribeHeadLimit{45000};
    qint64 maxReplyBytes = 32LL * 1024 * 1024;
    // The learner's time zone (an IANA name) the statistics count days in; empty: this machine's.
    QByteArray zoneId;
};

struct NextCard {
    std::optional<DeckCard> card;
    bool isNew = false;
};

struct WikiPair {
    std::optional<WikiEntry> en;
    std::optional<WikiEntry> pt;
};

struct LexiconResult {
    QList<LexHit> hits;
    std::optional<LexForm> form;
};

class Api : public QObject {
    Q_OBJECT
public:
    Api(ApiConfig config, TokenStore& tokens, QObject* parent = nullptr);

    [[nodiscard]] const QString& baseUrl() const { return m_config.baseUrl; }

    // The transport: the reply object of a 200 reply, or ApiException.
    QCoro::Task<QJsonObject> _send(QString method, QString path, bool auth = false,
                                   std::optional<QJsonObject> body = std::nullopt);

    // Study.
    QCoro::Task<QList<DeckCard>> fetchDeck(QString course);
    QCoro::Task<std::optional<QString>> postAnswer(QString cardId, int grade, QString exercise,
                                                   QString at = {});
    QCoro::Task<NextCard> fetchNext(QString course, QString unit = {});
    QCoro::Task<Progress> fetchProgress();
    QCoro::Task<QList<StartLevel>> fetchLevels();
    QCoro::Task<int> setStartLevel(QString level);
    QCoro::Task<bool> learnCard(QString id);
    QCoro::Task<QList<MineCard>> fetchMine(QString course);
    struct NewMine {
        QString term;
        QString trans;
        QString course = QStringLiteral("pt");
        std::optional<QString> note;
        std::optional<QString> exT;
        std::optional<QString> exTrans;
    };
    struct MineAdded {
        QString id;
        bool added = true; // false: the account already had this word with this meaning
    };
    QCoro::Task<MineAdded> addMine(NewMine card);
    // Replaces the texts of the own card `id` (course and schedule stay); a blank optional text
    // clears it. A card that is not this account's, or was deleted, fails with 404.
    QCoro::Task<> editMine(QString id, NewMine card);
    // Deletes the own card; deleting one already gone is a success.
    QCoro::Task<> deleteMine(QString id);

    // Device and account.
    QCoro::Task<QString> createDevice(QStringList courses);
    QCoro::Task<bool> checkToken(QString token);
    QCoro::Task<> deleteAccount();

    // Coach and voice. ui empty means the interface language of the settings.
    QCoro::Task<QList<Scenario>> fetchScenarios(QString course);
    QCoro::Task<CoachTurn> coachStart(QString course, QString scenario, QString level, QString ui = {});
    QCoro::Task<CoachTurn> coachSay(QString course, QString scenario, QString level, QString message,
                                    QString ui = {});
    QCoro::Task<QString> coachStop(QString ui = {});
    QCoro::Task<QString> transcribe(QString filePath, QString language);

    // Reading and news.
    QCoro::Task<ReadResult> analyseText(QString text);
    QCoro::Task<int> collectUnknown(QString text);
    QCoro::Task<Bulletin> fetchBulletin(QString level, QString ui = {});

    // Progress.
    QCoro::Task<QList<UnitStat>> fetchUnits(QString course);
    QCoro::Task<QJsonObject> fetchStatsJson();

    // Dictionary, examples, verbs.
    QCoro::Task<QList<ExamplePair>> fetchRandomExamples();
    QCoro::Task<QList<ExamplePair>> fetchExamples(QString q, QString pair);
    QCoro::Task<QList<LexHit>> searchLexicon(QString q, QString course = QStringLiteral("pt"));
    QCoro::Task<LexiconResult> searchLexiconFull(QString q, QString course);
    QCoro::Task<QList<VerbRef>> listVerbs();
    QCoro::Task<QList<FormHit>> lookupVerbForm(QString form);
    QCoro::Task<std::optional<Conjugation>> fetchConjugation(QString verb);
    QCoro::Task<std::optional<DeckCard>> lookupWord(QString q);
    QCoro::Task<WikiPair> fetchWiki(QString word);
    QCoro::Task<std::optional<Entry>> fetchEntry(QString word, QString ui = {});

    // Translation. A long text goes piece by piece; onProgress(done, total) after each piece.
    using ProgressFn = std::function<void(int done, int total)>;
    QCoro::Task<Translation> translate(QString text, std::optional<QString> direction, QString ui = {},
                                       ProgressFn onProgress = {});
    QCoro::Task<Translation> _translateOne(QString text, std::optional<QString> direction, QString ui);
    QCoro::Task<Translation> translatePhoto(QByteArray image, std::optional<QString> direction);

    // The error of a call that needs the device's link when there is none, in the interface language.
    [[nodiscard]] ApiException notPaired() const;

private:
    [[nodiscard]] QNetworkRequest request(const QString& path) const;
    [[nodiscard]] HttpLimits limits(std::chrono::milliseconds limit) const;
    [[nodiscard]] QString uiOrCurrent(const QString& ui) const;
    // A message of the transport in the interface language.
    [[nodiscard]] QString t(const QString& english) const;
    QCoro::Task<bool> _isLinked();
    // What the user is told when no complete reply came, or the reply was a failure of the service
    // itself (5xx): a sentence, never the network layer's error name (that goes to the log).
    [[nodiscard]] QString noReplyText(const HttpOutcome& outcome) const;
    [[nodiscard]] QString failedReplyText(int status) const;
    [[nodiscard]] QString serviceSentence(const QString& text) const;

    ApiConfig m_config;
    TokenStore& m_tokens;
    QNetworkAccessManager m_nam; // one for the process: replies must never outlive it
};

// Percent-encodes every character except the unreserved ones.
[[nodiscard]] QString enc(const QString& value);

} // namespace lg
