#include "routes.h"
#include "study/deck_import.h"

namespace lg::service {

void registerServiceRoutes(Endpoints& endpoints) {
    ServiceContext& ctx = endpoints.ctx;
    registerSpeechRoutes(endpoints);
    registerTranscribeRoutes(endpoints);
    registerStaticRoutes(endpoints);
    registerExampleRoutes(endpoints);
    // The authored decks are brought up to date before the first request is served.
    const QList<DeckImport> imports = importDecks(ctx.db, ctx.config.contentDir, ctx.nowText());
    // PostgreSQL plans from statistics: the deck's are brought up to date with it. Only the
    // deck's: a learners' table measured while still empty would be planned as empty (a full
    // scan per lookup) for as long as a connection keeps its statements.
    if (ctx.db.isPostgres() && std::any_of(imports.begin(), imports.end(), [](const DeckImport& i) { return i.imported; }))
        ctx.db.run(QStringLiteral("ANALYZE cards"));
    auto lexicon = makeLexicon(ctx.config);
    registerStudyRoutes(endpoints, lexicon);
    // After the import: the articles of the deck are read from the imported cards.
    auto forms = makeWordForms(lexicon);
    registerEntryRoutes(endpoints, lexicon, forms);
    auto engines = makeTranslationEngines(ctx.config, lexicon);
    registerTranslateRoutes(endpoints, engines);
    registerNewsRoutes(endpoints, lexicon, forms);
    registerReadRoutes(endpoints, forms); // after the import: words are matched to the deck's cards
    registerMineRoutes(endpoints);
    registerStatsRoutes(endpoints);
    registerCoachRoutes(endpoints, forms, engines);
}

} // namespace lg::service
