#include "routes.h"
#include "study/deck_import.h"

namespace lg::service {

void registerServiceRoutes(Endpoints& endpoints) {
    ServiceContext& ctx = endpoints.ctx;
    registerSpeechRoutes(endpoints);
    registerStaticRoutes(endpoints);
    registerExampleRoutes(endpoints);
    // The authored decks are brought up to date before the first request is served.
    const QList<DeckImport> imports = importDecks(ctx.db, ctx.config.contentDir, ctx.nowText());
    // PostgreSQL plans from statistics: without them it sorts the whole deck for every next card.
    if (ctx.db.isPostgres() && std::any_of(imports.begin(), imports.end(), [](const DeckImport& i) { return i.imported; }))
        ctx.db.run(QStringLiteral("ANALYZE"));
    registerStudyRoutes(endpoints);
    // After the import: the articles of the deck are read from the imported cards.
    registerEntryRoutes(endpoints);
    registerMineRoutes(endpoints);
    registerStatsRoutes(endpoints);
}

} // namespace lg::service
