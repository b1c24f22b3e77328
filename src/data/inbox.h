#pragma once
// Requests handed from one part of the program to another that never calls it: text shared to the
// program, a page to show, a tag for the dictionary. A reader takes a request, which clears it, so
// each one is acted on once. One per run, held by AppServices.

#include <QObject>
#include <QString>

#include <optional>

namespace lg {

class Inbox : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Text that arrived from outside (an incoming link); the Translate page takes it.
    [[nodiscard]] const std::optional<QString>& sharedText() const { return m_sharedText; }
    void setSharedText(const std::optional<QString>& text);
    std::optional<QString> takeSharedText();

    // A page index the shell should select.
    [[nodiscard]] std::optional<int> tabRequest() const { return m_tabRequest; }
    void setTabRequest(std::optional<int> index);
    std::optional<int> takeTabRequest();

    // A tag whose cards the Dictionary page should list.
    [[nodiscard]] const std::optional<QString>& dictTagRequest() const { return m_dictTagRequest; }
    void setDictTagRequest(const std::optional<QString>& tag);
    std::optional<QString> takeDictTagRequest();

  signals:
    void sharedTextChanged(const std::optional<QString>& text);
    void tabRequestChanged(std::optional<int> index);
    void dictTagRequestChanged(const std::optional<QString>& tag);

  private:
    std::optional<QString> m_sharedText;
    std::optional<int> m_tabRequest;
    std::optional<QString> m_dictTagRequest;
};

} // namespace lg
