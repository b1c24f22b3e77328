#include "services/vision/vision.h"

#include "data/store/storage.h"
#include "services/vision/camera_dialog.h"
#include "services/vision/dialog_end.h"

#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lg {

namespace {

Q_LOGGING_CATEGORY(lgVision, "lingrove.vision")

QString picturesDirectory() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Not every account has a Pictures folder; the dialog would otherwise open in the working directory.
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

QCoro::Task<std::optional<QString>> pickFile(QWidget* parent) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_s);
    dialog->setDirectory(picturesDirectory());
    DialogEnd end(dialog);
    dialog->open();
    const int result = co_await end.result();
    std::optional<QString> picked;
    if (!dialog) co_return picked; // closed together with its window
    if (result == QDialog::Accepted) {
        const QStringList files = dialog->selectedFiles();
        if (!files.isEmpty() && !files.first().isEmpty()) picked = files.first();
    }
    dialog->deleteLater();
    co_return picked;
}

// The rear camera when there is one (it faces what the user wants to read), else the default.
QCameraDevice preferredCamera(const QList<QCameraDevice>& cameras) {
    for (const QCameraDevice& camera : cameras) {
        if (camera.position() == QCameraDevice::BackFace) return camera;
    }
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    return fallback.isNull() ? cameras.first() : fallback;
}

QCoro::Task<std::optional<QString>> takePhoto(QWidget* parent) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) throw PhotoError("no camera found");
    QPointer<CameraDialog> dialog = new CameraDialog(preferredCamera(cameras), parent);
    DialogEnd end(dialog);
    dialog->open();
    dialog->startCamera();
    const int result = co_await end.result();
    std::optional<QString> photo;
    if (!dialog) co_return photo;
    const QString error = dialog->error();
    if (result == QDialog::Accepted && !dialog->photo().isEmpty()) photo = dialog->photo();
    dialog->deleteLater();
    if (!error.isEmpty()) throw PhotoError(error.toStdString());
    co_return photo;
}

} // namespace

QCoro::Task<std::optional<QString>> pickPhoto(bool camera, QWidget* parent) {
    return camera ? takePhoto(parent) : pickFile(parent);
}

QString encodePhoto(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw PhotoError(u"cannot read %1: %2"_s.arg(file, in.errorString()).toStdString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw PhotoError(u"cannot read %1: %2"_s.arg(file, in.errorString()).toStdString());
    return QString::fromLatin1(bytes.toBase64());
}

QString cardImageName(const QString& cardId) {
    QString safe;
    safe.reserve(cardId.size());
    // One "_" per character, so a character outside the BMP does not turn into two.
    for (const char32_t c : cardId.toUcs4()) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
        safe += allowed ? QChar(char16_t(c)) : QChar(u'_');
    }
    return u"card_"_s + safe + u".jpg"_s;
}

std::optional<QString> cardImage(Storage& storage, const QString& cardId) {
    const auto dir = storage.directory();
    if (!dir) return std::nullopt;
    const QString path = *dir + u'/' + cardImageName(cardId);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

std::optional<QString> saveCardImage(Storage& storage, const QString& cardId, const QString& picked) {
    try {
        const auto dir = storage.directory();
        if (!dir) {
            qCDebug(lgVision) << "card picture not saved: no storage directory";
            return std::nullopt;
        }
        QFile in(picked);
        if (!in.open(QIODevice::ReadOnly)) {
            qCDebug(lgVision) << "card picture not saved:" << picked << in.errorString();
            return std::nullopt;
        }
        const QByteArray bytes = in.readAll();
        in.close();
        const QString path = *dir + u'/' + cardImageName(cardId);
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            qCDebug(lgVision) << "card picture not saved:" << path << out.errorString();
            return std::nullopt;
        }
        // The user's own pictures: readable by the user only, like the rest of the store.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (out.write(bytes) != bytes.size() || !out.commit()) {
            qCDebug(lgVision) << "card picture not saved:" << path << out.errorString();
            return std::nullopt;
        }
        return path;
    } catch (const std::exception& error) { // a picture too large to hold in memory
        qCDebug(lgVision) << "card picture not saved:" << error.what();
        return std::nullopt;
    }
}

void removeCardImage(Storage& storage, const QString& cardId) {
    if (const auto path = cardImage(storage, cardId); path && !QFile::remove(*path))
        qCDebug(lgVision) << "card picture not removed:" << *path;
}

} // namespace lg
