/*
 * Builds the read-only dialog that shows the update page's text, where OK ends it as accepted and
 * Cancel as rejected.
 */
#include "client/shell/UpdateInfoViewer.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TUpdateInfoViewer::TUpdateInfoViewer(const QString& text, QWidget* parent)
    : QDialog(parent)
    , edInfo(new QPlainTextEdit(text, this))
    , OKBtn(new QPushButton(u"&OK"_s, this))
    , CancelBtn(new QPushButton(u"&Cancel"_s, this))
{
    setObjectName(u"UpdateInfoViewer"_s);
    setWindowTitle(u"Update Information"_s);
    resize(480, 360);
    edInfo->setObjectName(u"edInfo"_s);
    edInfo->setReadOnly(true);
    OKBtn->setObjectName(u"OKBtn"_s);
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    OKBtn->setDefault(true);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    auto* buttons = new QDialogButtonBox(this);
    // The roles tie the buttons to the box's accepted and rejected signals, which are connected
    // below to the dialog's accept and reject.
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edInfo);
    layout->addWidget(buttons);
}

TUpdateInfoViewer::~TUpdateInfoViewer() = default;
