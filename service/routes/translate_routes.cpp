// The translator (/api/translate) and text in photos (/api/vision). Neither needs a token, so both
// count against a daily allowance per address; the engines run on the translator's threads.

#include "routes.h"
#include "routes/request_params.h"
#include "translate/translation_engines.h"

#include <QJsonObject>
#include <QThreadPool>

namespace lg::service {

namespace {

constexpr int kMaxTextChars = 5000;
// A photo as the program sends it (up to 20 MB picked, in Base64) and the JSON around it.
constexpr qint64 kVisionBodyLimit = 28 * 1024 * 1024;
const QStringList kUiLanguages{QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("ru")};

struct Translator {
    explicit Translator(std::shared_ptr<TranslationEngines> shared) : engines(std::move(shared)) {}
    std::shared_ptr<TranslationEngines> engines; // shared with the coach
    QThreadPool threads;
};

// Whose allowance a request uses: the requesting address, hashed like a token so the table holds
// no addresses (the same key /api/tts uses for requests without a token).
Device addressPayer(const HttpRequest& request) {
    QHostAddress address = request.peer;
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) address = QHostAddress(ip4);
    return Device{QString(), QStringLiteral("addr:") + ServiceContext::hashToken(address.toString())};
}

// The common keys: "direction" (absent: automatic to Portuguese) and "ui".
struct Common {
    std::optional<Direction> direction;
    QString ui = QStringLiteral("en");
    QString error;
};

Common common(const QJsonObject& body) {
    Common c;
    const QJsonValue direction = body.value(u"direction");
    if (!direction.isUndefined() && !direction.isNull()) {
        c.direction = direction.isString() ? Direction::parse(direction.toString()) : std::nullopt;
        if (!c.direction)
            c.error = QStringLiteral("\"direction\" must be like \"auto->pt\" or \"en->pt\" (languages: pt, en, ru)");
    }
    const QJsonValue ui = body.value(u"ui");
    if (!ui.isUndefined() && !ui.isNull()) {
        if (!ui.isString() || !kUiLanguages.contains(ui.toString()))
            c.error = QStringLiteral("\"ui\" must be one of: en, pt, ru");
        else
            c.ui = ui.toString();
    }
    return c;
}

// Runs `work` on the translator's threads and answers from there.
void runOff(Translator& translator, const HttpServer::Respond& respond, std::function<Translation()> work) {
    translator.threads.start([respond, work = std::move(work)] {
        try {
            respond(HttpResponse::json(work().toJson()));
        } catch (const TranslateFailure& e) {
            respond(HttpResponse::error(e.status, e.message));
        } catch (const std::exception& e) {
            qWarning("translator: %s", e.what());
            respond(HttpResponse::error(500, QStringLiteral("internal error")));
        }
    });
}

} // namespace

std::shared_ptr<TranslationEngines> makeTranslationEngines(const ServiceConfig& config,
                                                           std::shared_ptr<LexiconArticles> lexicon) {
    return std::make_shared<TranslationEngines>(config.contentDir + QStringLiteral("/translate"), std::move(lexicon));
}

void registerTranslateRoutes(Endpoints& endpoints, std::shared_ptr<TranslationEngines> engines) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    auto translator = std::make_shared<Translator>(std::move(engines));
    // Two requests side by side: the steps of the pipelines overlap, a photo does not hold up text.
    translator->threads.setMaxThreadCount(2);
    translator->threads.setExpiryTimeout(-1);
    if (ctx.config.warmEngines)
        translator->threads.start([translator] { translator->engines->load(); });

    server.routeAsync(
        "POST", QStringLiteral("/api/translate"),
        [&ctx, translator](const HttpRequest& http, HttpServer::Respond respond) {
            const auto body = jsonBody(http);
            if (!body) return respond(HttpResponse::error(400, QStringLiteral("the body must be a JSON object")));
            const QJsonValue textValue = body->value(u"text");
            if (!textValue.isString() || textValue.toString().trimmed().isEmpty())
                return respond(HttpResponse::error(400, QStringLiteral("\"text\" must be a non-empty text")));
            const QString text = textValue.toString().normalized(QString::NormalizationForm_C).trimmed();
            if (charCount(text) > kMaxTextChars)
                return respond(HttpResponse::error(
                    400, QStringLiteral("\"text\" is too long: at most %1 characters per request").arg(kMaxTextChars)));
            const Common c = common(*body);
            if (!c.error.isEmpty()) return respond(HttpResponse::error(400, c.error));
            if (!ctx.takeQuota(addressPayer(http), QStringLiteral("translate")))
                return respond(HttpResponse::error(429, QStringLiteral("quota")));
            const Direction direction = c.direction.value_or(Direction{QStringLiteral("auto"), QStringLiteral("pt")});
            runOff(*translator, respond,
                   [translator, text, direction, ui = c.ui] { return translator->engines->translate(text, direction, ui); });
        });

    server.routeAsync(
        "POST", QStringLiteral("/api/vision"),
        [&ctx, translator](const HttpRequest& http, HttpServer::Respond respond) {
            const auto body = jsonBody(http);
            if (!body) return respond(HttpResponse::error(400, QStringLiteral("the body must be a JSON object")));
            const QJsonValue imageValue = body->value(u"image");
            if (!imageValue.isString())
                return respond(HttpResponse::error(400, QStringLiteral("\"image\" must be the picture in Base64")));
            const auto decoded = QByteArray::fromBase64Encoding(imageValue.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty())
                return respond(HttpResponse::error(400, QStringLiteral("\"image\" is not valid Base64")));
            const Common c = common(*body);
            if (!c.error.isEmpty()) return respond(HttpResponse::error(400, c.error));
            if (!ctx.takeQuota(addressPayer(http), QStringLiteral("vision")))
                return respond(HttpResponse::error(429, QStringLiteral("quota")));
            runOff(*translator, respond, [translator, image = decoded.decoded, direction = c.direction, ui = c.ui] {
                return translator->engines->readAndTranslate(image, direction, ui);
            });
        },
        kVisionBodyLimit);
}

} // namespace lg::service
