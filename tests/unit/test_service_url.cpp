// Which service addresses the program agrees to talk to.

#include "data/api/service_url.h"

#include <QtTest>

using namespace lg;

class ServiceUrlTest : public QObject {
    Q_OBJECT

private slots:
    void onlyEncryptedOrLocalAddressesAreAccepted_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("https") << "https://example.org" << "https://example.org";
        QTest::newRow("trailing slashes dropped") << "https://example.org/base//" << "https://example.org/base";
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
        QTest::newRow("http localhost") << "http://localhost:9" << "http://localhost:9";
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9" << "http://[::1]:9";
        QTest::newRow("http elsewhere") << "http://example.org" << "";
        QTest::newRow("http private network") << "http://192.168.1.2" << "";
        QTest::newRow("other scheme") << "ftp://example.org" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("query") << "https://example.org/?x=1" << "";
        QTest::newRow("garbage") << "not a url" << "";
    }
    void onlyEncryptedOrLocalAddressesAreAccepted() {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(normaliseServiceUrl(url).value_or(QString()), expected);
    }

    void loopbackAddressesAreLocal_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("ipv4 loopback") << "http://127.0.0.1:18194" << true;
        QTest::newRow("other 127 address") << "http://127.1.2.3:9" << true;
        QTest::newRow("localhost") << "http://LocalHost:9" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:9" << true;
        QTest::newRow("public https") << "https://lingrove.example" << false;
        QTest::newRow("host named after loopback") << "https://127.0.0.1.example.org" << false;
        QTest::newRow("no address") << "" << false;
    }
    void loopbackAddressesAreLocal() {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QCOMPARE(isLocalService(url), local);
    }

    void commandLineBeatsEnvironmentBeatsBuiltIn() {
        qputenv("LINGROVE_SERVICE_URL", "http://127.0.0.1:1");
        QCOMPARE(resolveServiceUrl(QStringLiteral("https://a.example")), QStringLiteral("https://a.example"));
        QCOMPARE(resolveServiceUrl(), QStringLiteral("http://127.0.0.1:1"));
        qputenv("LINGROVE_SERVICE_URL", "http://evil.example");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Ignoring service address"));
        QCOMPARE(resolveServiceUrl(), builtInServiceUrl());
        qunsetenv("LINGROVE_SERVICE_URL");
        QCOMPARE(resolveServiceUrl(), builtInServiceUrl());
    }
};

QTEST_GUILESS_MAIN(ServiceUrlTest)
#include "test_service_url.moc"
