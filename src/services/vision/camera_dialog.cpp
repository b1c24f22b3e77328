#include "services/vision/camera_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

namespace lg {

CameraDialog::CameraDialog(const QCameraDevice& device, QWidget* parent) : QDialog(parent), m_camera(device) {
    m_view = new QVideoWidget(this);
    m_view->setMinimumSize(480, 360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_take = buttons->addButton(u"Take"_s, QDialogButtonBox::ActionRole);
    m_take->setObjectName(u"take"_s);
    m_take->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);

    m_capture.setFileFormat(QImageCapture::JPEG);
    m_capture.setQuality(QImageCapture::HighQuality);
    m_session.setCamera(&m_camera);
    m_session.setImageCapture(&m_capture);
    m_session.setVideoOutput(m_view);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_take, &QPushButton::clicked, this, &CameraDialog::take);
    connect(&m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& reason) { fail(reason); });
    connect(&m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString& reason) { fail(reason); });
    connect(&m_capture, &QImageCapture::readyForCaptureChanged, this, &CameraDialog::updateTakeButton);
    connect(&m_capture, &QImageCapture::imageSaved, this, &CameraDialog::saved);
}

CameraDialog::~CameraDialog() {
    m_camera.stop();
    // The viewfinder is a child widget and outlives the session's members otherwise.
    m_session.setVideoOutput(nullptr);
}

void CameraDialog::startCamera() {
    m_camera.start();
    updateTakeButton();
}

void CameraDialog::done(int result) {
    m_camera.stop();
    QDialog::done(result);
}

void CameraDialog::updateTakeButton() {
    m_take->setEnabled(m_capture.isReadyForCapture() && m_pending < 0 && m_error.isEmpty());
}

void CameraDialog::take() {
    if (m_pending >= 0 || !m_capture.isReadyForCapture()) return;
    // Reserve a fresh name so an earlier picture still in use is never overwritten.
    QTemporaryFile reserved(QDir::tempPath() + u"/lingrove_photo_XXXXXX.jpg"_s);
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        fail(reserved.errorString());
        return;
    }
    const QString path = reserved.fileName();
    reserved.close();
    m_pending = m_capture.captureToFile(path);
    if (m_pending < 0) {
        QFile::remove(path);
        fail(m_capture.errorString());
        return;
    }
    updateTakeButton();
}

void CameraDialog::saved(int id, const QString& file) {
    if (id != m_pending) return;
    m_pending = -1;
    // A picture that cannot be shrunk is still a picture: hand it over as the camera wrote it.
    limitPhotoSize(file);
    m_photo = file;
    accept();
}

void CameraDialog::fail(const QString& reason) {
    // Once the dialog has closed (cancelled or taken) a late camera error changes nothing.
    if (!m_error.isEmpty() || !isVisible()) return;
    m_error = reason.isEmpty() ? u"camera error"_s : reason;
    reject();
}

bool limitPhotoSize(const QString& file) {
    QImage image;
    {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (!size.isValid()) return false;
        if (size.width() <= kMaxPhotoSide && size.height() <= kMaxPhotoSide) return true;
        reader.setScaledSize(size.scaled(kMaxPhotoSide, kMaxPhotoSide, Qt::KeepAspectRatio));
        image = reader.read();
    } // the reader lets go of the file before it is rewritten
    if (image.isNull()) return false;
    QImageWriter writer(file, "jpeg");
    writer.setQuality(kPhotoQuality);
    return writer.write(image);
}

} // namespace lg
