#pragma once

#include <QDialog>

class QLabel;

namespace VexaGUIToolkit {

// Shows a capture picture from a file, scaled to fit. Not modal. GUI thread.
class CSnapShotDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSnapShotDialog(QWidget* parent = nullptr);

    // Shows the picture of the file at path; a file that is no picture leaves the dialog empty.
    void SetSnapFile(const QString& path);
    QString snapFile() const { return m_path; }

private:
    QLabel* m_picture;
    QString m_path;
};

}  // namespace VexaGUIToolkit
