/*
 * Checks a multipart/form-data body against its Content-Type and splits it into parts. The
 * boundary comes from the Content-Type parameters, which parseHeaderValue reads strictly; the body
 * is then walked boundary by boundary with one offset. Each part's header block is searched for
 * only within maxPartHead bytes and handed to readPartHead, which fills in the field name, file
 * name and content type. The first rule broken ends the walk with a form that holds only the
 * reason; parts already read are discarded.
 */
#include "multipart.h"

namespace lg::service {

namespace {

// The HTTP header-token characters: letters, digits and these symbols; '/', '=', ';', '"' and
// space are not among them.
bool isTokenChar(char c) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return alnum || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// An empty view is not a token, so a header line starting with ':' is refused.
bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; CR and LF are left for the callers to refuse.
QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// A header value of the form `type; name=value; name="quoted value"`, names lower-cased. Every
// byte must belong to the grammar; a parameter named twice is refused, since two readers could
// pick different ones.
struct HeaderValue {
    QByteArray type;
    QList<QPair<QByteArray, QByteArray>> params;

    // Returns the first match; parseHeaderValue refuses a repeated name, so there is at most one.
    [[nodiscard]] std::optional<QByteArray> param(QByteArrayView name) const {
        for (const auto& [n, v] : params)
            if (n == name) return v;
        return std::nullopt;
    }
};

// Walks the text once with index i. For example, `form-data; name="a\"b"; filename=x.txt` gives
// type "form-data" with name = a"b and filename = x.txt; parameter values keep their case.
std::optional<HeaderValue> parseHeaderValue(QByteArrayView text) {
    HeaderValue out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipSpace = [&] {
        while (i < n && isSpace(text[i]))
            ++i;
    };
    // '/' is accepted only for the type, so "multipart/form-data" is one token; the view is empty
    // when text[i] is not a token character.
    const auto readToken = [&](bool slash) {
        const qsizetype start = i;
        while (i < n && (isTokenChar(text[i]) || (slash && text[i] == '/')))
            ++i;
        return text.sliced(start, i - start);
    };
    skipSpace();
    const QByteArrayView type = readToken(true);
    // At most one '/' and not at either end: "a/b/c", "/x" and "x/" are refused, while a type with
    // no slash, such as "form-data", passes.
    if (type.isEmpty() || type.startsWith('/') || type.endsWith('/') || type.count('/') > 1)
        return std::nullopt;
    out.type = type.toByteArray().toLower();
    for (;;) {
        skipSpace();
        // The text may end after the type or after a parameter; a trailing ';' is refused at the
        // name check.
        if (i == n) return out;
        if (text[i] != ';') return std::nullopt;
        ++i;
        skipSpace();
        const QByteArray name = readToken(false).toByteArray().toLower();
        if (name.isEmpty() || i == n || text[i] != '=') return std::nullopt;
        ++i;
        QByteArray value;
        if (i < n && text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash takes the next byte literally, quote included; a backslash as the
                // last byte is refused.
                if (c == '\\') {
                    if (i == n) return std::nullopt;
                    value += text[i++];
                    continue;
                }
                // Inside quotes, control bytes other than tab, and DEL, are refused.
                if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f) return std::nullopt;
                value += c;
            }
            if (!closed) return std::nullopt;
        } else {
            value = readToken(false).toByteArray();
            if (value.isEmpty()) return std::nullopt;
        }
        if (out.param(name)) return std::nullopt;
        out.params.append({name, value});
    }
}

// RFC 2046: 1 to 70 of DIGIT / ALPHA / '()+_,-./:=? and space, not ending in a space.
bool isBoundary(QByteArrayView boundary) {
    if (boundary.isEmpty() || boundary.size() > 70 || boundary.back() == ' ') return false;
    for (const char c : boundary) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && !QByteArrayView("'()+_,-./:=? ").contains(c)) return false;
    }
    return true;
}

// parts stays empty and error is set, so ok() is false.
MultipartForm refused(const char* why) {
    MultipartForm form;
    form.error = QString::fromLatin1(why);
    return form;
}

