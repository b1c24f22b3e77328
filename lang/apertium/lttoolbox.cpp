/*
 * Parses the compiled lttoolbox byte format and walks the resulting transducers. Bytes is a cursor
 * over the data that decodes variable-length numbers, strings and headers, and latches a failure
 * flag on overrun. readLttoolbox reads the tag list and symbol pairs, then hands each section to
 * readSection, which builds per-state arc lists and final flags, rejects symbols and initial or
 * final states out of range, and wraps targets by the state count. Those checks let enumeratePaths
 * and lookup index pairs and states directly. enumeratePaths lists loop-free paths of a bilingual
 * dictionary, lookup follows one input through an analyser, and splitLemma cuts an output into
 * lemma and tags.
 */
#include "lang/apertium/lttoolbox.h"

#include <QSet>
#include <cmath>

namespace lg {

namespace {

// kFileMmap and kWeights share the value 1 because they are tested against different words: the
// file header and each section header.
constexpr quint64 kFileMmap = 1;    // file feature: uncompressed layout, not read here
constexpr quint64 kWeights = 1;     // transducer feature: weights follow finals and arcs
constexpr quint64 kSectionMmap = 2; // transducer feature: uncompressed layout

// Reading past the end sets failed() and yields 0, which makes every count read afterwards 0; the
// callers' loops therefore end, and the callers check failed() once.
class Bytes {
  public:
    explicit Bytes(const QByteArray& data) : m_data(data) {}

    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool atEnd() const { return m_pos >= m_data.size(); }

    quint8 byte() {
        if (m_pos >= m_data.size()) {
            m_failed = true;
            return 0;
        }
        return static_cast<quint8>(m_data[m_pos++]);
    }

    // Numbers take 1 to 4 bytes, big-endian; the top two bits of the first byte give the count.
    quint32 number() {
        // Example: bytes 0x41 0x02 give extra = 1 and value = (0x01 << 8) | 0x02 = 258; a first
        // byte below 0x40 is the whole value.
        const quint8 first = byte();
        const int extra = first >> 6;
        quint32 value = first & 0x3f;
        for (int i = 0; i < extra; ++i)
            value = (value << 8) | byte();
        return value;
    }

    // Mantissa and exponent are each a number, extended when it is at least 0x04000000: its low 26
    // bits are shifted up 26 and the next number is or-ed in. The mantissa is read as signed and
    // divided by 2^30 before ldexp applies the exponent.
    double weight() {
        quint32 mantissa = number();
        if (mantissa >= 0x04000000) mantissa = ((mantissa & 0x03ffffff) << 26) | number();
        quint32 exponent = number();
        if (exponent >= 0x04000000) exponent = ((exponent & 0x03ffffff) << 26) | number();
        return std::ldexp(static_cast<double>(static_cast<qint32>(mantissa)) / 0x40000000,
                          static_cast<qint32>(exponent));
    }

    // A string is a count followed by that many code points, each a number; the loop also stops on
    // failure, so a truncated count cannot keep it running.
    QString text() {
        QString out;
        for (quint32 n = number(); n > 0 && !m_failed; --n) {
            const char32_t c = number();
            out.append(QString::fromUcs4(&c, 1));
        }
        return out;
    }

    // An optional four-letter header followed by 64 feature bits (little-endian).
    std::optional<quint64> header(const char* magic) {
        // Twelve bytes are needed: four of magic and eight of features. On a mismatch the cursor
        // stays put, so data without the header is read from the same position.
        if (m_data.size() - m_pos < 12 || m_data.mid(m_pos, 4) != QByteArray(magic, 4)) return std::nullopt;
        m_pos += 4;
        quint64 features = 0;
        for (int i = 0; i < 8; ++i)
            features |= quint64(byte()) << (8 * i);
        return features;
    }

