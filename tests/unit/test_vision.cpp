// Card pictures kept on the device, photos as Base64 text, and the two pickers.

#include "services/vision/camera_dialog.h"
#include "services/vision/vision.h"
#include "support/await.h"
#include "support/images.h"
#include "support/temp_store.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace lg;
using namespace lg::test;
using namespace Qt::StringLiterals;

namespace {


// Returns an empty array when the file cannot be opened, so a comparison against real bytes fails
// instead of throwing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Closes the first file dialog that shows up, choosing `file` when it is given.
// Answers the file dialog once it shows; polls, since under load it can take a while to appear.
void answerFileDialog(const QString& file, QStringList* filters, int attempts = 200) {
    // Each attempt runs 20ms later on the event loop, so it can fire while pickPhoto's dialog is
    // open. After 200 misses it gives up, roughly 4 seconds later, without touching anything. The
    // filters are copied before the dialog is answered.
    QTimer::singleShot(20, [file, filters, attempts] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            *filters = dialog->nameFilters();
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the choice first
            }
            return;
        }
        // Retries schedule a new timer rather than looping, so the event loop keeps running and
        // the dialog can appear.
        if (attempts > 0) answerFileDialog(file, filters, attempts - 1);
    });
}

} // namespace

class VisionTest : public QObject {
    Q_OBJECT

  private slots:
    void pngIsStoredUnderTheJpgNameUnchanged() {
        TempStore store;
        const QByteArray png = pngBytes(Qt::red);
        store.writeFile(u"picked.png"_s, png);
        // No picture exists before the save.
        QCOMPARE(cardImage(store.storage, u"c1"_s), std::nullopt);

        const auto saved = saveCardImage(store.storage, u"c1"_s, store.path(u"picked.png"_s));
        // The PNG keeps its bytes under the card_<id>.jpg name; it is not re-encoded.
        QCOMPARE(saved, store.path(u"card_c1.jpg"_s));
        QCOMPARE(readAll(*saved), png);
        QCOMPARE(cardImage(store.storage, u"c1"_s), saved);
    }

    void idsDifferingOnlyInDisallowedCharactersShareOnePicture() {
        TempStore store;
        store.writeFile(u"first.png"_s, pngBytes(Qt::red));
        const QByteArray second = pngBytes(Qt::blue);
        store.writeFile(u"second.png"_s, second);

        // "/", " ", "?" and ":" each become "_", so both ids map to card_pt_casa_1.jpg.
        const auto a = saveCardImage(store.storage, u"pt/casa 1"_s, store.path(u"first.png"_s));
        const auto b = saveCardImage(store.storage, u"pt?casa:1"_s, store.path(u"second.png"_s));
        QVERIFY(a && b);
        QCOMPARE(*a, store.path(u"card_pt_casa_1.jpg"_s));
        QCOMPARE(*b, *a);
        // The second save replaced the first.
        QCOMPARE(readAll(*a), second);
        // A single card_* file proves the second save overwrote the first rather than adding a
        // file.
        QCOMPARE(QDir(store.dir.path()).entryList(QStringList{u"card_*"_s}).size(), 1);
    }

