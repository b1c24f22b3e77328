#pragma once
// The Sentences page: one real sentence at a time with a word missing. Enter checks the typed
// word; once judged, only "Next sentence" moves on.

#include "pages/sentences/sentences_controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace lg {

class AppServices;
class PageHost;
class ElidedLabel;
class L10n;

class SentencesPage : public QWidget {
    Q_OBJECT
  public:
    // seed: none for an unseeded random source; tests pass one.
    SentencesPage(AppServices& services, PageHost& host, QWidget* parent = nullptr,
                  std::optional<quint32> seed = std::nullopt);

    [[nodiscard]] SentencesController& controller() { return *m_controller; }

  private:
    [[nodiscard]] QString t(const QString& english) const;
    void rebuild();
    void retranslate();
    QWidget* _exercise();

    const L10n& m_l10n;
    SentencesController* m_controller;
    ElidedLabel* m_title;
    QLabel* m_score;
    QLabel* m_intro;
    QLabel* m_attribution;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_content;
};

} // namespace lg
