#pragma once

#include <QColor>
#include <QPushButton>

class TPrompts;

// A button that shows a colour and lets the user choose another from the colour dialog.
class TColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit TColourPicker(TPrompts& prompts, QWidget* parent = nullptr);
    ~TColourPicker() override;

    QColor Colour() const { return FColour; }
    void SetColour(const QColor& colour);

signals:
    // Emitted when the user chooses a colour in the dialog.
    void ColourChosen(const QColor& colour);

private:
    void Choose();

    TPrompts& FPrompts;
    QColor FColour;
};
