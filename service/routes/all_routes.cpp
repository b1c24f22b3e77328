#include "routes.h"

namespace lg::service {

void registerServiceRoutes(HttpServer& server, ServiceContext& ctx) {
    (void)server;
    (void)ctx;
}

} // namespace lg::service
