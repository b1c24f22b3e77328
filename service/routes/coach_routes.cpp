// The coach: the scene list (/api/coach/scenarios) and the conversation (/api/coach). Both need a
// linked device. A message is read by the language engines on the coach's threads, and its turn
// taken in the database on a worker; the HTTP thread only hands requests on.

#include "coach/coach_service.h"
#include "lang/correct/correction_tables.h"
#include "routes.h"
#include "routes/request_params.h"

#include <QJsonArray>
#include <QThreadPool>

namespace lg::service {

using namespace Qt::StringLiterals;

namespace {

// Counted by charCount rather than in QChar units; a message of 1001 characters is answered with
// 413.
constexpr int kMaxMessageChars = 1000;

// The service and its own two-thread pool, shared through a shared_ptr that every handler and the
// warm-up job capture, so it stays alive as long as any of them.
struct Coach {
    explicit Coach(std::unique_ptr<CoachService> s) : service(std::move(s)) {}
    std::unique_ptr<CoachService> service;
    QThreadPool threads;
};

// A request of /api/coach, checked.
struct CoachAsk {
    enum class Kind { Start, Message, Stop } kind = Kind::Start;
    // Points into the service's scene library; it stays null for a stop, which returns before any
    // scene is looked up.
    const Scene* scene = nullptr;
    QString pace;
    QString ui;
    QString message;
};

// The request, or the refusal to answer it with.
std::variant<CoachAsk, HttpResponse> readAsk(const CoachService& coach, const HttpRequest& http) {
    const auto body = jsonBody(http);
    if (!body) return HttpResponse::error(400, u"the body must be a JSON object"_s);
    CoachAsk ask;
    ask.ui = coachUi(body->value(u"ui").toString());
    // A stop is checked first, so it needs neither a course nor a scenario, only the ui.
    if (body->value(u"stop").toBool()) {
        ask.kind = CoachAsk::Kind::Stop;
        return ask;
    }
    const QString course = body->value(u"course").toString();
    if (!coach.scenes().hasCourse(course))
        return HttpResponse::error(400, course.isEmpty() ? u"\"course\" is required: pt or en"_s
                                                         : u"unknown course: %1"_s.arg(course.left(20)));
    const QString key = body->value(u"scenario").toString();
    ask.scene = coach.scenes().find(key);
    // The scenario must belong to the asked course: a key that exists only in another course is
    // refused as unknown.
    if (!ask.scene || ask.scene->course != course)
        return HttpResponse::error(400, key.isEmpty() ? u"\"scenario\" is required"_s
                                                      : u"unknown scenario: %1"_s.arg(key.left(40)));
    ask.pace = coachPace(body->value(u"level").toString());
    // "start": true wins over any message sent along with it.
    if (body->value(u"start").toBool()) return ask;
    const QJsonValue message = body->value(u"message");
    if (message.isUndefined() || message.isNull())
        return HttpResponse::error(400, u"send \"start\": true, a \"message\" or \"stop\": true"_s);
    // Normalised and trimmed before the emptiness check, so a message of only white space is
    // refused; a non-string value also reads as empty here and is refused by the next check.
    ask.message = message.toString().normalized(QString::NormalizationForm_C).trimmed();
    if (!message.isString() || ask.message.isEmpty())
        return HttpResponse::error(400, u"\"message\" must be a non-empty text"_s);
    if (charCount(ask.message) > kMaxMessageChars)
        return HttpResponse::error(413, u"\"message\" is too long: at most %1 characters"_s.arg(kMaxMessageChars));
    ask.kind = CoachAsk::Kind::Message;
    return ask;
}

// Posts a database job from any thread: through the HTTP thread, since with no worker threads its
// own connection serves the job.
void onDatabase(HttpServer& server, Workers& workers, Workers::Job job) {
    // Workers are captured by reference, so they have to outlive the queued call; the job itself
    // is moved in and posted from the server's thread.
    QMetaObject::invokeMethod(
        &server, [&workers, job = std::move(job)]() mutable { workers.post(std::move(job)); }, Qt::QueuedConnection);
}

// One device's turns one at a time in this process; other processes are met by the state's version.
std::unique_lock<std::mutex> turnLock(ServiceContext& ctx, const Device& device) {
    // The key is "coach/" plus the device's token hash; the turn stays locked until the returned
    // lock, held in `held` by the callers, leaves scope after the response is sent.
    return ctx.answering->lock(u"coach/"_s + device.tokenHash);
}

} // namespace

void registerCoachRoutes(Endpoints& endpoints, std::shared_ptr<WordForms> forms,
                         std::shared_ptr<TranslationEngines> engines) {
    HttpServer& server = endpoints.server;
    ServiceContext& ctx = endpoints.ctx;
    Workers& workers = endpoints.workers;
    // The translator's table of Brazilian words: a learner who says one is understood all the same.
    QList<std::pair<QString, QString>> regional;
    for (const BrPair& pair : CorrectionTables::load(ctx.config.contentDir + u"/translate"_s).brazil)
        regional.append({pair.pt, pair.br});
    auto coach = std::make_shared<Coach>(std::make_unique<CoachService>(
        SceneLibrary::load(ctx.config.contentDir + u"/coach"_s), std::move(forms), std::move(engines), regional));
    // Two threads carry both the warm-up and every message read; an expiry timeout of -1 keeps the
    // threads alive instead of letting idle ones expire.
    coach->threads.setMaxThreadCount(2);
    coach->threads.setExpiryTimeout(-1);
    if (ctx.config.warmEngines) coach->threads.start([coach] { coach->service->warm(); });

    endpoints.withDevice("GET", u"/api/coach/scenarios"_s,
                         [coach](ServiceContext&, const HttpRequest& http, const Device&) {
                             const QString course = http.queryValue(u"course"_s);
                             if (!coach->service->scenes().hasCourse(course))
                                 return HttpResponse::error(400, course.isEmpty()
                                                                     ? u"\"course\" is required, e.g. course=pt"_s
                                                                     : u"unknown course: %1"_s.arg(course.left(20)));
                             const QString ui = coachUi(http.queryValue(u"ui"_s));
                             return HttpResponse::json({{u"scenarios"_s, coach->service->scenarios(course, ui)}});
                         });

    HttpServer* srv = &server;
    // The route only hands the request to a worker: the device lookup, the checks and the quota
    // all run on the worker's database connection.
    server.routeAsync("POST", u"/api/coach"_s,
                      [&workers, srv, coach](const HttpRequest& http, HttpServer::Respond respond) {
                          workers.post([&workers, srv, coach, http, respond](ServiceContext& db) {
                              try {
                                  const auto device = db.device(http);
                                  if (!device)
                                      return respond(notLinked());
                                  auto checked = readAsk(*coach->service, http);
                                  if (auto* refused = std::get_if<HttpResponse>(&checked)) return respond(*refused);
                                  const CoachAsk ask = std::get<CoachAsk>(checked);
                                  // A stop takes the turn lock but no quota.
                                  if (ask.kind == CoachAsk::Kind::Stop) {
                                      const auto held = turnLock(db, *device);
                                      return respond(HttpResponse::json(
                                          {{u"recap"_s, coach->service->stop(db.db, *device, ask.ui)}}));
                                  }
                                  // A stop is never refused: the recap of a scene is the learner's.
                                  if (!db.takeQuota(*device, u"coach"_s))
                                      return respond(HttpResponse::error(429, u"quota"_s));
                                  // A start costs quota and is answered on the worker under the
                                  // turn lock, with no language engine involved.
                                  if (ask.kind == CoachAsk::Kind::Start) {
                                      const auto held = turnLock(db, *device);
                                      return respond(HttpResponse::json(coach->service->start(
                                          db.db, db.now(), *device, *ask.scene, ask.pace, ask.ui)));
                                  }
                                  // A message is read on the coach's threads so the worker is free
                                  // meanwhile; the device is copied out of the local optional, and
                                  // the request, responder and ask are copied into the job.
                                  coach->threads.start([&workers, srv, coach, http, respond, ask, device = *device] {
                                      std::shared_ptr<ReadMessage> read;
                                      try {
                                          // Kept in a shared_ptr so the database job that follows
                                          // can capture the result without copying it.
                                          read = std::make_shared<ReadMessage>(
                                              coach->service->read(*ask.scene, ask.message, ask.ui));
                                      } catch (...) {
                                          // A failed read answers with the server's failure
                                          // response and posts no database job.
                                          return respond(HttpServer::failure(http));
                                      }
                                      onDatabase(*srv, workers, [coach, http, respond, ask, device, read](ServiceContext& db) {
                                          try {
                                              // The lock is taken only for the turn itself, after
                                              // the read: two messages of one device can be read
                                              // at the same time, but their turns are taken one at
                                              // a time.
                                              const auto held = turnLock(db, device);
                                              respond(HttpResponse::json(coach->service->say(
                                                  db.db, db.now(), device, *ask.scene, ask.pace, ask.ui, *read)));
                                          } catch (...) {
                                              respond(HttpServer::failure(http));
                                          }
                                      });
                                  });
                              } catch (...) {
                                  // Catches failures of the device lookup, the checks, a stop or a
                                  // start; the jobs on the coach's threads and the later database
                                  // job have their own catches.
                                  respond(HttpServer::failure(http));
                              }
                          });
                      });
}

} // namespace lg::service
