#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
struct TVersionInfo;

// The About box: the program's name, version and legal notice, the operating system and
// memory, and the maker's contact. Any key closes it.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int FormWidth = 419;
    static constexpr int FormHeight = 185;

    explicit TAboutForm(QWidget* parent = nullptr);
    // The same for another program's version information.
    TAboutForm(const TVersionInfo& version, QWidget* parent);
    ~TAboutForm() override;

    // "<product> (Build <n>)". On Linux the build is the kernel's version code as the kernel
    // itself forms it (major << 16 | minor << 8 | patch, patch at most 255), from the leading
    // numbers of `kernelVersion`.
    static QString WindowsVersionText(const QString& productName, const QString& kernelVersion);
    static int KernelBuildNumber(const QString& kernelVersion);
    // "<caption>: <kbytes> KBytes", the number whole with thousands separators.
    static QString MemoryText(const QString& caption, qint64 kbytes);
    // The value of the line "<name>: <n> kB" of /proc/meminfo's text; 0 when absent.
    static qint64 MemInfoKBytes(const QByteArray& memInfo, const QByteArray& name);

    // Opens the e-mail address; the desktop's mail program unless set.
    void SetOpenUrl(std::function<void(const QUrl&)> openUrl) { FOpenUrl = std::move(openUrl); }

    QLabel* const imgLogo;
    QLabel* const AppName;
    QLabel* const CopyrightLabel;
    QLabel* const lblWindowsVersion;
    QLabel* const lblTotalMemory;
    QLabel* const lblAvailableMemory;
    QLabel* const lblEmail;
    QLabel* const lblPhone;
    QPushButton* const OkBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void FillSystemInfo();

    std::function<void(const QUrl&)> FOpenUrl;
};
