#pragma once
// Reads a multipart/form-data body (RFC 7578): the boundary from the request's Content-Type, then
// each part with its form field name, file name, content type and bytes. Strict: a body that is
// cut off, a part without a form-data name, a header line without a colon or a folded one, or a
// boundary that does not fit the grammar is refused with the reason, never guessed at.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace lg::service {

struct MultipartPart {
    QString name;     // the form field
    QString fileName; // empty when the part is not a file
    bool hasFileName = false;
    QByteArray contentType; // as sent, empty when absent
    QByteArray body;
};

struct MultipartLimits {
    int maxParts = 16;
    qsizetype maxPartHead = 8 * 1024; // one part's header lines, blank line included
};

struct MultipartForm {
    QList<MultipartPart> parts;
    QString error; // why the body was refused; empty when it was read

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
    // The parts with this field name, in body order.
    [[nodiscard]] QList<const MultipartPart*> named(const QString& name) const;
};

// The boundary of a "multipart/form-data; boundary=…" content type (quoted or not); none when
// the type is another one or the boundary is missing or malformed.
std::optional<QByteArray> formDataBoundary(QByteArrayView contentType);

MultipartForm parseMultipartForm(QByteArrayView body, QByteArrayView contentType,
                                 const MultipartLimits& limits = {});

} // namespace lg::service
