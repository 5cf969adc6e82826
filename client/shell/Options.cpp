/*
 * Builds and runs the options dialog, with four group boxes in a two-by-two grid above an OK,
 * Cancel and Apply row. The constructor creates every control in its member initialisers, lays
 * them out, wires them, and then has Load fill them from the settings object. Apply copies the
 * controls back, turning seconds into milliseconds and colours into BGR values, then writes the
 * settings. OK closes only when that write succeeds, and Cancel closes without assigning anything.
 * The Auto Refresh box enables or disables the frequency spinner.
 */
#include "client/shell/Options.h"

#include "client/framework/BgrColour.h"
#include "client/framework/Settings.h"
#include "client/shell/ColourPicker.h"
#include "client/ui/prompts/Named.h"
#include "client/ui/prompts/Prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Seconds are stored as milliseconds in an int.
constexpr int MaxFrequencySeconds = std::numeric_limits<int>::max() / 1000;

// Both spinners start at 1, so neither zero seconds nor a zero percent can be entered. QSpinBox
// clamps any value set outside the range.
QSpinBox* SpinEditor(const QString& name, int maximum, QWidget* parent)
{
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(1, maximum);
    return spin;
}

// A control followed by a unit caption.
QWidget* WithUnit(QWidget* control, const QString& unit)
{
    // The row takes the control's parent, and adding the control to the row's layout moves the
    // control into the row.
    auto* row = new QWidget(control->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addWidget(new QLabel(unit, row));
    // The stretch keeps the control and its caption at the left at their own widths.
    layout->addStretch();
    return row;
}

QGroupBox* Group(const QString& caption, QWidget* parent, QFormLayout** form)
{
    // The form layout is installed on the group and handed back through the out-parameter, so
    // callers can add rows.
    auto* group = new QGroupBox(caption, parent);
    *form = new QFormLayout(group);
    return group;
}

} // namespace

TCOptionsForm::TCOptionsForm(TSettings& settings, TPrompts& prompts, QWidget* parent)
    : QDialog(parent)
    , edFrequency(SpinEditor(u"edFrequency"_s, MaxFrequencySeconds, this))
    , edAutoRefresh(Named(new QCheckBox(u"Auto Refresh"_s, this), u"edAutoRefresh"_s))
    , edWarningThreshold(SpinEditor(u"edWarningThreshold"_s, std::numeric_limits<int>::max(), this))
    , edWarningColour(Named(new TColourPicker(prompts, this), u"edWarningColour"_s))
    , edOverdueColour(Named(new TColourPicker(prompts, this), u"edOverdueColour"_s))
    , edAccountCode(Named(new QLineEdit(this), u"edAccountCode"_s))
    , edExportDirectory(Named(new QLineEdit(this), u"edExportDirectory"_s))
    , btnExportDirectory(Named(new QToolButton(this), u"btnExportDirectory"_s))
    , edUpdateLocation(Named(new QLineEdit(this), u"edUpdateLocation"_s))
    , OKBtn(Named(new QPushButton(u"&OK"_s, this), u"OKBtn"_s))
    , CancelBtn(Named(new QPushButton(u"&Cancel"_s, this), u"CancelBtn"_s))
    , ApplyBtn(Named(new QPushButton(u"&Apply"_s, this), u"ApplyBtn"_s))
    , FSettings(settings)
    , FPrompts(prompts)
{
    setObjectName(u"COptionsForm"_s);
    setWindowTitle(u"Dispatch Options"_s);
    setFixedSize(FormWidth, FormHeight);
    auto* groups = new QGridLayout;
    groups->addWidget(BuildDispatchGroup(), 0, 0);
    groups->addWidget(BuildThresholdGroup(), 0, 1);
    groups->addWidget(BuildAccountingGroup(), 1, 0);
    groups->addWidget(BuildUpdateGroup(), 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addStretch();
    layout->addWidget(BuildButtons());
    // Load also sets the enabled state directly, because setChecked emits no toggled signal when
    // the value stays the same.
    connect(edAutoRefresh, &QCheckBox::toggled, edFrequency, &QWidget::setEnabled);
    connect(btnExportDirectory, &QToolButton::clicked, this, &TCOptionsForm::BrowseExportDirectory);
    // Load runs last, after every control exists and is connected.
    Load();
}

TCOptionsForm::~TCOptionsForm() = default;

QWidget* TCOptionsForm::BuildDispatchGroup()
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(u"Dispatch Settings"_s, this, &form);
    form->addRow(u"Frequency"_s, WithUnit(edFrequency, u"(seconds)"_s));
    form->addRow(QString(), edAutoRefresh);
    return group;
}

