// Form bodies as any client may send them: no crash or read out of bounds, and a form that is
// read holds only what its bytes hold. The first line of the input is the Content-Type, the rest
// the body.

#include "http/multipart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArrayView contentType = newline < 0 ? input : input.first(newline);
    const QByteArrayView body = newline < 0 ? QByteArrayView() : input.sliced(newline + 1);

    const lg::service::MultipartLimits limits{4, 256};
    const lg::service::MultipartForm form = lg::service::parseMultipartForm(body, contentType, limits);
    if (!form.ok()) {
        expect(form.parts.isEmpty(), "parts kept from a refused body");
        return 0;
    }
    expect(lg::service::formDataBoundary(contentType).has_value(), "a form read without a valid boundary");
    expect(form.parts.size() <= limits.maxParts, "more parts than the limit");
    qsizetype total = 0;
    for (const lg::service::MultipartPart& part : form.parts) {
        expect(!part.name.isEmpty(), "a part without a field name");
        expect(body.indexOf(part.body) >= 0, "a part's bytes that are not in the body");
        total += part.body.size();
    }
    expect(total <= body.size(), "parts larger than the body");
    return 0;
}
