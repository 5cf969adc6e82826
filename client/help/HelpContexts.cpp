/*
 * Maps window classes to help context numbers, and numbers to help pages. HelpContextOf climbs
 * from a widget through its parents, and for each widget through its class ancestry, until a
 * listed class name matches. HelpPageFor then turns the number into a page and falls back to the
 * contents page.
 */
#include "client/help/HelpContexts.h"

#include <QMetaObject>
#include <QWidget>

using namespace Qt::StringLiterals;

const QList<THelpContext>& HelpContexts()
{
    // Class names are compared exactly as written here, and several numbers share one page.
    static const QList<THelpContext> contexts = {
        {u"TMainShell"_s, MainHelpContext, u"main-window.html"_s},
        {u"TCOptionsForm"_s, 10, u"dispatch-options.html"_s},
        {u"TLogonForm"_s, 11, u"logon.html"_s},
        {u"TConnectingForm"_s, 12, u"logon.html"_s},
        {u"TAboutForm"_s, 13, u"about-and-updates.html"_s},
        {u"TCheckUpdateForm"_s, 14, u"about-and-updates.html"_s},
        {u"TUpdateInfoViewer"_s, 15, u"about-and-updates.html"_s},
        {u"TSearchResultForm"_s, 16, u"search-results.html"_s},
        {u"TFindForm"_s, 17, u"find.html"_s},
        {u"TCallLoggingFrame"_s, 20, u"call-logging.html"_s},
        {u"TZoneSelectForm"_s, 21, u"zone-selection.html"_s},
        {u"TItemEditForm"_s, 22, u"edit-items.html"_s},
        {u"TRegularsFrame"_s, 30, u"regular-jobs.html"_s},
        {u"TDispatchingFrame"_s, 40, u"dispatch-board.html"_s},
        {u"TCustomerFrame"_s, 50, u"customers.html"_s},
        {u"TCustomerUserForm"_s, 51, u"assign-users.html"_s},
        {u"TDriverFrame"_s, 60, u"drivers.html"_s},
        {u"TInvoiceFrame"_s, 70, u"invoices.html"_s},
        {u"TInvoiceExportExceptionForm"_s, 71, u"invoice-export-exceptions.html"_s},
        {u"TCustomerInvoiceReportForm"_s, 72, u"invoices.html"_s},
        {u"TDriverInvoiceReportForm"_s, 73, u"invoices.html"_s},
        {u"TAnalysisFrame"_s, 75, u"analysis.html"_s},
        {u"TZoneFrame"_s, 80, u"zones-and-time-frames.html"_s},
        {u"TTimeFrameFrame"_s, 81, u"zones-and-time-frames.html"_s},
        {u"TrbReportExplorerForm"_s, 90, u"report-explorer.html"_s},
        {u"TReportDesignerForm"_s, 91, u"report-explorer.html"_s},
        {u"TStructureEditorForm"_s, 92, u"report-explorer.html"_s},
        {u"TReportPreviewForm"_s, 93, u"print-preview.html"_s},
        {u"TUserAndGroupAccountsForm"_s, 100, u"users-and-groups.html"_s},
        {u"TAddUserForm"_s, 101, u"users-and-groups.html"_s},
        {u"TAddGroupForm"_s, 102, u"users-and-groups.html"_s},
        {u"TPermissionsForm"_s, 103, u"permissions.html"_s},
        {u"TChangePasswordForm"_s, 104, u"change-password.html"_s},
        {u"TWhosOnForm"_s, 105, u"whos-on.html"_s},
    };
    return contexts;
}

int HelpContextOfClass(const QWidget& window)
{
    // The most derived class is checked first, so a listed subclass wins over its listed ancestor,
    // and an unlisted subclass takes its ancestor's number.
    for (const QMetaObject* meta = window.metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        for (const THelpContext& context : HelpContexts())
            if (context.ClassName == name)
                return context.Number;
    }
    // Zero means no class in the chain is listed, which sends HelpContextOf on to the parent
    // widget.
    return 0;
}

int HelpContextOf(const QWidget* window)
{
    // A control inside a screen or dialog answers with the number of what holds it.
    for (const QWidget* widget = window; widget; widget = widget->parentWidget())
        if (const int number = HelpContextOfClass(*widget))
            return number;
    // This is also reached for a null window, since the loop never runs.
    return MainHelpContext;
}

QString HelpPageFor(int number)
{
    // The first listed context with that number and a non-empty page wins; for example, 12 gives
    // logon.html.
    for (const THelpContext& context : HelpContexts())
        if (context.Number == number && !context.Page.isEmpty())
            return context.Page;
    // Any number that is not listed, including 0, gives the contents page.
    return QString::fromUtf16(ContentsPage);
}