    void cardImageName_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("allowed characters kept") << u"Ab-9._x"_s << u"card_Ab-9._x.jpg"_s;
        // Dots are allowed and slashes are not, so "../etc/passwd" becomes one file name with no
        // directory part.
        QTest::newRow("path separators replaced") << u"../etc/passwd"_s << u"card_.._etc_passwd.jpg"_s;
        QTest::newRow("accents replaced") << u"pão"_s << u"card_p_o.jpg"_s;
        // The emoji is two UTF-16 units but becomes a single "_", so replacement works per code
        // point.
        QTest::newRow("one _ per character outside the BMP") << u"a😀b"_s << u"card_a_b.jpg"_s;
        QTest::newRow("empty id") << QString() << u"card_.jpg"_s;
    }

    void cardImageName() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(lg::cardImageName(id), name);
    }

    void removingDeletesThePictureAndNothingElse() {
        TempStore store;
        store.writeFile(u"picked.png"_s, pngBytes(Qt::red));
        // Removing a card that has no picture is a no-op and leaves other files alone.
        removeCardImage(store.storage, u"none"_s); // no picture: nothing happens
        QVERIFY(QFile::exists(store.path(u"picked.png"_s)));

        QVERIFY(saveCardImage(store.storage, u"c1"_s, store.path(u"picked.png"_s)));
        removeCardImage(store.storage, u"c1"_s);
        QCOMPARE(cardImage(store.storage, u"c1"_s), std::nullopt);
        QVERIFY(!QFile::exists(store.path(u"card_c1.jpg"_s)));
        QVERIFY(QFile::exists(store.path(u"picked.png"_s)));
    }

    void failuresGiveNone() {
        TempStore store;
        QCOMPARE(saveCardImage(store.storage, u"c1"_s, store.path(u"missing.png"_s)), std::nullopt);
        QVERIFY(!QFile::exists(store.path(u"card_c1.jpg"_s)));

        // A storage with an empty path makes saving and lookup give none, and removal return
        // without failing.
        Storage nowhere([] { return QString(); });
        store.writeFile(u"picked.png"_s, pngBytes(Qt::red));
        QCOMPARE(saveCardImage(nowhere, u"c1"_s, store.path(u"picked.png"_s)), std::nullopt);
        QCOMPARE(cardImage(nowhere, u"c1"_s), std::nullopt);
        removeCardImage(nowhere, u"c1"_s);
    }

    void encodePhoto_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("base64");
        // Standard Base64 with "=" padding; an empty file gives an empty string.
        QTest::newRow("two fill characters") << QByteArray("M") << u"TQ=="_s;
        QTest::newRow("one fill character") << QByteArray("Ma") << u"TWE="_s;
        QTest::newRow("no fill") << QByteArray("Man") << u"TWFu"_s;
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("binary bytes, + and /") << QByteArray("\xfb\xff\x00\x3e", 4) << u"+/8APg=="_s;
    }

    void encodePhoto() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, base64);
        TempStore store;
        store.writeFile(u"photo.jpg"_s, bytes);
        QCOMPARE(lg::encodePhoto(store.path(u"photo.jpg"_s)), base64);
    }

    void encodePhotoOfALargeFileHasNoLineBreaks() {
        TempStore store;
        QByteArray bytes;
        // 3000 bytes cycling through every value encode to 4000 characters, long enough that a
        // line-wrapping encoder would have broken them.
        for (int i = 0; i < 3000; ++i)
            bytes.append(char(i % 256));
        store.writeFile(u"photo.jpg"_s, bytes);
        const QString text = lg::encodePhoto(store.path(u"photo.jpg"_s));
        QVERIFY(!text.contains(u'\n') && !text.contains(u'\r'));
        QCOMPARE(QByteArray::fromBase64(text.toLatin1()), bytes);
    }

    void encodePhotoOfAMissingFileRaises() {
        TempStore store;
        // A missing file throws PhotoError, whereas saveCardImage returns none for the same case.
        QVERIFY_THROWS_EXCEPTION(PhotoError, lg::encodePhoto(store.path(u"missing.jpg"_s)));
    }

    void cameraPickWithoutACameraRaises() {
        // On a machine with a camera, pickPhoto(true) would open it, so the test runs only without
        // one.
        if (!QMediaDevices::videoInputs().isEmpty()) QSKIP("this machine has a camera");
        const auto outcome = runTask(pickPhoto(true));
        QVERIFY(!outcome.timedOut);
        const auto error = outcome.errorAs<PhotoError>();
        QVERIFY(error.has_value());
        QVERIFY(!QString::fromStdString(error->what()).isEmpty());
    }

    void filePickerGivesTheChosenFileOrNone() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"photo.png"_s);
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::green));
        file.close();

        QStringList filters;
        answerFileDialog(picture, &filters);
        const auto chosen = runTask(pickPhoto(false), 5000);
        QVERIFY(chosen.ok());
        QCOMPARE(*chosen.value, std::optional<QString>(picture));
        // The dialog offers a single filter listing every accepted image type.
        QCOMPARE(filters,
                 QStringList{u"Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_s});

        // An empty file name makes the helper reject the dialog, and the pick gives none.
        answerFileDialog(QString(), &filters);
        const auto cancelled = runTask(pickPhoto(false), 5000);
        QVERIFY(cancelled.ok());
        QCOMPARE(*cancelled.value, std::nullopt);
    }

    void cameraPicturesAreShrunkToTheLimit() {
        QTemporaryDir dir;
        const QString large = dir.filePath(u"large.jpg"_s);
        QImage image(3200, 1200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(large, "JPEG"));
        QVERIFY(limitPhotoSize(large));
        // 3200×1200 is scaled to 1600×600: the longer side is capped at 1600 and the 8:3 shape is
        // kept.
        QCOMPARE(QImageReader(large).size(), QSize(1600, 600));
        // The shrunk file is written back as JPEG.
        QCOMPARE(QImageReader(large).format(), QByteArray("jpeg"));

        // A picture within the limit is left byte for byte as it was.
        const QString small = dir.filePath(u"small.jpg"_s);
        QImage within(1600, 900, QImage::Format_RGB32);
        within.fill(Qt::gray);
        QVERIFY(within.save(small, "JPEG"));
        const QByteArray before = readAll(small);
        QVERIFY(limitPhotoSize(small));
        QCOMPARE(readAll(small), before);
    }
};

// The file dialogs are widgets, so this test needs a full application rather than the GUI-less
// main.
QTEST_MAIN(VisionTest)
#include "test_vision.moc"
