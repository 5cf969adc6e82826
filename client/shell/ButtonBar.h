#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The bar of large buttons at the left of the main window, in groups under header buttons.
// One group is open at a time; clicking a header opens its group.
class TButtonBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int BarWidth = 104;
    static constexpr int ButtonSize = 60;

    explicit TButtonBar(QWidget* parent = nullptr);
    ~TButtonBar() override;

    // A new group below the others; the first group added is the open one.
    QPushButton* AddGroup(const QString& objectName, const QString& caption);
    // A button at the end of the last group.
    QToolButton* AddButton(const QString& objectName, const QString& caption, const QIcon& icon);

    // A hidden group hides its header and its buttons.
    void SetGroupVisible(QPushButton* header, bool visible);
    void OpenGroup(QPushButton* header);
    QPushButton* OpenedGroup() const;

private:
    struct TGroup {
        QPushButton* Header = nullptr;
        QWidget* Body = nullptr;
        QVBoxLayout* Buttons = nullptr;
    };

    TGroup* GroupOf(const QPushButton* header);
    void ShowBodies();

    QVBoxLayout* FLayout;
    QList<TGroup> FGroups;
    QPushButton* FOpened = nullptr;
};
