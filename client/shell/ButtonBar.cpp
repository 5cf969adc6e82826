/*
 * Lays out groups of tool buttons in one vertical layout that ends in a stretch: each group adds a
 * header push button and a body widget with its own layout, and buttons go into the body of the
 * group added last. FOpened holds the open group's header, and ShowBodies recomputes every body's
 * visibility from it and from the headers' own visibility after each change.
 */
#include "client/shell/ButtonBar.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TButtonBar::TButtonBar(QWidget* parent)
    : QWidget(parent)
    , FLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ButtonBar"));
    setFixedWidth(BarWidth);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    // AddGroup inserts before the last item, so this stretch must stay last.
    FLayout->addStretch();
}

TButtonBar::~TButtonBar() = default;

QPushButton* TButtonBar::AddGroup(const QString& objectName, const QString& caption)
{
    TGroup group;
    group.Header = new QPushButton(caption, this);
    group.Header->setObjectName(objectName);
    group.Body = new QWidget(this);
    group.Buttons = new QVBoxLayout(group.Body);
    group.Buttons->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    group.Buttons->setSpacing(4);
    // Before the stretch that keeps the groups at the top.
    const int at = FLayout->count() - 1;
    // With one group present the layout holds header, body and stretch, so count is 3 and the new
    // header goes in at 2, its body at 3.
    FLayout->insertWidget(at, group.Header);
    FLayout->insertWidget(at + 1, group.Body);
    QPushButton* header = group.Header;
    connect(header, &QPushButton::clicked, this, [this, header] { OpenGroup(header); });
    FGroups.append(group);
    if (!FOpened)
        FOpened = header;
    ShowBodies();
    return header;
}

QToolButton* TButtonBar::AddButton(const QString& objectName, const QString& caption,
                                   const QIcon& icon)
{
    // Needs at least one group added first; the button goes into the last group's body.
    auto* button = new QToolButton(FGroups.last().Body);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(ButtonSize + 20, ButtonSize);
    FGroups.last().Buttons->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

TButtonBar::TGroup* TButtonBar::GroupOf(const QPushButton* header)
{
    for (TGroup& group : FGroups) {
        if (group.Header == header)
            return &group;
    }
    return nullptr;
}

void TButtonBar::SetGroupVisible(QPushButton* header, bool visible)
{
    if (TGroup* group = GroupOf(header)) {
        group->Header->setVisible(visible);
        ShowBodies();
    }
}

void TButtonBar::OpenGroup(QPushButton* header)
{
    if (GroupOf(header)) {
        FOpened = header;
        ShowBodies();
    }
}

QPushButton* TButtonBar::OpenedGroup() const
{
    return FOpened;
}

void TButtonBar::ShowBodies()
{
    for (const TGroup& group : FGroups)
        group.Body->setVisible(group.Header == FOpened && !group.Header->isHidden());
}
