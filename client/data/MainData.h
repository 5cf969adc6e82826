#pragma once

#include "client/data/DBConnection.h"
#include "client/data/DBQuery.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class IConnectionHost;
class IUserPrompts;

// The data module: the one server connection, its events, and the shared datasets that
// screens open, refresh and edit. Lives for the whole run.
class TMainData : public QObject {
    Q_OBJECT
public:
    static constexpr int ReconnectIntervalMs = 1000;
    // Failed reconnect tries before falling back to a fresh logon.
    static constexpr int ReconnectLimit = 10;
    static constexpr int KeepAliveMs = 60000;
    // Login results after which a rejection ends the program.
    static constexpr int MaxLoginAttempts = 3;

    explicit TMainData(IUserPrompts& prompts, QObject* parent = nullptr);
    ~TMainData() override;

    // The main window, once it exists; events before that only do their own part.
    void SetHost(IConnectionHost* host) { FHost = host; }
    IConnectionHost* Host() const { return FHost; }

    // Login results received since start-up; never reset.
    int LoginAttempts() const { return FLoginAttempts; }
    // Failed reconnect tries since the connection was lost.
    int ReconnectTries() const { return FReconnectTries; }
    // True while an error box of this module is up.
    bool ReportingError() const { return FReportingError; }

    // The shared datasets by name ("tbArea"); null for an unknown name.
    TDBQuery* Dataset(const QString& name);
    static QStringList DatasetNames();

    // Connection events, connected to DBConnection and Timer1.
    void OnLoginResult(bool verified);
    void OnDisconnected();
    void OnSocketError(int code, const QString& text);
    void OnBroadcast(const QString& text);
    void OnTerminate(const QString& text, bool* handled);
    void OnReconnectTimer();

    TDBConnection DBConnection;
    // The reconnect timer, running while the connection is lost.
    QTimer Timer1;

    // Works out tbInProgress's DelStatus for the current row; the dispatch board sets it.
    std::function<QString(TDBQuery&)> DelStatusRule;

    TDBQuery tbGeneric{&DBConnection};
    TDBQuery tbArea{&DBConnection};
    TDBQuery tbLocalArea{&DBConnection};
    TDBQuery tbTimeFrame{&DBConnection};
    TDBQuery tbZoneTime{&DBConnection};
    TDBQuery tbZone{&DBConnection};
    TDBQuery tbZoneException{&DBConnection};
    TDBQuery tbRateException{&DBConnection};
    TDBQuery tbTimeFrameException{&DBConnection};
    TDBQuery tbCustomer{&DBConnection};
    TDBQuery tbActiveCustomer{&DBConnection};
    TDBQuery tbCustomerReference{&DBConnection};
    TDBQuery tbCustomerAddress{&DBConnection};
    TDBQuery tbCustomerUser{&DBConnection};
    TDBQuery tbDriver{&DBConnection};
    TDBQuery tbActiveDriver{&DBConnection};
    TDBQuery tbDispatchDriver{&DBConnection};
    TDBQuery tbDispatchPending{&DBConnection};
    TDBQuery tbDispatchAllocated{&DBConnection};
    TDBQuery tbInProgress{&DBConnection};
    TDBQuery tbCompletedJobs{&DBConnection};
    TDBQuery tbDispatchCancelled{&DBConnection};
    TDBQuery tbRegulars{&DBConnection};
    TDBQuery tbQuickSearch{&DBConnection};
    TDBQuery tbGetNextJobRef{&DBConnection};
    TDBQuery tbCustomerInvoice{&DBConnection};
    TDBQuery tbDriverInvoice{&DBConnection};
    TDBQuery tbReportNotes{&DBConnection};

private:
    void DefineDatasets();
    void AddDatasetRules();
    void ReportSocketError(int code, const QString& text);
    void End();

    IUserPrompts& FPrompts;
    IConnectionHost* FHost = nullptr;
    int FLoginAttempts = 0;
    int FReconnectTries = 0;
    bool FReportingError = false;
    bool FEnding = false;
};