QWidget* TCOptionsForm::BuildThresholdGroup()
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(u"Job Thresholds"_s, this, &form);
    auto* warning = new QWidget(group);
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edWarningThreshold);
    row->addWidget(new QLabel(u"%"_s, warning));
    row->addWidget(edWarningColour);
    row->addStretch();
    form->addRow(u"Warning"_s, warning);
    // An empty caption and a stretch keep the overdue picker at its own width at the left, as in
    // the warning row.
    form->addRow(u"Overdue"_s, WithUnit(edOverdueColour, QString()));
    return group;
}

QWidget* TCOptionsForm::BuildAccountingGroup()
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(u"Accounting"_s, this, &form);
    form->addRow(u"Account Code"_s, edAccountCode);
    auto* folder = new QWidget(group);
    auto* row = new QHBoxLayout(folder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edExportDirectory);
    btnExportDirectory->setText(u"..."_s);
    row->addWidget(btnExportDirectory);
    form->addRow(u"Export Directory"_s, folder);
    return group;
}

QWidget* TCOptionsForm::BuildUpdateGroup()
{
    QFormLayout* form = nullptr;
    QGroupBox* group = Group(u"Auto Update"_s, this, &form);
    form->addRow(u"Update Location"_s, edUpdateLocation);
    return group;
}

QWidget* TCOptionsForm::BuildButtons()
{
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (QPushButton* button : {OKBtn, CancelBtn, ApplyBtn}) {
        // No button becomes the default by taking focus; OK stays the default, so Enter always
        // means OK.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    OKBtn->setDefault(true);
    // When the write fails, the dialog stays open with the entered values so the user can retry or
    // cancel.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { Apply(); });
    return buttons;
}

void TCOptionsForm::Load()
{
    const TDispatchSettings& dispatch = FSettings.DispatchSettings();
    edWarningColour->SetColour(ColourFromBgr(dispatch.WarningColour));
    edOverdueColour->SetColour(ColourFromBgr(dispatch.OverDueColour));
    // Truncated toward zero: a stored 75.9 shows as 75.
    edWarningThreshold->setValue(static_cast<int>(std::trunc(dispatch.WarningThreshold)));
    edAutoRefresh->setChecked(dispatch.AutoRefresh);
    // Milliseconds to whole seconds: 30000 shows as 30. A stored 500 gives 0, which the spinner
    // clamps to 1.
    edFrequency->setValue(dispatch.Frequency / 1000);
    edFrequency->setEnabled(dispatch.AutoRefresh);
    edAccountCode->setText(FSettings.AccountingSettings().AccountCode);
    edExportDirectory->setText(FSettings.AccountingSettings().ExportDirectory);
    edUpdateLocation->setText(FSettings.DatabaseSettings().UpdateLocation);
}

bool TCOptionsForm::Apply()
{
    // The settings object is assigned before it is written, and the values stay assigned even when
    // the write fails.
    TDispatchSettings& dispatch = FSettings.DispatchSettings();
    dispatch.WarningColour = BgrFromColour(edWarningColour->Colour());
    dispatch.OverDueColour = BgrFromColour(edOverdueColour->Colour());
    dispatch.WarningThreshold = edWarningThreshold->value();
    dispatch.AutoRefresh = edAutoRefresh->isChecked();
    // 30 seconds is stored as 30000. The spinner's maximum of INT_MAX/1000 keeps the product
    // within an int.
    dispatch.Frequency = edFrequency->value() * 1000;
    FSettings.AccountingSettings().AccountCode = edAccountCode->text();
    FSettings.AccountingSettings().ExportDirectory = edExportDirectory->text();
    FSettings.DatabaseSettings().UpdateLocation = edUpdateLocation->text();
    try {
        FSettings.Write();
    } catch (const std::exception& error) {
        FPrompts.Error(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

void TCOptionsForm::BrowseExportDirectory()
{
    const QString folder = FPrompts.FolderName(u"Export Directory"_s, edExportDirectory->text());
    // An empty answer leaves the field as it was.
    if (!folder.isEmpty())
        edExportDirectory->setText(folder);
}
