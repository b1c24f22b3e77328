// GStreamer's headers first: Qt's keyword macros must not meet GLib's declarations.
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "audio_decoder.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace lg::service {

namespace {

// Owns one GStreamer reference.
template <typename T> struct GstRef {
    T* p = nullptr;
    explicit GstRef(T* ptr = nullptr) : p(ptr) {}
    ~GstRef() {
        if (p) gst_object_unref(p);
    }
    GstRef(const GstRef&) = delete;
    GstRef& operator=(const GstRef&) = delete;
};

void initGstreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// What the streaming threads share with the waiting caller.
struct Decoding {
    QByteArrayView file;
    std::mutex mutex; // the read offset and the samples
    quint64 offset = 0;
    std::vector<int16_t> samples;
    size_t maxSamples = 0;
    std::atomic<bool> tooLong{false};
    std::atomic<bool> audioLinked{false};
    GstElement* convert = nullptr;
};

void needData(GstAppSrc* src, guint length, gpointer user) {
    auto* d = static_cast<Decoding*>(user);
    std::unique_lock lock(d->mutex);
    const auto size = quint64(d->file.size());
    if (d->offset >= size) {
        lock.unlock();
        gst_app_src_end_of_stream(src);
        return;
    }
    const quint64 wanted = length == guint(-1) || length == 0 ? 64 * 1024 : length;
    const quint64 n = std::min(wanted, size - d->offset);
    GstBuffer* buffer = gst_buffer_new_memdup(d->file.data() + d->offset, gsize(n));
    GST_BUFFER_OFFSET(buffer) = d->offset;
    d->offset += n;
    lock.unlock();
    gst_app_src_push_buffer(src, buffer); // takes the buffer
}

gboolean seekData(GstAppSrc*, guint64 offset, gpointer user) {
    auto* d = static_cast<Decoding*>(user);
    std::lock_guard lock(d->mutex);
    if (offset > quint64(d->file.size())) return FALSE;
    d->offset = offset;
    return TRUE;
}

GstFlowReturn newSample(GstAppSink* sink, gpointer user) {
    auto* d = static_cast<Decoding*>(user);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    bool over = false;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const size_t count = map.size / sizeof(int16_t);
        std::lock_guard lock(d->mutex);
        if (d->samples.size() + count > d->maxSamples) {
            over = true;
        } else {
            const size_t at = d->samples.size();
            d->samples.resize(at + count);
            memcpy(d->samples.data() + at, map.data, count * sizeof(int16_t));
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    if (over) {
        d->tooLong = true;
        // Wakes the caller, which stops the pipeline; nothing more is decoded meanwhile.
        gst_element_post_message(
            GST_ELEMENT(sink),
            gst_message_new_application(GST_OBJECT(sink), gst_structure_new_empty("too-long")));
        return GST_FLOW_EOS;
    }
    return GST_FLOW_OK;
}

bool hasPrefix(GstCaps* caps, const char* prefix) {
    if (!caps || gst_caps_get_size(caps) == 0) return false;
    return g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), prefix);
}

// Video and pictures are left undecoded: a take has no use for them, and decoding them costs.
// decodebin's answers to "autoplug-select" (its enum is not in a public header): 0 try, 1 expose.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugExpose = 1;

int autoplugSelect(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool decoder = klass && strstr(klass, "Decoder");
    const bool picture = klass && (strstr(klass, "Video") || strstr(klass, "Image"));
    return decoder && picture ? kAutoplugExpose : kAutoplugTry;
}

// The first raw audio stream goes on to the converter; any other stream stays unlinked.
void padAdded(GstElement*, GstPad* pad, gpointer user) {
    auto* d = static_cast<Decoding*>(user);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const bool audio = hasPrefix(caps, "audio/x-raw");
    if (caps) gst_caps_unref(caps);
    if (!audio || d->audioLinked) return;
    GstRef<GstPad> sinkPad(gst_element_get_static_pad(d->convert, "sink"));
    if (!gst_pad_is_linked(sinkPad.p) && gst_pad_link(pad, sinkPad.p) == GST_PAD_LINK_OK)
        d->audioLinked = true;
}

