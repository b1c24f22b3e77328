// Speech: synthesis of any text (/api/tts) and the recordings of deck cards (/lingrove/audio/).

#include "http/safe_path.h"
#include "routes.h"
#include "speech/speech_service.h"

#include <QJsonObject>

namespace lg::service {

namespace {

constexpr QLatin1String kAudioPrefix("/lingrove/audio/");
constexpr qsizetype kMaxTextLength = 1000; // characters (code points)

const QStringList kCourses{QStringLiteral("pt"), QStringLiteral("en")};

HttpResponse audioReply(const SpeechResult& result) {
    if (!result.mp3.isEmpty())
        return HttpResponse::bytes(result.mp3, "audio/mpeg");
    if (result.nothingToSay)
        return HttpResponse::error(400, result.error);
    return HttpResponse::error(503, QStringLiteral("speech is unavailable right now, try again later"));
}

// Who the allowance is counted for: the device when a token is sent (the program sends none for
// speech), otherwise the requesting address, hashed like a token so the table holds no addresses.
std::optional<Device> payer(ServiceContext& ctx, const HttpRequest& request) {
    if (!request.header("x-device-token").isEmpty())
        return ctx.device(request);
    QHostAddress address = request.peer;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4); // one allowance whether it arrives as ::ffff:a.b.c.d or a.b.c.d
    if (v4)
        address = QHostAddress(ip4);
    return Device{QString(), QStringLiteral("addr:") + ServiceContext::hashToken(address.toString())};
}

// Serves the stored MP3, or queues the synthesis; `charge` is asked only when new work is queued.
void speak(SpeechService* speech, const SpeechRequest& request, const std::function<bool()>& charge,
           const HttpServer::Respond& respond) {
    if (const QByteArray mp3 = speech->cached(request); !mp3.isEmpty())
        return respond(HttpResponse::bytes(mp3, "audio/mpeg"));
    if (!speech->accepts(request))
        return respond(HttpResponse::error(503, QStringLiteral("speech is busy, try again in a moment")));
    if (!speech->inFlight(request) && !charge())
        return respond(HttpResponse::error(429, QStringLiteral("quota")));
    speech->synthesize(request, [respond](const SpeechResult& result) { respond(audioReply(result)); });
}

} // namespace

void registerSpeechRoutes(Endpoints& endpoints) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto* speech = new SpeechService(ctx.config.dataDir + QStringLiteral("/tts"), makeEspeakEngine, &server);

    server.routeAsync(
        "POST", QStringLiteral("/api/tts"), [&ctx, speech](const HttpRequest& http, HttpServer::Respond respond) {
            const auto body = jsonBody(http);
            if (!body)
                return respond(HttpResponse::error(400, QStringLiteral("the body must be a JSON object")));
            const QJsonValue text = body->value(u"text");
            const QJsonValue course = body->value(u"course");
            const QJsonValue slow = body->value(u"slow");
            if (!text.isString() || text.toString().trimmed().isEmpty())
                return respond(HttpResponse::error(400, QStringLiteral("\"text\" must be a non-empty text")));
            SpeechRequest request{text.toString().trimmed(), course.toString(), slow.toBool(false)};
            if (request.text.toUcs4().size() > kMaxTextLength)
                return respond(HttpResponse::error(
                    400, QStringLiteral("\"text\" is too long: at most %1 characters").arg(kMaxTextLength)));
            if (!course.isString() || !kCourses.contains(request.course))
                return respond(HttpResponse::error(400, QStringLiteral("\"course\" must be \"pt\" or \"en\"")));
            if (!slow.isUndefined() && !slow.isBool() && !slow.isNull())
                return respond(HttpResponse::error(400, QStringLiteral("\"slow\" must be true or false")));
            const auto who = payer(ctx, http);
            if (!who)
                return respond(notLinked());
            speak(
                speech, request, [&ctx, who] { return ctx.takeQuota(*who, QStringLiteral("tts")); }, respond);
        });

    // Made from the card's term on first request. No allowance: a deck has a bounded number of
    // cards and each is made once for everybody.
    server.routeAsync(
        "GET", QString(kAudioPrefix), [&ctx, speech](const HttpRequest& http, HttpServer::Respond respond) {
            const QString name = http.path.mid(kAudioPrefix.size());
            const auto notFound = [] { return HttpResponse::error(404, QStringLiteral("no such recording")); };
            if (!isSafeFileName(name) || !name.endsWith(QStringLiteral(".mp3")) || name.size() <= 4)
                return respond(notFound());
            auto card =
                ctx.db.exec(QStringLiteral("SELECT term, course FROM cards WHERE id = ?"), {name.chopped(4)});
            if (!card.next()) return respond(notFound());
            const SpeechRequest request{card.value(0).toString().trimmed(), card.value(1).toString(), false};
            if (request.text.isEmpty() || !kCourses.contains(request.course))
                return respond(notFound());
            speak(
                speech, request, [] { return true; }, respond);
        });
}

} // namespace lg::service
