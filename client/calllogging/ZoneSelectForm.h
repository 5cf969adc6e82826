#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Asks for the zone count of a journey that neither the customer's zone exceptions nor the
// zones table knows. Shown through TPrompts::ShowModal; Accepted means the user confirmed.
class TZoneSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TZoneSelectForm(QWidget* owner = nullptr);

    void SetOriginArea(const QString& area);
    void SetDestinationArea(const QString& area);
    // Selects the count when it is one of the entries "1" to "15", else "15".
    void SetZones(int zones);
    // The selected entry as a number; 15 when it is not one.
    int Zones() const;

    QLineEdit* edOriginArea = nullptr;
    QLineEdit* edDestinationArea = nullptr;
    QComboBox* edZones = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void BuildControls();
    void LayOutControls();
};
