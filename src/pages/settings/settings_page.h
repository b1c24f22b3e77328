#pragma once
// The Settings page: one scrolling list of blocks (the update notice, the device, reminders, study,
// offline data, language, appearance and a closing note). Built once; render() brings every
// widget in line with the controller's state and the stored settings (docs/page-pattern.md).
// Every control takes the keyboard focus; Enter presses a focused button, switch or picker.

#include "pages/settings/settings_controller.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace lg {

class AppServices;
class ListRow;
class PillChip;
class RowPicker;
class Spinner;
class Switch;
class TextBlock;
class ToneLabel;

class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    // asRoute: opened over the shell (with Back) rather than as a page of it, for "More languages":
    // it opens scrolled to the Language row.
    SettingsPage(AppServices& services, bool asRoute = false, QWidget* parent = nullptr);

    [[nodiscard]] SettingsController& controller() { return *m_controller; }

  signals:
    void menuRequested();
    // "What Lingrove does": the window opens the features page.
    void featuresRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct SwitchRow {
        QWidget* row;
        ToneLabel* title;
        ToneLabel* subtitle;
        Switch* toggle;
    };
    struct PackLine {
        QWidget* row;
        ToneLabel* title;
        ToneLabel* status;
        ToneLabel* percent;
        QPushButton* remove;
        QPushButton* download;
    };

    QWidget* buildUpdate();
    QWidget* buildDevice();
    QWidget* buildReminders();
    QWidget* buildStudy();
    QWidget* buildOffline();
    SwitchRow makeSwitchRow();
    void render();
    void renderPacks();
    void renderIcons();
    // A question with Cancel and one red action; true when the action was chosen.
    QCoro::Task<bool> confirm(QString name, QString title, QString text, QString action);
    QCoro::Task<bool> confirmDeletion();
    QCoro::Task<bool> confirmUnpair();
    QCoro::Task<> offerForms();

    AppServices& m_services;
    SettingsController* m_controller;
    QScrollArea* m_scroll;

    QWidget* m_update;
    QLabel* m_updateIcon;
    ToneLabel* m_updateText;
    QPushButton* m_updateDownload;

    QLabel* m_linkIcon;
    ToneLabel* m_deviceText;
    Spinner* m_pairSpinner;
    QPushButton* m_pair;
    QPushButton* m_unpair;
    ToneLabel* m_waiting;
    QPushButton* m_features;
    QPushButton* m_bot;
    QPushButton* m_delete;

    SwitchRow m_notify;
    QWidget* m_reminderDetails;
    RowPicker* m_every;
    RowPicker* m_from;
    RowPicker* m_until;
    QLabel* m_clockIcon;
    ToneLabel* m_queued;

    ListRow* m_level;
    SwitchRow m_quiz;
    ToneLabel* m_coursesCaption;
    QList<PillChip*> m_courseChips;

    ToneLabel* m_deckTitle;
    ToneLabel* m_deckLine;
    QPushButton* m_sync;
    ToneLabel* m_cacheTitle;
    ToneLabel* m_cacheLine;
    QPushButton* m_clear;
    ToneLabel* m_packsCaption;
    ToneLabel* m_packsNote;
    QList<PackLine> m_packs;

    QWidget* m_languageSection;
    RowPicker* m_language;
    bool m_openAtLanguage = false; // once, on the first show
    RowPicker* m_textSize;
    SwitchRow m_light;
    TextBlock* m_closing;
};

} // namespace lg
