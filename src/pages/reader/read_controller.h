#pragma once
// The Reader's state and operations: analysing a pasted, handed-over or photographed text, adding
// all its new words to the deck, and the word sheet's example sentence and "Learn this word". It is
// the page's only way to the services and never touches a widget; the page updates its widgets on
// changed().

#include "core/wire/reading.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lg {

class AppServices;
class L10n;
class WordSheetController;

class ReadController : public QObject {
    Q_OBJECT
  public:
    struct State {
        QString input; // the text box, at most kMaxInput characters
        std::optional<ReadResult> result;
        bool busy = false;            // an analysis or a photo reading runs
        std::optional<QString> error; // the error panel, ready to show
        bool collecting = false;      // "Add the new words to my deck" runs
        bool inputCut = false;        // the input was longer than kMaxInput: the rest was dropped
    };

    // How a piece of the marked text is drawn.
    enum class Mark { plain, fresh, inDeck, known };

    // One run of white space or of anything else; joined, the pieces give the text back.
    struct Piece {
        QString text;
        bool space = false;
        std::optional<ReadWord> word; // the word it stands for, when the analysis has one
        Mark mark = Mark::plain;
    };

    // One image file from the camera (true) or the user's files; none when cancelled.
    using PhotoPicker = std::function<QCoro::Task<std::optional<QString>>(bool camera)>;

    static constexpr int kMaxInput = 4000;
    // A longer sentence makes a poor example on a card.
    static constexpr int kMaxExample = 200;

    explicit ReadController(AppServices& services, QObject* parent = nullptr);

    [[nodiscard]] const State& state() const { return m_state; }
    [[nodiscard]] const L10n& l10n() const;

    // The user changed the text box; nothing is redrawn for it.
    void setInput(const QString& text);
    // The text box dropped what did not fit of a paste: said in the counter line and a notice.
    void inputWasCut();
    // The text cut after its last whole word within `limit` characters (nothing of a word longer
    // than that); the text itself when it fits.
    [[nodiscard]] static QString cutAtWord(const QString& text, int limit);
    // A text handed over by whoever opened the page: trimmed, it becomes the input. True when
    // there is something to analyse.
    bool openWith(const QString& text);

    // Analyses the trimmed input; the previous result stays when it fails.
    QCoro::Task<> _run();
    // Adds every new word of the input to the deck, then analyses again.
    QCoro::Task<> _collect();
    // Reads the text of a picture and analyses it.
    QCoro::Task<> _fromPhoto(bool camera);
    void setPhotoPicker(PhotoPicker picker) { m_picker = std::move(picker); }

    // The result's text cut into pieces, each found word marked by its status.
    [[nodiscard]] static QList<Piece> pieces(const ReadResult& result);
    [[nodiscard]] static Mark markFor(const QString& status);
    // What a token is looked up under: letters, marks, apostrophes and hyphens, lower-cased.
    [[nodiscard]] static QString lookupKey(const QString& token);
    // The share (0..100, rounded down) of the text's running words to learn that are learned or in
    // the deck: what the learner has met. Function words, names and numbers (left out by the
    // analysis) are not counted at all: counted as known they made a text look half known to
    // someone who had met nothing. None when the text has no word to learn.
    [[nodiscard]] static std::optional<int> coverage(const ReadResult& result);
    // The first sentence of the input holding the surface, white space collapsed; none when there
    // is none or it is longer than kMaxExample.
    [[nodiscard]] static std::optional<QString> exampleSentence(const QString& input, const QString& surface);
    [[nodiscard]] std::optional<QString> exampleFor(const ReadWord& word) const {
        return exampleSentence(m_state.input, word.surface);
    }

    // The state of a word's sheet, owned by parent (the sheet).
    [[nodiscard]] WordSheetController* makeSheet(const ReadWord& word, QObject* parent) const;

  signals:
    void changed();
    // A short message for the bottom of the window.
    void notice(const QString& text);

  private:
    AppServices& m_services;
    State m_state;
    PhotoPicker m_picker;
};

// The word sheet: one word, the sentence it stood in, and "Learn this word". Lives as long as the
// sheet that shows it.
class WordSheetController : public QObject {
    Q_OBJECT
  public:
    // What the sheet shows under the gloss.
    enum class Line { message, learn, known, inDeck };

    WordSheetController(AppServices& services, ReadWord word, std::optional<QString> sentence,
                        QObject* parent = nullptr);

    [[nodiscard]] const ReadWord& word() const { return m_word; }
    [[nodiscard]] const std::optional<QString>& sentence() const { return m_sentence; }
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    [[nodiscard]] Line line() const;
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] const L10n& l10n() const;

    // The word's recording on the service, when it has one.
    [[nodiscard]] std::optional<QString> audioUrl() const;
    // The recording when there is one, else the speech voice.
    void speak();

    // The word into the user's own cards, with its sentence as the example.
    QCoro::Task<> _add();

  signals:
    void changed();

  private:
    AppServices& m_services;
    ReadWord m_word;
    std::optional<QString> m_sentence;
    std::optional<QString> m_message;
    bool m_adding = false;
};

} // namespace lg
