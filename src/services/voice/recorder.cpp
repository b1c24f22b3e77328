#include "services/voice/recorder.h"

#include "services/voice/voice.h"

namespace lg {

namespace {

class DeviceRecorder final : public VoiceRecorder {
  public:
    QCoro::Task<bool> start() override { return startRecording(); }
    QCoro::Task<std::optional<QString>> stop() override { return stopRecording(); }
};

} // namespace

std::unique_ptr<VoiceRecorder> deviceRecorder() {
    return std::make_unique<DeviceRecorder>();
}

} // namespace lg
