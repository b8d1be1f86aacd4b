#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QMovie;
class QPushButton;

namespace VexaGUIToolkit {

// The modal processing dialog: an animation and a text while a job runs. It ends only through
// OnImmediatelyStopChase, unless made closable or given a cancel (SetCancel).
class CChaseDialog : public QDialog {
    Q_OBJECT
public:
    // animationPath names a GIF (a missing one shows nothing); closable lets the user close it.
    CChaseDialog(QWidget* parent, const QString& animationPath, const QString& text, bool closable);

    // Adds a button with text ("chaseCancel") that, like Escape, asks cancel whether the job may be
    // given up: when it agrees, the dialog ends (Cancelled() is then true); when it refuses, the
    // dialog stays and its button is disabled.
    void SetCancel(const QString& text, std::function<bool()> cancel);
    // Whether the user cancelled and the cancel agreed.
    bool Cancelled() const { return m_cancelled; }

public slots:
    // The job is over: stop the animation and end the dialog.
    void OnImmediatelyStopChase();
    // How far the job has got, in percent: shown after the text.
    void SetProgress(int percent);

protected:
    void reject() override;

private:
    QMovie* m_movie;
    QLabel* m_label;
    QString m_text;
    bool m_closable;
    std::function<bool()> m_cancel;
    QPushButton* m_cancelButton = nullptr;
    bool m_cancelled = false;
};

}  // namespace VexaGUIToolkit
