#include <gst/gst.h>

#include "speech_take.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace lg::test {

QList<SpeechSample> englishSpeechSamples() {
    const QString dir = QStringLiteral(LINGROVE_SPEECH_SAMPLES);
    QFile transcription(dir + QStringLiteral("/transcription"));
    QList<SpeechSample> out;
    if (!transcription.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    // "<s> he was not an ill disposed young man </s> (sense_and_sensibility_01_austen_64kb-0880)"
    static const QRegularExpression line(QStringLiteral("^<s>(.*)</s>\\s*\\(([^)]+)\\)\\s*$"));
    QTextStream in(&transcription);
    while (!in.atEnd()) {
        const auto m = line.match(in.readLine().trimmed());
        if (m.hasMatch())
            out.append({dir + u'/' + m.captured(2) + QStringLiteral(".wav"), m.captured(1).simplified()});
    }
    return out;
}

QByteArray encodeTake(const QString& sourceDescription, QString* error) {
    static const bool initialised = (gst_init(nullptr, nullptr), true);
    Q_UNUSED(initialised);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("coach_take.m4a"));
    const QString description =
        sourceDescription +
        QStringLiteral(
            " ! audioconvert ! audioresample ! audio/x-raw,rate=44100,channels=2 ! avenc_aac bitrate=64000 "
            "! audio/mpeg,mpegversion=4 ! mp4mux ! filesink location=\"%1\"")
            .arg(out);
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (parseError) {
        *error = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        if (pipeline) gst_object_unref(pipeline);
        return {};
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!ok) {
        *error = QStringLiteral("encoding failed");
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* e = nullptr;
            gst_message_parse_error(message, &e, nullptr);
            *error = QString::fromUtf8(e->message);
            g_error_free(e);
        }
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL); // the muxer writes its index on the way down
    gst_object_unref(pipeline);
    if (!ok) return {};
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the take was not written");
        return {};
    }
    return file.readAll();
}

QByteArray encodeTakeFromFile(const QString& path, QString* error) {
    return encodeTake(QStringLiteral("filesrc location=\"%1\" ! decodebin").arg(path), error);
}

} // namespace lg::test
