#pragma once

// What every screen a record shows itself on offers the record: while the record fills it
// (BeginLoading .. EndLoading), the screen's change handlers stay quiet. The typed screen
// interfaces of the records (IJobScreen, ...) build on it; TBaseFrame implements it.
class IRecordScreen {
public:
    virtual ~IRecordScreen() = default;
    virtual void BeginLoading() = 0;
    virtual void EndLoading() = 0;
};

// Loading for the span of one step, over again on every way out.
class TScreenLoading {
public:
    explicit TScreenLoading(IRecordScreen& screen)
        : FScreen(screen)
    {
        FScreen.BeginLoading();
    }
    ~TScreenLoading() { FScreen.EndLoading(); }
    TScreenLoading(const TScreenLoading&) = delete;
    TScreenLoading& operator=(const TScreenLoading&) = delete;

private:
    IRecordScreen& FScreen;
};
