#pragma once

#include <QString>
#include <QStringList>

struct QMetaObject;
class TGenericMDIChildForm;
class TMainData;
class TPrompts;
class TSecurity;
class TSettings;

// What work screens may ask of the main window. Only the main window's own source includes
// the screens; screens reach each other through OpenWorkScreen and ShowFoundJobs.
class IMainShell {
public:
    virtual ~IMainShell() = default;

    // Opens the work screen of the class (a TBaseFrame descendant with a Q_INVOKABLE
    // constructor (IMainShell&, QWidget* parent)), or brings its window forward when one is
    // open; null when it could not be opened.
    virtual TGenericMDIChildForm* OpenWorkScreen(const QMetaObject& screenClass) = 0;
    // Opens the call logging screen on a job: job reference and job date, archived or not.
    virtual void ShowFoundJobs(const QStringList& keys, bool archived) = 0;
    // Opens the find dialog (F3).
    virtual void RunFind() = 0;

    virtual QString DefaultCustomerID() const = 0;
    virtual QString DefaultCustomerName() const = 0;
    virtual bool IsTest() const = 0;
    virtual int InvoiceMode() const = 0;

    virtual TMainData& Data() = 0;
    virtual TSettings& Settings() = 0;
    virtual TSecurity& Security() = 0;
    virtual TPrompts& Prompts() = 0;
};
