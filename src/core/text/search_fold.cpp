#include "core/text/search_fold.h"

#include "core/text/utf8_view.h"

#include <array>
#include <cstring>

namespace lg {

namespace {

// The base letter of an accented lower-case letter, or 0 when the unit is not one of them.
constexpr char16_t baseLetter(char16_t c) {
    switch (c) {
    case u'á':
    case u'à':
    case u'â':
    case u'ã':
    case u'ä':
        return u'a';
    case u'é':
    case u'ê':
    case u'è':
    case u'ë':
        return u'e';
    case u'í':
    case u'ì':
        return u'i';
    case u'ó':
    case u'ô':
    case u'õ':
    case u'ò':
        return u'o';
    case u'ú':
    case u'ù':
    case u'ü':
        return u'u';
    case u'ç':
        return u'c';
    case u'ñ':
        return u'n';
    default:
        return 0;
    }
}

constexpr bool dropped(char16_t c) {
    return c == u'\'' || c == u'\u2019' || c == u'`' || c == u'\u00B4' || c == u'\u0301';
}

// Longest first where one ending is the tail of another, so "ами" wins over "и".
constexpr std::array<const char16_t*, 53> kRuEndings = {
    u"ями", u"ами", u"ыми", u"ими", u"его", u"ого", u"ему", u"ому", u"ешь", u"ишь", u"ать",
    u"ять", u"ить", u"еть", u"ую",  u"юю",  u"ая",  u"яя",  u"ое",  u"ее",  u"ые",  u"ие",
    u"ый",  u"ий",  u"ой",  u"ых",  u"их",  u"ом",  u"ем",  u"ам",  u"ям",  u"ах",  u"ях",
    u"ов",  u"ев",  u"ей",  u"ия",  u"ию",  u"ии",  u"ть",  u"ет",  u"ит",  u"ут",  u"ют",
    u"а",   u"я",   u"ы",   u"и",   u"у",   u"ю",   u"е",   u"о",   u"ь"};

// Lower-cases code point by code point (what QString::toLower does: its one mapping to more than
// one character is İ → i + combining dot) and hands each resulting character, dropped or
// replaced by its base letter, to sink.
template <typename Sink> void foldInto(QStringView text, Sink&& sink) {
    const auto put = [&sink](char32_t c) {
        if (c <= 0xFFFF && dropped(char16_t(c))) return;
        const char16_t base = c <= 0xFFFF ? baseLetter(char16_t(c)) : 0;
        sink(base ? char32_t(base) : c);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = utf8::codePointAt(text, &i);
        if (c < 0x80) {
            put(c >= 'A' && c <= 'Z' ? c + 32 : c);
        } else if (c == 0x130) {
            put(U'i');
            put(0x307);
        } else {
            put(QChar::toLower(c));
        }
    }
}

} // namespace

QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    foldInto(text, [&out](char32_t c) {
        if (c > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    });
    return out.trimmed();
}

void appendFoldedUtf8(QByteArray& out, std::initializer_list<QStringView> parts) {
    const qsizetype start = out.size();
    for (QStringView part : parts)
        foldInto(part, [&out](char32_t c) { utf8::append(out, c); });
    const utf8::View added(out.constData() + start, size_t(out.size() - start));
    const utf8::View kept = utf8::trimmed(added);
    if (kept.size() != added.size()) {
        std::memmove(out.data() + start, kept.data(), kept.size());
        out.truncate(start + qsizetype(kept.size()));
    }
}

QByteArray foldUtf8(std::initializer_list<QStringView> parts) {
    QByteArray out;
    appendFoldedUtf8(out, parts);
    return out;
}

QString _ruStem(const QString& word) {
    for (const char16_t* ending : kRuEndings) {
        const QStringView e(ending);
        if (word.size() - e.size() >= 4 && word.endsWith(e)) return word.left(word.size() - e.size());
    }
    return word;
}

bool hasCyrillic(const QString& text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c >= u'а' && c <= u'я') || c == u'ё') return true;
    }
    return false;
}

} // namespace lg
