#include "tts_engine.h"

#include <espeak-ng/speak_lib.h>

namespace lg::service {

namespace {

constexpr int kNormalRate = 160; // words per minute; a little under espeak's 175 for learners
constexpr int kSlowRate = 110;

// espeak hands samples to a callback; the synthesis in flight says where they go.
int collect(short* wav, int count, espeak_EVENT* events) {
    auto* out = static_cast<Pcm*>(events ? events->user_data : nullptr);
    if (out && wav && count > 0)
        out->samples.insert(out->samples.end(), wav, wav + count);
    return 0;
}

class EspeakEngine final : public TtsEngine {
  public:
    EspeakEngine() {
        // DONT_EXIT: a missing voice data directory must be an error, not the end of the process.
        m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (m_sampleRate > 0)
            espeak_SetSynthCallback(collect);
    }
    ~EspeakEngine() override {
        if (m_sampleRate > 0)
            espeak_Terminate();
    }

    std::optional<Pcm> speak(const QString& text, const QString& course, bool slow, QString* error) override {
        auto fail = [error](const QString& message) -> std::optional<Pcm> {
            if (error)
                *error = message;
            return std::nullopt;
        };
        if (m_sampleRate <= 0)
            return fail(QStringLiteral("espeak-ng could not start (voice data missing?)"));
        const QByteArray voice = course == u"en" ? "en" : "pt";
        if (m_voice != voice) {
            if (espeak_SetVoiceByName(voice.constData()) != EE_OK)
                return fail(QStringLiteral("espeak-ng has no voice \"%1\"").arg(QString::fromLatin1(voice)));
            m_voice = voice;
        }
        espeak_SetParameter(espeakRATE, slow ? kSlowRate : kNormalRate, 0);
        Pcm pcm;
        pcm.sampleRate = m_sampleRate;
        // Plain UTF-8 text: no SSML and no phoneme input, so the text cannot steer the engine.
        const QByteArray utf8 = text.toUtf8();
        const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, &pcm);
        if (result != EE_OK)
            return fail(QStringLiteral("espeak-ng synthesis failed (%1)").arg(int(result)));
        espeak_Synchronize();
        return pcm;
    }

  private:
    int m_sampleRate = 0;
    QByteArray m_voice;
};

} // namespace

std::unique_ptr<TtsEngine> makeEspeakEngine() {
    return std::make_unique<EspeakEngine>();
}

} // namespace lg::service
