/*
 * Wraps route handlers so they run on a database worker. withDatabase posts each request to the
 * workers and turns any exception into the server's failure response. withDevice adds a device
 * lookup in front of that, answering 401 through notLinked when the request carries no linked
 * device.
 */
#include "routes.h"

namespace lg::service {

void Endpoints::withDatabase(const QByteArray& method, const QString& path, DbHandler handler) {
    server.routeAsync(method, path,
                      [&workers = workers, handler = std::move(handler)](const HttpRequest& request,
                                                                         HttpServer::Respond respond) {
                          // The handler and request are copied into the job and the responder is
                          // moved in; respond is called exactly once, after the try.
                          workers.post([handler, request, respond = std::move(respond)](ServiceContext& ctx) {
                              HttpResponse response;
                              try {
                                  response = handler(ctx, request);
                              } catch (...) {
                                  // Catching everything keeps exceptions off the worker thread and
                                  // still answers the client.
                                  response = HttpServer::failure(request);
                              }
                              respond(std::move(response));
                          });
                      });
}

HttpResponse notLinked() {
    return HttpResponse::error(401, QStringLiteral("This device is not linked — choose Start here on the Cards "
                                                   "page, or enter a code from lingrove-service link-code"));
}

void Endpoints::withDevice(const QByteArray& method, const QString& path, DeviceHandler handler) {
    withDatabase(method, path,
                 [handler = std::move(handler)](ServiceContext& ctx, const HttpRequest& request) {
                     // Looked up on the worker's connection; the handler runs only when a device
                     // is found.
                     const auto device = ctx.device(request);
                     if (!device)
                         return notLinked();
                     return handler(ctx, request, *device);
                 });
}

} // namespace lg::service
