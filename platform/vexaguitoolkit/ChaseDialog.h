#pragma once

#include <QDialog>

class QLabel;
class QMovie;

namespace VexaGUIToolkit {

// The modal processing dialog: an animation and a text while a job runs. It ends only through
// OnImmediatelyStopChase, unless made closable.
class CChaseDialog : public QDialog {
    Q_OBJECT
public:
    // animationPath names a GIF (a missing one shows nothing); closable lets the user close it.
    CChaseDialog(QWidget* parent, const QString& animationPath, const QString& text, bool closable);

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
};

}  // namespace VexaGUIToolkit
