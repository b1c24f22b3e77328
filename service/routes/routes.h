#pragma once
// Each group of endpoints registers itself on the server.

#include "http/http_server.h"
#include "service_context.h"

namespace lg::service {

// Wraps a handler that needs a linked device: unknown or missing tokens get 401.
HttpServer::Handler authed(ServiceContext& ctx, std::function<HttpResponse(const HttpRequest&, const Device&)> handler);

void registerAccountRoutes(HttpServer& server, ServiceContext& ctx);
// Every other group; all_routes.cpp lists them.
void registerServiceRoutes(HttpServer& server, ServiceContext& ctx);
void registerSpeechRoutes(HttpServer& server, ServiceContext& ctx);
void registerStaticRoutes(HttpServer& server, ServiceContext& ctx);
void registerExampleRoutes(HttpServer& server, ServiceContext& ctx);
void registerStudyRoutes(HttpServer& server, ServiceContext& ctx);
void registerMineRoutes(HttpServer& server, ServiceContext& ctx);
void registerStatsRoutes(HttpServer& server, ServiceContext& ctx);
void registerEntryRoutes(HttpServer& server, ServiceContext& ctx);

} // namespace lg::service