  private:
    // Held by reference: the array passed in must outlive the cursor.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// Sets the reason when asked and returns false, so a failure is reported in one return statement.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

bool readSection(Bytes& in, const LtFile& file, LtTransducer& t, QString* error) {
    // A section without an LTTD header reads as having no features: unweighted and not
    // memory-mapped.
    const quint64 features = in.header("LTTD").value_or(0);
    if (features & kSectionMmap)
        return fail(error, QStringLiteral("memory-mapped transducers are not supported"));
    const bool weighted = features & kWeights;
    t.initial = static_cast<int>(in.number());
    std::vector<int> finals;
    int base = 0;
    // Final states are stored as gaps from the previous one: gaps 2, 0, 5 give states 2, 2 and 7.
    for (quint32 n = in.number(); n > 0 && !in.failed(); --n) {
        base += static_cast<int>(in.number());
        // Weights are read only to move past them; they are not kept.
        if (weighted) in.weight();
        finals.push_back(base);
    }
    const quint32 states = in.number();
    // The cap turns a corrupt state count into an error before that count sizes the two per-state
    // vectors.
    if (in.failed() || states > 50'000'000) return fail(error, QStringLiteral("truncated transducer"));
    t.arcs.assign(states, {});
    t.finals.assign(states, false);
    // Finals come before the state count in the stream, so they can only be range-checked here.
    for (int f : finals) {
        if (f < 0 || f >= static_cast<int>(states))
            return fail(error, QStringLiteral("final state out of range"));
        t.finals[f] = true;
    }
    for (quint32 state = 0; state < states && !in.failed(); ++state) {
        int symbol = 0;
        // Arc symbols are gaps from the previous arc's symbol within the same state. Targets are
        // offsets from the current state, wrapped by the state count: from state 5 of 7, offset 3
        // reaches state 1.
        for (quint32 n = in.number(); n > 0 && !in.failed(); --n) {
            symbol += static_cast<int>(in.number());
            const int target = static_cast<int>((state + in.number()) % states);
            if (weighted) in.weight();
            // Checking symbols here lets enumeratePaths and lookup index file.pairs without tests.
            if (symbol < 0 || symbol >= static_cast<int>(file.pairs.size()))
                return fail(error, QStringLiteral("symbol out of range"));
            t.arcs[state].push_back({symbol, target});
        }
    }
    if (in.failed()) return fail(error, QStringLiteral("truncated transducer"));
    // With zero states the initial state is never used, because both walkers return at once on an
    // empty arc list.
    if (states > 0 && (t.initial < 0 || t.initial >= static_cast<int>(states)))
        return fail(error, QStringLiteral("initial state out of range"));
    return true;
}

} // namespace

// Example with tags ["<n>", "<f>"]: symbol -2 gives "<f>", -1 gives "<n>", 97 gives "a" and 0
// gives the empty string.
QString LtFile::symbolText(int symbol) const {
    if (symbol == 0) return {};
    if (symbol < 0) return tags.value(-symbol - 1);
    const char32_t c = static_cast<char32_t>(symbol);
    return QString::fromUcs4(&c, 1);
}

std::optional<LtFile> readLttoolbox(const QByteArray& data, QString* error) {
    Bytes in(data);
    // The file header is optional; only its memory-mapped flag matters here.
    if (const auto features = in.header("LTTB"); features && (*features & kFileMmap)) {
        fail(error, QStringLiteral("memory-mapped files are not supported"));
        return std::nullopt;
    }
    LtFile file;
    for (quint32 n = in.number(); n > 0 && !in.failed(); --n)
        in.number(); // letters: not needed
    const quint32 tagCount = in.number();
    for (quint32 i = 0; i < tagCount && !in.failed(); ++i)
        file.tags.append(QLatin1Char('<') + in.text() + QLatin1Char('>'));
    const quint32 pairCount = in.number();
    // Pair symbols are stored shifted up by the tag count, and subtracting it makes tags negative,
    // epsilon zero and letters their code points. With 3 tags, a stored 0 becomes -3 (the third
    // tag), 3 becomes epsilon and 100 becomes 97, "a".
    const int bias = static_cast<int>(tagCount);
    for (quint32 i = 0; i < pairCount && !in.failed(); ++i) {
        const int first = static_cast<int>(in.number()) - bias;
        const int second = static_cast<int>(in.number()) - bias;
        file.pairs.emplace_back(first, second);
    }
    const quint32 sectionCount = in.number();
    // Tag and pair reading already stop on failure; this check catches a truncated head or an
    // implausible section count before any section is read.
    if (in.failed() || sectionCount > 1000) {
        fail(error, QStringLiteral("not an lttoolbox file"));
        return std::nullopt;
    }
    // Each section is a name followed by its transducer; one bad section fails the whole file.
    for (quint32 i = 0; i < sectionCount; ++i) {
        LtTransducer t;
        t.name = in.text();
        if (!readSection(in, file, t, error)) return std::nullopt;
        file.sections.append(std::move(t));
    }
    return file;
}

QList<LtPath> enumeratePaths(const LtFile& file, const LtTransducer& section, qsizetype limit) {
    QList<LtPath> paths;
    if (section.arcs.empty()) return paths;
    // onPath marks the states on the current branch, so a path never revisits a state and each
    // path is finite.
    std::vector<bool> onPath(section.arcs.size(), false);
    QString left;
    QString right;
    // Depth-first, iteratively: a frame is a state and the next arc to try from it.
    struct Frame {
        int state;
        size_t next;
        qsizetype leftSize;
        qsizetype rightSize;
    };
    // Each frame remembers the lengths of left and right when its state was entered, so trimming
    // to those lengths undoes whatever later arcs appended.
    std::vector<Frame> stack{{section.initial, 0, 0, 0}};
    onPath[section.initial] = true;
    // An initial state that is also final yields one empty path.
    if (section.finals[section.initial]) paths.append(LtPath{});
    while (!stack.empty() && paths.size() < limit) {
        Frame& top = stack.back();
        const auto& arcs = section.arcs[top.state];
        // Once a state's arcs are used up, it leaves the path and the strings fall back to the
        // parent's lengths.
        if (top.next >= arcs.size()) {
            onPath[top.state] = false;
            stack.pop_back();
            if (!stack.empty()) {
                left.truncate(stack.back().leftSize);
                right.truncate(stack.back().rightSize);
            }
            continue;
        }
        const LtArc arc = arcs[top.next++];
        if (onPath[arc.target]) continue;
        // An earlier sibling arc may have extended the strings; trimming first makes each arc
        // start from this state's own prefix.
        left.truncate(top.leftSize);
        right.truncate(top.rightSize);
        const auto [in, out] = file.pairs[arc.symbol];
        left += file.symbolText(in);
        right += file.symbolText(out);
        // A path is recorded at a final target, but the walk still goes on from there, since
        // longer entries may run through a final state.
        if (section.finals[arc.target]) paths.append(LtPath{left, right});
        onPath[arc.target] = true;
        stack.push_back({arc.target, 0, left.size(), right.size()});
    }
    return paths;
}

// Searches depth-first with a stack of (state, input position, output so far) and remembers no
// visited states, so several branches can reach the same state.
QStringList lookup(const LtFile& file, const LtTransducer& section, const QString& input, qsizetype limit) {
    QStringList outputs;
    if (section.arcs.empty()) return outputs;
    const QList<uint> codes = input.toUcs4();
    struct Item {
        int state;
        qsizetype pos;
        QString out;
    };
    std::vector<Item> todo{{section.initial, 0, {}}};
    qsizetype steps = 0;
    // The step bound keeps a cycle of epsilon arcs from running forever.
    while (!todo.empty() && outputs.size() < limit && ++steps < 200'000) {
        Item item = std::move(todo.back());
        todo.pop_back();
        // An output is taken only when all input is consumed at a final state; equal outputs from
        // different branches are kept once.
        if (item.pos == codes.size() && section.finals[item.state] && !outputs.contains(item.out))
            outputs.append(item.out);
        for (const LtArc& arc : section.arcs[item.state]) {
            const auto [in, out] = file.pairs[arc.symbol];
            // An arc with epsilon input advances without consuming, and an arc whose input equals
            // the next code point consumes one; a tag input, being negative, never matches.
            if (in == 0) {
                todo.push_back({arc.target, item.pos, item.out + file.symbolText(out)});
            } else if (item.pos < codes.size() && in == static_cast<int>(codes[item.pos])) {
                todo.push_back({arc.target, item.pos + 1, item.out + file.symbolText(out)});
            }
        }
    }
    return outputs;
}

// The lemma is everything before the first '<'. Tags are read only while they follow one another
// directly, so "a<n>b<x>" gives ("a", ["n"]), and an unclosed '<' ends the list.
std::pair<QString, QStringList> splitLemma(const QString& analysis) {
    const qsizetype firstTag = analysis.indexOf(QLatin1Char('<'));
    if (firstTag < 0) return {analysis, {}};
    QStringList tags;
    qsizetype pos = firstTag;
    while (pos < analysis.size()) {
        const qsizetype close = analysis.indexOf(QLatin1Char('>'), pos);
        if (analysis[pos] != QLatin1Char('<') || close < 0) break;
        tags.append(analysis.mid(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    return {analysis.left(firstTag), tags};
}

} // namespace lg
