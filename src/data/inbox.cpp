#include "data/inbox.h"

namespace lg {

void Inbox::setSharedText(const std::optional<QString>& text) {
    if (text == m_sharedText) return;
    m_sharedText = text;
    emit sharedTextChanged(m_sharedText);
}

std::optional<QString> Inbox::takeSharedText() {
    std::optional<QString> taken = m_sharedText;
    setSharedText(std::nullopt);
    return taken;
}

void Inbox::setTabRequest(std::optional<int> index) {
    if (index == m_tabRequest) return;
    m_tabRequest = index;
    emit tabRequestChanged(m_tabRequest);
}

std::optional<int> Inbox::takeTabRequest() {
    const std::optional<int> taken = m_tabRequest;
    setTabRequest(std::nullopt);
    return taken;
}

void Inbox::setDictTagRequest(const std::optional<QString>& tag) {
    if (tag == m_dictTagRequest) return;
    m_dictTagRequest = tag;
    emit dictTagRequestChanged(m_dictTagRequest);
}

std::optional<QString> Inbox::takeDictTagRequest() {
    std::optional<QString> taken = m_dictTagRequest;
    setDictTagRequest(std::nullopt);
    return taken;
}

} // namespace lg
