// Transcription of a recorded answer (/api/transcribe): a multipart form with the "language" and
// the take as the file part "audio". English is recognised; there is no Portuguese recogniser
// packaged here, so Portuguese is answered with a sentence asking the learner to type.
//
// The program shows the "error" text of a failure as it comes, so the failures a learner can
// meet are whole sentences in the language of the request's Accept-Language.

#include "http/multipart.h"
#include "routes.h"
#include "speech/transcriber.h"

#include <QStringList>

namespace lg::service {

namespace {

// A take of 60 s at the program's 64 kbit/s is under 0.5 MB; this leaves room for other
// recorders' higher rates.
constexpr qint64 kTranscribeBodyLimit = 8 * 1024 * 1024;

// The interface language the client prefers among ours, by the weights of its Accept-Language
// ("pt-PT,pt;q=0.9,en;q=0.8" → pt); English when none of ours is there.
QString uiLanguage(const HttpRequest& request) {
    QString best = QStringLiteral("en");
    double bestWeight = 0;
    for (const QByteArray& item : request.header("accept-language").split(',')) {
        const QList<QByteArray> fields = item.split(';');
        const QString tag = QString::fromLatin1(fields.value(0).trimmed()).toLower();
        const QString primary = tag.section(u'-', 0, 0);
        double weight = 1;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QByteArray param = fields[i].trimmed();
            if (param.startsWith("q=")) {
                bool ok = false;
                weight = param.mid(2).toDouble(&ok);
                if (!ok) weight = 0;
            }
        }
        if (weight > bestWeight && QStringList{"en", "pt", "ru"}.contains(primary)) {
            best = primary;
            bestWeight = weight;
        }
    }
    return best;
}

QString say(const QString& ui, const char* en, const char* pt, const char* ru) {
    return QString::fromUtf8(ui == u"pt" ? pt : ui == u"ru" ? ru : en);
}

// Whose allowance a request uses: the device when a token is sent, else the requesting address,
// hashed like a token so the table holds no addresses (as /api/tts counts).
std::optional<Device> payer(ServiceContext& ctx, const HttpRequest& request) {
    if (!request.header("x-device-token").isEmpty()) return ctx.device(request);
    QHostAddress address = request.peer;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4); // one allowance for ::ffff:a.b.c.d and a.b.c.d
    if (v4) address = QHostAddress(ip4);
    return Device{QString(), QStringLiteral("addr:") + ServiceContext::hashToken(address.toString())};
}

HttpResponse answer(const Transcription& result, const QString& ui) {
    switch (result.outcome) {
    case Transcription::Outcome::Text:
        return HttpResponse::json(QJsonObject{{QStringLiteral("text"), result.text}});
    case Transcription::Outcome::NotAudio:
        return HttpResponse::error(
            400, say(ui, "The recording could not be read as audio. Please record it again.",
                     "Não foi possível ler a gravação como áudio. Grave-a de novo, por favor.",
                     "Не удалось прочитать запись как звук. Запишите её ещё раз."));
    case Transcription::Outcome::TooLong:
        return HttpResponse::error(413,
                                   say(ui, "The recording is longer than a minute. Please keep it shorter.",
                                       "A gravação tem mais de um minuto. Grave uma mais curta, por favor.",
                                       "Запись длиннее минуты. Запишите покороче."));
    case Transcription::Outcome::Unavailable:
        break;
    }
    return HttpResponse::error(
        503, say(ui,
                 "Speech recognition is not working on the server right now. Please type "
                 "your answer instead.",
                 "O reconhecimento de voz não está a funcionar no servidor neste momento. "
                 "Escreva a resposta, por favor.",
                 "Распознавание речи на сервере сейчас не работает. Напишите ответ текстом."));
}

} // namespace

void registerTranscribeRoutes(Endpoints& endpoints) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto* transcriber = new Transcriber(makeEnglishRecogniser, &server);
    if (ctx.config.warmEngines) transcriber->warmUp();

    server.routeAsync(
        "POST", QStringLiteral("/api/transcribe"),
        [&ctx, transcriber](const HttpRequest& http, HttpServer::Respond respond) {
            const QString ui = uiLanguage(http);
            const MultipartForm form = parseMultipartForm(http.body, http.header("content-type"));
            if (!form.ok()) return respond(HttpResponse::error(400, form.error));
            const auto language = form.named(QStringLiteral("language"));
            const auto audio = form.named(QStringLiteral("audio"));
            if (language.size() != 1 || audio.size() != 1)
                return respond(HttpResponse::error(
                    400, QStringLiteral("the form needs one \"language\" field and one \"audio\" file")));
            const QString code = QString::fromUtf8(language.front()->body).trimmed();
            if (code != u"en" && code != u"pt")
                return respond(
                    HttpResponse::error(400, QStringLiteral("\"language\" must be \"en\" or \"pt\"")));
            if (audio.front()->body.isEmpty())
                return respond(HttpResponse::error(400, QStringLiteral("the \"audio\" file is empty")));
            if (code == u"pt")
                return respond(HttpResponse::error(
                    422,
                    say(ui,
                        "There is no Portuguese speech recogniser on this server, so please type your "
                        "answer instead.",
                        "Este servidor não tem reconhecimento de voz para português: escreva a resposta, "
                        "por favor.",
                        "На этом сервере нет распознавания португальской речи, поэтому напишите ответ "
                        "текстом.")));
            const auto who = payer(ctx, http);
            if (!who)
                return respond(notLinked());
            if (!ctx.takeQuota(*who, QStringLiteral("transcribe")))
                return respond(HttpResponse::error(
                    429,
                    say(ui,
                        "You have used all of today's voice answers. Please type your answer, or speak "
                        "again tomorrow.",
                        "Já usou todas as respostas por voz de hoje. Escreva a resposta ou volte a falar "
                        "amanhã, por favor.",
                        "Голосовые ответы на сегодня закончились. Напишите ответ текстом или попробуйте "
                        "завтра.")));
            const bool queued =
                transcriber->transcribe(audio.front()->body, [respond, ui](const Transcription& result) {
                    respond(answer(result, ui));
                });
            if (!queued)
                respond(HttpResponse::error(
                    503, say(ui, "Speech recognition is busy. Please try again in a moment.",
                             "O reconhecimento de voz está ocupado. Tente daqui a pouco, "
                             "por favor.",
                             "Распознавание речи занято. Попробуйте чуть позже.")));
        },
        kTranscribeBodyLimit);
}

} // namespace lg::service
