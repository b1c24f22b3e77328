#include "mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lg::service {

namespace {

constexpr int kBitRate = 48; // kbit/s: plenty for a 22 kHz speech voice
constexpr int kChunk = 8192; // samples per encoder call

struct LameDeleter {
    void operator()(lame_global_flags* gf) const { lame_close(gf); }
};

} // namespace

QByteArray encodeMp3(const Pcm& pcm, QString* error) {
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return QByteArray();
    };
    if (pcm.sampleRate <= 0 || pcm.samples.empty())
        return fail(QStringLiteral("no speech to encode"));
    std::unique_ptr<lame_global_flags, LameDeleter> gf(lame_init());
    if (!gf)
        return fail(QStringLiteral("LAME could not start"));
    lame_set_in_samplerate(gf.get(), pcm.sampleRate);
    lame_set_num_channels(gf.get(), 1);
    lame_set_mode(gf.get(), MONO);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_brate(gf.get(), kBitRate);
    lame_set_quality(gf.get(), 5);
    lame_set_bWriteVbrTag(gf.get(), 1);
    if (lame_init_params(gf.get()) < 0)
        return fail(QStringLiteral("LAME refused the parameters"));

    QByteArray out;
    // The worst case LAME documents for one call: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> buffer(size_t(kChunk) * 5 / 4 + 7200);
    const size_t total = pcm.samples.size();
    for (size_t at = 0; at < total; at += kChunk) {
        const int n = int(std::min<size_t>(kChunk, total - at));
        // For one channel LAME reads only the left buffer.
        short* samples = const_cast<short*>(pcm.samples.data() + at);
        const int written = lame_encode_buffer(gf.get(), samples, samples, n, buffer.data(), int(buffer.size()));
        if (written < 0)
            return fail(QStringLiteral("LAME failed (%1)").arg(written));
        out.append(reinterpret_cast<const char*>(buffer.data()), written);
    }
    const int flushed = lame_encode_flush(gf.get(), buffer.data(), int(buffer.size()));
    if (flushed < 0)
        return fail(QStringLiteral("LAME failed to flush (%1)").arg(flushed));
    out.append(reinterpret_cast<const char*>(buffer.data()), flushed);

    // The first frame was reserved for the info tag; fill it in now that the length is known.
    const size_t tagSize = lame_get_lametag_frame(gf.get(), buffer.data(), buffer.size());
    if (tagSize > 0 && tagSize <= size_t(out.size()))
        std::copy_n(buffer.data(), tagSize, out.begin());
    return out;
}

} // namespace lg::service
