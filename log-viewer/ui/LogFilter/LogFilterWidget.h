#pragma once

#include <QFrame>
#include <QStringList>

#include <string>
#include <vector>

class QGridLayout;
class QSpacerItem;
class QWidget;

namespace VexaGUIToolkit {
class CCommandButton;
class CSecondaryButton;
class CTableWidget;
}  // namespace VexaGUIToolkit

namespace Log {

// The popup in which the user picks which values of one table column stay visible: the column's
// distinct values as a check list under a checkable "All" header, a confirm and a reset button.
// It only shows values and reports the choice (SignalFilter); the window filters. A popup closes
// when the user clicks outside it, which reports nothing. GUI thread.
class CLogFilterWidget : public QFrame {
    Q_OBJECT
public:
    // column: the table column the popup belongs to.
    CLogFilterWidget(int column, QWidget* parent);

    int column() const { return m_column; }

    // Whether Confirm is offered only while a value is ticked (off at construction: confirming
    // with nothing ticked reports an empty list).
    void setConfirmNeedsAChoice(bool needs);

    // The texts of the checked rows in row order, and whether the last button pressed was reset.
    void getChecked(bool& reset, QStringList& checked) const;
    // The same, each text in UTF-8.
    void getChecked(bool& reset, std::vector<std::string>& checked) const;

    // Brings the list in line with the column's values (UTF-8): rows whose text is none of them
    // go, a new non-empty value gets a checked row at the end, and the other rows keep their
    // check state.
    void setItems(const std::vector<std::string>& values);
    // The same, then every row is checked.
    void resetItems(const std::vector<std::string>& values);
    // Checks exactly the rows whose text is one of values (UTF-8), the others unchecked; the rows
    // stay as they are.
    void checkOnly(const std::vector<std::string>& values);

    // Shows the popup with its top-left corner at globalPos, moved as little as needed to lie
    // wholly within the available area of the screen there.
    void showAt(const QPoint& globalPos);

    // The form's parts, by the names the style sheets use.
    VexaGUIToolkit::CTableWidget* treeView() const { return m_pTreeView; }
    VexaGUIToolkit::CCommandButton* confirmButton() const { return m_pBtnConfirm; }
    VexaGUIToolkit::CSecondaryButton* resetButton() const { return m_pCancleSelect; }

signals:
    // A button was pressed; iIndex is the popup's column.
    void SignalFilter(int iIndex);

public slots:
    void onConfirmBtnClicked();
    void onCancelSelect();

private:
    void setupUi();
    void retranslateUi();
    void fill(const std::vector<std::string>& values, bool checkAll);
    void updateConfirm();

    QGridLayout* gridLayout = nullptr;
    QWidget* contentWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    VexaGUIToolkit::CTableWidget* m_pTreeView = nullptr;
    VexaGUIToolkit::CCommandButton* m_pBtnConfirm = nullptr;
    VexaGUIToolkit::CSecondaryButton* m_pCancleSelect = nullptr;

    int m_column;
    bool m_reset = false;
    bool m_needsChoice = false;
};

}  // namespace Log
