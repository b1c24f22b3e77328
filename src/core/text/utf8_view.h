#pragma once
// Substring tests on UTF-8 text. The search compares folded texts kept as UTF-8: half the memory
// of UTF-16 for the Latin text of the packs, and a valid UTF-8 needle can only match at
// character boundaries, so byte tests give the same answers as tests on characters.

#include <QByteArray>
#include <QChar>
#include <QStringView>
#include <cstring>
#include <string_view>

namespace lg::utf8 {

using View = std::string_view;

inline bool contains(View haystack, View needle) {
    if (needle.empty()) return true;
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

inline bool startsWith(View text, View prefix) {
    return text.starts_with(prefix);
}
inline bool endsWith(View text, View suffix) {
    return text.ends_with(suffix);
}

// The code point that starts at i (i at a lead byte); malformed bytes read as U+FFFD.
inline char32_t decodeAt(View text, size_t i, size_t* length) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + n > text.size()) n = 1;
    char32_t cp = n == 1 ? (b < 0x80 ? b : 0xFFFD) : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    *length = n;
    return cp;
}

// Trims white space at both ends, with QString::trimmed's idea of white space.
inline View trimmed(View text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t n = 1;
        if (!QChar::isSpace(decodeAt(text, begin, &n))) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        size_t n = 1;
        if (!QChar::isSpace(decodeAt(text, start, &n)) || start + n != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Appends one code point; a lone surrogate becomes '?', as QString::toUtf8 writes it.
inline void append(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        const char bytes[2] = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
        out.append(bytes, 2);
    } else if (cp >= 0xD800 && cp < 0xE000) {
        out.append('?');
    } else if (cp < 0x10000) {
        const char bytes[3] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                               char(0x80 | (cp & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[4] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                               char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        out.append(bytes, 4);
    }
}

// The code point at text[*i], joining a surrogate pair (and stepping *i past its second half).
inline char32_t codePointAt(QStringView text, qsizetype* i) {
    const char16_t unit = text[*i].unicode();
    if (QChar::isHighSurrogate(unit) && *i + 1 < text.size() && text[*i + 1].isLowSurrogate()) {
        ++*i;
        return QChar::surrogateToUcs4(unit, text[*i].unicode());
    }
    return unit;
}

// text.toUtf8() appended, without a temporary.
inline void append(QByteArray& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        append(out, codePointAt(text, &i));
}

} // namespace lg::utf8
