#pragma once
// The usual arrangement of a client test: a scripted server on loopback, a store in a temporary
// directory, and the API pointed at the server with that store's token, in the interface language
// of the fixture's own notifiers.

#include "data/api/api.h"
#include "data/l10n.h"
#include "data/notifiers.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <memory>

namespace lg::test {

struct ApiFixture {
    ApiFixture() {
        server.listen();
        api = std::make_unique<Api>(ApiConfig{.baseUrl = server.baseUrl(), .l10n = &l10n, .zoneId = "Atlantic/Madeira"},
                                    *store.tokens);
    }
    Notifiers notifiers;
    L10n l10n{notifiers};
    ScriptedServer server;
    TempStore store;
    std::unique_ptr<Api> api;
};

} // namespace lg::test
