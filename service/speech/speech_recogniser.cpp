#include <pocketsphinx.h>

#include "speech_recogniser.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace lg::service {

namespace {

const char* const kModelDir = "/usr/share/pocketsphinx/model/en-us";

class PocketsphinxRecogniser final : public SpeechRecogniser {
  public:
    explicit PocketsphinxRecogniser(ps_decoder_t* decoder) : m_decoder(decoder) {}
    ~PocketsphinxRecogniser() override { ps_free(m_decoder); }
    PocketsphinxRecogniser(const PocketsphinxRecogniser&) = delete;
    PocketsphinxRecogniser& operator=(const PocketsphinxRecogniser&) = delete;

    QString recognise(const std::vector<int16_t>& samples) override {
        if (samples.empty() || ps_start_utt(m_decoder) < 0) return {};
        // The whole take at once: the features are normalised over all of it, which suits a
        // short recording better than a running estimate.
        const int processed = ps_process_raw(m_decoder, samples.data(), samples.size(), FALSE, TRUE);
        ps_end_utt(m_decoder);
        if (processed < 0) return {};
        const char* hypothesis = ps_get_hyp(m_decoder, nullptr);
        return hypothesis ? tidyEnglishTranscript(QString::fromUtf8(hypothesis)) : QString();
    }

  private:
    ps_decoder_t* m_decoder;
};

} // namespace

std::unique_ptr<SpeechRecogniser> makeEnglishRecogniser(QString* error) {
    const QByteArray dir(kModelDir);
    const QByteArray hmm = dir + "/en-us", lm = dir + "/en-us.lm.bin", dict = dir + "/cmudict-en-us.dict";
    for (const QByteArray& path : {hmm + "/mdef", lm, dict}) {
        if (!QFile::exists(QString::fromUtf8(path))) {
            *error =
                QStringLiteral("the English speech model is not installed (%1)").arg(QString::fromUtf8(path));
            return nullptr;
        }
    }
    // One search pass with narrower beams: on recorded sentences it hears as many of the words as
    // the default two passes at a third of the time, which keeps a take's answer within a few seconds
    // on a busy two-core server.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                   "-dict", dict.constData(), "-fwdflat", "no", "-bestpath", "no",
                                   "-maxhmmpf", "3000", "-maxwpf", "5", "-logfn", "/dev/null", nullptr);
    if (!config) {
        *error = QStringLiteral("the speech recogniser's settings were refused");
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder holds its own reference
    if (!decoder) {
        *error = QStringLiteral("the English speech model cannot be loaded");
        return nullptr;
    }
    return std::make_unique<PocketsphinxRecogniser>(decoder);
}

QString tidyEnglishTranscript(const QString& hypothesis) {
    static const QRegularExpression alternative(
        QStringLiteral("\\(\\d+\\)$")); // "read(2)": a second pronunciation
    QStringList words;
    for (QString word : hypothesis.split(u' ', Qt::SkipEmptyParts)) {
        // <s>, <sil>, [NOISE], ++BREATH++: sounds, not words.
        if (word.startsWith(u'<') || word.startsWith(u'[') || word.startsWith(u'+')) continue;
        word.remove(alternative);
        if (word.isEmpty()) continue;
        if (word == u"i" || word.startsWith(u"i'")) word[0] = u'I';
        words.append(word);
    }
    QString text = words.join(u' ');
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

} // namespace lg::service
