// Form bodies as clients send them (Qt's quoted boundary, curl's plain one, binary files holding
// CR LF and near-boundaries) read into their parts, and every malformed shape refused with a reason.

#include "http/multipart.h"

#include <QtTest>

using lg::service::formDataBoundary;
using lg::service::MultipartForm;
using lg::service::MultipartLimits;
using lg::service::parseMultipartForm;

namespace {

// Checks the multipart/form-data reader through two calls: formDataBoundary, which takes the
// boundary out of a Content-Type value, and parseMultipartForm, which splits a body into named
// parts under optional MultipartLimits. Bodies are built with form and field around the quoted
// boundary in kType and then parsed. The tests compare each part's name, file name, content type
// and bytes, or require a failed result that holds no parts. Each table-driven test pairs a _data
// slot that adds rows with a slot that fetches and checks one row at a time.
const QByteArray kType = "multipart/form-data; boundary=\"boundary_.oOo._AbC\"";

// A body with the boundary of kType around the given parts (each: header lines, blank line, bytes).
QByteArray form(const QList<QByteArray>& parts, const QByteArray& epilogue = "\r\n") {
    // Each part gets the dash-boundary line before it and CR LF after it, so that CR LF belongs to
    // the next delimiter and not to the part's bytes. For example, form({"X"}) gives
    // "--boundary_.oOo._AbC\r\nX\r\n--boundary_.oOo._AbC--\r\n".
    QByteArray body;
    for (const QByteArray& part : parts)
        body += "--boundary_.oOo._AbC\r\n" + part + "\r\n";
    return body + "--boundary_.oOo._AbC--" + epilogue;
}

QByteArray field(const QByteArray& name, const QByteArray& value) {
    // The value has no trailing CR LF because form adds the one that starts the next delimiter.
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

} // namespace

class MultipartTest : public QObject {
    Q_OBJECT

  private slots:
    void boundaryFromContentType_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("boundary"); // empty: refused
        QTest::newRow("quoted, as Qt sends it") << kType << QByteArray("boundary_.oOo._AbC");
        QTest::newRow("plain token, as curl sends it")
            << QByteArray("multipart/form-data; boundary=------------------------d74496d66958873e")
            << QByteArray("------------------------d74496d66958873e");
        // The test expects spaces around the equals sign to be refused rather than trimmed.
        QTest::newRow("spaces around the equals sign")
            << QByteArray("multipart/form-data; boundary = x") << QByteArray();
        QTest::newRow("case, other parameter")
            << QByteArray("MULTIPART/form-data; charset=utf-8; Boundary=\"a b\"") << QByteArray("a b");
        // A backslash-escaped quote is refused here even though it sits inside a quoted value.
        QTest::newRow("escaped quote in a quoted value")
            << QByteArray("multipart/form-data; boundary=\"a\\\"b\"") << QByteArray();
        QTest::newRow("another type") << QByteArray("application/json; boundary=x") << QByteArray();
        QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray();
        QTest::newRow("empty boundary") << QByteArray("multipart/form-data; boundary=\"\"") << QByteArray();
        QTest::newRow("boundary ending in a space")
            << QByteArray("multipart/form-data; boundary=\"ab \"") << QByteArray();
        QTest::newRow("boundary over 70 characters")
            << QByteArray("multipart/form-data; boundary=" + QByteArray(71, 'a')) << QByteArray();
        QTest::newRow("two boundaries")
            << QByteArray("multipart/form-data; boundary=a; boundary=b") << QByteArray();
        QTest::newRow("unterminated quote")
            << QByteArray("multipart/form-data; boundary=\"abc") << QByteArray();
        QTest::newRow("trailing garbage")
            << QByteArray("multipart/form-data; boundary=abc x") << QByteArray();
    }

