#pragma once

#include <QPixmap>
#include <QWidget>

// One owner-drawn panel of the main window's status bar: filled, then an optional picture
// at the top-left corner at its own size and the text 2 pixels to the right of it (or of
// the panel's left edge), at the top.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanel(int width, QWidget* parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& text);
    void SetPicture(const QPixmap& picture);
    QPixmap Picture() const { return FPicture; }
    // The text's colour; the palette's text colour when invalid.
    void SetTextColour(const QColor& colour);
    QColor TextColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    QPixmap FPicture;
    QColor FTextColour;
};
