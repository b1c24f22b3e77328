#pragma once
// Widgets only the Translate page shows: the language menu's chip, and the text box that grows
// with its text.

#include <QAbstractButton>
#include <QPlainTextEdit>

namespace lg {

// A rounded, bordered box with the current language and a drop-down arrow; the caption in the
// accent colour when it reports a detected language.
class LangChip : public QAbstractButton {
    Q_OBJECT
  public:
    explicit LangChip(QWidget* parent = nullptr);

    void setLabel(const QString& text, bool accent);
    [[nodiscard]] bool accent() const { return m_accent; }
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool m_accent = false;
};

// A plain-text box from a few lines up to a screenful, then it scrolls.
class InputBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit InputBox(QWidget* parent = nullptr);

    static constexpr int kMinLines = 3;
    static constexpr int kMaxLines = 10;

    // Sets the height for the text's lines at the current width.
    void fit();

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace lg
