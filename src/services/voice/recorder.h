#pragma once
// The microphone as the Coach page sees it: start a take, stop it and get its file. The page is
// handed one, so a test can record from a file, or have no microphone at all.

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace lg {

class VoiceRecorder {
  public:
    virtual ~VoiceRecorder() = default;
    // True when recording started; false when the microphone may not be used.
    virtual QCoro::Task<bool> start() = 0;
    // The take's file, or none when there is no usable take (too short, missing).
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
};

// The machine's microphone through the program's one recorder.
[[nodiscard]] std::unique_ptr<VoiceRecorder> deviceRecorder();

} // namespace lg
