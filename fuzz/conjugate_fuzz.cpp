// What a client sends as ?form= and ?v=: any text must be analysed and resolved without a crash,
// and every match must hold up: the verb conjugates, and the form is in the slot it names.

#include "lang/verbs/verb_catalogue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

lg::verbs::VerbCatalogue* catalogue = nullptr;

void expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue = new lg::verbs::VerbCatalogue;
    QString error;
    expect(catalogue->load(lg::verbs::VerbCatalogue::standardSources(QStringLiteral(LINGROVE_CONTENT_DIR), {}), &error),
           "the conjugation engine did not load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const lg::verbs::Conjugator& engine = catalogue->engine();
    for (const lg::verbs::FormMatch& m : engine.analyse(text)) {
        const std::optional<lg::verbs::VerbTable> table = engine.conjugate(m.verb);
        expect(table.has_value(), "a match names a verb that does not conjugate");
        if (m.person >= 0) expect(table->tenses.value(m.tense)[m.person].size() > 0, "a match names an empty slot");
    }
    const QString verb = engine.resolve(text);
    if (!verb.isEmpty()) expect(catalogue->verbJson(text).has_value(), "a resolved verb has no table");
    (void)catalogue->formJson(text);
    return 0;
}
