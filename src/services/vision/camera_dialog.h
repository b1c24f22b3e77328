#pragma once
// A small window with the camera's live picture, a "Take" button and a cancel. Taking saves one
// JPEG in the temporary directory, its longer side at most kMaxPhotoSide pixels.

#include <QCamera>
#include <QCameraDevice>
#include <QDialog>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QString>

class QPushButton;
class QVideoWidget;

namespace lg {

inline constexpr int kMaxPhotoSide = 1600;
inline constexpr int kPhotoQuality = 85;

class CameraDialog : public QDialog {
    Q_OBJECT

  public:
    CameraDialog(const QCameraDevice& device, QWidget* parent);
    ~CameraDialog() override;

    // Turns the camera on; call after open() so an early camera error closes a visible dialog.
    void startCamera();
    // The saved picture once accepted; empty otherwise.
    [[nodiscard]] QString photo() const { return m_photo; }
    // The camera's reason when it failed; empty otherwise.
    [[nodiscard]] QString error() const { return m_error; }

    void done(int result) override;

  private:
    void take();
    void saved(int id, const QString& file);
    void fail(const QString& reason);
    void updateTakeButton();

    QMediaCaptureSession m_session;
    QCamera m_camera;
    QImageCapture m_capture;
    QVideoWidget* m_view = nullptr;
    QPushButton* m_take = nullptr;
    int m_pending = -1; // the capture being saved, or -1
    QString m_photo;
    QString m_error;
};

// Shrinks a saved picture in place so its longer side is at most kMaxPhotoSide; false when the
// file could not be read or rewritten (it is then left as it was).
bool limitPhotoSize(const QString& file);

} // namespace lg
