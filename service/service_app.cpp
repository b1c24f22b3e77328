#include "service_app.h"

#include "db/database.h"
#include "db/wal_checkpointer.h"
#include "http/http_server.h"
#include "routes/routes.h"
#include "service_context.h"
#include "workers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslKey>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace lg::service {

namespace {

// Threads with their own connection. SQLite takes one writer at a time, and its statements cost
// less than handing a request to another thread; PostgreSQL runs statements of several
// connections at once, and a thread waiting for its answer leaves the others working.
constexpr int kSqliteThreads = 0;
constexpr int kPostgresThreads = 4;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int usage(const QCommandLineParser& parser) {
    err() << parser.helpText() << "\nSubcommands:\n"
          << "  serve (default)             run the service\n"
          << "  link-code --account ID      print a new device token for an existing account\n"
          << "  accounts                    list the accounts\n";
    err().flush();
    return 2;
}

bool loadTls(const QString& certPath, const QString& keyPath, QSslConfiguration* tls, QString* error) {
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the certificate or key");
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QByteArray keyPem = keyFile.readAll();
    const QSslKey rsaKey(keyPem, QSsl::Rsa, QSsl::Pem);
    const QSslKey ecKey = rsaKey.isNull() ? QSslKey(keyPem, QSsl::Ec, QSsl::Pem) : rsaKey;
    if (chain.isEmpty() || ecKey.isNull()) {
        *error = QStringLiteral("the certificate or key is not valid PEM");
        return false;
    }
    *tls = QSslConfiguration::defaultConfiguration();
    tls->setLocalCertificateChain(chain);
    tls->setPrivateKey(ecKey);
    tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

} // namespace

int runService(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Lingrove service"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve, link-code or accounts"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("address:port (port 0 picks one)"),
                                       QStringLiteral("addr"), QStringLiteral("127.0.0.1:0"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("sqlite:PATH or postgresql://…"),
                                   QStringLiteral("db"));
    const QCommandLineOption dataOpt(QStringLiteral("data"), QStringLiteral("data directory"), QStringLiteral("dir"));
    const QCommandLineOption contentOpt(QStringLiteral("content"), QStringLiteral("authored content directory"),
                                        QStringLiteral("dir"));
    const QCommandLineOption packsOpt(QStringLiteral("packs"), QStringLiteral("built packs directory"),
                                      QStringLiteral("dir"));
    const QCommandLineOption latestOpt(QStringLiteral("latest"), QStringLiteral("update feed file"),
                                       QStringLiteral("file"));
    const QCommandLineOption quotaOpt(QStringLiteral("quota"), QStringLiteral("daily allowance per device"),
                                      QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption certOpt(QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM)"),
                                     QStringLiteral("file"));
    const QCommandLineOption keyOpt(QStringLiteral("key"), QStringLiteral("TLS private key (PEM)"),
                                    QStringLiteral("file"));
    const QCommandLineOption accountOpt(QStringLiteral("account"), QStringLiteral("account id"),
                                        QStringLiteral("id"));
    const QCommandLineOption threadsOpt(
        QStringLiteral("db-threads"),
        QStringLiteral(
            "threads with their own database connection (0: the HTTP thread does the database work; "
            "default %1 on SQLite, %2 on PostgreSQL)")
            .arg(kSqliteThreads)
            .arg(kPostgresThreads),
        QStringLiteral("n"));
    const QCommandLineOption warmOpt(
        QStringLiteral("warm"),
        QStringLiteral("load the translator's engines and the speech recogniser at start-up (otherwise at first use)"));
    const QCommandLineOption newsFeedOpt(QStringLiteral("news-feed"),
                                         QStringLiteral("an RSS or Atom feed to tell the news from (repeatable)"),
                                         QStringLiteral("url"));
    const QCommandLineOption newsIntervalOpt(QStringLiteral("news-interval"),
                                             QStringLiteral("seconds between reads of the news feeds"),
                                             QStringLiteral("s"), QStringLiteral("1800"));
    const QCommandLineOption newsDirOpt(QStringLiteral("news-dir"),
                                        QStringLiteral("the reading collection (default: content/news)"),
                                        QStringLiteral("dir"));
    parser.addOptions({listenOpt, dbOpt, dataOpt, contentOpt, packsOpt, latestOpt, quotaOpt, certOpt, keyOpt,
                       accountOpt, threadsOpt, warmOpt, newsFeedOpt, newsIntervalOpt, newsDirOpt});
    if (!parser.parse(arguments)) {
        err() << parser.errorText() << "\n";
        return usage(parser);
    }
    if (parser.isSet(QStringLiteral("help")))
        return usage(parser), 0;
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.value(0, QStringLiteral("serve"));
    if (positional.size() > 1 || !QStringList{"serve", "link-code", "accounts"}.contains(command))
        return usage(parser);

    ServiceConfig config;
    config.dataDir = parser.value(dataOpt);
    if (config.dataDir.isEmpty())
        config.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/lingrove-service");
    QDir().mkpath(config.dataDir);
    const QString appDir = QCoreApplication::applicationDirPath();
    config.contentDir = parser.isSet(contentOpt) ? parser.value(contentOpt) : QStringLiteral(LINGROVE_CONTENT_DIR);
    config.packsDir = parser.isSet(packsOpt) ? parser.value(packsOpt) : appDir + QStringLiteral("/../assets/packs");
    config.latestFile = parser.isSet(latestOpt) ? parser.value(latestOpt)
                                                : config.dataDir + QStringLiteral("/latest.json");
    config.warmEngines = parser.isSet(warmOpt);
    bool ok = false;
    config.dailyQuota = parser.value(quotaOpt).toInt(&ok);
    if (!ok || config.dailyQuota < 0)
        return usage(parser);
    for (const QString& feed : parser.values(newsFeedOpt)) {
        const QUrl url(feed);
        if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https")) {
            err() << "lingrove-service: --news-feed needs an http or https address: " << feed << "\n";
            return usage(parser);
        }
        config.newsFeeds.append(url.toString(QUrl::FullyEncoded));
    }
    config.newsIntervalSeconds = parser.value(newsIntervalOpt).toInt(&ok);
    if (!ok || config.newsIntervalSeconds < 1) return usage(parser);
    config.newsDir = parser.value(newsDirOpt);

