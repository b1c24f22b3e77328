// What a client sends the service, byte for byte: no crash, and one reading however the bytes
// arrive. A request complete in the whole buffer is complete, with the same size, in exactly its
// own bytes and still incomplete one byte earlier; a proxy reading the stream differently from
// the server is how requests get smuggled.

#include "http/http_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using lg::service::HttpParse;
using lg::service::HttpParseLimits;
using lg::service::HttpRequest;
using lg::service::parseHttpRequest;

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

// Small limits, so the fuzzer reaches them; photos get a larger body, as on the service.
const HttpParseLimits kLimits{512, 8, 256};

qint64 bodyLimit(const HttpRequest& head) {
    return head.path.startsWith(u"/api/vision") ? 1024 : kLimits.maxBody;
}

HttpParse parse(QByteArrayView bytes) {
    return parseHttpRequest(bytes, kLimits, bodyLimit);
}

bool sameRequest(const HttpRequest& a, const HttpRequest& b) {
    return a.method == b.method && a.path == b.path && a.rawPath == b.rawPath && a.headers == b.headers &&
           a.body == b.body && a.query.toString() == b.query.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArrayView rest(reinterpret_cast<const char*>(data), qsizetype(size));
    // A connection may carry several requests one after another.
    for (int n = 0; n < 8 && !rest.isEmpty(); ++n) {
        const HttpParse whole = parse(rest);
        if (whole.state == HttpParse::State::Error) {
            expect(whole.status >= 400 && whole.status < 500 && !whole.error.isEmpty(), "an error without a 4xx and a reason");
            return 0;
        }
        if (whole.state == HttpParse::State::NeedMore) {
            // Still waiting: any shorter piece waits too, or is already known to be wrong.
            const HttpParse shorter = parse(rest.first(rest.size() / 2));
            expect(shorter.state != HttpParse::State::Complete, "complete in a prefix of an incomplete request");
            return 0;
        }
        expect(whole.size > 0 && whole.size <= rest.size(), "a request size outside the buffer");
        expect(whole.request.body.size() <= 1024, "a body over its limit");

        const HttpParse exact = parse(rest.first(whole.size));
        expect(exact.state == HttpParse::State::Complete && exact.size == whole.size &&
                   sameRequest(exact.request, whole.request),
               "a request read differently in its own bytes");
        const HttpParse early = parse(rest.first(whole.size - 1));
        expect(early.state != HttpParse::State::Complete, "a request complete before its last byte");
        rest = rest.sliced(whole.size);
    }
    return 0;
}
