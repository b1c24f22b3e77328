// The tolerant value readers every reply parser is built on.

#include "core/wire/readers.h"

#include <QJsonDocument>
#include <QTest>

using namespace lg;

Q_DECLARE_METATYPE(lg::OptText)

namespace QTest {
template <> inline char* toString(const lg::OptText& value) {
    return value ? QTest::toString(*value) : qstrdup("none");
}
} // namespace QTest

class TestWireReaders : public QObject {
    Q_OBJECT

  private slots:
    void sReader_data();
    void sReader();
    void listKeepsOnlyObjects();
    void decodeList_data();
    void decodeList();
    void integers_data();
    void integers();
    void fieldsKeepTheirOrderAsText();
};

void TestWireReaders::sReader_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<OptText>("expected");

    QTest::newRow("whole number") << QJsonValue(12) << OptText("12");
    QTest::newRow("fraction") << QJsonValue(2.5) << OptText("2.5");
    QTest::newRow("negative") << QJsonValue(-3) << OptText("-3");
    QTest::newRow("boolean") << QJsonValue(true) << OptText("true");
    QTest::newRow("trimmed") << QJsonValue("  olá \n") << OptText("olá");
    QTest::newRow("blanks") << QJsonValue("   ") << OptText();
    QTest::newRow("empty") << QJsonValue("") << OptText();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << OptText();
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << OptText();
    QTest::newRow("array as JSON") << QJsonValue(QJsonArray{"a", 1}) << OptText(R"(["a",1])");
}

void TestWireReaders::sReader() {
    QFETCH(QJsonValue, value);
    QFETCH(OptText, expected);
    QCOMPARE(_s(value), expected);
}

void TestWireReaders::listKeepsOnlyObjects() {
    const QJsonArray mixed{QJsonObject{{"a", 1}}, 2, "x", QJsonValue::Null, QJsonArray{},
                           QJsonObject{{"b", 2}}};
    const QList<QJsonObject> objects = _list(mixed);
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0].value("a").toInt(), 1);
    QCOMPARE(objects[1].value("b").toInt(), 2);

    QVERIFY(_list(QJsonObject{{"a", 1}}).isEmpty());
    QVERIFY(_list(R"([{"a":1}])").isEmpty()); // text is not decoded here
}

void TestWireReaders::decodeList_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("array") << QJsonValue(QJsonArray{"a", 2}) << QStringList{"a", "2"};
    QTest::newRow("text holding array") << QJsonValue(R"(["a",2])") << QStringList{"a", "2"};
    QTest::newRow("text with blanks around") << QJsonValue(" [\"x\"] \n") << QStringList{"x"};
    QTest::newRow("null element") << QJsonValue(QJsonArray{"a", QJsonValue::Null}) << QStringList{"a", ""};
    QTest::newRow("empty array") << QJsonValue(QJsonArray{}) << QStringList{};
    QTest::newRow("text not JSON") << QJsonValue("frase, verbo") << QStringList{};
    QTest::newRow("text holding object") << QJsonValue(R"({"a":1})") << QStringList{};
    QTest::newRow("text holding number") << QJsonValue("7") << QStringList{};
    QTest::newRow("blank text") << QJsonValue("  ") << QStringList{};
    QTest::newRow("number") << QJsonValue(7) << QStringList{};
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << QStringList{};
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringList{};
}

void TestWireReaders::decodeList() {
    QFETCH(QJsonValue, value);
    QFETCH(QStringList, expected);
    QCOMPARE(_decodeList(value), expected);
}

void TestWireReaders::integers_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected"); // with fallback 9

    QTest::newRow("whole") << QJsonValue(4) << 4;
    QTest::newRow("fraction dropped") << QJsonValue(4.9) << 4;
    QTest::newRow("negative fraction toward zero") << QJsonValue(-2.5) << -2;
    QTest::newRow("numeric text") << QJsonValue("4") << 9;
    QTest::newRow("boolean") << QJsonValue(true) << 9;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 9;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 9;
    QTest::newRow("huge saturates") << QJsonValue(1e12) << std::numeric_limits<int>::max();
}

void TestWireReaders::integers() {
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    QCOMPARE(intOr(value, 9), expected);
}

void TestWireReaders::fieldsKeepTheirOrderAsText() {
    const JsonFields fields{
        {"z", "quote \" and \n"}, {"a", 1}, {"m", QJsonValue::Null}, {"b", QJsonArray{"x"}}};
    const QByteArray text = fieldsToJsonText(fields);
    QCOMPARE(text, QByteArray("{\"z\":\"quote \\\" and \\n\",\"a\":1,\"m\":null,\"b\":[\"x\"]}"));

    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    QVERIFY(parsed.isObject());
    QCOMPARE(parsed.object(), fieldsToObject(fields));
}

QTEST_GUILESS_MAIN(TestWireReaders)
#include "test_wire_readers.moc"
