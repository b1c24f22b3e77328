#pragma once
// The conjugation engine of the service: read once, at the first conjugation or look-up (or at
// start with --warm), and shared by every thread after that.

#include "lang/verbs/verb_catalogue.h"
#include "service_context.h"

#include <memory>
#include <mutex>

namespace lg::service {

class VerbEngine {
  public:
    explicit VerbEngine(const ServiceConfig& config) : m_contentDir(config.contentDir), m_packsDir(config.packsDir) {}
    // Loads on the first call; none when hunspell's dictionaries cannot be read.
    [[nodiscard]] const verbs::VerbCatalogue* catalogue();

  private:
    QString m_contentDir, m_packsDir;
    std::once_flag m_once;
    std::unique_ptr<verbs::VerbCatalogue> m_catalogue;
};

} // namespace lg::service
