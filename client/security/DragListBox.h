#pragma once

#include <QListWidget>
#include <QPoint>

class QMimeData;

// A list box of account names (groups or users) between which names are dragged. Pressing
// the left button while the list has a selection and moving past the system's drag distance
// starts a drag of the selected names; every such list box accepts the drop. What a drop
// means is up to the dialog holding the lists.
class TDragListBox : public QListWidget {
    Q_OBJECT
public:
    // The format of the dragged names.
    static const QString MimeType;

    explicit TDragListBox(QWidget* parent = nullptr);

    // The selected names in list order.
    QStringList SelectedNames() const;
    // The names as a drag carries them; the caller owns the result.
    QMimeData* DragData() const;

signals:
    // Emitted when a drag of the selected names begins, before it is handed to the system.
    void DragStarted();
    // Emitted when names from a list box of this kind are dropped on this one.
    void Dropped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void StartDrag();

    QPoint FPressPos;
    bool FPressed = false;
};