    void boundaryFromContentType() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, boundary);
        const auto found = formDataBoundary(contentType);
        // value_or turns a refusal into an empty array. A refused row and an empty boundary
        // therefore compare the same, and the "empty boundary" row passes either way.
        QCOMPARE(found.value_or(QByteArray()), boundary);
    }

    void readsTheClientsForm() {
        // Binary audio holding CR LF, a cut-short delimiter and the boundary without its leading CR LF.
        const char raw[] = "\x00\x01\r\n--boundary_.oOo._Ab\r\n\r\nx--boundary_.oOo._AbC--\xff";
        // Subtracting 1 from sizeof drops the NUL that the literal appends but keeps the embedded
        // \x00 bytes. Building from the bare pointer would stop at the first NUL.
        const QByteArray audio(raw, sizeof raw - 1);
        // The text before the first delimiter and after the closing one is expected to be dropped,
        // leaving exactly the two parts.
        const QByteArray body =
            "preamble to ignore\r\n" +
            form({field("language", "en"),
                  "Content-Disposition: form-data; name=\"audio\"; filename=\"coach_take.m4a\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n" +
                      audio},
                 "\r\nepilogue to ignore");
        const MultipartForm parsed = parseMultipartForm(body, kType);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.parts.size(), 2);
        QCOMPARE(parsed.parts[0].name, QStringLiteral("language"));
        QCOMPARE(parsed.parts[0].body, QByteArray("en"));
        QVERIFY(!parsed.parts[0].hasFileName);
        const auto files = parsed.named("audio");
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0]->fileName, QStringLiteral("coach_take.m4a"));
        QCOMPARE(files[0]->contentType, QByteArray("application/octet-stream"));
        // The audio bytes must come back unchanged, so none of the near-boundaries inside them may
        // end the part early.
        QCOMPARE(files[0]->body, audio);
    }

    void readsEdgeShapes() {
        // An empty value, an empty file name, a UTF-8 name with an escaped quote, header case and
        // padding after the boundary.
        const QByteArray body =
            "--boundary_.oOo._AbC \t\r\n"
            "content-disposition: Form-Data; name=\"empty\"\r\n\r\n\r\n"
            "--boundary_.oOo._AbC\r\n"
            "Content-Disposition: form-data; filename=\"\"; name=audio\r\n\r\nx\r\n"
            "--boundary_.oOo._AbC\r\n"
            "Content-Disposition: form-data; name=\"l\xc3\xadngua \\\"x\\\"\"\r\n\r\npt\r\n"
            "--boundary_.oOo._AbC--";
        const MultipartForm parsed = parseMultipartForm(body, kType);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.parts.size(), 3);
        QCOMPARE(parsed.parts[0].body, QByteArray());
        QVERIFY(parsed.parts[1].hasFileName);
        QCOMPARE(parsed.parts[1].fileName, QString());
        QCOMPARE(parsed.parts[2].name, QStringLiteral("língua \"x\""));
    }

    void refusesMalformed_data() {
        QTest::addColumn<QByteArray>("body");
        // Rows reuse one well-formed part so that each row breaks the form in only one way.
        const QByteArray ok = field("language", "en");
        QTest::newRow("no boundary at all") << QByteArray("language=en");
        QTest::newRow("no closing boundary") << QByteArray("--boundary_.oOo._AbC\r\n" + ok + "\r\n");
        QTest::newRow("cut off in the headers")
            << QByteArray("--boundary_.oOo._AbC\r\nContent-Disposition: form-data; name=\"a\"\r\n");
        QTest::newRow("no content disposition") << form({"Content-Type: text/plain\r\n\r\nx"});
        QTest::newRow("no headers") << form({"\r\nx"});
        QTest::newRow("disposition not form-data")
            << form({"Content-Disposition: attachment; name=\"a\"\r\n\r\nx"});
        QTest::newRow("no field name") << form({"Content-Disposition: form-data; filename=\"a\"\r\n\r\nx"});
        QTest::newRow("empty field name") << form({"Content-Disposition: form-data; name=\"\"\r\n\r\nx"});
        QTest::newRow("two dispositions")
            << form({"Content-Disposition: form-data; name=\"a\"\r\nContent-Disposition: form-data; "
                     "name=\"b\"\r\n\r\nx"});
        QTest::newRow("two names") << form({"Content-Disposition: form-data; name=a; name=b\r\n\r\nx"});
        QTest::newRow("folded header") << form({"Content-Disposition: form-data;\r\n name=\"a\"\r\n\r\nx"});
        QTest::newRow("header without colon")
            << form({"Content-Disposition: form-data; name=\"a\"\r\nbogus\r\n\r\nx"});
        QTest::newRow("space before the colon")
            << form({"Content-Disposition : form-data; name=\"a\"\r\n\r\nx"});
        QTest::newRow("bare LF in headers")
            << form({"Content-Disposition: form-data; name=\"a\"\nContent-Type: x\r\n\r\nx"});
        QTest::newRow("boundary followed by text")
            << QByteArray("--boundary_.oOo._AbCX\r\n" + ok + "\r\n--boundary_.oOo._AbC--");
        // The "+more" after the boundary does not make a delimiter, so the form never closes.
        QTest::newRow("near-boundary inside content, then no close")
            << QByteArray("--boundary_.oOo._AbC\r\n" + ok + "\r\n--boundary_.oOo._AbC+more");
        QTest::newRow("control character in a quoted name")
            << form({"Content-Disposition: form-data; name=\"a\x01\"\r\n\r\nx"});
        QTest::newRow("empty body") << QByteArray();
    }

    void refusesMalformed() {
        QFETCH(QByteArray, body);
        const MultipartForm parsed = parseMultipartForm(body, kType);
        QVERIFY(!parsed.ok());
        // A refused form must keep none of the parts read before the fault.
        QVERIFY(parsed.parts.isEmpty());
    }

    void boundsPartsAndHeaders() {
        // The two checks below show how these two numbers act: the first caps the part count,
        // since two parts pass and three fail. The second bounds a part's header block: field("a",
        // "1") has a 44-byte header with its CR LFs and is accepted.
        const MultipartLimits limits{2, 64};
        const QByteArray a = field("a", "1");
        QVERIFY(parseMultipartForm(form({a, a}), kType, limits).ok());
        QVERIFY(!parseMultipartForm(form({a, a, a}), kType, limits).ok());
        // Here the disposition line alone is 42 bytes with its CR LF, and the X-Pad line adds 49
        // more. That puts the header past 64, so the error must say "too long".
        const QByteArray longHead =
            "Content-Disposition: form-data; name=\"a\"\r\nX-Pad: " + QByteArray(40, 'p') + "\r\n\r\n1";
        const MultipartForm refused = parseMultipartForm(form({longHead}), kType, limits);
        QVERIFY(!refused.ok());
        QVERIFY(refused.error.contains("too long"));
        // A form whose only delimiter is the closing one has no parts, and that is no fault.
        const MultipartForm none = parseMultipartForm("--boundary_.oOo._AbC--\r\n", kType);
        QVERIFY(none.ok());
        QVERIFY(none.parts.isEmpty());
    }
};

// This generates a main that runs every private slot without a GUI application. The moc include
// that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(MultipartTest)
#include "test_multipart.moc"
