// Text pasted into the reader: any text must be cut into words and analysed without a crash, and
// every word must point at a token of the text whose surface it carries.

#include "entry/lexicon_articles.h"
#include "entry/word_forms.h"
#include "reading/text_analysis.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

lg::service::TextAnalysis* analysis = nullptr;

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The packs of a normal build where there are some; without them the glosses are empty and
    // the analysers and dictionaries still run.
    auto lexicon =
        std::make_shared<lg::service::LexiconArticles>(QStringLiteral(LINGROVE_PACKS_DIR), QSet<QString>{});
    analysis = new lg::service::TextAnalysis(std::make_shared<lg::service::WordForms>(lexicon));
    analysis->load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * 4000) return 0; // the service takes at most 4,000 characters
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype last = -1;
    for (const lg::service::TextWord& w : analysis->analyse(text, QStringLiteral("ru"))) {
        expect(w.start > last && w.start < text.size(), "a word outside the text or out of order");
        last = w.start;
        qsizetype end = w.start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        expect(w.surface == lg::service::surfaceOf(text.mid(w.start, end - w.start)),
               "a surface not of its token");
        expect(!w.surface.isEmpty() && !w.lemma.isEmpty(), "a word without a surface or a lemma");
        const QString sentence = lg::service::sentenceAt(text, w.start);
        expect(sentence.size() <= text.size(), "a sentence longer than its text");
    }
    return 0;
}