    QString error;
    const QString dbSpec = parser.isSet(dbOpt) ? parser.value(dbOpt)
                                               : QStringLiteral("sqlite:") + config.dataDir + QStringLiteral("/lingrove.db");
    auto db = Database::open(dbSpec, &error);
    if (!db || !db->migrate(&error)) {
        err() << "lingrove-service: database: " << error << "\n";
        return 1;
    }
    // A database that fails while the service starts or a subcommand runs ends it with the cause;
    // while it serves, the server answers the failure (503) and goes on.
    try {
        ServiceContext ctx{*db, config};

        if (command == u"link-code") {
            if (!parser.isSet(accountOpt)) return usage(parser);
            const auto token = ctx.addDevice(parser.value(accountOpt));
            if (!token) {
                err() << "lingrove-service: no such account\n";
                return 1;
            }
            out() << *token << "\n";
            return 0;
        }
        if (command == u"accounts") {
            auto q = db->exec(QStringLiteral("SELECT a.id, a.created_at, a.courses, (SELECT COUNT(*) FROM "
                                             "answers n WHERE n.account_id = a.id) "
                                             "FROM accounts a ORDER BY a.created_at"));
            while (q.next())
                out() << q.value(0).toString() << "\t" << q.value(1).toString() << "\t"
                      << q.value(2).toString() << "\t" << q.value(3).toLongLong() << " answers\n";
            return 0;
        }

        const QString listen = parser.value(listenOpt);
        const qsizetype colon = listen.lastIndexOf(u':');
        const QHostAddress address(listen.left(colon).remove(u'[').remove(u']'));
        const quint16 port = static_cast<quint16>(listen.mid(colon + 1).toUInt(&ok));
        if (colon < 0 || address.isNull() || !ok) return usage(parser);

        HttpServer server;
        if (parser.isSet(certOpt) || parser.isSet(keyOpt)) {
            QSslConfiguration tls;
            if (!loadTls(parser.value(certOpt), parser.value(keyOpt), &tls, &error)) {
                err() << "lingrove-service: " << error << "\n";
                return 1;
            }
            server.setTls(tls);
        } else if (!address.isLoopback()) {
            // Tokens must never cross a network in the clear.
            err() << "lingrove-service: plain HTTP only on a loopback address; give --cert and --key\n";
            return 1;
        }
        const int threads = parser.isSet(threadsOpt) ? parser.value(threadsOpt).toInt(&ok)
                                                     : (db->isPostgres() ? kPostgresThreads : kSqliteThreads);
        if (parser.isSet(threadsOpt) && (!ok || threads < 0 || threads > 64)) return usage(parser);
        // The address is announced before the engines and the content load: connections wait in the
        // listen queue until the event loop runs, after everything below, so none is served early,
        // and whoever started the service (scripts/run, the window) gets on with its own start.
        if (!server.listen(address, port)) {
            err() << "lingrove-service: cannot listen on " << listen << ": " << server.errorString() << "\n";
            return 1;
        }
        out() << "lingrove-service listening on " << (parser.isSet(certOpt) ? "https" : "http") << "://"
              << (address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                      : address.toString())
              << ":" << server.port() << "\n";
        out().flush();
        // SQLite: the log is copied back by a thread of its own, never in the middle of a request.
        WalCheckpointer checkpointer;
        if (!db->isPostgres()) {
            if (!checkpointer.start(dbSpec, &error)) {
                err() << "lingrove-service: database: " << error << "\n";
                return 1;
            }
            db->setAutoCheckpoint(false);
        }
        Workers workers(ctx);
        Endpoints endpoints{server, ctx, workers};
        registerAccountRoutes(endpoints);
        registerServiceRoutes(endpoints);
        // After the start-up work on the HTTP thread's connection (the deck import among it).
        if (!workers.start(threads, dbSpec, &error)) {
            err() << "lingrove-service: database: " << error << "\n";
            return 1;
        }
        return QCoreApplication::exec();
    } catch (const DatabaseError& e) {
        err() << "lingrove-service: database: " << e.what() << "\n";
        return 1;
    }
}

} // namespace lg::service
