#include "entry/verb_engine.h"

#include <QLoggingCategory>

namespace lg::service {

Q_LOGGING_CATEGORY(lgVerbs, "lingrove.service.verbs")

const verbs::VerbCatalogue* VerbEngine::catalogue() {
    std::call_once(m_once, [this] {
        auto catalogue = std::make_unique<verbs::VerbCatalogue>();
        QString problem;
        const bool loaded = catalogue->load(verbs::VerbCatalogue::standardSources(m_contentDir, m_packsDir), &problem);
        if (!problem.isEmpty()) qCWarning(lgVerbs) << "conjugation:" << problem;
        if (loaded) {
            qCInfo(lgVerbs) << "conjugation engine:" << catalogue->engine().verbs().size() << "verbs";
            m_catalogue = std::move(catalogue);
        }
    });
    return m_catalogue.get();
}

} // namespace lg::service
