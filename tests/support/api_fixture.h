#pragma once
// The usual arrangement of a client test: a scripted server on loopback, a store in a temporary
// directory, and the API pointed at the server with that store's token.

#include "data/api/api.h"
#include "support/scripted_server.h"
#include "support/temp_store.h"

#include <memory>

namespace lg::test {

struct ApiFixture {
    ApiFixture() {
        server.listen();
        api = std::make_unique<Api>(ApiConfig{.baseUrl = server.baseUrl()}, *store.tokens);
    }
    ScriptedServer server;
    TempStore store;
    std::unique_ptr<Api> api;
};

} // namespace lg::test