DecodedSpeech fail(DecodedSpeech::Failure failure, QString detail) {
    DecodedSpeech out;
    out.failure = failure;
    out.detail = std::move(detail);
    return out;
}

} // namespace

DecodedSpeech decodeSpeech(QByteArrayView file, std::chrono::seconds maxLength,
                           std::chrono::milliseconds timeout) {
    using Failure = DecodedSpeech::Failure;
    if (file.isEmpty()) return fail(Failure::NotAudio, QStringLiteral("an empty file"));
    initGstreamer();

    Decoding d;
    d.file = file;
    d.maxSamples = size_t(maxLength.count()) * kSpeechRate;

    GstRef<GstElement> pipeline(gst_pipeline_new(nullptr));
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pipeline.p || !src || !decode || !convert || !resample || !filter || !sink) {
        for (GstElement* e : {src, decode, convert, resample, filter, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return fail(Failure::Unavailable, QStringLiteral("a GStreamer element is missing"));
    }
    gst_bin_add_many(GST_BIN(pipeline.p), src, decode, convert, resample, filter, sink, nullptr);
    d.convert = convert;

    GstCaps* speechCaps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kSpeechRate,
                            "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(filter, "caps", speechCaps, nullptr);
    gst_caps_unref(speechCaps);
    if (!gst_element_link(src, decode) || !gst_element_link_many(convert, resample, filter, sink, nullptr))
        return fail(Failure::Unavailable, QStringLiteral("the decoding pipeline cannot be linked"));

    auto* appsrc = GST_APP_SRC(src);
    // Pushed, with seeks for an index at the end of the file. Pulled (random access), a demuxer that
    // fails while decodebin is still setting it up can have its error swallowed, and the pipeline
    // then waits forever.
    gst_app_src_set_stream_type(appsrc, GST_APP_STREAM_TYPE_SEEKABLE);
    gst_app_src_set_size(appsrc, gint64(file.size()));
    g_object_set(src, "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks srcCallbacks{};
    srcCallbacks.need_data = needData;
    srcCallbacks.seek_data = seekData;
    gst_app_src_set_callbacks(appsrc, &srcCallbacks, &d, nullptr);

    // As fast as it decodes: no clock.
    g_object_set(sink, "sync", FALSE, nullptr);
    GstAppSinkCallbacks sinkCallbacks{};
    sinkCallbacks.new_sample = newSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &sinkCallbacks, &d, nullptr);

    g_signal_connect(decode, "autoplug-select", G_CALLBACK(autoplugSelect), &d);
    g_signal_connect(decode, "pad-added", G_CALLBACK(padAdded), &d);

    GstRef<GstBus> bus(gst_element_get_bus(pipeline.p));
    DecodedSpeech out;
    if (gst_element_set_state(pipeline.p, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        out = fail(Failure::NotAudio, QStringLiteral("the pipeline does not start"));
    } else {
        const auto types = GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION);
        GstMessage* message =
            gst_bus_timed_pop_filtered(bus.p, GstClockTime(std::chrono::nanoseconds(timeout).count()), types);
        if (!message) {
            out = fail(Failure::Unavailable, QStringLiteral("decoding took too long"));
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            // A resource or core failure is ours; anything about the stream is the file's.
            const bool ours =
                error && (error->domain == GST_CORE_ERROR || error->domain == GST_RESOURCE_ERROR ||
                          error->domain == GST_LIBRARY_ERROR);
            out = fail(ours && d.audioLinked ? Failure::Unavailable : Failure::NotAudio,
                       QString::fromUtf8(error ? error->message : "an unknown decoding error"));
            if (error) g_error_free(error);
        } else if (d.tooLong) {
            out = fail(Failure::TooLong, QStringLiteral("longer than %1 s").arg(maxLength.count()));
        } else if (!d.audioLinked) {
            out = fail(Failure::NotAudio, QStringLiteral("no audio stream"));
        }
        if (message) gst_message_unref(message);
    }
    // Joins the streaming threads: nothing touches `d` after this.
    gst_element_set_state(pipeline.p, GST_STATE_NULL);
    if (out.failure == Failure::None) {
        std::lock_guard lock(d.mutex);
        out.samples = std::move(d.samples);
    }
    return out;
}

} // namespace lg::service
