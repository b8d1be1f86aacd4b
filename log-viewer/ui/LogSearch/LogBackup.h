#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace Log {

// The dialog in which the user names the file to back the found logs up to: a title bar with a
// close button, the path box with its browse button, and the "Backup" button at the bottom. The
// path is checked here only for being there and not too long; the search window checks its
// extension. GUI thread.
class CLogBackup : public QDialog {
    Q_OBJECT
public:
    explicit CLogBackup(QWidget* parent = nullptr);

    // The longest path accepted, in UTF-16 code units.
    static constexpr int kMaxPathLength = 260;

    QComboBox* pathBox() const { return pBackcBox; }
    QPushButton* confirmButton() const { return m_confirm; }
    // The text of the last refusal shown at the path box (empty before any).
    QString lastRefusal() const { return m_lastRefusal; }

signals:
    void signalAccepted(const QString& path);

public slots:
    // Accepts the dialog and emits signalAccepted with the path, or shows a tool tip at the path
    // box and stays open when the path is empty or too long.
    void onAccepted();

private:
    void setupUi(QWidget* content);
    void browse();

    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_pFilePathQLabel = nullptr;
    QComboBox* pBackcBox = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_confirm = nullptr;
    QString m_lastRefusal;
};

}  // namespace Log
