#pragma once
// Each group of endpoints registers itself on the server.

#include "http/http_server.h"
#include "service_context.h"
#include "workers.h"

#include <memory>

namespace lg::service {

class LexiconArticles;
class TranslationEngines;
class WordForms;

// Where a group of endpoints registers: the server, the HTTP thread's context (for start-up work
// and the handlers that stay on that thread) and the workers that run the database handlers.
struct Endpoints {
    HttpServer& server;
    ServiceContext& ctx;
    Workers& workers;

    using DbHandler = std::function<HttpResponse(ServiceContext&, const HttpRequest&)>;
    using DeviceHandler = std::function<HttpResponse(ServiceContext&, const HttpRequest&, const Device&)>;
    // A handler that uses the database: it runs on a worker, with that worker's context.
    void withDatabase(const QByteArray& method, const QString& path, DbHandler handler);
    // The same for a handler that needs a linked device: a missing or unknown token gets 401.
    void withDevice(const QByteArray& method, const QString& path, DeviceHandler handler);
};

// The answer to a request whose device token is missing or unknown. This service has no chat bot,
// so it names what links a device here.
HttpResponse notLinked();

void registerAccountRoutes(Endpoints& endpoints);
// Every other group; all_routes.cpp lists them.
void registerServiceRoutes(Endpoints& endpoints);
void registerSpeechRoutes(Endpoints& endpoints);
void registerStaticRoutes(Endpoints& endpoints);
void registerExampleRoutes(Endpoints& endpoints);
void registerMineRoutes(Endpoints& endpoints);
void registerStatsRoutes(Endpoints& endpoints);
// The packs' lexicon, read once and shared by the word articles, the search and the translator.
std::shared_ptr<LexiconArticles> makeLexicon(const ServiceConfig& config);
void registerStudyRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon);
// The lemmas of word forms over the same lexicon: one set of analysers and dictionaries for the
// look-ups, the reader and the news.
std::shared_ptr<WordForms> makeWordForms(std::shared_ptr<LexiconArticles> lexicon);
void registerEntryRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon,
                         std::shared_ptr<WordForms> forms);
// The translator's engines (spellers, corrections, apertium pipelines), made once: the translator
// and the coach share them.
std::shared_ptr<TranslationEngines> makeTranslationEngines(const ServiceConfig& config,
                                                           std::shared_ptr<LexiconArticles> lexicon);
void registerTranslateRoutes(Endpoints& endpoints, std::shared_ptr<TranslationEngines> engines);
// The news bulletin, its feeds and the reading collection's pages.
void registerNewsRoutes(Endpoints& endpoints, std::shared_ptr<LexiconArticles> lexicon,
                        std::shared_ptr<WordForms> forms);
// The reader's text analysis: /api/read and /api/read/collect.
void registerReadRoutes(Endpoints& endpoints, std::shared_ptr<WordForms> forms);
// The coach's scenes: /api/coach/scenarios and /api/coach.
void registerCoachRoutes(Endpoints& endpoints, std::shared_ptr<WordForms> forms,
                         std::shared_ptr<TranslationEngines> engines);
// Recorded answers to text: /api/transcribe.
void registerTranscribeRoutes(Endpoints& endpoints);

} // namespace lg::service
