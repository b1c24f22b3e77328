#include "entry/verb_engine.h"

#include <QLoggingCategory>

#include <algorithm>

namespace lg::service {

Q_LOGGING_CATEGORY(lgVerbs, "lingrove.service.verbs")

const verbs::VerbCatalogue* VerbEngine::catalogue() {
    std::call_once(m_once, [this] {
        auto catalogue = std::make_unique<verbs::VerbCatalogue>();
        QString problem;
        const bool loaded = catalogue->load(verbs::VerbCatalogue::standardSources(m_contentDir, m_packsDir), &problem);
        if (!problem.isEmpty()) qCWarning(lgVerbs) << "conjugation:" << problem;
        if (loaded) {
            const QStringList& all = catalogue->engine().verbs();
            const auto brazilian = std::count_if(all.begin(), all.end(), [&](const QString& v) {
                return catalogue->engine().source(v) == u"pt_BR";
            });
            qCInfo(lgVerbs) << "conjugation engine:" << all.size() << "verbs," << brazilian << "of them from pt_BR";
            m_catalogue = std::move(catalogue);
        }
    });
    return m_catalogue.get();
}

} // namespace lg::service