// One part's header lines (without the blank line that ends them).
const char* readPartHead(QByteArrayView head, MultipartPart* part) {
    bool disposition = false;
    bool type = false;
    while (!head.isEmpty()) {
        const qsizetype end = head.indexOf("\r\n");
        const QByteArrayView line = end < 0 ? head : head.first(end);
        // The last line may lack a CRLF, since the caller cuts the head off before its closing
        // blank line.
        head = end < 0 ? QByteArrayView() : head.sliced(end + 2);
        // The split was made at CRLF, so any CR or LF still in the line is a bare one.
        if (line.contains('\r') || line.contains('\n')) return "a part header line ends without CRLF";
        if (line.isEmpty() || isSpace(line.front())) return "a part header line is empty or folded";
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || !isToken(line.first(colon))) return "a part header line has no name";
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (name == "content-disposition") {
            if (std::exchange(disposition, true)) return "a part has two Content-Disposition headers";
            const auto parsed = parseHeaderValue(value);
            if (!parsed || parsed->type != "form-data")
                return "a part's Content-Disposition is not form-data";
            const auto fieldName = parsed->param("name");
            if (!fieldName || fieldName->isEmpty()) return "a part has no form field name";
            part->name = QString::fromUtf8(*fieldName);
            if (const auto file = parsed->param("filename")) {
                part->hasFileName = true;
                part->fileName = QString::fromUtf8(*file);
            }
        } else if (name == "content-type") {
            if (std::exchange(type, true)) return "a part has two Content-Type headers";
            part->contentType = value.toByteArray();
        }
    }
    return disposition ? nullptr : "a part has no Content-Disposition";
}

} // namespace

// The pointers point into parts and are valid only while the form and its list are unchanged.
QList<const MultipartPart*> MultipartForm::named(const QString& name) const {
    QList<const MultipartPart*> out;
    for (const MultipartPart& part : parts)
        if (part.name == name) out.append(&part);
    return out;
}

std::optional<QByteArray> formDataBoundary(QByteArrayView contentType) {
    const auto parsed = parseHeaderValue(contentType);
    if (!parsed || parsed->type != "multipart/form-data") return std::nullopt;
    const auto boundary = parsed->param("boundary");
    if (!boundary || !isBoundary(*boundary)) return std::nullopt;
    return boundary;
}

MultipartForm parseMultipartForm(QByteArrayView body, QByteArrayView contentType,
                                 const MultipartLimits& limits) {
    const auto boundary = formDataBoundary(contentType);
    if (!boundary) return refused("the body is not multipart/form-data with a valid boundary");
    // For boundary "xyz", dash is "--xyz" and delimiter is "\r\n--xyz"; every boundary after the
    // first is preceded by the CRLF that ends the part before it.
    const QByteArray dash = "--" + *boundary;
    const QByteArray delimiter = "\r\n" + dash;

    // The first boundary opens the body, or follows a preamble that is ignored.
    qsizetype at = 0;
    if (!body.startsWith(dash)) {
        at = body.indexOf(delimiter);
        if (at < 0) return refused("the body has no boundary");
        // at was the delimiter's CRLF; skipping it leaves at on the dash, as the loop expects.
        at += 2;
    }
    MultipartForm form;
    for (;;) {
        at += dash.size();                                 // just past a boundary
        // "--xyz--" closes the body.
        if (body.sliced(at).startsWith("--")) return form; // the closing one: what follows is ignored
        // Spaces and tabs after a boundary are allowed before its CRLF.
        while (at < body.size() && isSpace(body[at]))
            ++at;
        if (!body.sliced(at).startsWith("\r\n")) return refused("a boundary line has more than the boundary");
        at += 2;
        // Checked before a part is read, so with maxParts 16 the 17th part is refused.
        if (form.parts.size() == limits.maxParts) return refused("the body has too many parts");

        MultipartPart part;
        qsizetype contentStart = 0;
        // With no header lines the name stays empty, so such a part is refused at the name check
        // below.
        if (body.sliced(at).startsWith("\r\n")) {
            contentStart = at + 2; // no header lines at all
        } else {
            const QByteArrayView window = body.sliced(at, std::min(body.size() - at, limits.maxPartHead));
            const qsizetype end = window.indexOf("\r\n\r\n");
            // A window cut at maxPartHead without a blank line means the head is too long; a
            // shorter window means the body ended.
            if (end < 0)
                return refused(window.size() == limits.maxPartHead
                                   ? "a part's header lines are too long"
                                   : "the body ends inside a part's header lines");
            if (const char* why = readPartHead(window.first(end), &part)) return refused(why);
            contentStart = at + end + 4;
        }
        if (part.name.isEmpty()) return refused("a part has no Content-Disposition");
        // The CRLF before the next boundary belongs to the delimiter, not to the part's bytes.
        const qsizetype contentEnd = body.indexOf(delimiter, contentStart);
        if (contentEnd < 0) return refused("the body ends before its closing boundary");
        part.body = body.sliced(contentStart, contentEnd - contentStart).toByteArray();
        form.parts.append(std::move(part));
        // Skips that CRLF so that at lands on the next dash.
        at = contentEnd + 2;
    }
}

} // namespace lg::service
